// A bare Win32 window with the panel's client size, menu and kinds and numbers of child
// controls, the same four visible pictures and a 3 s splash: what the panel's start-up and
// memory are measured against. Plain C and API calls: no C++ runtime, no toolkit, so what
// the panel costs beyond a bare program shows in full.
#include <windows.h>

#include <string.h>

// WinMain hands the client size to AdjustWindowRectEx, so the outer window comes out larger by its
// caption, menu and borders. The menu numbers arrive in the low word of WM_COMMAND and must differ
// from IDCANCEL, which MainProc also answers.
enum {
    kClientW = 552,
    kClientH = 440,
    kSplashW = 400,
    kSplashH = 300,
    kStartupTimer = 1,
    kSplashTimer = 2,
    kIdExit = 9001,
    kIdAbout = 9002
};
#define kSilver RGB(192, 192, 192)

static const char* const kMainClass = "BenchBaseline";
static const char* const kSplashClass = "BenchSplash";
static const char* const kContainerClass = "BenchContainer";
static const char* const kGroupClass = "BenchGroup";

// The settings the panel reads, read the same way a bare program would.
static const char* const kStoreKey = "Software\\Vantrel\\QUIL\\QUIL_MP3";
static const char* const kStoreValue = "Layout";

// Content codes top to bottom, as the rows of radio buttons are laid out.
static const int kRowCodes[12] = {15, 16, 17, 18, 19, 20, 10, 11, 12, 13, 14, 0};
// Runs parallel to kRowCodes: the name at index r labels the buttons for code kRowCodes[r], so the
// two tables must change together. Index 2, for instance, is code 17 and "Song Stats".
static const char* const kRowNames[12] = {"WinAMP Stats", "Song Title",     "Song Stats",   "Song Filename",
                                       "Current URL",  "EQ Info",        "Play Status",  "Progress Bar",
                                       "System Time",  "WinAMP Version", "QUIL Version", "Empty Line"};

// The bmp field starts as NULL, is filled by DrawPictures at the first paint and is kept until the
// process ends, so later paints load nothing. The w and h fields limit what is copied; the bitmap
// is not scaled to them.
typedef struct {
    const char* resource;
    int x, y, w, h;
    HBITMAP bmp;
} Picture;

static Picture g_mainPictures[] = {
    {"SIDEBAR", 8, 8, 100, 425, NULL},
    {"BOTTOMBAR", 108, 333, 201, 100, NULL},
    {"LCD_PAGE1", 368, 32, 178, 49, NULL},
    {"LCD_PAGE2", 368, 120, 178, 49, NULL},
};
static Picture g_splashPicture = {"SPLASH", 0, 0, kSplashW, kSplashH, NULL};

static HINSTANCE g_inst;
static HWND g_main;
static HWND g_splash;
static HFONT g_font;
static HFONT g_bigFont;
static HBRUSH g_brush;
// The first index is the display line, 0 to 3, with two lines to a page; the second is the row as
// in kRowCodes. In g_scroll the second index is 0 for left and 1 for right.
static HWND g_content[4][12];
static HWND g_scroll[4][2];
static BOOL g_marks;

// Time marks on the debug channel, only when asked for (BENCH_MARKS=1), so a normal run
// pays nothing for them.
static void Mark(const char* what) {
    if (!g_marks) return;
    LARGE_INTEGER now;
    QueryPerformanceCounter(&now);
    char line[96];
    // The counter is written as its high and low 32-bit halves, so a reader rebuilds it as high *
    // 2^32 + low. wsprintfA is given no buffer size: the fixed text, two ten-digit numbers and the
    // terminator take 34 bytes, which leaves 62 for the mark's name.
    wsprintfA(line, "benchmark %s %lu:%lu\n", what, (unsigned long)(now.HighPart),
              (unsigned long)(now.LowPart));
    OutputDebugStringA(line);
}

