/*
 * Gives windows a name that screen readers can speak. When WM_GETOBJECT asks for a window's client
 * area, AnswerAccessibleName creates the system's standard accessible object and returns it inside
 * a wrapper that replaces only the window's own name. A window procedure can call it directly; for
 * other windows NameStandardWindow puts NamedProc in front of the existing procedure and keeps the
 * name and that procedure as window properties. If a library, function or object cannot be had,
 * the message takes its usual path and the window works on without the name.
 */
#include "ui/win32/accessible.h"

#include <oleacc.h>

#include <new>
#include <string>

namespace ui::win32 {

namespace {

// The accessibility and COM libraries only when a screen reader (or a test) first asks: the
// panel starts without them.
struct Api {
    HRESULT(WINAPI* createStd)(HWND, LONG, REFIID, void**) = nullptr;
    LRESULT(WINAPI* lresultFrom)(REFIID, WPARAM, IUnknown*) = nullptr;
    BSTR(WINAPI* allocString)(const OLECHAR*) = nullptr;
    // True only when all four functions were found, CoInitializeEx included. It must be tested
    // before the pointers are used; get_accName can skip that, as a NamedAccessible is only made
    // after the test.
    bool ok = false;
};

// A library that did not load and a function it lacks both end as null, so one test of the pointer
// covers both.
template <class F>
void Resolve(HMODULE module, const char* name, F& fn) {
    fn = module ? reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module, name))) : nullptr;
}

// The static is filled once, by the first call, and a failure is kept as well and not tried again.
// The libraries stay loaded because the pointers are used from then on. COM is set up only on the
// thread that makes this first call.
const Api& Functions() {
    static const Api api = [] {
        Api a;
        HMODULE ole32 = LoadLibraryA("ole32.dll");
        HMODULE oleacc = LoadLibraryA("oleacc.dll");
        HMODULE oleaut = LoadLibraryA("oleaut32.dll");
        HRESULT(WINAPI * coInit)(void*, DWORD) = nullptr;
        Resolve(ole32, "CoInitializeEx", coInit);
        Resolve(oleacc, "CreateStdAccessibleObject", a.createStd);
        Resolve(oleacc, "LresultFromObject", a.lresultFrom);
        Resolve(oleaut, "SysAllocString", a.allocString);
        // Marshalling the object to the asking process needs COM on this (the window's) thread;
        // an apartment that already exists serves as well, so the result does not matter.
        if (coInit) coInit(nullptr, COINIT_APARTMENTTHREADED);
        a.ok = coInit && a.createStd && a.lresultFrom && a.allocString;
        return a;
    }();
    return api;
}

// Reads the text in the system's ANSI code page. The length of -1 makes the count include the
// terminator: "Play" gives n = 5, a string of 4, and the fifth unit lands on the string's own
// terminator. A failed conversion gives an empty string.
std::wstring Wide(const char* text) {
    const int n = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring w(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_ACP, 0, text, -1, w.data(), n);
    return w;
}

// Accessibility calls name their target by child id; CHILDID_SELF is the object itself, and
// anything else is left to the standard object.
bool IsSelf(const VARIANT& child) { return child.vt == VT_I4 && child.lVal == CHILDID_SELF; }

