// The database archive (zip.cpp): a zip archive of words.1 ... words.40,
// each entry stored as the file is. What the word set's open needs of it.
#ifndef ZV_ZIP_H
#define ZV_ZIP_H

#include "zvdb.h"

namespace zv {

// Whether path names something that is there and is not a folder: the
// word set's open then takes it as an archive.
bool isArchivePath(const char* path);

// A new set of the archive file at path, of the lengths asked alone (bit
// n - 1 for words.n): zvdb_words_open_lengths' statuses.
zvdb_status openArchive(zvdb_words** words, const char* path, unsigned long long lengths);

}  // namespace zv

#endif
