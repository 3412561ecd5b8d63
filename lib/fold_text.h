// The fold of a whole entry as text (what zvunpack prints for it after
// zvpack), and the spelling-out of the ISO 8859-1 letters that have no
// base letter: the rules behind zvdb_fold and zvdb_spell_out (fold.cpp),
// shared with the word set (words.cpp).
#ifndef ZV_FOLD_TEXT_H
#define ZV_FOLD_TEXT_H

#include "encoder_rule.h"
#include "format.h"
#include "zvdb.h"

#include <cstddef>
#include <string_view>

namespace zv {

// The most text an entry folds to: its letters and one character for each
// space, apostrophe or hyphen of its spelling (at most 13 more bytes than
// a UTF-8 line of 40 letters has; an ISO 8859-1 line's are its own bytes).
inline constexpr std::size_t maxFoldedText = maxLineLength + maxWordLength;

// Folds entry to f (foldEach) and checks it as the writer does: ZVDB_OK,
// ZVDB_TOO_LONG (more than maxLineLength bytes or maxWordLength letters) or
// ZVDB_NO_LETTERS.
zvdb_status foldChecked(std::string_view entry, Folded& f);

// The text of an entry folded to f (foldChecked gave ZVDB_OK) at out, room
// for maxFoldedText bytes, without a line end; returns its size. The text
// is the reader's own print of the entry's codes, the modifiers after the
// last letter left out as the writer leaves them out.
std::size_t foldedText(const Folded& f, char* out);

// The size of entry spelt out (zvdb_spell_out), and the spelling written
// at out when out is not null.
std::size_t spellOut(std::string_view entry, char* out);

}  // namespace zv

#endif
