// One move-only owner for the window system's handles, with a traits type per kind. Shared by
// the panel (platform layer, toolkit binding), the player's protocol and the plugin: <windows.h> only.
#pragma once

#include <windows.h>

#include <utility>

namespace win32 {

template <class Traits>
class UniqueHandle {
public:
    using Type = typename Traits::Type;
    UniqueHandle() = default;
    explicit UniqueHandle(Type h) : h_(h) {}
    UniqueHandle(UniqueHandle&& o) noexcept : h_(o.release()) {}
    UniqueHandle& operator=(UniqueHandle&& o) noexcept {
        reset(o.release());
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;
    ~UniqueHandle() { reset(); }

    Type get() const { return h_; }
    explicit operator bool() const { return h_ != Type{}; }
    Type release() { return std::exchange(h_, Type{}); }
    void reset(Type h = Type{}) {
        if (h_ != Type{}) Traits::Close(h_);
        h_ = h;
    }

private:
    Type h_{};
};

struct HwndTraits {
    using Type = HWND;
    static void Close(HWND h) { DestroyWindow(h); }
};
// Fonts, bitmaps and brushes all go back through DeleteObject.
template <class T>
struct GdiObjectTraits {
    using Type = T;
    static void Close(T h) { DeleteObject(h); }
};
struct DcTraits {
    using Type = HDC;
    static void Close(HDC h) { DeleteDC(h); }
};
struct KernelTraits {
    using Type = HANDLE;
    static void Close(HANDLE h) { CloseHandle(h); }
};
struct KeyTraits {
    using Type = HKEY;
    static void Close(HKEY h) { RegCloseKey(h); }
};

using UniqueHwnd = UniqueHandle<HwndTraits>;
using UniqueFont = UniqueHandle<GdiObjectTraits<HFONT>>;
using UniqueBitmap = UniqueHandle<GdiObjectTraits<HBITMAP>>;
using UniqueBrush = UniqueHandle<GdiObjectTraits<HBRUSH>>;
using UniqueDc = UniqueHandle<DcTraits>;
using UniqueKey = UniqueHandle<KeyTraits>;
using UniqueKernelHandle = UniqueHandle<KernelTraits>;

}  // namespace win32
