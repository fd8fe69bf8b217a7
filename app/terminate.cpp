// What happens when an exception escapes everything, or a noexcept function throws. The
// library's own handler prints the exception's demangled type to a console this program
// does not have, and links the whole demangler (some 50 KB) to do it. Ours tells a
// debugger what it can and ends the program as the library's does, with abort().
#include <cstdlib>
#include <exception>

#include "ui/win32/win.h"

// The library's default handler is the one it names __gnu_cxx::__verbose_terminate_handler
// (declared in <exception>); a definition here takes its place in the link.
namespace __gnu_cxx {

void __verbose_terminate_handler() {
    const char* what = "an exception of unknown type";
    try {
        if (std::exception_ptr current = std::current_exception()) std::rethrow_exception(current);
        what = "no exception";
    } catch (const std::exception& e) {
        what = e.what();
    } catch (...) {
    }
    OutputDebugStringA("QuilConfig: terminated by ");
    OutputDebugStringA(what);
    OutputDebugStringA("\n");
    std::abort();
}

}  // namespace __gnu_cxx
