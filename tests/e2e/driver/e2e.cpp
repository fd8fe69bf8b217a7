#include "tests/e2e/driver/e2e.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <utility>

#include "platform/platform.h"
#include "layout/plugin_exports.h"
#include "tests/e2e/driver/kit_about.h"
#include "tests/e2e/driver/kit_module.h"
#include "tests/e2e/driver/kit_preview.h"
#include "tests/e2e/driver/kit_settings.h"
#include "tests/support/raw_store.h"
#include "tests/e2e/driver/send_key.h"
#include "tests/e2e/driver/test_player.h"

namespace e2e {

namespace {
int g_failures = 0;
std::string g_current;
}  // namespace

std::vector<TestCase>& Registry() {
    static std::vector<TestCase> tests;
    return tests;
}

void Fail(const char* file, int line, const std::string& what) {
    ++g_failures;
    std::printf("    FAIL %s:%d: %s\n", file, line, what.c_str());
    std::fflush(stdout);
}

void Note(const std::string& text) {
    std::printf("    # %s\n", text.c_str());
    std::fflush(stdout);
}

bool WaitFor(const std::function<bool()>& pred, DWORD timeoutMs, DWORD stepMs) {
    const DWORD start = GetTickCount();
    for (;;) {
        if (pred()) return true;
        if (GetTickCount() - start >= timeoutMs) return pred();
        ::Sleep(stepMs);
    }
}


void Pause(DWORD ms) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < ms) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) DispatchMessageA(&msg);
        ::Sleep(10);
    }
}

// ---- Paths and registry

std::string BinDir() {
    char path[MAX_PATH];
    DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string s(path, n);
    return s.substr(0, s.find_last_of("\\/"));
}

std::string PanelPath() { return BinDir() + "\\QuilConfig.exe"; }

bool CreatePathKey(const char* otherValueName) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, kPathKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr) !=
        ERROR_SUCCESS)
        return false;
    RegDeleteValueA(key, "");
    if (otherValueName) {
        const char data[] = "keep me";
        RegSetValueExA(key, otherValueName, 0, REG_SZ, reinterpret_cast<const BYTE*>(data), sizeof data);
    }
    RegCloseKey(key);
    return true;
}

void DeletePathKey() { RegDeleteKeyA(HKEY_LOCAL_MACHINE, kPathKey); }

bool PathKeyExists() {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    RegCloseKey(key);
    return true;
}

static bool ReadValue(const char* name, std::string& value, DWORD& type) {
    HKEY key;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kPathKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
    char buf[2048];
    DWORD size = sizeof buf;
    const LONG r = RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<BYTE*>(buf), &size);
    RegCloseKey(key);
    if (r != ERROR_SUCCESS) return false;
    value.assign(buf, size && buf[size - 1] == '\0' ? size - 1 : size);
    return true;
}

bool ReadPathKeyDefault(std::string& value, DWORD& type) { return ReadValue("", value, type); }

bool ReadPathKeyValue(const char* name, std::string& value) {
    DWORD type;
    return ReadValue(name, value, type);
}

// ---- Stored layout

Stored LoadStored() {
    Stored s;
    layout::RecordHeader header{0, nullptr};
    s.port = QUIL_LoadRegistry(&header);
    s.pageCount = header.pageCount;
    if (header.pages) {
        const int n = header.pageCount >= 2 ? 2 : (header.pageCount == 1 ? 1 : 0);
        for (int i = 0; i < n; ++i) s.pages[i] = header.pages[i];
        std::free(header.pages);
    }
    return s;
}

void SaveStored(int32_t pageCount, const layout::PageEntry& p1, const layout::PageEntry& p2, uint32_t port) {
    auto* block = static_cast<layout::PageEntry*>(std::calloc(1, layout::kPageBlockBytes));
    block[0] = p1;
    block[1] = p2;
    layout::RecordHeader header{pageCount, block};
    QUIL_SaveRegistry(&header, port);
    std::free(block);
}

