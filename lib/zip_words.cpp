// The word set of a database archive: zvdb_words_add_zip, and the open of
// a path that names an archive (zip.h), apart from zip.cpp so that a
// program reading archives alone (zvunpack) links no word set.
#include "zip.h"

#include <cerrno>
#include <sys/stat.h>

namespace zv {

bool isArchivePath(const char* path)
{
    struct stat s;
    return path && *path && stat(path, &s) == 0 && !S_ISDIR(s.st_mode);
}

zvdb_status openArchive(zvdb_words** words, const char* path, unsigned long long lengths)
{
    *words = nullptr;
    zvdb_words* w = nullptr;
    zvdb_status status = zvdb_words_new(&w);
    if (status != ZVDB_OK)
        return status;
    ArchiveTaker taker{[](void* set, int n, const unsigned char* bytes, std::size_t size) {
                           return zvdb_words_add_file(static_cast<zvdb_words*>(set), bytes, size, n);
                       },
                       w};
    status = readArchive(path, lengths, taker);
    if (status != ZVDB_OK) {
        int e = errno;
        zvdb_words_free(w);
        errno = e;
        return status;
    }
    *words = w;
    return ZVDB_OK;
}

}  // namespace zv

extern "C" zvdb_status zvdb_words_add_zip(zvdb_words* words, const void* data, size_t size)
{
    const unsigned char* entries[ZVDB_MAX_LENGTH];
    size_t sizes[ZVDB_MAX_LENGTH];
    zvdb_status status = zvdb_zip_read(data, size, entries, sizes, nullptr);
    for (int n = 1; n <= ZVDB_MAX_LENGTH && status == ZVDB_OK; ++n)
        if (entries[n - 1])
            status = zvdb_words_add_file(words, entries[n - 1], sizes[n - 1], n);
    return status;
}
