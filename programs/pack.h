// zvpack's loop over a word list.
#ifndef ZV_PACK_H
#define ZV_PACK_H

#include "lengthstate.h"

namespace zv {

// Packs the word list open on fd into the current folder, reporting over-
// long lines and entries; name is the list's name for messages. With
// spellOut, each line is packed as zvdb_spell_out spells it (ß as ss, and
// so on); the line's limit is that of the line as read. Returns
// normally only when the whole list is written, fd closed, and every
// database file closed and put in place.
void pack(PackRun& run, int fd, const char* name, bool spellOut);

}  // namespace zv

#endif
