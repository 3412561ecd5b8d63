// zvpack's loop over a word list: the list's bytes, a block at a time, to
// libzvdb's list reader, which codes each line into the writer of its
// length; the long lines and entries it tells of reported.
#include "pack.h"

#include "archive.h"
#include "commit.h"
#include "files.h"
#include "lengthstate.h"
#include "zvdb.h"

#include <cstdio>
#include <cstring>

namespace zv {

namespace {

#if defined(_WIN32)
constexpr bool windowsPaths = true;
#else
constexpr bool windowsPaths = false;
#endif

// After the first entry of a length, and once its writer holds a buffer
// full: its bytes to its file, which the first creates. A failure, already
// told (fail), stops the list with a status of zvpack's own choosing,
// which refused knows as such.
constexpr zvdb_status storeFailed = ZVDB_READ_ERROR;

zvdb_status store(void* context, int length)
{
    return output(*static_cast<PackRun*>(context), length) ? ZVDB_OK : storeFailed;
}

// A line skipped; a long entry is named as read.
void skipped(void*, zvdb_list_notice notice, size_t, const char* text, size_t size)
{
    if (notice == ZVDB_LONG_LINE) {
        std::fputs("Skipping long entry\n", stderr);
        return;
    }
    std::fputs("Skipping long entry '", stderr);
    std::fwrite(text, 1, size, stderr);
    std::fputs("'\n", stderr);
}

// The run fails on the list reader's status: a wide list, a writer out of
// memory, or a store that failed (already said).
bool refused(PackRun& run, const zvdb_list* list, zvdb_status status, const PackOptions& options)
{
    if (status == storeFailed)
        return false;
    if (status != ZVDB_WIDE_TEXT)
        return fail(run.files, "%s\n", zvdb_status_text(status));
    char message[1024];
    const char* unit = zvdb_list_wide(list) == 32 ? "UTF-32" : "UTF-16";
    std::snprintf(message, sizeof message,
                  "\"%s\" is %s (it begins with a byte-order mark), which zvpack does not read; convert it "
                  "to UTF-8 first: iconv -f %s -t UTF-8 %s | zvpack %s-",
                  options.list, unit, unit, options.list, options.spellOut ? "--spell-out " : "");
    return fail(run.files, "%s\n", message);
}

// Reads the list on fd to its end through list. False when the run failed.
bool readList(PackRun& run, zvdb_list* list, const PackOptions& options, int fd)
{
    while (!zvdb_list_ended(list)) {
        long k = readSome(fd, run.listBlock.data(), run.listBlock.size());
        if (k < 0)
            return fail(run.files, "Error reading \"%s\"\n", options.list);
        zvdb_status status =
            k == 0 ? zvdb_list_finish(list) : zvdb_list_feed(list, run.listBlock.data(), static_cast<std::size_t>(k));
        if (status != ZVDB_OK)
            return refused(run, list, status, options);
    }
    // After a Ctrl-Z: the last line, where it has no line end.
    zvdb_status status = zvdb_list_finish(list);
    return status == ZVDB_OK || status == ZVDB_FINISHED || refused(run, list, status, options);
}

// zvpack --zip: makes the archive's folder the current one, where the
// run writes its temporary files and the archive, and stores in name the
// archive's name there. False when the run failed.
bool enterArchiveFolder(LengthFiles& files, const char* archive, const char*& name)
{
    const char* base = archive;
    for (const char* p = archive; *p; ++p)
        if (*p == '/' || (windowsPaths && *p == '\\'))
            base = p + 1;
    name = base;
    static char folder[4096];
    auto n = static_cast<std::size_t>(base - archive);
    if (*base && n == 0)
        return true;
    if (*base && n < sizeof folder) {
        // "/x.zip" is in "/"; "d/x.zip" in "d/".
        std::memcpy(folder, archive, n);
        folder[n] = '\0';
        if (changeFolder(folder))
            return true;
    }
    return fail(files, "Couldn't open \"%s\"\n", archive);
}

}  // namespace

PackStatus pack(PackRun& run, const PackOptions& options, int fd)
{
    bool ok = openall(run);
    const char* archive = nullptr;
    run.files.zip = options.zip != nullptr;
    ok = ok && (!options.zip || enterArchiveFolder(run.files, options.zip, archive));
    zvdb_list* list = nullptr;
    if (ok) {
        const zvdb_list_calls calls = {store, databaseBufferSize, skipped, &run};
        if (zvdb_list_new(&list, run.writers.data(), options.spellOut ? ZVDB_SPELL_OUT : 0, &calls) != ZVDB_OK)
            ok = fail(run.files, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
    }
    ok = ok && readList(run, list, options, fd);
    zvdb_list_free(list);
    // The list is read whole: it may be one of the files about to be
    // replaced, which some systems refuse to replace while it is open.
    closeFd(fd);
    ok = ok && closeall(run);
    // Every file is whole: they take the place of the old ones.
    ok = ok && (archive ? putArchiveInPlace(run, archive, options.zip) : putInPlace(run.files));
    freeWriters(run);
    return ok ? PackStatus::packed : PackStatus::failed;
}

}  // namespace zv
