#pragma once
// A cheap look at a library file before the system loader maps it. The
// loader trusts the file's segment table and maps segments past the end of
// a cut-short file, so the first touch of them kills the process (SIGBUS);
// a file we refuse here fails like an absent library instead.

#include <string>

namespace data {

// True when `path` is a regular file holding an ELF shared object of this
// program's class, byte order and machine, whose program header table and
// every loadable and dynamic segment lie within the file. Never blocks on
// a pipe or device in the file's place.
bool LibraryFileLooksWhole(const std::string& path);

}  // namespace data
