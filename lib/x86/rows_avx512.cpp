// The decoder's avx512 path: reading a chunk (rows.h) with AVX-512 (F,
// BW, VL, VBMI and VBMI2) and BMI2, the text the reading rule
// (decoder.cpp's decodeBlock) prints for the chunk's bytes.
//
// Where the other kernels drop each byte into a row of its entry, found by
// dividing its place by the length, this one lays the letters on a tape
// (Tape, its own scratch, on the stack): the places counted from the start of the chunk's first
// entry, 0 where no letter falls. Entry k of the chunk is then the tape's
// n places from k * n on, read by one load, masked to its n places. The
// letters reach the tape with no byte stored alone: pext joins the places
// 8 bytes give their letters into one mask, and vpexpandb puts their codes
// there (spreadTape).
//
// Second pass: rows_kernel.h's loop, the frame in one register (32 bytes
// for n below 32, else 64), with the line end at place n; each entry takes
// the letters of its tape (one masked move) and prints with one store. The
// entries between two that print a character (a space, an apostrophe, a
// hyphen, or hold a never-written byte) print so; then their capitals are
// made upper case where they were printed, as format.h's capitalized
// does, a byte each (the loop's afterRun). The entries that print a
// character, and the first of a chunk with modifiers pending from before,
// print the plain way, as on the other paths: for them the modifier bytes
// get their entry and place in the tape's ChunkBytes, which is all that
// collectModifiers and printModifiedRow read.
//
// Needs AVX-512 F, BW, VL, VBMI and VBMI2, BMI2 and POPCNT (cpu_features.h:
// cpuAvx512). Chosen at run time by zv::start (decoder.cpp) as
// DecodePath::avx512, the fastest where the processor has it;
// tests/test_decode_paths.cpp holds it against plain for every length,
// and the fuzz targets on any bytes.
#include "cpu_features.h"

#if ZV_X86_INTRINSICS
#include "rows.h"

#include <immintrin.h>

#include <array>
#include <bit>
#include <cstdint>
#include <type_traits>

// GCC 12's headers build the casts of a 512-bit register to its low half
// from an undefined value, which -Wuninitialized flags where they are
// inlined (GCC bug 105593, mended in GCC 13).
#if defined(__GNUC__) && !defined(__clang__) && __GNUC__ < 13
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

#define ZV_AVX512_TARGET __attribute__((target("avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,bmi2,popcnt")))
#define ZV_ROWS_TARGET ZV_AVX512_TARGET
#include "rows_kernel.h"