static void DrawPictures(HDC dc, Picture* pictures, int count) {
    HDC src = CreateCompatibleDC(dc);
    for (int i = 0; i < count; ++i) {
        Picture* p = &pictures[i];
        // Loaded at first paint, as the panel does.
        if (!p->bmp)
            p->bmp = (HBITMAP)(LoadImageA(g_inst, p->resource, IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
        // A picture that fails to load is skipped and the others are still drawn; its bmp stays
        // NULL, so the next paint tries again.
        if (!p->bmp) continue;
        HGDIOBJ old = SelectObject(src, p->bmp);
        BitBlt(dc, p->x, p->y, p->w, p->h, src, 0, 0, SRCCOPY);
        // The bitmap has to leave the memory DC before the next one goes in and before DeleteDC,
        // because it outlives this DC and is selected again at the next paint.
        SelectObject(src, old);
    }
    DeleteDC(src);
}

// A window's WM_PAINT: its pictures, between two time marks.
static void PaintPictures(HWND hwnd, Picture* pictures, int count, const char* begin, const char* end) {
    Mark(begin);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    DrawPictures(dc, pictures, count);
    EndPaint(hwnd, &ps);
    Mark(end);
}

// Answers the WM_CTLCOLOR messages of MainProc and ContainerProc: the returned brush fills the
// control's background, and SetBkColor gives the text the same silver behind its letters. An edit
// control sends WM_CTLCOLORSTATIC only while it is disabled or read-only, and then gets the
// system's window colour. Both brushes are shared, so nobody deletes them per message.
static LRESULT ColorFor(WPARAM wParam, LPARAM lParam) {
    HDC dc = (HDC)(wParam);
    char cls[16];
    GetClassNameA((HWND)(lParam), cls, sizeof cls);
    if (lstrcmpiA(cls, "Edit") == 0) return (LRESULT)(GetSysColorBrush(COLOR_WINDOW));
    SetBkColor(dc, kSilver);
    return (LRESULT)(g_brush);
}

// Panels and the group box: plain containers on the form's colour that pass commands up.
static LRESULT CALLBACK ContainerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return ColorFor(wParam, lParam);
        // Controls notify their direct parent, so a click inside a panel would end here. Passing
        // it to GetParent brings it to MainProc, through one more container if they are nested.
        case WM_COMMAND: return SendMessageA(GetParent(hwnd), msg, wParam, lParam);
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

static LRESULT CALLBACK GroupProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == WM_PAINT) {
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(hwnd, &ps);
        RECT r;
        GetClientRect(hwnd, &r);
        // The frame starts 6 pixels down so that its top edge runs behind the middle of the
        // caption drawn at y = 0. The caption comes second, with an opaque silver background, and
        // so interrupts the line.
        r.top += 6;
        DrawEdge(dc, &r, EDGE_ETCHED, BF_RECT);
        HGDIOBJ old = SelectObject(dc, g_font);
        SetBkColor(dc, kSilver);
        TextOutA(dc, 9, 0, "Delay Times", 11);
        SelectObject(dc, old);
        EndPaint(hwnd, &ps);
        return 0;
    }
    // Everything but painting is a container's work, including the colours of the labels inside
    // the group.
    return ContainerProc(hwnd, msg, wParam, lParam);
}

static LRESULT CALLBACK SplashProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT: PaintPictures(hwnd, &g_splashPicture, 1, "splash-paint", "splash-painted"); return 0;
        case WM_TIMER:
            if (wParam == kSplashTimer) {
                KillTimer(hwnd, kSplashTimer);
                // The main window is enabled before the splash is destroyed. The system does not
                // activate a disabled window, so in the opposite order the activation could go to
                // another program's window.
                EnableWindow(g_main, TRUE);
                DestroyWindow(hwnd);
                g_splash = NULL;
                SetActiveWindow(g_main);
            }
            return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

static void ShowSplash() {
    Mark("splash-create");
    const int x = (GetSystemMetrics(SM_CXSCREEN) - kSplashW) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - kSplashH) / 2;
    // The main window is the owner, which keeps the splash above it. MainProc's start-up timer
    // calls this, so g_main is already set.
    g_splash = CreateWindowExA(WS_EX_TOPMOST, kSplashClass, "", WS_POPUP, x, y, kSplashW, kSplashH, g_main, NULL,
                               g_inst, NULL);
    // Leaving before EnableWindow matters: without a splash there is no timer to enable the main
    // window again.
    if (!g_splash) return;
    // The main window takes no input while the splash is up, as with a modal window.
    EnableWindow(g_main, FALSE);
    // The three seconds count from here, just before the splash is shown. SplashProc ends the
    // timer at its first tick, so it fires once.
    SetTimer(g_splash, kSplashTimer, 3000, NULL);
    ShowWindow(g_splash, SW_SHOWNORMAL);
    Mark("splash-shown");
    UpdateWindow(g_splash);
    Mark("splash-updated");
}

