// A chunk of a database file read in two passes, for files of 2 letters
// or more, with the same result as the reading rule (format.h) byte by
// byte.
//
// Where a byte lands: its place is the cursor after its offset, and the
// entry it belongs to is the number of times the cursor passed the length
// on the way. An entry that no byte falls in repeats the one before.
//
// The first pass drops each byte into a row for its entry: a letter at its
// place, a capital at its place among the row's capitals, any other
// modifier at the row's drop place; a row holds 0 where nothing fell.
// spreadChunk does it a byte at a time; spreadChunkWith (rows_spread.h),
// for SSE2, SIMD128 and AVX2, computes the places a register (16 or 32
// bytes) at a time, a running sum of offsets and letters divided by the
// length, and only drops the bytes one by one. (The avx512 kernel,
// x86/rows_avx512.cpp, lays the letters on a tape of places instead.)
//
// The second pass (a kernel per instruction set: rows_portable.cpp,
// x86/rows_sse2.cpp, x86/rows_avx2.cpp, wasm/rows_simd128.cpp, around
// rows_kernel.h; x86/rows_avx512.cpp over its tape) builds each entry
// from the one before by taking the letters of its row, makes the letters
// under its capitals upper case, and prints it with its line end. An entry
// with any other modifier prints from its bytes a run of letters at a time
// (printModifiedRow); the first of a chunk, with modifiers pending from
// before it, through outputModified, the plain way.
#ifndef ZV_ROWS_H
#define ZV_ROWS_H

#include "cpu_features.h"
#include "format.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace zv {

// The entry being read: the frame's letters (the places past the length are
// room for whole-register copies and mean nothing), and the modifiers
// collected for it in file order, each with the letter place it stands
// before. Modifiers beyond the most the builder writes in one entry only
// come from a crafted file; they are dropped.
struct Entry {
    alignas(32) std::array<char, 64> frame;
    int modifiers = 0;
    std::array<unsigned char, maxModifiers> modifierCodes;
    std::array<unsigned char, maxModifiers> modifierOffsets;
};

// Prints an entry of fn letters with modifiers at p, by the reading rule
// (rows.cpp); returns the end of what it printed.
unsigned char* outputModified(unsigned char* p, int fn, const Entry& e);

// The bytes read in one go by two passes: at most chunkBytes, fewer for
// short entries (16 per letter, in whole 32 bytes), so that a chunk
// completes at most chunkBytes entries: a byte moves the cursor by at most
// 8 places (offset 7 and a letter), and the cursor starts at n at most. A
// chunk's places, counted from the start of its first entry, then stay
// below 1100, where the division by placeReciprocal is exact. Files of
// one letter are read the plain way.
inline constexpr int chunkBytes = 128;
inline constexpr int shortestRowLength = 2;

constexpr int chunkLength(int n)
{
    return n * 16 / 32 * 32 < chunkBytes ? n * 16 / 32 * 32 : chunkBytes;
}
static_assert(chunkLength(2) == 32 && chunkLength(8) == chunkBytes);

// ceil(2^16 / n): a place of a chunk times it, shifted down by 16, is the
// place's entry, place / n, exact for every place a chunk reaches.
constexpr unsigned placeReciprocal(int n)
{
    return (0xFFFFu + static_cast<unsigned>(n)) / static_cast<unsigned>(n);
}
static_assert([] {
    for (unsigned n = 2; n <= 40; ++n)
        for (unsigned place = 0; place < 1100; ++place)
            if ((place * placeReciprocal(static_cast<int>(n)) >> 16) != place / n)
                return false;
    return true;
}());

// A row: the letters at places 0 to 39 (to 63 for whole registers), the
// drop place 63, and the capitals at capitals + place.
inline constexpr int rowBytes = 128;
inline constexpr int dropPlace = 63;
inline constexpr int capitals = 64;

constexpr bool isCapitalByte(unsigned char byte) { return byte / 8 == capitalCode - firstCode; }

