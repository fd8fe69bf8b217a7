// The two members of the current string that the library's exception classes need and that
// our own code inlines or keeps local, so that the linker does not bring in the library's
// object file with the whole string instantiation (28 KB) for them. See string_members_cow.cpp.
#include <string>

template std::string::pointer std::string::_M_create(size_type&, size_type);
template void std::string::_M_assign(const std::string&);