static LRESULT CALLBACK MainProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_PAINT:
            PaintPictures(hwnd, g_mainPictures, sizeof g_mainPictures / sizeof g_mainPictures[0], "main-paint",
                          "main-painted");
            return 0;
        case WM_CTLCOLORSTATIC:
        case WM_CTLCOLORBTN: return ColorFor(wParam, lParam);
        case WM_TIMER:
            if (wParam == kStartupTimer) {
                Mark("timer");
                // A Win32 timer repeats until it is killed; without this line every further tick
                // would open another splash.
                KillTimer(hwnd, kStartupTimer);
                ShowSplash();
            }
            return 0;
        case WM_COMMAND:
            // IDCANCEL is what IsDialogMessageA sends for the Esc key, so Esc closes the window as
            // Exit does. The controls made by Child have no number of their own, so their
            // notifications carry 0 and pass without effect.
            if (LOWORD(wParam) == kIdExit || LOWORD(wParam) == IDCANCEL) PostMessageA(hwnd, WM_CLOSE, 0, 0);
            return 0;
        // WM_CLOSE does not reach DefWindowProcA, which would destroy the window. Only the message
        // loop is ended, and the windows go with the process.
        case WM_CLOSE: PostQuitMessage(0); return 0;
        default: return DefWindowProcA(hwnd, msg, wParam, lParam);
    }
}

// Children are created visible but appear together with the main window, which is still hidden at
// that time. WS_CLIPSIBLINGS keeps overlapping siblings from painting over each other: the content
// panels reach down to y = 264 while the scroll panels start at 256.
static HWND Child(HWND parent, const char* cls, const char* text, DWORD style, DWORD ex, int x, int y, int w, int h,
           HFONT font) {
    HWND hwnd = CreateWindowExA(ex, cls, text, WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS | style, x, y, w, h, parent,
                                NULL, g_inst, NULL);
    SendMessageA(hwnd, WM_SETFONT, (WPARAM)(font), FALSE);
    return hwnd;
}

static HWND Label(HWND parent, const char* text, int x, int y, HFONT font) {
    HFONT f = font ? font : g_font;
    const int h = f == g_bigFont ? 16 : 13;
    // The width is estimated rather than measured: six pixels a character plus four, so "Scroll
    // Left" with 11 characters gets 70.
    return Child(parent, "STATIC", text, SS_LEFTNOWORDWRAP, 0, x, y, 6 * lstrlenA(text) + 4, h, f);
}

// One structure is changed step by step and registered four times, so the order counts: the icons
// are set for the main class and then cleared, and the background brush is dropped for the splash,
// which therefore comes last. g_inst and g_brush must be set before the call.
static BOOL RegisterClasses() {
    WNDCLASSEXA wc = {0};
    wc.cbSize = sizeof wc;
    wc.hInstance = g_inst;
    wc.hCursor = LoadCursor(NULL, IDC_ARROW);
    wc.hbrBackground = g_brush;

    wc.lpfnWndProc = MainProc;
    wc.lpszClassName = kMainClass;
    wc.hIcon = LoadIconA(g_inst, "MAINICON");
    wc.hIconSm = (HICON)(LoadImageA(g_inst, "MAINICON", IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), 0));
    if (!RegisterClassExA(&wc)) return FALSE;
    wc.hIcon = NULL;
    wc.hIconSm = NULL;

    wc.lpfnWndProc = ContainerProc;
    wc.lpszClassName = kContainerClass;
    if (!RegisterClassExA(&wc)) return FALSE;
    wc.lpfnWndProc = GroupProc;
    wc.lpszClassName = kGroupClass;
    if (!RegisterClassExA(&wc)) return FALSE;
    wc.lpfnWndProc = SplashProc;
    wc.lpszClassName = kSplashClass;
    wc.hbrBackground = NULL;  // the picture covers it
    return RegisterClassExA(&wc) != 0;
}

// The bar owns its two popups once they are appended, and the window owns the bar once it is
// created with it, so no handle is kept here.
static HMENU BuildMenu() {
    HMENU bar = CreateMenu();
    HMENU file = CreatePopupMenu();
    AppendMenuA(file, MF_STRING, kIdExit, "E&xit");
    HMENU help = CreatePopupMenu();
    AppendMenuA(help, MF_STRING, kIdAbout, "&About");
    AppendMenuA(bar, MF_POPUP | MF_STRING, (UINT_PTR)(file), "&File");
    AppendMenuA(bar, MF_POPUP | MF_STRING, (UINT_PTR)(help), "&Help");
    return bar;
}

