/*
 * Composes a container's windowless controls into one picture and turns its window messages into
 * calls on the pointer router. Paint fills the update rectangle with the background, adds the
 * container's frame, then draws direct children in list order, so later ones cover earlier ones.
 * Mouse unpacks the message for the router, which asks back through the two lambdas set up here
 * for a control's box and for capture.
 */
#include "ui/win32/graphics.h"

#include <windowsx.h>

#include "ui/win32/controls/part.h"
#include "ui/win32/gdi.h"
#include "ui/win32/input.h"

namespace ui::win32 {

// The lambdas copy partOf and windowOf, because the router keeps calling them after these
// parameters are gone. The brush is borrowed and must outlive the layer.
GraphicsLayer::GraphicsLayer(Form& form, PartOf partOf, WindowOf windowOf, HBRUSH background)
    : form_(form),
      partOf_(partOf),
      background_(background),
      router_(
          form,
          [partOf](const Control& c) {
              const RECT r = partOf(c).Place();
              return Box{r.left, r.top, r.right, r.bottom};
          },
          [windowOf](const Control* container, bool take) {
              if (take)
                  SetCapture(windowOf(container));
              else
                  ReleaseCapture();
          }) {}

void GraphicsLayer::Paint(HWND hwnd, const Control* container) {
    PaintScope paint(hwnd);
    const RECT& update = paint.Update();
    if (IsRectEmpty(&update)) return;
    RECT client;
    GetClientRect(hwnd, &client);
    // Composed off screen, in the container's coordinates, and shown in one copy.
    const int w = update.right - update.left, h = update.bottom - update.top;
    auto mem = MemoryDc(paint.Dc());
    ::win32::UniqueBitmap picture(CreateCompatibleBitmap(paint.Dc(), w, h));
    {
        Selected onto(mem.get(), picture.get());
        // Parts draw in container coordinates: with an update rectangle starting at (30, 40), that
        // point lands on the bitmap's pixel (0, 0). The final BitBlt relies on the same shift for
        // its source corner.
        SetViewportOrgEx(mem.get(), -update.left, -update.top, nullptr);
        FillRect(mem.get(), &update, background_);
        if (container) partOf_(*container).PaintFrame(mem.get(), client);
        auto scratch = MemoryDc(paint.Dc());
        for (const auto& c : form_.Controls()) {
            if (c->Parent() != container) continue;
            ControlPart& part = partOf_(*c);
            if (part.Hwnd()) continue;  // it paints itself
            const RECT place = part.Place();
            RECT common;
            if (IntersectRect(&common, &place, &update)) part.Paint(mem.get(), scratch.get());
        }
        BitBlt(paint.Dc(), update.left, update.top, w, h, mem.get(), update.left, update.top, SRCCOPY);
    }
}

bool GraphicsLayer::Mouse(HWND hwnd, const Control* container, UINT msg, WPARAM wParam, LPARAM lParam, LRESULT& result) {
    // The macros keep the sign: under capture the pointer can be left of or above the client area.
    const int x = GET_X_LPARAM(lParam), y = GET_Y_LPARAM(lParam);
    result = 0;
    switch (msg) {
        case WM_SETCURSOR: {
            // A child window passes this message up to its parent, so wParam may name another
            // window. lParam holds a hit-test code here, not a point, hence GetCursorPos.
            if (LOWORD(lParam) != HTCLIENT || reinterpret_cast<HWND>(wParam) != hwnd) return false;
            POINT p;
            GetCursorPos(&p);
            ScreenToClient(hwnd, &p);
            Control* owner = router_.CursorOwner(container, p.x, p.y);
            if (!owner || !(owner->Desc().flags & kHandCursor)) return false;
            SetCursor(LoadCursor(nullptr, IDC_HAND));
            result = TRUE;
            return true;
        }
        case WM_MOUSEMOVE: router_.Move(container, ShiftOf(wParam), x, y); return true;
        case WM_LBUTTONDOWN:
        case WM_RBUTTONDOWN:
        case WM_MBUTTONDOWN: router_.Down(container, ButtonOf(msg), ShiftOf(wParam), x, y); return true;
        case WM_LBUTTONUP:
        case WM_RBUTTONUP:
        case WM_MBUTTONUP: router_.Up(container, ButtonOf(msg), ShiftOf(wParam), x, y); return true;
        case WM_CAPTURECHANGED:
            // lParam is the window gaining the capture; this window taking it again is no loss.
            if (reinterpret_cast<HWND>(lParam) != hwnd) router_.CaptureLost();
            return true;
        default: return false;
    }
}

}  // namespace ui::win32
