// The writer's avx512 path: an entry of up to 32 bytes, each an ASCII or
// ISO 8859-1 letter (a capital first or none) or a space, apostrophe or
// hyphen, folded and written in one 256-bit register, every byte the plain
// rule writes for it (encoder.cpp, encoder_rule.h) found at once; any
// other entry is left to encoder_rule.h's driver, which folds it by the
// rule and writes it with the ssse3 kernel (encoder_ssse3.h).
//
// Places. The entry's codes stand in places: the capital first, if any,
// then for each byte its letter's or its modifier's code, in the entry's
// order (format.h: a modifier stands before the next letter), up to the
// last letter (modifiers after it are not written). A place is "set" where
// the rule must write a byte whatever the pending count: a modifier, or a
// letter that differs from the frame at its position. The pending count at
// a place is then the number of places since the last set one before it,
// less the multiples of 8 written as repeated letters with offset 7: the
// rule writes the letter at a place whose count reaches 7, so that at each
// place p after the last set place s (or s = -1 - the count carried over
// from the entry before), the count is (p - s - 1) mod 8, a byte is
// written at p where p is set or that count is 7, and it carries that
// count as its offset. A modifier counts no letter but resets the count
// like a letter written before its own letter, which the places give: its
// letter is the next place. The count left for the next entry is
// (places - s - 1) mod 8, s the last set place.
//
// In the register: the written places are the set ones and, before the
// first and after the last, those where the count reaches 7 (every eighth
// place from the count carried over, or from the last set place); where
// no gap between two set places passes 7, as in nearly every entry, the
// written places' numbers packed together (vpcompressb), less the same
// moved up a byte, give every offset at once. Otherwise a running maximum
// of the set places before each place (prefix maxima over the bytes)
// gives every s. Either way the written places' bytes are packed together
// and stored whole: at most 32 bytes, within the room writerFor's bound
// keeps (maxEntryBytes and kernelSlack). The letters go to and from the
// frame by vpcompressb and vpexpandb, so that the modifiers between them
// need no moves of their own; an entry with neither modifiers nor accents
// (nearly all) is taken to be one first, its letters being its bytes and
// its writer that of its size, so that the frame is looked up without
// waiting for the letters to be counted. An ISO 8859-1 letter is looked
// up in a table of the 32 from 0xE0 on by vpermb, as the ssse3 path's
// fold does, and refused where it is none (a first one from 0xC0 to 0xDE,
// a capital, is made lower case first). The entry is read by a masked
// load, which reads none of the bytes past it. Whatever else needs a call
// (a status other than ZVDB_OK, memory to find) is left to the driver
// too, which keeps calls, and the registers they would spill, out of the
// path.
//
// Needs SSE2, SSSE3 and POPCNT (for the ssse3 kernel it falls back on) and
// AVX-512 BW, VL, VBMI and VBMI2 (cpu_features.h). Chosen at run time by
// setPath (encoder.cpp) from encodeKernels where the processor has them
// all; tests/test_encode_paths.cpp holds the path against plain on
// Debian's word lists and on lists made to reach its every fallback, and
// the fuzz targets do on the lists they make.
#include "encoder.h"

#if ZV_X86_INTRINSICS
#include "encoder_rule.h"
#include "encoder_ssse3.h"
#include "fold.h"
#include "format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <immintrin.h>

#define ZV_AVX512 __attribute__((target("avx2,avx512f,avx512bw,avx512vl,avx512vbmi,avx512vbmi2,popcnt")))