namespace zv {

namespace {

// 0 to 63.
ZV_AVX512_TARGET inline __m512i iota()
{
    return _mm512_set_epi64(0x3F3E3D3C3B3A3938, 0x3736353433323130, 0x2F2E2D2C2B2A2928, 0x2726252423222120,
                            0x1F1E1D1C1B1A1918, 0x1716151413121110, 0x0F0E0D0C0B0A0908, 0x0706050403020100);
}

// The entries of a chunk with a modifier that prints a character (or a
// never-written byte), a bit each, and its capital bytes, a bit each.
struct Marks {
    std::array<std::uint64_t, (chunkBytes + 1 + 63) / 64 + 1> special{};
    ModifiersLeft capitals{};
};

// The kernel's scratch: the letters at their places from the start of the
// chunk's first entry, and the marks. A chunk's places stay below
// n + 8 * chunkBytes (the cursor starts at n at most, and a byte moves it
// by at most 8), and an entry's load reads 64 places from below that.
struct Tape : ChunkBytes {
    alignas(64) std::array<unsigned char, 1152> tape;
    Marks marks;
};
static_assert(maxWordLength + 8 * chunkBytes + 64 <= sizeof(Tape::tape));

// First pass: lays the letters of the chunkLength(n) bytes at q on
// r.tape, marks the entries that print a character and the capital bytes
// in r.marks, and gives the modifier bytes their entry and place and their
// bits in r.modifierBytes. Returns the number of entries the chunk
// completes and leaves the cursor after it in cursor.
//
// A byte takes the places of its offset, then one more for a letter: the
// places from the cursor on are, byte after byte, offset places where
// nothing falls and a place for each letter. Each byte is a field of that
// many bits (its width), with the letter's bit last; pext of 8 bytes'
// fields by their widths joins them into the places those bytes cover, a
// bit each, set at their letters, and vpexpandb puts those letters' codes
// there, from the codes of the chunk's letters in order (compressed from
// the bytes, in two registers). The modifiers, few, are placed one by one.
ZV_AVX512_TARGET int spreadTape(const unsigned char* q, int n, int& cursor, Tape& r)
{
    Marks& marks = r.marks;
    alignas(64) std::array<std::uint64_t, chunkBytes / 8> field;  // each byte's field, 8 bits
    alignas(64) std::array<std::uint64_t, chunkBytes / 8> width;  // each byte's field's width, as bits set
    std::array<int, chunkBytes / 8> placeOf;                      // the place each 8 bytes start at
    r.modifierBytes = {};
    const int bytes = chunkLength(n);
    // The letters' codes, in order, 64 bytes to a register.
    __m512i codes[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
    int letters[2] = {0, 0};
    const __m512i bitAt = _mm512_broadcast_i32x4(_mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, -128, 0, 0, 0, 0, 0, 0, 0, 0));
    const __m512i bitsBelow = _mm512_broadcast_i32x4(_mm_setr_epi8(0, 1, 3, 7, 15, 31, 63, 127, -1, 0, 0, 0, 0, 0, 0, 0));
    for (int i = 0; i < bytes; i += 64) {
        // A chunk is a whole number of 32 bytes: the last load may be half.
        const __mmask64 valid = bytes - i >= 64 ? ~__mmask64{0} : (__mmask64{1} << (bytes - i)) - 1;
        const __m512i x = bytes - i >= 64 ? _mm512_loadu_si512(q + i) : _mm512_maskz_loadu_epi8(valid, q + i);
        const __mmask64 letter = _mm512_cmple_epu8_mask(x, _mm512_set1_epi8(static_cast<char>(lastLetterByte))) & valid;
        r.modifierBytes[static_cast<std::size_t>(i / 64)] = ~letter & valid;
        const __m512i offset = _mm512_and_si512(x, _mm512_set1_epi8(maxOffset));
        const __m512i step = _mm512_mask_add_epi8(offset, letter, offset, _mm512_set1_epi8(1));
        const __m512i fields = _mm512_maskz_shuffle_epi8(letter, bitAt, offset);
        const __m512i widths = _mm512_shuffle_epi8(bitsBelow, step);
        // Stored as halves: a load of 8 bytes takes its bytes from a store
        // of 32, where waiting on one of 64 cost more here.
        auto* f = reinterpret_cast<__m256i*>(field.data() + i / 8);
        auto* w = reinterpret_cast<__m256i*>(width.data() + i / 8);
        _mm256_store_si256(f, _mm512_castsi512_si256(fields));
        _mm256_store_si256(f + 1, _mm512_extracti64x4_epi64(fields, 1));
        _mm256_store_si256(w, _mm512_castsi512_si256(widths));
        _mm256_store_si256(w + 1, _mm512_extracti64x4_epi64(widths, 1));
        // The code: the top five bits, taken from a 16-bit shift.
        const __m512i code = _mm512_add_epi8(_mm512_and_si512(_mm512_srli_epi16(x, 3), _mm512_set1_epi8(codeMask >> 3)),
                                             _mm512_set1_epi8(firstCode));
        codes[i / 64] = _mm512_maskz_compress_epi8(letter, code);
        letters[i / 64] = static_cast<int>(_mm_popcnt_u64(letter));
    }
    // The codes from 0 to 127 in the two registers.
    const __m512i back = _mm512_sub_epi8(iota(), _mm512_set1_epi8(static_cast<char>(letters[0])));
    const __m512i low = _mm512_mask_permutexvar_epi8(
        codes[0], letters[0] == 64 ? 0 : ~((__mmask64{1} << letters[0]) - 1), back, codes[1]);
    const __m512i high = _mm512_permutexvar_epi8(_mm512_add_epi8(back, _mm512_set1_epi8(64)), codes[1]);
    // Each 8 bytes' letters at their places, a store of 64 places from the
    // first: the places past its own are those of the next 8 bytes, which
    // store after it. The places before the first byte's are 0, and those
    // after the last byte's to the end of the open entry.
    unsigned char* tape = r.tape.data();
    _mm512_store_si512(tape, _mm512_setzero_si512());
    int at = cursor, taken = 0;
    for (int i = 0; i < bytes / 8; ++i) {
        const auto b = static_cast<std::size_t>(i);
        placeOf[b] = at;
        const std::uint64_t mine = _pext_u64(field[b], width[b]);
        const __m512i from =
            _mm512_permutex2var_epi8(low, _mm512_add_epi8(iota(), _mm512_set1_epi8(static_cast<char>(taken))), high);
        _mm512_storeu_si512(tape + at, _mm512_maskz_expand_epi8(mine, from));
        at += static_cast<int>(_mm_popcnt_u64(width[b]));
        taken += static_cast<int>(_mm_popcnt_u64(mine));
    }
    _mm512_storeu_si512(tape + at, _mm512_setzero_si512());
    const int entries = (at - !isModifierByte(q[bytes - 1])) / n;
    cursor = at - entries * n;
    const unsigned reciprocal = placeReciprocal(n);
    for (std::size_t w = 0; w < r.modifierBytes.size(); ++w)
        for (std::uint64_t bits = r.modifierBytes[w]; bits; bits &= bits - 1) {
            const std::size_t i = w * 64 + static_cast<std::size_t>(std::countr_zero(bits));
            const std::uint64_t before = width[i / 8] & ((std::uint64_t{1} << (i % 8 * 8)) - 1);
            const auto place = static_cast<unsigned>(placeOf[i / 8] + static_cast<int>(_mm_popcnt_u64(before)) +
                                                     byteOffset(q[i]));
            const unsigned entry = place * reciprocal >> 16;
            r.entry[i] = static_cast<unsigned char>(entry);
            r.place[i] = static_cast<unsigned char>(place - entry * static_cast<unsigned>(n));
            if (isCapitalByte(q[i]))
                marks.capitals[w] |= bits & -bits;
            else
                marks.special[entry / 64] |= std::uint64_t{1} << (entry % 64);
        }
    return entries;
}

// The second pass's register operations, 32 bytes wide (Ymm, for entries
// of fewer than 32 letters, whose frame is the first 32 places) or 64
// (Zmm): a load and a store, a mask of the nonzero bytes, a masked move,
// a byte in every place; each one instruction.
struct Ymm {
    using Reg = __m256i;
    using Mask = __mmask32;
    ZV_AVX512_TARGET static Reg load(const void* p) { return _mm256_loadu_si256(static_cast<const Reg*>(p)); }
    ZV_AVX512_TARGET static void store(void* p, Reg x) { _mm256_storeu_si256(static_cast<Reg*>(p), x); }
    ZV_AVX512_TARGET static Mask nonzero(Reg x) { return _mm256_test_epi8_mask(x, x); }
    ZV_AVX512_TARGET static Reg move(Reg a, Mask m, Reg b) { return _mm256_mask_mov_epi8(a, m, b); }
    ZV_AVX512_TARGET static Reg set(char c) { return _mm256_set1_epi8(c); }
};

struct Zmm {
    using Reg = __m512i;
    using Mask = __mmask64;
    ZV_AVX512_TARGET static Reg load(const void* p) { return _mm512_loadu_si512(p); }
    ZV_AVX512_TARGET static void store(void* p, Reg x) { _mm512_storeu_si512(p, x); }
    ZV_AVX512_TARGET static Mask nonzero(Reg x) { return _mm512_test_epi8_mask(x, x); }
    ZV_AVX512_TARGET static Reg move(Reg a, Mask m, Reg b) { return _mm512_mask_mov_epi8(a, m, b); }
    ZV_AVX512_TARGET static Reg set(char c) { return _mm512_set1_epi8(c); }
};

// The frame with the letters of the tape's n places (places) from s where
// it has one.
template <class R>
ZV_AVX512_TARGET inline typename R::Reg take(typename R::Reg frame, const unsigned char* s, typename R::Mask places)
{
    const typename R::Reg letters = R::load(s);
    return R::move(frame, R::nonzero(letters) & places, letters);
}

// Makes upper case, as format.h's capitalized does, the letters under the
// capitals of the entries from `from` to `to` (not including it), which
// were printed the fast way from `at` on; takes those capitals out of
// marks, with those of the entries before.
inline void capitalize(const ChunkBytes& r, Marks& marks, int from, int to, unsigned char* at, int n)
{
    for (std::uint64_t& bits : marks.capitals) {
        const std::size_t base = static_cast<std::size_t>(&bits - marks.capitals.data()) * 64;
        for (; bits; bits &= bits - 1) {
            const std::size_t i = base + static_cast<std::size_t>(std::countr_zero(bits));
            const int k = r.entry[i];
            if (k >= to)
                return;
            if (k >= from) {
                unsigned char* c = at + (k - from) * (n + 1) + r.place[i];
                *c = static_cast<unsigned char>(capitalized(static_cast<char>(*c)));
            }
        }
    }
}

// The kernel's operations for rows_kernel.h's loop, in registers of R.
template <class R>
struct TapeKernel {
    using Reg = typename R::Reg;
    using Mask = typename R::Mask;
    using Local = Tape;
    static Tape& scratch(Rows&, Tape& t) { return t; }
    ZV_AVX512_TARGET static int spread(const unsigned char* q, int n, int& cursor, Tape& t)
    {
        return spreadTape(q, n, cursor, t);
    }

