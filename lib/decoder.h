// The reader: reads a database file by the reading rule (format.h) and
// puts each entry it completes as a line of text.
#ifndef ZV_DECODER_H
#define ZV_DECODER_H

#include "rows.h"
#include "zvdb.h"

#include <array>
#include <cstddef>

namespace zv {

// How a file is read: by the reading rule a byte at a time (plain), or in
// chunks of two passes (rows.h) in plain C++ (portable, rows_portable.cpp),
// with SSE2 (rows_sse2.cpp), with AVX2 (rows_avx2.cpp) or with
// WebAssembly's SIMD128 (rows_simd128.cpp). Each gives the
// same text. The list runs from the slowest to the fastest: a decoder
// takes the last available, and the tests hold each against plain.
enum class DecodePath { plain, portable, sse2, avx2, simd128 };
inline constexpr std::array decodePaths{DecodePath::plain, DecodePath::portable, DecodePath::sse2,
                                        DecodePath::avx2, DecodePath::simd128};
const char* name(DecodePath path);

// Whether this build and this processor can read by path.
bool available(DecodePath path);

// The last available of decodePaths.
DecodePath fastestDecodePath();

// The most text the entries that size bytes of a file of word length
// length complete can take, with those pending before them, and room
// past it that the fast paths overwrite; SIZE_MAX where that does not fit
// in a size_t.
std::size_t textBound(std::size_t size, int length);

// The word length a database file's name gives: the number after its last
// full stop, or 0 when there is none or it is outside 1 to 40.
int lengthFromName(const char* name);

}  // namespace zv

// One file being read: the cursor, the entry open so far, and the rows of
// the two-pass reading.
struct zvdb_decoder {
    int length = 0;
    int cursor = 0;
    bool any = false;  // a byte has been read: end of file completes an entry
    zv::ChunkKernel kernel = nullptr;
    zv::Entry e;
    zv::Rows rows;
};

namespace zv {

// Makes d read a new file of word length length (1 to 40), by path (which
// must be available), or by the fastest.
void start(zvdb_decoder& d, int length);
void start(zvdb_decoder& d, int length, DecodePath path);

// Reads the bytes [q, end) of the file, putting the text of each entry
// they complete at p, which has room for textBound(end - q, length);
// returns the end of the text.
unsigned char* decode(zvdb_decoder& d, const unsigned char* q, const unsigned char* end, unsigned char* p);

// End of file: puts the last entry at p (room for textBound(0, length)),
// none for an empty file; returns the end of the text.
unsigned char* decodeEnd(zvdb_decoder& d, unsigned char* p);

}  // namespace zv

#endif
