// The writer: folds an entry to codes and writes it against the frame of
// its length.
#include "encoder.h"

#include "cpu_features.h"
#include "differing.h"
#include "fold.h"
#include "format.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstring>
#if ZV_SSE2_NATIVE
#include <emmintrin.h>
#endif

namespace zv {

namespace {

// What one input byte becomes: 0 (dropped), a modifier code, a letter
// code, or a letter code with capitalFlag for a capital, which is written
// as the capital modifier followed by the letter.
constexpr unsigned char capitalFlag = 0x80;

constexpr std::array<unsigned char, 256> transliteration = [] {
    std::array<unsigned char, 256> t{};
    for (int c = 0; c < 256; ++c) {
        auto b = static_cast<unsigned char>(c);
        if (c == ' ')
            t[c] = spaceCode;
        else if (c == '\'')
            t[c] = apostropheCode;
        else if (c == '-')
            t[c] = hyphenCode;
        else if (isUpper(b))
            t[c] = asLowerAscii(b) | capitalFlag;
        else if (isLower(b))
            t[c] = asLowerAscii(b);
    }
    return t;
}();

// An entry folded to codes: its letters, and its modifiers with the
// position of the letter each stands before.
struct Folded {
    int wordlength = 0;
    int modifiers = 0;
    // Room past the last letter for whole-frame loads (differingLetters).
    std::array<unsigned char, maxLineLength + wholeFrame> letters;
    std::array<char, maxLineLength> modifierCodes;
    std::array<unsigned short, maxLineLength> modifierPositions;
};

// Most entries are ASCII letters, all lower case or with a capital first:
// their letters are their own codes, taken a word at a time, reading into
// the slack after the entry; the places past the last letter are left
// holding no letter.
static_assert(entrySlack >= wholeFrame);

bool asciiFolded(Folded& f, std::size_t size, unsigned capital)
{
    f.wordlength = static_cast<int>(size);
    f.modifiers = static_cast<int>(capital);
    f.modifierCodes[0] = capitalCode;
    f.modifierPositions[0] = 0;
    return true;
}

#if ZV_SSE2_NATIVE

// The letters of an ASCII entry of at most 32 letters, sixteen places to a
// register, the places past the last letter holding no letter; size is
// its length. The last sixteen places of the frame of such a length hold
// no letter either, and are left as they are. (Longer entries, rare, fold
// a byte at a time.)
constexpr std::size_t asciiPlaces = 32;

struct AsciiLetters {
    __m128i words[asciiPlaces / 16];
    std::size_t size;
    unsigned capital;  // 1 for a capital first
};

// The sixteen places from place `first` on of an entry of length letters
// (in every byte), loaded in x: their letters, lowerFirst (the first
// letter's 0x20, or 0) taken in and the places past the length cleared.
// The places within the length that hold no lower-case letter are set in
// others.
[[gnu::always_inline]] inline __m128i foldWord(__m128i x, __m128i lowerFirst, __m128i length, int first, unsigned& others)
{
    x = _mm_or_si128(x, lowerFirst);
    __m128i place = _mm_add_epi8(_mm_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15),
                                 _mm_set1_epi8(static_cast<char>(first)));
    __m128i mine = _mm_cmplt_epi8(place, length);
    __m128i fromA = _mm_sub_epi8(x, _mm_set1_epi8('a'));
    __m128i letter = _mm_cmpeq_epi8(_mm_min_epu8(fromA, _mm_set1_epi8(25)), fromA);
    others |= static_cast<unsigned>(_mm_movemask_epi8(_mm_andnot_si128(letter, mine)));
    return _mm_and_si128(x, mine);
}

[[gnu::always_inline]] inline bool foldAscii(std::string_view entry, AsciiLetters& p)
{
    std::size_t size = entry.size();
    if (size == 0 || size > asciiPlaces)
        return false;
    unsigned capital = static_cast<unsigned char>(entry[0] - 'A') < 26;
    const __m128i length = _mm_set1_epi8(static_cast<char>(size));
    const auto* in = reinterpret_cast<const __m128i*>(entry.data());
    unsigned others = 0;
    p.words[0] = foldWord(_mm_loadu_si128(in), _mm_cvtsi32_si128(static_cast<int>(capital * 0x20)), length, 0,
                          others);
    p.words[1] = foldWord(_mm_loadu_si128(in + 1), _mm_setzero_si128(), length, 16, others);
    p.size = size;
    p.capital = capital;
    return others == 0;
}

bool foldAscii(std::string_view entry, Folded& f)
{
    AsciiLetters p;
    if (!foldAscii(entry, p))
        return false;
    for (std::size_t i = 0; i < wholeFrame; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(f.letters.data() + i),
                         i < asciiPlaces ? p.words[i / 16] : _mm_setzero_si128());
    return asciiFolded(f, p.size, p.capital);
}

#else

// True when the eight bytes of x are all lower-case ASCII letters. Bytes
// below 0x80 cannot carry into their neighbours here, and a byte at or
// above it fails the test whatever its neighbours do.
constexpr bool allLowerCase(std::uint64_t x)
{
    constexpr std::uint64_t ones = 0x0101010101010101;
    constexpr std::uint64_t high = 0x80 * ones;
    std::uint64_t fromA = x + (0x80 - 'a') * ones;       // high bit: at least 'a'
    std::uint64_t pastZ = x + (0x80 - 'z' - 1) * ones;   // high bit: past 'z'
    return (fromA & ~pastZ & ~x & high) == high;
}

bool foldAscii(std::string_view entry, Folded& f)
{
    std::size_t size = entry.size();
    if (size == 0 || size > maxWordLength || std::endian::native != std::endian::little)
        return false;
    std::memset(f.letters.data(), 0, wholeFrame);
    constexpr std::uint64_t as = 0x0101010101010101 * 'a';
    unsigned capital = static_cast<unsigned char>(entry[0] - 'A') < 26;
    std::uint64_t lowerFirst = capital * std::uint64_t{0x20};
    for (std::size_t i = 0; i < size; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, entry.data() + i, 8);
        // The bytes past the entry pass as letters, and are then cleared.
        std::size_t mine = size - i < 8 ? size - i : 8;
        std::uint64_t keep = ~std::uint64_t{0} >> (64 - 8 * mine);
        x = (x & keep) | (as & ~keep) | lowerFirst;
        lowerFirst = 0;
        if (!allLowerCase(x))
            return false;
        x &= keep;
        std::memcpy(f.letters.data() + i, &x, 8);
    }
    return asciiFolded(f, size, capital);
}