    // The frame, with the line end at place n: an entry prints as it stands.
    using Frame = Reg;
    ZV_AVX512_TARGET static Frame load(const Entry& e, int n)
    {
        return R::move(R::load(e.frame.data()), static_cast<Mask>(std::uint64_t{1} << n), R::set('\n'));
    }
    ZV_AVX512_TARGET static void store(Frame f, Entry& e) { R::store(e.frame.data(), f); }

    static bool special(const Tape& t, int k)
    {
        return t.marks.special[static_cast<std::size_t>(k / 64)] >> (k % 64) & 1;
    }
    ZV_AVX512_TARGET static void take(Frame& f, const Tape& t, int k, int n)
    {
        f = zv::take<R>(f, t.tape.data() + k * n, static_cast<Mask>((std::uint64_t{1} << n) - 1));
    }
    // The capitals stay in the marks, for afterRun.
    ZV_AVX512_TARGET static void takeWhole(Frame& f, const Tape& t, int k, int n) { take(f, t, k, n); }
    ZV_AVX512_TARGET static unsigned char* print(unsigned char* p, Frame f, const Tape&, int, int n)
    {
        R::store(p, f);
        return p + n + 1;
    }
    static void afterRun(Tape& t, int from, int to, unsigned char* at, int n) { capitalize(t, t.marks, from, to, at, n); }
};

template <bool Wide>
using Kernel = TapeKernel<std::conditional_t<Wide, Zmm, Ymm>>;

}  // namespace

unsigned char* readChunkAvx512(const unsigned char* q, int n, int& cursor, Rows& r, Entry& e, unsigned char* p)
{
    return readChunk<Kernel>(q, n, cursor, r, e, p);
}

}  // namespace zv
#endif
