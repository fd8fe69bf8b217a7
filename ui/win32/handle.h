// One move-only owner for the window system's handles, with a traits type per kind.
#pragma once

#include "ui/win32/win.h"

#include <utility>

namespace ui::win32 {

// Owns one handle and closes it through Traits::Close on destruction, or when reset or a move
// assignment replaces it. The null value means empty and is never passed to Close. Moving goes
// through release, which empties the source, so two owners never hold the same handle by a move.
// Each traits struct pairs a handle type with the system call that frees it.
template <class Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;
    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        // The release runs before the reset, so moving an object onto itself empties it first and
        // then stores the same handle back unclosed.
        reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Type get() const { return h_; }
    explicit operator bool() const { return h_ != Type{}; }
    // After this the caller must close the handle.
    Type release() { return std::exchange(h_, Type{}); }
    void reset(Type h = Type{}) {
        // The old handle is closed before h is stored, so h must not be the one already held.
        if (h_ != Type{}) Traits::Close(h_);
        h_ = h;
    }

private:
    Type h_{};
};

struct HwndTraits {
    using Type = HWND;
    // DestroyWindow works only on the thread that created the window.
    static void Close(HWND h) { DestroyWindow(h); }
};
struct GdiTraits {
    using Type = HGDIOBJ;
    static void Close(HGDIOBJ h) { DeleteObject(h); }
};
struct FontTraits {
    using Type = HFONT;
    static void Close(HFONT h) { DeleteObject(h); }
};
struct BitmapTraits {
    using Type = HBITMAP;
    static void Close(HBITMAP h) { DeleteObject(h); }
};
struct BrushTraits {
    using Type = HBRUSH;
    static void Close(HBRUSH h) { DeleteObject(h); }
};
struct MenuTraits {
    using Type = HMENU;
    // This frees the submenus too; a menu attached to a window goes with that window and must be
    // released from its owner first.
    static void Close(HMENU h) { DestroyMenu(h); }
};
struct DcTraits {
    using Type = HDC;
    static void Close(HDC h) { DeleteDC(h); }
};
struct KernelTraits {
    using Type = HANDLE;
    // A failed CreateFile gives INVALID_HANDLE_VALUE, not null, so it must be turned away before
    // wrapping.
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct KeyTraits {
    using Type = HKEY;
    static void Close(HKEY h) { RegCloseKey(h); }
};

using UniqueHwnd = UniqueHandle<HwndTraits>;
using UniqueFont = UniqueHandle<FontTraits>;
using UniqueBitmap = UniqueHandle<BitmapTraits>;
using UniqueBrush = UniqueHandle<BrushTraits>;
using UniqueMenu = UniqueHandle<MenuTraits>;
using UniqueDc = UniqueHandle<DcTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;

}  // namespace ui::win32
