// A file read whole into memory from malloc, for the readers of a file and
// the word set of a folder (zvdb.cpp).
#ifndef ZV_WHOLE_FILE_H
#define ZV_WHOLE_FILE_H

#include "zvdb.h"

#include <cstddef>
#include <cstdio>

namespace zv {

// Reads f to its end into bytes (to be freed with std::free; null on
// failure) and size, and closes f. ZVDB_READ_ERROR with
// errno saying why, ZVDB_NO_MEMORY, ZVDB_OK.
zvdb_status readWhole(std::FILE* f, unsigned char*& bytes, std::size_t& size);

}  // namespace zv

#endif
