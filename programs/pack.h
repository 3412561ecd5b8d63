// zvpack's loop over a word list.
#ifndef ZV_PACK_H
#define ZV_PACK_H

#include "lengthstate.h"

namespace zv {

// What the user asked of a run: the list, by its name for messages ("-"
// for the standard input), and whether each line is packed as
// zvdb_spell_out spells it (ß as ss, and so on; the line's limit is that
// of the line as read).
struct PackOptions {
    const char* list = "-";
    bool spellOut = false;
    // --zip: the archive the database is written as, in place of words.N
    // in the current folder; null for a folder's run.
    const char* zip = nullptr;
};

enum class PackStatus { packed, failed };

// Packs the word list open on fd into the current folder, reporting over-
// long lines and entries, and closes fd. packed once the whole list is
// written, and every database file closed and put in place; failed, the
// message written and the folder as it was (but where the commit could
// neither finish nor be taken back: commit.h), with the ending signals
// held back so that the run ends with that status. The caller decides
// how the process ends.
PackStatus pack(PackRun& run, const PackOptions& options, int fd);

}  // namespace zv

#endif