// One panel of the grid's column `col`, holding a group of `rows` radio buttons.
static void RadioPanel(HWND main, int col, int top, int height, int firstY, int rows, HWND* buttons) {
    // Each column needs a parent of its own, since automatic radio buttons clear the others of
    // their group within one parent. WS_EX_CONTROLPARENT lets keyboard navigation enter the panel.
    // Column 2 stands at x = 216 + 64 = 280. The buttons are 113 wide but the panel clips them to
    // its 33.
    HWND panel = Child(main, kContainerClass, "", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 216 + 32 * col, top, 33, height,
                       g_font);
    for (int r = 0; r < rows; ++r)
        buttons[r] = Child(panel, "BUTTON", "", BS_AUTORADIOBUTTON | (r == 0 ? WS_GROUP : 0), 0, 8, firstY + 16 * r, 113,
                           17, g_font);
}

// The order of creation is also the Tab order, so moving a call changes how the keyboard walks the
// window. Label rows and button rows have to match by arithmetic: row r is labelled at 53 + 16 *
// r, and its button sits at 44 + 8 + 16 * r, one pixel higher.
static void CreateControls(HWND main) {
    const char* bigLabels[5] = {"Lines Display", "1", "2", "3", "4"};
    const int bigX[5] = {237, 227, 260, 291, 323};
    for (int i = 0; i < 5; ++i) Label(main, bigLabels[i], bigX[i], i == 0 ? 8 : 28, g_bigFont);
    for (int r = 0; r < 12; ++r) Label(main, kRowNames[r], 128, 53 + 16 * r, NULL);
    Label(main, "Scroll Left", 128, 273, NULL);
    Label(main, "Scroll Right", 128, 289, NULL);
    Label(main, "Page 1 Layout:", 368, 12, NULL);
    Label(main, "Page 2 Layout:", 368, 100, NULL);
    Label(main, "Choose Parallel Port:", 368, 304, NULL);

    // Eight panels, each one group of radio buttons: four content columns, four scroll columns.
    for (int col = 0; col < 4; ++col) RadioPanel(main, col, 44, 220, 8, 12, g_content[col]);
    for (int col = 0; col < 4; ++col) RadioPanel(main, col, 256, 49, 16, 2, g_scroll[col]);

    Child(main, "BUTTON", "Display Both Pages?", BS_AUTOCHECKBOX | BS_LEFTTEXT | WS_TABSTOP | WS_GROUP, 0, 368, 184,
          121, 17, g_font);
    HWND group = Child(main, kGroupClass, "Delay Times", WS_CLIPCHILDREN, WS_EX_CONTROLPARENT, 368, 208, 177, 81,
                       g_font);
    Label(group, "Page 1 Display:", 8, 24, NULL);
    Child(group, "EDIT", " 10", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 88, 18, 33, 21,
          g_font);
    Label(group, "seconds", 128, 24, NULL);
    Label(group, "Page 2 Display:", 8, 56, NULL);
    Child(group, "EDIT", " 10", ES_LEFT | ES_AUTOHSCROLL | WS_TABSTOP | WS_GROUP, WS_EX_CLIENTEDGE, 88, 48, 33, 21,
          g_font);
    Label(group, "seconds", 128, 56, NULL);

    // The height of 68 includes the dropped-down list. Without CBS_SORT the items keep the order
    // in which they are added, so index 0 is LPT1.
    HWND combo = Child(main, "COMBOBOX", "", CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP | WS_GROUP, 0,
                       368, 328, 177, 68, g_font);
    const char* items[3] = {"LPT1", "LPT2", "Other"};
    for (int i = 0; i < 3; ++i) SendMessageA(combo, CB_ADDSTRING, 0, (LPARAM)(items[i]));
    SendMessageA(combo, CB_SETCURSEL, 0, 0);

    Child(main, "BUTTON", "Save Config", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 368, 368, 73, 25, g_font);
    Child(main, "BUTTON", "Close", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 472, 368, 73, 25, g_font);
    Child(main, "BUTTON", "Save Config && Close", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, 0, 368, 408, 177, 25,
          g_font);
}

// Code 0 and any code missing from the table both end in row 11, "Empty Line", so the result can
// be used as an index for whatever the registry held.
static int RowOf(LONG code) {
    for (int r = 0; r < 11; ++r)
        if (kRowCodes[r] == code) return r;
    return 11;
}

