// The builder's entry encoder and the loop over a word list.
#ifndef ZV_ENCODER_H
#define ZV_ENCODER_H

#include <string_view>

namespace zv {

// Codes one entry (a line without its line end) and writes it to the file
// of its length; reports it instead when it has more than 40 letters.
// An entry without letters writes nothing. The entry is followed in memory
// by at least lineSlack readable bytes, as the word list's lines are.
void encode(std::string_view entry);

// Packs the word list open on fd into the current folder, reporting over-
// long lines and entries; name is the list's name for messages. Returns
// normally only when the whole list is written, fd closed, and every
// database file closed and put in place.
void pack(int fd, const char* name);

// How the letters that differ from the frame are written: one by one
// (plain), or all at once with AVX2 (differing.h) where an entry allows.
// Both write the same bytes; pack takes the fastest the processor runs,
// and the tests hold each against plain.
enum class EncodePath { plain, avx2 };

// Whether this build and this processor can write by path.
bool available(EncodePath path);

// pack by the given path, which must be available.
void pack(int fd, const char* name, EncodePath path);

}  // namespace zv

#endif