#endif

// Folds an entry a byte at a time, by the table.
void foldEach(std::string_view entry, Folded& f)
{
    // The frame is compared and copied a whole word at a time: the places
    // past the last letter hold no letter.
    std::memset(f.letters.data(), 0, wholeFrame);
    int n = 0, m = 0;
    for (char ch : entry) {
        unsigned char t = transliteration[static_cast<unsigned char>(ch)];
        if (static_cast<unsigned char>(t - firstCode) < 26) {  // the common case
            f.letters[n++] = t;
            continue;
        }
        if (t == 0)
            continue;
        if (t & capitalFlag) {
            f.modifierCodes[m] = capitalCode;
            f.modifierPositions[m++] = static_cast<unsigned short>(n);
            f.letters[n++] = t & ~capitalFlag;
        } else {
            f.modifierCodes[m] = static_cast<char>(t);
            f.modifierPositions[m++] = static_cast<unsigned short>(n);
        }
    }
    f.wordlength = n;
    f.modifiers = m;
}

void fold(std::string_view entry, Folded& f)
{
    if (!foldAscii(entry, f))
        foldEach(entry, f);
}

#if ZV_SSE2_NATIVE
// Bit i set where a place of the first `places` (a multiple of 16) of the
// frame differs from letters.
[[gnu::always_inline]] inline std::uint64_t differingPlaces(const unsigned char* frame, const __m128i* letters,
                                                            std::size_t places)
{
    std::uint64_t mask = 0;
    for (std::size_t i = 0; i < places; i += 16) {
        __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(frame + i));
        auto same = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(a, letters[i / 16])));
        mask |= std::uint64_t{~same & 0xFFFF} << i;
    }
    return mask;
}
#endif