void ClearStored() { raw_store::DeleteValue(); }

void SetPluginDword(const char* name, const DWORD* value) {
    HKEY key;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, raw_store::kKeyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr))
        return;
    if (value)
        RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(value), sizeof *value);
    else
        RegDeleteValueA(key, name);
    RegCloseKey(key);
}

// ---- Windows of a process

namespace {
struct EnumData {
    DWORD pid;
    const char* cls;
    bool visibleOnly;
    std::vector<HWND>* out;
};
BOOL CALLBACK EnumTop(HWND hwnd, LPARAM lp) {
    auto* d = reinterpret_cast<EnumData*>(lp);
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    if (pid != d->pid) return TRUE;
    if (d->visibleOnly && !IsWindowVisible(hwnd)) return TRUE;
    if (d->cls && ClassOf(hwnd) != d->cls) return TRUE;
    d->out->push_back(hwnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> TopWindows(DWORD pid, const char* className, bool visibleOnly) {
    std::vector<HWND> out;
    EnumData d{pid, className, visibleOnly, &out};
    EnumWindows(&EnumTop, reinterpret_cast<LPARAM>(&d));
    return out;
}

HWND WaitTopWindow(DWORD pid, const char* className, DWORD timeoutMs, const char* caption) {
    HWND found = nullptr;
    WaitFor(
        [&] {
            for (HWND h : TopWindows(pid, className)) {
                if (!caption || Text(h) == caption) {
                    found = h;
                    return true;
                }
            }
            return false;
        },
        timeoutMs);
    return found;
}

std::string Text(HWND hwnd) {
    char buf[1024];
    const LRESULT n = SendMessageA(hwnd, WM_GETTEXT, sizeof buf, reinterpret_cast<LPARAM>(buf));
    return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

std::string ClassOf(HWND hwnd) {
    char buf[256];
    const int n = GetClassNameA(hwnd, buf, sizeof buf);
    return std::string(buf, static_cast<std::size_t>(n > 0 ? n : 0));
}

HWND ChildAt(HWND top, int x, int y) {
    POINT p{x, y};
    ClientToScreen(top, &p);
    HWND current = top;
    for (;;) {
        POINT local = p;
        ScreenToClient(current, &local);
        HWND child = ChildWindowFromPointEx(current, local, CWP_SKIPINVISIBLE | CWP_SKIPTRANSPARENT);
        if (!child || child == current) return current;
        current = child;
    }
}

bool Checked(HWND button) { return SendMessageA(button, BM_GETCHECK, 0, 0) == BST_CHECKED; }

// ---- Panel

Panel::~Panel() { Kill(); }

bool Panel::Start(const std::string& exe) {
    STARTUPINFOA si{};
    si.cb = sizeof si;
    std::string cmd = "\"" + exe + "\"";
    if (!CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi_)) return false;
    return true;
}

bool Panel::Running() const { return pi_.hProcess && WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT; }

HWND Panel::WaitReady(DWORD timeoutMs) {
    main_ = WaitTopWindow(pi_.dwProcessId, "Tfvarlo", timeoutMs);
    if (!main_) return nullptr;
    // The splash comes right after the window and stays three seconds.
    WaitTopWindow(pi_.dwProcessId, "TFormAbout", 3000);
    WaitFor([&] { return TopWindows(pi_.dwProcessId, "TFormAbout").empty() && IsWindowEnabled(main_); }, 10000);
    Pause(200);
    return main_;
}

HWND Panel::Open() {
    if (!Start()) return nullptr;
    HWND main = WaitReady();
    if (main) BringToFront(main);
    return main;
}

bool Panel::WaitExit(DWORD timeoutMs, DWORD& exitCode) {
    if (!pi_.hProcess) return false;
    if (WaitForSingleObject(pi_.hProcess, timeoutMs) != WAIT_OBJECT_0) return false;
    GetExitCodeProcess(pi_.hProcess, &exitCode);
    return true;
}

bool Panel::CloseAndWait(DWORD timeoutMs) {
    if (main_) PostMessageA(main_, WM_CLOSE, 0, 0);
    DWORD code = 0;
    return WaitExit(timeoutMs, code);
}

void RunAtFreshPanel(void (*body)(Panel& panel, HWND main)) {
    ClearStored();
    Panel panel;
    HWND main = panel.Open();
    REQUIRE(main != nullptr);
    const int before = g_failures;
    body(panel, main);
    // After a failure a box may still be open: the panel then ends with the Panel.
    if (g_failures == before) CHECK(panel.CloseAndWait());
}

void Panel::Kill() {
    if (pi_.hProcess) {
        if (WaitForSingleObject(pi_.hProcess, 0) == WAIT_TIMEOUT) {
            TerminateProcess(pi_.hProcess, 99);
            WaitForSingleObject(pi_.hProcess, 5000);
        }
        CloseHandle(pi_.hProcess);
        CloseHandle(pi_.hThread);
    }
    pi_ = {};
    main_ = nullptr;
}

// ---- Input

namespace {
void SendMouse(DWORD flags, int sx, int sy) {
    INPUT in{};
    in.type = INPUT_MOUSE;
    const int w = GetSystemMetrics(SM_CXSCREEN), h = GetSystemMetrics(SM_CYSCREEN);
    in.mi.dx = MulDiv(sx, 65535, w - 1);
    in.mi.dy = MulDiv(sy, 65535, h - 1);
    in.mi.dwFlags = flags | MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &in, sizeof in);
}
bool MoveScreen(int sx, int sy) {
    SendMouse(0, sx, sy);
    return WaitFor(
        [&] {
            POINT p;
            GetCursorPos(&p);
            return p.x == sx && p.y == sy;
        },
        1000, 10);
}
POINT ToScreen(HWND top, int x, int y) {
    POINT p{x, y};
    ClientToScreen(top, &p);
    return p;
}
}  // namespace

void BringToFront(HWND hwnd) {
    HWND popup = GetLastActivePopup(hwnd);
    HWND target = popup ? popup : hwnd;
    SetForegroundWindow(target);
    WaitFor([&] { return GetForegroundWindow() == target; }, 1000);
}

bool MoveTo(HWND top, int x, int y) {
    POINT p = ToScreen(top, x, y);
    return MoveScreen(p.x, p.y);
}

static void ClickScreen(int sx, int sy, DWORD down, DWORD up) {
    MoveScreen(sx, sy);
    Sleep(30);
    SendMouse(down, sx, sy);
    Sleep(30);
    SendMouse(up, sx, sy);
    Sleep(60);
}

void Click(HWND top, int x, int y) {
    POINT p = ToScreen(top, x, y);
    ClickScreen(p.x, p.y, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

void RightClick(HWND top, int x, int y) {
    POINT p = ToScreen(top, x, y);
    ClickScreen(p.x, p.y, MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP);
}

void MouseDown(HWND top, int x, int y) {
    POINT p = ToScreen(top, x, y);
    MoveScreen(p.x, p.y);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTDOWN, p.x, p.y);
    Sleep(60);
}

void MouseUpAt(HWND top, int x, int y) {
    POINT p = ToScreen(top, x, y);
    MoveScreen(p.x, p.y);
    Sleep(30);
    SendMouse(MOUSEEVENTF_LEFTUP, p.x, p.y);
    Sleep(60);
}

void Key(WORD vk, bool alt) {
    if (alt) SendKey(VK_MENU, false);
    SendKey(vk, false);
    SendKey(vk, true);
    if (alt) SendKey(VK_MENU, true);
    Sleep(60);
}

void TypeText(const std::string& text) {
    for (char c : text) {
        const SHORT scan = VkKeyScanA(c);
        const WORD vk = LOBYTE(scan);
        const bool shift = (HIBYTE(scan) & 1) != 0;
        if (shift) SendKey(VK_SHIFT, false);
        SendKey(vk, false);
        SendKey(vk, true);
        if (shift) SendKey(VK_SHIFT, true);
        Sleep(40);
    }
    Sleep(60);
}

// ---- Message boxes

Box WaitBox(DWORD pid, DWORD timeoutMs) {
    Box box;
    box.hwnd = WaitTopWindow(pid, "#32770", timeoutMs);
    if (!box.hwnd) return box;
    Pause(100);
    box.caption = Text(box.hwnd);
    if (HWND t = GetDlgItem(box.hwnd, 0xFFFF)) box.text = Text(t);
    if (HWND icon = GetDlgItem(box.hwnd, 1088)) box.hasIcon = SendMessageA(icon, STM_GETICON, 0, 0) != 0;
    return box;
}

bool BoxGone(DWORD pid, DWORD timeoutMs) {
    return WaitFor([&] { return TopWindows(pid, "#32770").empty(); }, timeoutMs);
}

void DismissBox(const Box& box) {
    HWND ok = GetDlgItem(box.hwnd, IDOK);
    if (!ok) ok = GetDlgItem(box.hwnd, IDCANCEL);
    RECT r;
    GetWindowRect(ok, &r);
    BringToFront(box.hwnd);
    ClickScreen((r.left + r.right) / 2, (r.top + r.bottom) / 2, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP);
}

// ---- Pixels

Pixels BlitToPixels(HDC source, int x, int y, int width, int height) {
    Pixels px;
    px.width = width;
    px.height = height;
    HDC screen = GetDC(nullptr);
    HDC mem = CreateCompatibleDC(screen);
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof bi.bmiHeader;
    bi.bmiHeader.biWidth = width;
    bi.bmiHeader.biHeight = -height;  // top-down rows
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    HBITMAP dib = CreateDIBSection(screen, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    HGDIOBJ old = SelectObject(mem, dib);
    BitBlt(mem, 0, 0, width, height, source, x, y, SRCCOPY);
    GdiFlush();
    px.data.assign(static_cast<uint32_t*>(bits), static_cast<uint32_t*>(bits) + width * height);
    SelectObject(mem, old);
    DeleteObject(dib);
    DeleteDC(mem);
    ReleaseDC(nullptr, screen);
    return px;
}

Pixels Grab(HWND top, const RECT& rc) {
    POINT o{rc.left, rc.top};
    ClientToScreen(top, &o);
    HDC screen = GetDC(nullptr);
    Pixels px = BlitToPixels(screen, o.x, o.y, rc.right - rc.left, rc.bottom - rc.top);
    ReleaseDC(nullptr, screen);
    return px;
}

namespace {
bool WriteBmp(const std::string& path, const Pixels& px) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    BITMAPFILEHEADER fh{};
    BITMAPINFOHEADER ih{};
    ih.biSize = sizeof ih;
    ih.biWidth = px.width;
    ih.biHeight = -px.height;
    ih.biPlanes = 1;
    ih.biBitCount = 32;
    fh.bfType = 0x4D42;
    fh.bfOffBits = sizeof fh + sizeof ih;
    fh.bfSize = fh.bfOffBits + static_cast<DWORD>(px.data.size() * 4);
    std::fwrite(&fh, sizeof fh, 1, f);
    std::fwrite(&ih, sizeof ih, 1, f);
    // The fourth byte is unused; XOR drawing leaves junk in it that viewers take for alpha.
    for (uint32_t p : px.data) {
        const uint32_t rgb = p & 0x00FFFFFFu;
        std::fwrite(&rgb, 4, 1, f);
    }
    std::fclose(f);
    return true;
}

// The screen rectangle, in the client coordinates of the desktop window.
Pixels GrabScreen(const RECT& screen) {
    HWND desktop = GetDesktopWindow();
    POINT o{screen.left, screen.top};
    ScreenToClient(desktop, &o);
    return Grab(desktop, RECT{o.x, o.y, o.x + screen.right - screen.left, o.y + screen.bottom - screen.top});
}
}  // namespace

bool SaveScreenBmp(const std::string& path) {
    return WriteBmp(path, GrabScreen(RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)}));
}

bool SaveScreenRectBmp(const RECT& screen, const std::string& path) { return WriteBmp(path, GrabScreen(screen)); }

bool SaveWindowBmp(HWND top, const std::string& path) {
    RECT r;
    GetWindowRect(top, &r);
    return WriteBmp(path, GrabScreen(r));
}

// ---- Fake player

FakePlayer::FakePlayer() {
    InitializeCriticalSection(&lock_);
    ready_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    thread_ = CreateThread(nullptr, 0, &FakePlayer::ThreadMain, this, 0, &threadId_);
    WaitForSingleObject(ready_, 5000);
}

FakePlayer::~FakePlayer() {
    PostThreadMessageA(threadId_, WM_QUIT, 0, 0);
    WaitForSingleObject(thread_, 5000);
    CloseHandle(thread_);
    CloseHandle(ready_);
    DeleteCriticalSection(&lock_);
}

std::vector<FakePlayer::Received> FakePlayer::Messages() const {
    EnterCriticalSection(&lock_);
    auto copy = received_;
    LeaveCriticalSection(&lock_);
    return copy;
}

LRESULT CALLBACK FakePlayer::Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    auto* self = reinterpret_cast<FakePlayer*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self && msg == self->message_) {
        const bool boxUp = self->panelPid_ && !TopWindows(self->panelPid_, "#32770", false).empty();
        EnterCriticalSection(&self->lock_);
        self->received_.push_back({wParam, lParam, boxUp});
        LeaveCriticalSection(&self->lock_);
        return 0;
    }
    return DefWindowProcA(hwnd, msg, wParam, lParam);
}

