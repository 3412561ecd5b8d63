// The database archive (zip.cpp): a zip archive of words.1 ... words.40,
// each entry stored as the file is. What the word set's open needs of it
// (zip_words.cpp).
#ifndef ZV_ZIP_H
#define ZV_ZIP_H

#include "zvdb.h"

#include <cstddef>

namespace zv {

// Whether path names something that is there and is not a folder: the
// word set's open then takes it as an archive.
bool isArchivePath(const char* path);

// A new set of the archive file at path, of the lengths asked alone (bit
// n - 1 for words.n): zvdb_words_open_lengths' statuses.
zvdb_status openArchive(zvdb_words** words, const char* path, unsigned long long lengths);

// What readArchive hands each entry's bytes to (size bytes at bytes, the
// file of length n, valid during the call): ZVDB_OK to go on.
struct ArchiveTaker {
    zvdb_status (*take)(void* context, int n, const unsigned char* bytes, std::size_t size);
    void* context;
};

// Reads the archive file at path (a regular file: anything else is
// refused unread, as readRegular refuses it): its directory, checked, and
// then the entries of the lengths asked alone, each checked by its CRC-32
// and handed to take in increasing length; the others are not read.
// ZVDB_READ_ERROR with errno, ZVDB_BAD_FILE, ZVDB_NO_MEMORY, or what take
// returned.
zvdb_status readArchive(const char* path, unsigned long long lengths, const ArchiveTaker& take);

}  // namespace zv

#endif