// Where the first pass drops a byte of place `place` in its row.
constexpr int rowSlot(unsigned char byte, int place)
{
    return !isModifierByte(byte) ? place : isCapitalByte(byte) ? capitals + place : dropPlace;
}

// What every kernel's first pass finds of a chunk's bytes, for the
// modifiers the second pass prints (collectModifiers, printModifiedRow).
struct ChunkBytes {
    // Each byte's entry and place, for the chunk's bytes (a kernel may
    // fill them for the modifier bytes alone).
    std::array<unsigned char, chunkBytes> entry;
    std::array<unsigned char, chunkBytes> place;
    // Bit i of word i / 64 set where byte i is a modifier.
    std::array<std::uint64_t, chunkBytes / 64> modifierBytes;
};

// The scratch of the kernels that drop each byte into a row of its entry,
// kept in the decoder from chunk to chunk.
struct Rows : ChunkBytes {
    // Row k for entry k of the chunk; the second pass clears each row it
    // reads, so they are all 0 between chunks.
    alignas(32) std::array<std::array<unsigned char, rowBytes>, chunkBytes + 1> rows{};
};

// The modifier bytes of a chunk not yet printed, in file order.
using ModifiersLeft = std::array<std::uint64_t, chunkBytes / 64>;

// First pass over the chunkLength(n) bytes at q of a file of length n (2
// or more), cursor the cursor before them: fills the rows and returns the
// number of entries the chunk completes; entry k = that number is still
// open. cursor is then the cursor after the chunk.
int spreadChunk(const unsigned char* q, int n, int& cursor, Rows& r);

// Collects the modifiers of entry k of the chunk at q into e, after those
// pending from before for the first. left holds the modifier bytes of the
// chunk from entry k's on (and perhaps of entries before it); those up to
// entry k's last are taken.
void collectModifiers(const unsigned char* q, const ChunkBytes& r, int k, Entry& e, ModifiersLeft& left);

// Prints entry k of the chunk at q, of n letters in frame (64 places),
// with the modifiers among its bytes, none pending from before, taken from
// left as collectModifiers does; returns the end of what it printed (up
// to 40 bytes past it are overwritten). This is outputModified's result,
// printed a run of letters at a time.
unsigned char* printModifiedRow(unsigned char* p, int n, const unsigned char* q, const ChunkBytes& r, int k,
                                const char* frame, ModifiersLeft& left);

// Both passes over the chunkLength(n) bytes at q, one kernel per instruction
// set: prints the entries the chunk completes at p, and leaves the cursor
// and the open entry in cursor and e, with its letters and modifiers so
// far, as the reading rule would; r is the decoder's, for the kernels that
// drop bytes into rows. Returns the end of what it printed (within
// textBound of the chunk's bytes, decoder.h).
using ChunkKernel = unsigned char* (*)(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                       unsigned char* p);
unsigned char* readChunkPortable(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e,
                                 unsigned char* p);
// The x86 kernels, null where the build compiles none (cpu_features.h).
#if ZV_X86_INTRINSICS
unsigned char* readChunkSse2(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p);
unsigned char* readChunkAvx2(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p);
unsigned char* readChunkAvx512(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p);
inline constexpr ChunkKernel sse2ChunkKernel = readChunkSse2;
inline constexpr ChunkKernel avx2ChunkKernel = readChunkAvx2;
inline constexpr ChunkKernel avx512ChunkKernel = readChunkAvx512;
#else
inline constexpr ChunkKernel sse2ChunkKernel = nullptr;
inline constexpr ChunkKernel avx2ChunkKernel = nullptr;
inline constexpr ChunkKernel avx512ChunkKernel = nullptr;
#endif
// WebAssembly's SIMD128 kernel, null but in a build with it.
#if ZV_WASM_SIMD128
unsigned char* readChunkSimd128(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p);
inline constexpr ChunkKernel simd128ChunkKernel = readChunkSimd128;
#else
inline constexpr ChunkKernel simd128ChunkKernel = nullptr;
#endif

}  // namespace zv

#endif