// Bit i set where letter i differs from the frame, for the n letters.
std::uint64_t differingLetters(const unsigned char* frame, const unsigned char* letters, int n)
{
    std::uint64_t mask = 0;
#if ZV_SSE2_NATIVE
    // The whole frame, sixteen places at a time.
    __m128i words[wholeFrame / 16];
    for (std::size_t i = 0; i < wholeFrame; i += 16)
        words[i / 16] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(letters + i));
    mask = differingPlaces(frame, words, wholeFrame);
#else
    for (int i = 0; i < n; ++i)
        mask |= std::uint64_t{frame[i] != letters[i]} << i;
#endif
    return mask & ((std::uint64_t{1} << n) - 1);
}

// Writes an entry against the frame of its length. Letters that repeat the
// frame are passed over; how many since the last byte written, the pending
// count, rides as the offset on the next byte. The letters pending are
// those from place `from` on (below 0 while a count carried over from the
// entry before lasts), so a byte written at pos carries pos - from. The
// count cannot pass 7: the repeated letter at from + 7 is then written
// anyway, with offset 7.
struct Writer {
    unsigned char* o;
    const unsigned char* frame;
    int from;
};

// Writes the count repeated letters from + 7, from + 15, ... with offset 7.
[[gnu::noinline]] unsigned char* writeRepeats(unsigned char* o, const unsigned char* frame, int from,
                                              int count)
{
    for (int i = from + maxOffset; count > 0; --count, i += maxOffset + 1)
        *o++ = packByte(static_cast<char>(frame[i]), maxOffset);
    return o;
}

// Passes over the letters up to pos, all repeats of the frame.
void passTo(Writer& w, int pos)
{
    if (pos - w.from > maxOffset) {
        int count = (pos - w.from) / (maxOffset + 1);
        w.o = writeRepeats(w.o, w.frame, w.from, count);
        w.from += count * (maxOffset + 1);
    }
}

void writeLetter(Writer& w, int pos, unsigned char code)
{
    passTo(w, pos);
    *w.o++ = packByte(static_cast<char>(code), pos - w.from);
    w.from = pos + 1;
}

void writeModifier(Writer& w, int pos, char code)
{
    passTo(w, pos);
    *w.o++ = packByte(code, pos - w.from);
    w.from = pos;
}

DifferingKernel kernelOf(EncodePath path)
{
#if ZV_SSE2_NATIVE
    if (path == EncodePath::ssse3)
        return writeDifferingSsse3;
#endif
    (void)path;
    return nullptr;
}

// Entries without modifiers, or with a capital first and no other.
bool capitalFirstAtMost(const Folded& f)
{
    return f.modifiers == 0 ||
           (f.modifiers == 1 && f.modifierPositions[0] == 0 && f.modifierCodes[0] == capitalCode);
}

// The writer of an entry of n letters, with room for its bytes; or the
// status that keeps the entry out.
[[gnu::always_inline]] inline zvdb_status writerFor(zvdb_writer* const* writers, int n, zvdb_writer*& w)
{
    if (n > maxWordLength)
        return ZVDB_TOO_LONG;
    if (n == 0)
        return ZVDB_NO_LETTERS;
    w = writers[n - 1];
    if (!w)
        return ZVDB_BAD_LENGTH;
    if (w->finished)
        return ZVDB_FINISHED;
    if (w->capacity - w->used < maxEntryBytes + kernelSlack && !makeRoom(*w))
        return ZVDB_NO_MEMORY;
    return ZVDB_OK;
}

// Writes the differing letters of differ all at once where their gaps
// allow (differing.h), and takes them out of differ. A capital first, if
// any, is written already.
[[gnu::always_inline]] inline void writeAtOnce(Writer& w, DifferingKernel kernel, std::uint64_t& differ,
                                               const unsigned char* letters, int n)
{
    std::uint64_t written = withLeadingRepeats(differ, w.from);
    if (differ && gapsFit(written, w.from)) {
        w.o = kernel(w.o, letters, written, w.from, n);
        w.from = 64 - std::countl_zero(differ);
        differ = 0;
    }
}

// Writes the letters of differ left after the last modifier, passes over
// the rest of the entry, and keeps the pending count for the next.
[[gnu::always_inline]] inline void finishEntry(Writer& w, zvdb_writer* esp, std::uint64_t differ, int n)
{
    for (; differ; differ &= differ - 1)
        writeLetter(w, std::countr_zero(differ), esp->frame[std::countr_zero(differ)]);
    passTo(w, n);
    esp->offset = n - w.from;
    esp->used = static_cast<std::size_t>(w.o - esp->bytes);
}