HWND CreatePlayerWindow(WNDPROC proc, void* self, const char* caption, int size) {
    WNDCLASSA wc{};
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleA(nullptr);
    wc.lpszClassName = player::kWindowClass;
    RegisterClassA(&wc);
    HWND hwnd = CreateWindowExA(0, player::kWindowClass, caption, WS_OVERLAPPED, 0, 0, size, size, nullptr, nullptr,
                                wc.hInstance, nullptr);
    if (hwnd) SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    return hwnd;
}

void DestroyPlayerWindow(HWND hwnd) {
    if (hwnd && IsWindow(hwnd)) DestroyWindow(hwnd);
    UnregisterClassA(player::kWindowClass, GetModuleHandleA(nullptr));
}

DWORD WINAPI FakePlayer::ThreadMain(void* p) {
    auto* self = static_cast<FakePlayer*>(p);
    self->message_ = RegisterWindowMessageA("QUIL_Config");
    HWND hwnd = CreatePlayerWindow(&FakePlayer::Proc, self);
    SetEvent(self->ready_);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) DispatchMessageA(&msg);
    DestroyPlayerWindow(hwnd);
    return 0;
}

bool SaveArtwork(const std::string& dir) {
    const auto file = [&](const char* name) { return dir + "\\" + name + ".bmp"; };
    ClearStored();
    Panel panel;
    if (!panel.Start()) return false;
    bool saved = true;
    const SplashSight s = WatchSplashAppear(panel.Pid());
    if (!s.splash) return false;
    Pause(700);  // painted, and still well inside its three seconds
    saved &= SaveWindowBmp(s.splash, file("splash"));
    if (!WaitNoAboutWindow(panel.Pid(), 8000)) return false;
    HWND main = s.main;
    MoveTo(main, 330, 380);
    Pause(500);
    saved &= SaveWindowBmp(main, file("main"));
    MoveTo(main, 59, 50);
    MoveTo(main, 58, 50);
    Pause(500);
    saved &= SaveWindowBmp(main, file("logo_over"));
    HWND about = OpenAbout(panel.Pid(), main);
    if (!about) return false;
    Pause(700);
    saved &= SaveWindowBmp(about, file("about"));
    CloseAboutWithOk(panel.Pid(), about);
    WaitFor([&] { return IsWindowEnabled(main) != FALSE; }, 2000);
    MoveTo(main, 59, 50);
    MoveTo(main, 58, 50);
    Pause(300);
    MouseDown(main, 58, 50);
    Pause(500);
    saved &= SaveWindowBmp(main, file("logo_on"));
    // Released off the logo: no click, nothing opens.
    MoveTo(main, 330, 380);
    MouseUpAt(main, 330, 380);
    panel.Kill();
    return saved;
}

}  // namespace e2e