namespace zv {

namespace {

// The most bytes an entry of this path has, and its most places.
constexpr std::size_t places = 32;

// The vector constants, in memory: built in registers, they would be
// built again at every entry.
struct Constants {
    // The base letters of 0xE0 to 0xFF (fold.h), 0 for none.
    std::array<unsigned char, 32> latin;
    // A modifier's code times 8 by its byte's low five bits: ' ', '\'', '-'.
    std::array<unsigned char, 32> modifier;
    // Each place p as p + 7, and as p + 8.
    std::array<unsigned char, 32> placePlus7;
    std::array<unsigned char, 32> placePlus8;
    // Bytes that are all one value.
    std::array<unsigned char, 32> capital, minusA, letters, fromE0, space, apostrophe, hyphen, codeMask, seven, one;
};

alignas(32) constexpr Constants constants = [] {
    Constants c{};
    c.latin = latinLower;
    for (int i = 0; i < 32; ++i) {
        c.placePlus7[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i + 7);
        c.placePlus8[static_cast<std::size_t>(i)] = static_cast<unsigned char>(i + 8);
    }
    auto fill = [](std::array<unsigned char, 32>& a, int v) {
        for (auto& b : a)
            b = static_cast<unsigned char>(v);
    };
    fill(c.capital, capitalByte);
    fill(c.minusA, -firstCode);
    fill(c.letters, 25);
    fill(c.fromE0, 0xE0);
    fill(c.space, ' ');
    fill(c.apostrophe, '\'');
    fill(c.hyphen, '-');
    fill(c.codeMask, zv::codeMask);
    fill(c.seven, maxOffset);
    fill(c.one, 1);
    c.modifier[' ' & 31] = packByte(spaceCode, 0);
    c.modifier['\'' & 31] = packByte(apostropheCode, 0);
    c.modifier['-' & 31] = packByte(hyphenCode, 0);
    return c;
}();

[[gnu::always_inline]] ZV_AVX512 inline __m256i load(const std::array<unsigned char, 32>& a)
{
    return _mm256_load_si256(reinterpret_cast<const __m256i*>(a.data()));
}

// For each byte, the greatest of it and the bytes before it.
[[gnu::always_inline]] ZV_AVX512 inline __m256i prefixMaxima(__m256i x)
{
    x = _mm256_max_epu8(x, _mm256_bslli_epi128(x, 1));
    x = _mm256_max_epu8(x, _mm256_bslli_epi128(x, 2));
    x = _mm256_max_epu8(x, _mm256_bslli_epi128(x, 4));
    x = _mm256_max_epu8(x, _mm256_bslli_epi128(x, 8));
    // The low half's greatest into every byte of the high half.
    __m256i top = _mm256_shuffle_epi8(x, _mm256_set1_epi8(15));
    return _mm256_max_epu8(x, _mm256_permute2x128_si256(top, top, 0x08));
}

// The entry classified (encodeAvx512 below) and written, n being its
// number of letters; Letters where it has no modifier and no accented
// letter, so that its letters are its bytes.
template <bool Letters>
[[gnu::always_inline]] ZV_AVX512 inline bool writeEntry(zvdb_writer* const* writers, int n, int& letters,
                                                         __m256i x, __m256i lower, __mmask32 isLetter,
                                                         __mmask32 modifiers, unsigned capital)
{
    // The writer, where it takes the entry with room at hand; any other
    // case (a status to give, or memory to find) is left to the driver.
    zvdb_writer* esp = writers[n - 1];
    if (!takesAtHand(esp, n)) [[unlikely]]
        return false;
    letters = n;

    // The letters that differ from the frame, at their bytes; the new frame.
    auto* frame = reinterpret_cast<__m256i*>(esp->frame.data());
    __m256i was = _mm256_loadu_si256(frame);
    __mmask32 differ;
    if constexpr (Letters) {
        differ = _mm256_mask_cmpneq_epi8_mask(isLetter, lower, was);
        _mm256_storeu_si256(frame, lower);
    } else {
        __m256i old = _mm256_maskz_expand_epi8(isLetter, was);
        differ = _mm256_mask_cmpneq_epi8_mask(isLetter, lower, old);
        _mm256_storeu_si256(frame, _mm256_maskz_compress_epi8(isLetter, lower));
    }

    // Each byte's code; the places up to the last letter.
    __m256i codes = _mm256_and_si256(_mm256_slli_epi16(_mm256_add_epi8(lower, load(constants.minusA)), 3),
                                     load(constants.codeMask));
    if constexpr (!Letters)
        codes = _mm256_mask_permutexvar_epi8(codes, modifiers, x, load(constants.modifier));
    std::uint32_t upToLast = ~std::uint32_t{0} >> std::countl_zero(static_cast<std::uint32_t>(isLetter));
    std::uint32_t set = (differ | modifiers) & upToLast;
    std::uint32_t inPlaces = upToLast;
    // A capital first moves every code up a place, without a branch.
    codes = _mm256_mask_expand_epi8(load(constants.capital), static_cast<__mmask32>(~capital), codes);
    set = set << capital | capital;
    inPlaces = inPlaces << capital | capital;

    // The places written: the set ones, and those where the count reaches
    // 7 before the first set place and after the last. Where no other gap
    // passes 7, each written place's offset is its gap from the one
    // before: the written places' numbers packed together, less the same
    // moved up by one.
    int offset = esp->offset;
    int count = std::popcount(inPlaces);
    int lastSet = set ? 31 - std::countl_zero(set) : -1 - offset;
    constexpr std::uint64_t everyEighth = 0x0101010101010101;
    std::uint64_t beforeFirst = set ? (std::uint64_t{1} << std::countr_zero(set)) - 1 : inPlaces;
    auto written = static_cast<__mmask32>(set | (everyEighth << (maxOffset - offset) & beforeFirst) |
                                          (everyEighth << (lastSet + 8) & inPlaces));
    int bytes = std::popcount(written);
    __m256i start = _mm256_set1_epi8(static_cast<char>(maxOffset - offset));
    __m256i at = _mm256_maskz_compress_epi8(written, load(constants.placePlus8));
    __m256i gaps = _mm256_sub_epi8(_mm256_sub_epi8(at, _mm256_mask_expand_epi8(start, ~__mmask32{1}, at)),
                                   load(constants.one));
    auto firstBytes = static_cast<__mmask32>((std::uint64_t{1} << bytes) - 1);
    unsigned char* o = esp->bytes + esp->used;
    if (_mm256_mask_cmpgt_epu8_mask(firstBytes, gaps, load(constants.seven)) == 0) [[likely]] {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_add_epi8(_mm256_maskz_compress_epi8(written, codes), gaps));
    } else {
        // Else the count at every place, from the set place before it.
        __m256i placePlus7 = load(constants.placePlus7);
        __m256i setBefore = _mm256_maskz_mov_epi8(static_cast<__mmask32>(set << 1), placePlus7);
        __m256i last = _mm256_max_epu8(prefixMaxima(setBefore), start);
        __m256i pending = _mm256_and_si256(_mm256_sub_epi8(placePlus7, last), load(constants.seven));
        __mmask32 full = _mm256_cmpeq_epi8_mask(pending, load(constants.seven));
        written = static_cast<__mmask32>((set | full) & inPlaces);
        bytes = std::popcount(written);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_maskz_compress_epi8(written, _mm256_add_epi8(codes, pending)));
    }
    esp->used += static_cast<std::size_t>(bytes);
    esp->offset = (count - lastSet - 1) & maxOffset;
    return true;
}

