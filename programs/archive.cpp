// zvpack --zip: the archive of a run's files, put in place of the old one.
#include "archive.h"

#include "files.h"
#include "outstream.h"
#include "signals.h"
#include "zvdb.h"

#include <cerrno>
#include <cstdio>

namespace zv {

namespace {

// Creates the archive's temporary file, as createTemporary does a
// length's. Returns the descriptor, or -1.
int createArchiveTemporary(LengthFiles& files)
{
    constexpr int attempts = 100;
    TemporaryName& name = files.archiveName;
    for (int attempt = 0; attempt < attempts; ++attempt) {
        if (attempt == 0)
            std::snprintf(name.data(), name.size(), "zvpack-%d.zip.tmp", processId());
        else
            std::snprintf(name.data(), name.size(), "zvpack-%d-%d.zip.tmp", processId(), attempt);
        int fd = createNew(name.data(), files.newFileMode);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Writes the size bytes at p to the archive; false when the run failed.
bool writeArchive(LengthFiles& files, const unsigned char* p, std::size_t size)
{
    return writeAll(files.archiveFd, p, size) == size || writeFailed(files);
}

// Copies the temporary file of len, of the size its writes made, into the
// archive through block. False when the run failed.
bool copyFile(PackRun& run, int len)
{
    LengthFiles& files = run.files;
    int fd = openInput(files.temporaryNames[len - 1].data());
    if (fd < 0)
        return writeFailed(files);
    unsigned long long left = files.written[len - 1];
    long k = 0;
    while (left > 0 && (k = readSome(fd, run.listBlock.data(), run.listBlock.size())) > 0) {
        auto n = static_cast<std::size_t>(k);
        if (n > left)
            break;
        left -= n;
        if (!writeArchive(files, run.listBlock.data(), n)) {
            closeFd(fd);
            return false;
        }
    }
    closeFd(fd);
    // A file of another size than was written is not the run's.
    return left == 0 || writeFailed(files);
}

// Writes every length's file into the archive, behind its header, and the
// central directory. False when the run failed.
bool writeEntries(PackRun& run, zvdb_zip_writer* zip)
{
    LengthFiles& files = run.files;
    const unsigned char* bytes = nullptr;
    std::size_t size = 0;
    for (int len = 1; len <= maxWordLength; ++len) {
        if (!temporaryFile(files, len))
            continue;
        if (zvdb_zip_writer_entry(zip, len, files.written[len - 1], files.crc[len - 1], &bytes, &size) != ZVDB_OK)
            return writeFailed(files);
        if (!writeArchive(files, bytes, size) || !copyFile(run, len))
            return false;
    }
    if (zvdb_zip_writer_finish(zip, &bytes, &size) != ZVDB_OK)
        return writeFailed(files);
    return writeArchive(files, bytes, size);
}

// Writes the archive under its temporary name, closed and synced. False
// when the run failed.
bool writeWholeArchive(PackRun& run, const char* shown)
{
    LengthFiles& files = run.files;
    holdEndingSignals();
    files.archiveFd = createArchiveTemporary(files);
    if (files.archiveFd < 0)
        return fail(files, "Couldn't open \"%s\"\n", shown);
    files.archiveExists = 1;
    releaseEndingSignals();
    zvdb_zip_writer* zip = nullptr;
    if (zvdb_zip_writer_new(&zip) != ZVDB_OK)
        return fail(files, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
    bool written = writeEntries(run, zip);
    zvdb_zip_writer_free(zip);
    if (!written)
        return false;
    bool closed = closeFd(files.archiveFd);
    files.archiveFd = -1;
    if (!closed)
        return writeFailed(files);
    startSync(files.archiveName.data());
    return syncFile(files.archiveName.data(), files.newFileMode) || writeFailed(files);
}

}  // namespace

bool putArchiveInPlace(PackRun& run, const char* name, const char* shown)
{
    LengthFiles& files = run.files;
    // A signal may still end the run here, and removes every new file.
    if (!writeWholeArchive(run, shown))
        return false;
    // A folder would swap as well as a file: never put one under a
    // temporary name.
    if (isFolder(name))
        return fail(files, "Couldn't open \"%s\"\n", shown);
    int folder = lockFolder();
    if (folder < 0)
        return writeFailed(files);

    // The commit point: no signal ends the run from here on. The archive
    // swaps names with the old one, which is removed once the names are
    // on the disk, and swapped back if they cannot be; where there is no
    // old one, or no swap, a rename.
    holdEndingSignals();
    const char* temporary = files.archiveName.data();
    bool swapped = exchangeFiles(temporary, name);
    bool created = false;  // renamed to a name that stood free
    if (!swapped) {
        int e = errno;
        bool renamed = false;
        if (e == ENOENT || e == EINVAL || e == ENOSYS) {
            renamed = replaceFile(temporary, name);
            created = renamed && e == ENOENT;
            if (renamed)
                files.archiveExists = 0;
            else
                e = errno;
        }
        if (!renamed) {
            unlockFolder(folder);
            if (e == EISDIR || e == EACCES || e == EPERM || e == EBUSY || e == ENOTEMPTY || e == EEXIST)
                return fail(files, "Couldn't open \"%s\"\n", shown);
            return writeFailed(files);
        }
    }
    if (!syncFolder(folder)) {
        // Taken back where it can be: the old archive under its name
        // again, the new one under the temporary name for fail to remove.
        if (swapped)
            exchangeFiles(temporary, name);
        else if (created && replaceFile(name, temporary))
            files.archiveExists = 1;
        unlockFolder(folder);
        return writeFailed(files);
    }
    unlockFolder(folder);
    // The old archive, under the temporary name now, and the lengths'
    // files go.
    if (swapped && removeFile(temporary))
        files.archiveExists = 0;
    if (files.archiveExists)
        std::fprintf(stderr, "The new archive is in place, but the old one could not be removed: it is \"%s\"\n",
                     temporary);
    files.archiveExists = 0;
    removeTemporaryFiles(files);
    return true;
}

}  // namespace zv