namespace {

// Opens the panel as a user would, lets the step bring up what it photographs and save it
// (0, or the code of what went wrong), then closes the panel.
int Photograph(const std::function<int(e2e::Panel&, HWND)>& step) {
    e2e::Panel panel;
    HWND main = panel.Open();
    if (!main) return 3;
    const int result = step(panel, main);
    if (!panel.CloseAndWait()) panel.Kill();
    return result;
}

int Saved(bool saved) { return saved ? 0 : 4; }

}  // namespace

// Runs every test, or those whose names contain an argument.
int main(int argc, char** argv) {
    const char* file = argc == 3 || argc == 4 ? argv[2] : nullptr;
    const DWORD previewColumns = 20, previewRows = argc == 4 ? static_cast<DWORD>(std::atoi(argv[3])) : 0;
    // The screenshot modes, each with FILE: the panel; the panel after one Tab (the focus
    // mark on a grid radio); the port dialog (Other, chosen with the keys) or the About
    // window over it; the panel with the display preview open beside it (FILE ROWS: with ROWS
    // 4 the preview opens on 20 x 4, as the plugin's Columns and Rows say).
    const std::pair<const char*, std::function<int(e2e::Panel&, HWND)>> photos[] = {
        {"--screenshot",
         [&](e2e::Panel&, HWND main) {
             e2e::Pause(500);
             return Saved(e2e::SaveWindowBmp(main, file));
         }},
        {"--screenshot-focus",
         [&](e2e::Panel&, HWND main) {
             e2e::Key(VK_TAB);
             e2e::Pause(500);
             return Saved(e2e::SaveWindowBmp(main, file));
         }},
        {"--screenshot-about",
         [&](e2e::Panel& panel, HWND main) {
             HWND shown = e2e::OpenAbout(panel.Pid(), main);
             if (!shown) return 5;
             e2e::Pause(800);
             const bool saved = e2e::SaveWindowBmp(shown, file);
             panel.Kill();  // the modal window would hold the close
             return Saved(saved);
         }},
        {"--screenshot-port",
         [&](e2e::Panel& panel, HWND main) {
             HWND combo = FindWindowExA(main, nullptr, "ComboBox", nullptr);
             e2e::settings::TabTo(main, [&](HWND f) { return e2e::settings::GroupOf(f) == combo; });
             e2e::Key(VK_F4);
             e2e::WaitFor([&] { return SendMessageA(combo, CB_GETDROPPEDSTATE, 0, 0) != 0; }, 2000);
             for (int i = 0; i < 4 && SendMessageA(combo, CB_GETCURSEL, 0, 0) != 2; ++i) {
                 e2e::settings::Chord(VK_DOWN);
                 e2e::Pause(100);
             }
             e2e::Key(VK_RETURN);
             HWND shown = e2e::settings::WaitPortDialog(panel.Pid());
             if (!shown) return 5;
             e2e::Pause(800);
             const bool saved = e2e::SaveWindowBmp(shown, file);
             panel.Kill();
             return Saved(saved);
         }},
        {"--screenshot-preview",
         [&](e2e::Panel& panel, HWND main) {
             if (previewRows) {
                 e2e::SetPluginDword("Columns", &previewColumns);
                 e2e::SetPluginDword("Rows", &previewRows);
             }
             e2e::preview::ChooseByKeys(panel.Pid(), main);
             HWND preview = e2e::preview::WaitOpen(panel.Pid());
             if (previewRows) {
                 e2e::SetPluginDword("Columns", nullptr);
                 e2e::SetPluginDword("Rows", nullptr);
             }
             if (!preview) return 5;
             e2e::Pause(1500);
             RECT a, b, both;
             GetWindowRect(main, &a);
             GetWindowRect(preview, &b);
             UnionRect(&both, &a, &b);
             return Saved(e2e::SaveScreenRectBmp(both, file));
         }},
    };
    for (const auto& [mode, step] : photos)
        if (file && std::strcmp(argv[1], mode) == 0) return Photograph(step);
    // --screenshot-clock FILE: the panel with the preview beside it at 20 x 2 while the tests'
    // player is stopped: the time in big digits, its colon lit.
    if (file && std::strcmp(argv[1], "--screenshot-clock") == 0) {
        e2e::TestPlayer player;
        if (!player.Window()) return 3;
        player.Answers().playState = 0;
        e2e::SetPluginDword("Columns", &previewColumns);
        const int result = Photograph([&](e2e::Panel& panel, HWND main) {
            e2e::preview::ChooseByKeys(panel.Pid(), main);
            HWND preview = e2e::preview::WaitOpen(panel.Pid());
            if (!preview) return 5;
            const bool lit = e2e::WaitFor([&] {
                const std::string clock = e2e::preview::BigClock(preview);
                return clock.size() == 5 && clock[2] == ':';
            }, 5000, 20);
            if (!lit) return 6;
            RECT a, b, both;
            GetWindowRect(main, &a);
            GetWindowRect(preview, &b);
            UnionRect(&both, &a, &b);
            return Saved(e2e::SaveScreenRectBmp(both, file));
        });
        e2e::SetPluginDword("Columns", nullptr);
        return result;
    }
    // --screenshot-module FILE: the module window over the panel, a 20 x 4 serial module on
    // COM5 stored; the values are removed again afterwards.
    if (file && std::strcmp(argv[1], "--screenshot-module") == 0) {
        namespace mw = e2e::module;
        mw::ClearValues();
        mw::SetDword("Columns", 20);
        mw::SetDword("Rows", 4);
        mw::SetDword("Module", 1);
        mw::ListPort("\\Device\\QuilShotSerial", "COM5");
        const int result = Photograph([&](e2e::Panel& panel, HWND main) {
            HWND shown = mw::OpenByKeys(panel.Pid(), main);
            if (!shown) return 5;
            e2e::settings::ReplaceField(shown, mw::kSerialPort, "COM5");
            e2e::Pause(800);
            const bool saved = e2e::SaveWindowBmp(shown, file);
            panel.Kill();  // the modal window would hold the close
            return Saved(saved);
        });
        mw::ListPort("\\Device\\QuilShotSerial", nullptr);
        mw::ClearValues();
        return result;
    }
    // --screenshot-art DIR: every picture the panel shows, each as a user sees it, for
    // comparing two builds: splash, main (plain logo, side bar, bottom bar, page pictures),
    // logo_over, about and logo_on, as DIR\NAME.bmp.
    if (argc == 3 && std::strcmp(argv[1], "--screenshot-art") == 0) return e2e::SaveArtwork(argv[2]) ? 0 : 4;
    int ran = 0, failed = 0;
    for (const auto& t : e2e::Registry()) {
        bool selected = argc < 2;
        for (int i = 1; i < argc; ++i)
            if (std::strstr(t.name, argv[i])) selected = true;
        if (!selected) continue;
        ++ran;
        const int before = e2e::g_failures;
        std::printf("--- %s\n", t.name);
        std::fflush(stdout);
        const DWORD start = GetTickCount();
        t.fn();
        const bool ok = e2e::g_failures == before;
        if (!ok) ++failed;
        std::printf("%s %s (%lu ms)\n", ok ? "ok" : "not ok", t.name, static_cast<unsigned long>(GetTickCount() - start));
        std::fflush(stdout);
    }
    std::printf("%d of %d end-to-end tests passed\n", ran - failed, ran);
    return failed == 0 && ran > 0 ? 0 : 1;
}