// The path's way with an entry: true where it wrote it (with ZVDB_OK),
// false to leave it to the driver.
// Inlined by the flattened functions below, whose target it shares.
ZV_AVX512 inline bool writeInRegister(zvdb_writer* const* writers, std::string_view entry,
                                                              int& letters)
{
    std::size_t size = entry.size();
    if (size - 1 >= places)
        return false;
    auto inEntry = static_cast<__mmask32>((std::uint64_t{1} << size) - 1);
    __m256i x = _mm256_maskz_loadu_epi8(inEntry, entry.data());
    unsigned capital = capitalFirst(entry[0]);
    x = _mm256_or_si256(x, _mm256_zextsi128_si256(_mm_cvtsi32_si128(static_cast<int>(capital * 0x20))));

    // The letters, lower case, and the modifiers.
    __m256i latin = _mm256_maskz_permutexvar_epi8(inEntry, x, load(constants.latin));
    __mmask32 ascii = _mm256_cmple_epu8_mask(_mm256_add_epi8(x, load(constants.minusA)), load(constants.letters));
    __mmask32 accented = _mm256_mask_cmpge_epu8_mask(_mm256_test_epi8_mask(latin, latin), x,
                                                     load(constants.fromE0));
    __mmask32 modifiers = _mm256_cmpeq_epi8_mask(x, load(constants.space)) |
                          _mm256_cmpeq_epi8_mask(x, load(constants.apostrophe)) |
                          _mm256_cmpeq_epi8_mask(x, load(constants.hyphen));
    __mmask32 isLetter = (ascii | accented) & inEntry;
    // Past 32 places (a capital first and 32 bytes), the driver's way too.
    if (((isLetter | modifiers) & inEntry) != inEntry || !isLetter || (capital && size == places)) [[unlikely]]
        return false;
    __m256i lower = _mm256_mask_mov_epi8(x, accented, latin);

    // Without modifiers the number of letters is the size: the writer is
    // then found from it at once, not after the letters are counted.
    // And for most, the letters are the bytes as loaded.
    auto size32 = static_cast<int>(size);
    if (!modifiers && !accented) [[likely]]
        return writeEntry<true>(writers, size32, letters, x, x, inEntry, 0, capital);
    int n = modifiers ? std::popcount(isLetter) : size32;
    return writeEntry<false>(writers, n, letters, x, lower, isLetter, modifiers, capital);
}

// The path for encoder_rule.h's driver. The entry is read by a masked
// load, padded or not.
struct Avx512Path {
    using Kernel = Ssse3Kernel;
    template <bool Padded>
    [[gnu::always_inline]] static bool fast(zvdb_writer* const* writers, std::string_view entry, int& letters,
                                            zvdb_status& status)
    {
        status = ZVDB_OK;
        return writeInRegister(writers, entry, letters);
    }
    [[gnu::always_inline]] ZV_SSE2 static std::uint64_t differing(const unsigned char* frame, const Folded& f)
    {
        return differingFolded(frame, f);
    }
};


}  // namespace

[[gnu::flatten]] ZV_AVX512 zvdb_status encodeAvx512(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    return encodeBy<Avx512Path, false>(writers, entry, letters);
}

[[gnu::flatten]] ZV_AVX512 zvdb_status encodeAvx512Padded(zvdb_writer* const* writers, std::string_view entry,
                                                          int& letters)
{
    return encodeBy<Avx512Path, true>(writers, entry, letters);
}

}  // namespace zv
#endif
