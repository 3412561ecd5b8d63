// zvpack's loop over a word list: the list's bytes, a block at a time, to
// libzvdb's list reader, which codes each line into the writer of its
// length; the long lines and entries it tells of reported.
#include "pack.h"

#include "commit.h"
#include "files.h"
#include "lengthstate.h"
#include "zvdb.h"

#include <cstdio>

namespace zv {

namespace {

// After the first entry of a length, and once its writer holds a buffer
// full: its bytes to its file, which the first creates.
zvdb_status store(void* context, int length)
{
    output(*static_cast<PackRun*>(context), length);
    return ZVDB_OK;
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

// A list the list reader refused, or a failure of its writers.
[[noreturn]] void refused(PackRun& run, const zvdb_list* list, zvdb_status status, const char* name, bool spellOut)
{
    if (status != ZVDB_WIDE_TEXT)
        fail(run, "%s\n", zvdb_status_text(status));
    char message[1024];
    const char* unit = zvdb_list_wide(list) == 32 ? "UTF-32" : "UTF-16";
    std::snprintf(message, sizeof message,
                  "\"%s\" is %s (it begins with a byte-order mark), which zvpack does not read; convert it "
                  "to UTF-8 first: iconv -f %s -t UTF-8 %s | zvpack %s-",
                  name, unit, unit, name, spellOut ? "--spell-out " : "");
    fail(run, "%s\n", message);
}

}  // namespace

void pack(PackRun& run, int fd, const char* name, bool spellOut)
{
    openall(run);
    const zvdb_list_calls calls = {store, databaseBufferSize, skipped, &run};
    zvdb_list* list = nullptr;
    if (zvdb_list_new(&list, run.writers.data(), spellOut ? ZVDB_SPELL_OUT : 0, &calls) != ZVDB_OK)
        fail(run, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
    zvdb_status status = ZVDB_OK;
    while (!zvdb_list_ended(list)) {
        long k = readSome(fd, run.listBlock.data(), run.listBlock.size());
        if (k < 0)
            fail(run, "Error reading \"%s\"\n", name);
        status = k == 0 ? zvdb_list_finish(list) : zvdb_list_feed(list, run.listBlock.data(), static_cast<std::size_t>(k));
        if (status != ZVDB_OK)
            refused(run, list, status, name, spellOut);
    }
    // After a Ctrl-Z: the last line, where it has no line end.
    status = zvdb_list_finish(list);
    if (status != ZVDB_OK && status != ZVDB_FINISHED)
        refused(run, list, status, name, spellOut);
    zvdb_list_free(list);
    // The list is read whole: it may be one of the files about to be
    // replaced, which some systems refuse to replace while it is open.
    closeFd(fd);
    closeall(run);
    // Every file is whole: they take the place of the old ones.
    putInPlace(run);
    freeWriters(run);
}

}  // namespace zv
