// A file read whole into memory from malloc, for the readers of a file and
// the word set of a folder (zvdb.cpp), and what a name stands for.
#ifndef ZV_WHOLE_FILE_H
#define ZV_WHOLE_FILE_H

#include "zvdb.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>

namespace zv {

// Reads f to its end into bytes (to be freed with std::free; null on
// failure) and size, and closes f. ZVDB_READ_ERROR with
// errno saying why, ZVDB_NO_MEMORY, ZVDB_OK.
zvdb_status readWhole(std::FILE* f, unsigned char*& bytes, std::size_t& size);

// What a name stands for: a regular file, a folder, or something else (a
// FIFO, a device, a socket). pathKind is 0 and sets kind, or -1 with errno
// set (ENOENT where nothing has the name).
enum class PathKind { regular, folder, other };
int pathKind(const char* path, PathKind& kind);

// Opens the regular file at path for reading, and gives its size now:
// anything else is refused unopened where the system can tell, so that a
// FIFO cannot keep the call waiting: null with errno EISDIR for a folder,
// EINVAL for the others, errno's own reason where it cannot be opened.
std::FILE* openRegular(const char* path, std::uint64_t& size);

// Reads the regular file at path whole into bytes (std::free; null for a
// file of no bytes) and size, reading no more than it holds. Anything else
// is refused before it is read, so that a FIFO cannot keep the call
// waiting: ZVDB_READ_ERROR with errno EISDIR for a folder, EINVAL for the
// others, and errno's own reason where the file cannot be opened or read
// (ENOENT for none); ZVDB_NO_MEMORY.
zvdb_status readRegular(const char* path, unsigned char*& bytes, std::size_t& size);

}  // namespace zv

#endif
