// zvpack's loop over a word list: each line to libzvdb's writer of its
// length, the long ones reported.
#include "pack.h"

#include "commit.h"
#include "files.h"
#include "lengthstate.h"
#include "textin.h"
#include "zvdb.h"

#include <cstdio>
#include <string_view>

namespace zv {

namespace {

// A line spelt out (--spell-out), with room after it as the list's lines
// have: ISO 8859-1 lines grow by a byte for each letter spelt out.
char spelt[2 * maxLineLength + ZVDB_ENTRY_PADDING];

// Codes one line (without its line end) into the writer of its length: the
// line as read, or spelt out when spellOut is set. Messages name the line
// as read.
void encode(PackRun& run, std::string_view line, bool spellOut)
{
    int letters = 0;
    std::string_view entry = line;
    if (spellOut) {
        std::size_t size = 0;
        zvdb_spell_out(line.data(), line.size(), spelt, sizeof spelt - ZVDB_ENTRY_PADDING, &size);
        entry = std::string_view(spelt, size);
    }
    // The list's lines lie in a buffer with room after each.
    static_assert(lineSlack >= ZVDB_ENTRY_PADDING);
    switch (zvdb_writers_add_padded(run.writers.data(), entry.data(), entry.size(), &letters)) {
    case ZVDB_OK:
        entryWritten(run, letters);
        break;
    case ZVDB_TOO_LONG:
        std::fputs("Skipping long entry '", stderr);
        std::fwrite(line.data(), 1, line.size(), stderr);
        std::fputs("'\n", stderr);
        break;
    case ZVDB_NO_MEMORY:
        fail(run, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
    default:  // no letters: nothing to write
        break;
    }
}

}  // namespace

void pack(PackRun& run, int fd, const char* name, bool spellOut)
{
    openall(run, fd);
    std::string_view line;
    for (;;) {
        LineStatus status = nextLine(run.list, line);
        if (status == LineStatus::line)
            encode(run, line, spellOut);
        else if (status == LineStatus::longLine)
            std::fputs("Skipping long entry\n", stderr);
        else if (status == LineStatus::error)
            fail(run, "Error reading \"%s\"\n", name);
        else
            break;
    }
    // The list is read whole: it may be one of the files about to be
    // replaced, which some systems refuse to replace while it is open.
    closeFd(fd);
    closeall(run);
    // Every file is whole: they take the place of the old ones.
    putInPlace(run);
    freeWriters(run);
}

}  // namespace zv