// The standard object with our name for the window itself; its children keep theirs.
class NamedAccessible final : public IAccessible {
public:
    // Takes over the caller's reference to inner without adding one; the destructor releases it.
    NamedAccessible(IAccessible* inner, std::wstring name) : inner_(inner), name_(std::move(name)) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** out) override {
        if (!out) return E_POINTER;
        // IDispatch has to lead to the wrapper too: a client that asked for it and went on to
        // IAccessible from there would otherwise reach the standard object and its name.
        if (riid == __uuidof(IUnknown) || riid == __uuidof(IDispatch) || riid == __uuidof(IAccessible)) {
            *out = static_cast<IAccessible*>(this);
            AddRef();
            return S_OK;
        }
        // The standard object's other faces (its children's enumeration, its window).
        return inner_->QueryInterface(riid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return static_cast<ULONG>(InterlockedIncrement(&refs_)); }
    ULONG STDMETHODCALLTYPE Release() override {
        // The count is kept in a local because the members are gone after the delete. The
        // interlocked calls keep it right when references are dropped on different threads.
        const LONG n = InterlockedDecrement(&refs_);
        if (n == 0) delete this;
        return static_cast<ULONG>(n);
    }

    // From here on calls go straight to the standard object, except for get_accName.
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* n) override { return inner_->GetTypeInfoCount(n); }
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT i, LCID lcid, ITypeInfo** info) override {
        return inner_->GetTypeInfo(i, lcid, info);
    }
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT n, LCID lcid, DISPID* ids) override {
        return inner_->GetIDsOfNames(riid, names, n, lcid, ids);
    }
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params,
                                     VARIANT* result, EXCEPINFO* info, UINT* arg) override {
        return inner_->Invoke(id, riid, lcid, flags, params, result, info, arg);
    }

    // The caller owns the returned string and frees it, so each call allocates a new one.
    HRESULT STDMETHODCALLTYPE get_accName(VARIANT child, BSTR* name) override {
        if (!IsSelf(child)) return inner_->get_accName(child, name);
        if (!name) return E_POINTER;
        *name = Functions().allocString(name_.c_str());
        return *name ? S_OK : E_OUTOFMEMORY;
    }

    HRESULT STDMETHODCALLTYPE get_accParent(IDispatch** p) override { return inner_->get_accParent(p); }
    HRESULT STDMETHODCALLTYPE get_accChildCount(LONG* n) override { return inner_->get_accChildCount(n); }
    HRESULT STDMETHODCALLTYPE get_accChild(VARIANT c, IDispatch** p) override { return inner_->get_accChild(c, p); }
    HRESULT STDMETHODCALLTYPE get_accValue(VARIANT c, BSTR* v) override { return inner_->get_accValue(c, v); }
    HRESULT STDMETHODCALLTYPE get_accDescription(VARIANT c, BSTR* v) override {
        return inner_->get_accDescription(c, v);
    }
    HRESULT STDMETHODCALLTYPE get_accRole(VARIANT c, VARIANT* v) override { return inner_->get_accRole(c, v); }
    HRESULT STDMETHODCALLTYPE get_accState(VARIANT c, VARIANT* v) override { return inner_->get_accState(c, v); }
    HRESULT STDMETHODCALLTYPE get_accHelp(VARIANT c, BSTR* v) override { return inner_->get_accHelp(c, v); }
    HRESULT STDMETHODCALLTYPE get_accHelpTopic(BSTR* file, VARIANT c, LONG* topic) override {
        return inner_->get_accHelpTopic(file, c, topic);
    }
    HRESULT STDMETHODCALLTYPE get_accKeyboardShortcut(VARIANT c, BSTR* v) override {
        return inner_->get_accKeyboardShortcut(c, v);
    }
    HRESULT STDMETHODCALLTYPE get_accFocus(VARIANT* v) override { return inner_->get_accFocus(v); }
    HRESULT STDMETHODCALLTYPE get_accSelection(VARIANT* v) override { return inner_->get_accSelection(v); }
    HRESULT STDMETHODCALLTYPE get_accDefaultAction(VARIANT c, BSTR* v) override {
        return inner_->get_accDefaultAction(c, v);
    }
    HRESULT STDMETHODCALLTYPE accSelect(LONG flags, VARIANT c) override { return inner_->accSelect(flags, c); }
    HRESULT STDMETHODCALLTYPE accLocation(LONG* x, LONG* y, LONG* w, LONG* h, VARIANT c) override {
        return inner_->accLocation(x, y, w, h, c);
    }
    HRESULT STDMETHODCALLTYPE accNavigate(LONG dir, VARIANT start, VARIANT* end) override {
        return inner_->accNavigate(dir, start, end);
    }
    HRESULT STDMETHODCALLTYPE accHitTest(LONG x, LONG y, VARIANT* v) override { return inner_->accHitTest(x, y, v); }
    HRESULT STDMETHODCALLTYPE accDoDefaultAction(VARIANT c) override { return inner_->accDoDefaultAction(c); }
    HRESULT STDMETHODCALLTYPE put_accName(VARIANT c, BSTR v) override { return inner_->put_accName(c, v); }
    HRESULT STDMETHODCALLTYPE put_accValue(VARIANT c, BSTR v) override { return inner_->put_accValue(c, v); }

