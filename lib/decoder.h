// The unbuilder's decoder: reads one database file and prints its entries.
#ifndef ZV_DECODER_H
#define ZV_DECODER_H

#include "outstream.h"

#include <cstddef>

namespace zv {

inline constexpr std::size_t printBufferSize = 1 << 16;
using PrintStream = OutStream<printBufferSize>;

enum class DecodeStatus { ok, readError, writeError };

// How a file is read: by the reading rule a byte at a time (plain), or in
// chunks of two passes (rows.h) whose second runs in plain C++ (portable),
// with SSE2 or with AVX2. Each prints the same; decode takes the fastest
// the processor runs, and the tests hold each against plain.
enum class DecodePath { plain, portable, sse2, avx2 };

// Whether this build and this processor can read by path.
bool available(DecodePath path);

// Prints every entry of the database file open on fd, whose word length is
// length (1 to 40), one per line through out; out is flushed at the end.
DecodeStatus decode(int fd, int length, PrintStream& out);

// The same by the given path, which must be available.
DecodeStatus decode(int fd, int length, PrintStream& out, DecodePath path);

// The word length a database file's name gives: the number after its last
// full stop, or 0 when there is none or it is outside 1 to 40.
int lengthFromName(const char* name);

}  // namespace zv

#endif
