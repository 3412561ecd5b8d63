// The unbuilder's decoder: reads one database file and prints its entries.
#ifndef ZV_DECODER_H
#define ZV_DECODER_H

#include "outstream.h"

#include <cstddef>

namespace zv {

inline constexpr std::size_t printBufferSize = 1 << 16;
using PrintStream = OutStream<printBufferSize>;

enum class DecodeStatus { ok, readError, writeError };

// Prints every entry of the database file open on fd, whose word length is
// length (1 to 40), one per line through out; out is flushed at the end.
DecodeStatus decode(int fd, int length, PrintStream& out);

// The word length a database file's name gives: the number after its last
// full stop, or 0 when there is none or it is outside 1 to 40.
int lengthFromName(const char* name);

}  // namespace zv

#endif