// A scroll value of 1 checks the left button, 2 the right one, and anything else leaves both
// clear. BM_SETCHECK does not clear the other buttons of a group, so this relies on freshly made
// buttons and one call per line.
static void CheckLine(int line, LONG content, LONG scroll) {
    SendMessageA(g_content[line][RowOf(content)], BM_SETCHECK, BST_CHECKED, 0);
    if (scroll == 1 || scroll == 2) SendMessageA(g_scroll[line][scroll - 1], BM_SETCHECK, BST_CHECKED, 0);
}

// The stored value when it looks like one, else the default lines.
static void LoadLayout() {
    BYTE data[60];
    DWORD size = sizeof data, type = 0;
    HKEY key;
    BOOL ok = FALSE;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kStoreKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
        // A longer value makes the query fail for lack of room and a shorter one fails the size
        // test, so data is used only when all 60 bytes were filled. The tests run left to right,
        // and memcmp does not see bytes that were not read.
        ok = RegQueryValueExA(key, kStoreValue, NULL, &type, data, &size) == ERROR_SUCCESS && type == REG_BINARY &&
             size == sizeof data && memcmp(data, "QLAY", 4) == 0;
        RegCloseKey(key);
    }
    LONG f[12];  // page count, port, two entries of five fields
    if (ok) {
        memcpy(f, data + 8, sizeof f);
    } else {
        const LONG defaults[12] = {2, 888, 10, 0, 11, 0, 10000, 16, 1, 17, 2, 10000};
        memcpy(f, defaults, sizeof f);
    }
    CheckLine(0, f[2], f[3]);
    CheckLine(1, f[4], f[5]);
    CheckLine(2, f[2 + 5 * (f[0] >= 2)], f[3 + 5 * (f[0] >= 2)]);
    CheckLine(3, f[4 + 5 * (f[0] >= 2)], f[5 + 5 * (f[0] >= 2)]);
}


int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPSTR command, int show) {
    (void)previous;
    (void)command;
    (void)show;
    g_inst = instance;
    char flag[4];
    // On success the call returns the length without the terminator, so 1 means a single
    // character. A missing variable gives 0 and a longer value gives a larger number; both leave
    // the marks off.
    g_marks = GetEnvironmentVariableA("BENCH_MARKS", flag, sizeof flag) == 1 && flag[0] == '1';
    Mark("winmain");
    g_brush = CreateSolidBrush(kSilver);
    // A negative height asks for the character height in pixels without internal leading. Both
    // fonts must exist before CreateControls, where Label compares against g_bigFont to choose its
    // height.
    g_font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    g_bigFont = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                            CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH | FF_DONTCARE, "MS Sans Serif");
    if (!RegisterClasses()) return 1;
    Mark("classes");

    const DWORD style = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_CLIPCHILDREN;
    const DWORD ex = WS_EX_CONTROLPARENT | WS_EX_TOPMOST;
    RECT r = {0, 0, kClientW, kClientH};
    // The TRUE accounts for the menu bar, and style and ex must be those passed to
    // CreateWindowExA, or the client area would miss 552 by 440.
    AdjustWindowRectEx(&r, style, TRUE, ex);
    const int w = r.right - r.left, h = r.bottom - r.top;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - w) / 2, y = (GetSystemMetrics(SM_CYSCREEN) - h) / 2;
    g_main = CreateWindowExA(ex, kMainClass, "Baseline Configuration Panel", style, x, y, w, h, NULL, BuildMenu(),
                             instance, NULL);
    if (!g_main) return 1;
    Mark("window");
    SendMessageA(g_main, WM_SETFONT, (WPARAM)(g_font), FALSE);
    CreateControls(g_main);
    LoadLayout();
    Mark("controls");
    // The tick is delivered by the message loop below, so UpdateWindow has already had the main
    // window painted when ShowSplash runs.
    SetTimer(g_main, kStartupTimer, 1, NULL);
    ShowWindow(g_main, SW_SHOWNORMAL);
    Mark("shown");
    SetForegroundWindow(g_main);
    Mark("foreground");
    UpdateWindow(g_main);
    Mark("updated");

    MSG msg;
    while (GetMessageA(&msg, NULL, 0, 0) > 0) {
        // Tab, arrow keys and Esc are handled here, and a message it has taken must not be
        // dispatched a second time.
        if (IsDialogMessageA(g_main, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
