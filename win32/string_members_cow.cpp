// The members of the library's old, copy-on-write string that its exception classes call
// (they hold their message in one), instantiated here from the library's own headers. The
// library keeps them in one object file with all the others, and the linker keeps every
// function of an object file it links (its one unwind table names them all): 32 KB, and
// a further 31 KB that object drags in (std::random_device and the current string's whole
// instantiation). Defined here, that object file is never linked; the code is the same.
#define _GLIBCXX_USE_CXX11_ABI 0
#include <string>

template void std::string::swap(std::string&);
template std::string& std::string::assign(const std::string&);
template char* std::string::_S_construct(size_type, char, const std::allocator<char>&);
template std::string::_Rep* std::string::_Rep::_S_create(size_type, size_type, const std::allocator<char>&);
template char* std::string::_Rep::_M_clone(const std::allocator<char>&, size_type);
template void std::string::_Rep::_M_destroy(const std::allocator<char>&) throw();
template void std::string::_Rep::_M_dispose(const std::allocator<char>&);
// The shared empty string that the members above compare against; one copy in the program.
template std::string::size_type std::string::_Rep::_S_empty_rep_storage[];