private:
    // Private, so that only Release can destroy the object; it cannot be put on the stack or
    // deleted from outside.
    ~NamedAccessible() { inner_->Release(); }
    IAccessible* inner_;
    std::wstring name_;
    // Starts at one, the reference held by whoever created the object.
    LONG refs_ = 1;
};

// Names of the window properties. Keeping the state on the window lets one NamedProc serve many
// windows, and kOwnProc also marks a window that has been named already.
constexpr const char* kOwnProc = "QuilNamedProc";
constexpr const char* kOwnName = "QuilNamedName";

LRESULT CALLBACK NamedProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) noexcept {
    const auto standard = reinterpret_cast<WNDPROC>(GetPropA(hwnd, kOwnProc));
    // Without the stored procedure there is nothing to pass the message on to, so the system's
    // default handling takes it.
    if (!standard) return DefWindowProcA(hwnd, msg, wParam, lParam);
    LRESULT result = 0;
    if (AnswerAccessibleName(hwnd, msg, wParam, lParam, static_cast<const char*>(GetPropA(hwnd, kOwnName)), result))
        return result;
    // The last message a window gets: the old procedure is put back and the properties are removed
    // before the window is gone. The local copy in standard still serves to pass this message on.
    if (msg == WM_NCDESTROY) {
        SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(standard));
        RemovePropA(hwnd, kOwnProc);
        RemovePropA(hwnd, kOwnName);
    }
    return CallWindowProcA(standard, hwnd, msg, wParam, lParam);
}

}  // namespace

// Only the pointer is stored, so the name must live as long as the window; a string literal does.
// A second call for the same window changes nothing, and the first name stays.
void NameStandardWindow(HWND hwnd, const char* name) {
    if (!hwnd || !name || GetPropA(hwnd, kOwnProc)) return;
    SetPropA(hwnd, kOwnName, const_cast<char*>(name));
    SetPropA(hwnd, kOwnProc, reinterpret_cast<HANDLE>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)));
    // Swapped last, since NamedProc reads both properties from its first message on.
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&NamedProc));
}

// False means the caller should handle the message as usual, and result is then untouched.
bool AnswerAccessibleName(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam, const char* name, LRESULT& result) {
    // OBJID_CLIENT is a negative 32-bit value. Cutting lParam to LONG makes the comparison hold in
    // a 64-bit process whether or not the upper half was sign-extended.
    if (msg != WM_GETOBJECT || !name || static_cast<LONG>(lParam) != OBJID_CLIENT) return false;
    const Api& api = Functions();
    if (!api.ok) return false;
    IAccessible* standard = nullptr;
    if (FAILED(api.createStd(hwnd, OBJID_CLIENT, __uuidof(IAccessible), reinterpret_cast<void**>(&standard))) ||
        !standard)
        return false;
    auto* named = new (std::nothrow) NamedAccessible(standard, Wide(name));
    if (!named) {
        // No wrapper exists to take over the standard object's reference, so it is released here.
        standard->Release();
        return false;
    }
    // The result holds its own reference until the asking side takes the object.
    result = api.lresultFrom(__uuidof(IAccessible), wParam, named);
    // Gives up the creator's reference; otherwise each query would leave a wrapper and its
    // standard object behind.
    named->Release();
    return true;
}

}  // namespace ui::win32
