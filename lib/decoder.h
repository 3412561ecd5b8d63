// The reader: reads a database file by the reading rule (format.h) and
// puts each entry it completes as a line of text.
#ifndef ZV_DECODER_H
#define ZV_DECODER_H

#include "cpu_features.h"
#include "rows.h"
#include "zvdb.h"

#include <array>
#include <cstddef>

namespace zv {

// How a file is read, one row per path: its name, the processor features
// it needs (cpu_features.h) and its chunk kernel (rows.h). plain: by the
// reading rule a byte at a time (no kernel); the others in chunks of two
// passes, in plain C++ (portable, rows_portable.cpp), with SSE2
// (x86/rows_sse2.cpp), with AVX2 (x86/rows_avx2.cpp), with AVX-512
// (x86/rows_avx512.cpp, on tapes of places) or with WebAssembly's
// SIMD128 (wasm/rows_simd128.cpp, compiled only where it runs, so it needs no
// feature asked at run time); a kernel the build does
// not compile is null. Each gives the same text. The rows run from the
// slowest to the fastest: a decoder takes the last available, and the
// tests hold each against plain. A new kernel is a value of DecodePath, a
// row and a file.
enum class DecodePath { plain, portable, sse2, avx2, avx512, simd128 };

struct DecodeKernel {
    DecodePath path;
    const char* name;
    unsigned features;
    ChunkKernel chunk;  // null for plain, and where this build has none
};

inline constexpr std::array decodeKernels{
    DecodeKernel{DecodePath::plain, "plain", 0, nullptr},
    DecodeKernel{DecodePath::portable, "portable", 0, readChunkPortable},
    DecodeKernel{DecodePath::sse2, "sse2", cpuSse2, sse2ChunkKernel},
    DecodeKernel{DecodePath::avx2, "avx2", cpuAvx2, avx2ChunkKernel},
    DecodeKernel{DecodePath::avx512, "avx512", cpuAvx512, avx512ChunkKernel},
    DecodeKernel{DecodePath::simd128, "simd128", 0, simd128ChunkKernel},
};

// The paths of decodeKernels, in its order.
inline constexpr auto decodePaths = [] {
    std::array<DecodePath, decodeKernels.size()> paths{};
    for (std::size_t i = 0; i < paths.size(); ++i)
        paths[i] = decodeKernels[i].path;
    return paths;
}();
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
