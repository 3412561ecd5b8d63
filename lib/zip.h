// The database archive (zip.cpp): a zip archive of words.1 ... words.40,
// each entry stored as the file is. What the word set's open needs of it
// (zip_words.cpp).
#ifndef ZV_ZIP_H
#define ZV_ZIP_H

#include "zvdb.h"

namespace zv {

// Whether path names something that is there and is not a folder: the
// word set's open then takes it as an archive.
bool isArchivePath(const char* path);

// A new set of the archive file at path: zvdb_words_open's statuses.
zvdb_status openArchive(zvdb_words** words, const char* path);

}  // namespace zv

#endif