// Writes an entry folded to f.
zvdb_status encodeFolded(zvdb_writer* const* writers, const Folded& f)
{
    int n = f.wordlength;
    zvdb_writer* esp = nullptr;
    if (zvdb_status status = writerFor(writers, n, esp))
        return status;
    std::uint64_t differ = differingLetters(esp->frame.data(), f.letters.data(), n);
    static_assert(sizeof esp->frame >= wholeFrame);
    std::memcpy(esp->frame.data(), f.letters.data(), wholeFrame);

    // The letters that differ and the modifiers, in the order of the
    // entry; a modifier stands before the letter at its position, and one
    // after the last letter is not written.
    Writer w{esp->bytes + esp->used, esp->frame.data(), -esp->offset};
    // Where the entry allows, its differing letters are written all at
    // once, and the loops below find nothing left to write.
    int mi = 0;
    if (esp->kernel && capitalFirstAtMost(f)) {
        if (f.modifiers)
            writeModifier(w, 0, capitalCode);
        mi = f.modifiers;
        writeAtOnce(w, esp->kernel, differ, f.letters.data(), n);
    }
    for (; mi < f.modifiers && f.modifierPositions[mi] < n; ++mi) {
        int pos = f.modifierPositions[mi];
        for (; differ && std::countr_zero(differ) < pos; differ &= differ - 1)
            writeLetter(w, std::countr_zero(differ), f.letters[std::countr_zero(differ)]);
        writeModifier(w, pos, f.modifierCodes[mi]);
    }
    finishEntry(w, esp, differ, n);
    return ZVDB_OK;
}

// Folds an entry a byte at a time and writes it: the entries the fast way
// passes over, kept out of its code.
[[gnu::noinline]] zvdb_status encodeEach(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
    Folded f;
    foldEach(entry, f);
    letters = f.wordlength;
    return encodeFolded(writers, f);
}

#if ZV_SSE2_NATIVE
// Writes an ASCII entry the fast way: its letters go from registers to the
// frame, and its differing letters are written all at once where the gaps
// allow; the same bytes as encodeFolded writes.
zvdb_status encodeAscii(zvdb_writer* const* writers, const AsciiLetters& p)
{
    int n = static_cast<int>(p.size);
    zvdb_writer* esp = nullptr;
    if (zvdb_status status = writerFor(writers, n, esp))
        return status;
    std::uint64_t differ = differingPlaces(esp->frame.data(), p.words, asciiPlaces) & ((std::uint64_t{1} << n) - 1);
    for (std::size_t i = 0; i < asciiPlaces; i += 16)
        _mm_storeu_si128(reinterpret_cast<__m128i*>(esp->frame.data() + i), p.words[i / 16]);
    Writer w{esp->bytes + esp->used, esp->frame.data(), -esp->offset};
    if (p.capital)
        writeModifier(w, 0, capitalCode);
    if (esp->kernel)
        writeAtOnce(w, esp->kernel, differ, esp->frame.data(), n);
    finishEntry(w, esp, differ, n);
    return ZVDB_OK;
}
#endif

}  // namespace

zvdb_status encode(zvdb_writer* const* writers, std::string_view entry, int& letters)
{
#if ZV_SSE2_NATIVE
    AsciiLetters p;
    if (foldAscii(entry, p)) {
        letters = static_cast<int>(p.size);
        return encodeAscii(writers, p);
    }
    return encodeEach(writers, entry, letters);
#else
    Folded f;
    fold(entry, f);
    letters = f.wordlength;
    return encodeFolded(writers, f);
#endif
}

int letterCount(std::string_view entry)
{
    Folded f;
    fold(entry, f);
    return f.wordlength;
}

bool available(EncodePath path)
{
#if ZV_SSE2_NATIVE
    if (path == EncodePath::ssse3)
        return hasCpuFeatures(cpuSse2 | cpuSsse3 | cpuPopcnt);
#endif
    return path == EncodePath::plain;
}

const char* name(EncodePath path)
{
    return path == EncodePath::plain ? "plain" : "ssse3";
}

void setPath(zvdb_writer& w, EncodePath path)
{
    w.kernel = kernelOf(path);
}

}  // namespace zv
