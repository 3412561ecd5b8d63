// The parts of reading a chunk in two passes that every instruction set
// shares (rows.h): the first pass a byte at a time, and the modifiers of an
// entry.
#include "rows.h"

#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace zv {

int spreadChunk(const unsigned char* q, int n, int& cursorInOut, Rows& r)
{
    int cursor = cursorInOut;
    int k = 0;
    r.bytes = chunkLength(n);
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.bytes); ++i) {
        unsigned char c = q[i];
        cursor += byteOffset(c);
        for (; cursor >= n; cursor -= n)
            ++k;
        r.entry[i] = static_cast<unsigned char>(k);
        r.place[i] = static_cast<unsigned char>(cursor);
        // A code is never 0.
        r.rows[static_cast<std::size_t>(k)][static_cast<std::size_t>(rowSlot(c, cursor))] =
            static_cast<unsigned char>(firstCode + c / 8);
        cursor += !isModifierByte(c);
    }
    cursorInOut = cursor;
    return k;
}

int firstByte(const Rows& r, int k)
{
    // The number of bytes of the entries before k.
    int before = 0;
#if defined(__SSE2__)
    if (k == 0)
        return 0;
    const __m128i last = _mm_set1_epi8(static_cast<char>(k - 1));
    __m128i counts = _mm_setzero_si128();  // of each lane, at most 8
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.bytes); i += 16) {
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.entry.data() + i));
        counts = _mm_sub_epi8(counts, _mm_cmpeq_epi8(_mm_min_epu8(x, last), x));
    }
    __m128i sums = _mm_sad_epu8(counts, _mm_setzero_si128());
    before = _mm_cvtsi128_si32(sums) + _mm_cvtsi128_si32(_mm_unpackhi_epi64(sums, sums));
#else
    for (std::size_t i = 0; i < static_cast<std::size_t>(r.bytes); ++i)
        before += r.entry[i] < k;
#endif
    return before;
}

void collectModifiers(const unsigned char* q, const Rows& r, int k, Entry& e)
{
    if (k > 0)
        e.modifiers = 0;  // those pending belong to the first entry
    for (auto i = static_cast<std::size_t>(firstByte(r, k)); i < static_cast<std::size_t>(r.bytes) && r.entry[i] == k; ++i) {
        if (isModifierByte(q[i]) && e.modifiers < maxModifiers) {
            e.modifierCodes[static_cast<std::size_t>(e.modifiers)] = q[i];
            e.modifierOffsets[static_cast<std::size_t>(e.modifiers)] = r.place[i];
            ++e.modifiers;
        }
    }
}

unsigned char* printModifiedRow(unsigned char* p, int n, const unsigned char* q, const Rows& r, int k,
                                const char* frame)
{
    // Room to copy a whole frame's worth from any place.
    std::array<char, 64 + maxWordLength> letters{};
    std::memcpy(letters.data(), frame, 64);
    // The letters from place `from` on are still to print; capital: the
    // one at from is to print upper case.
    int from = 0;
    bool capital = false;
    auto copyTo = [&](int to) {
        std::memcpy(p, letters.data() + from, maxWordLength);
        if (capital && to > from && *p >= firstCode)
            *p = static_cast<unsigned char>(*p & ~0x20);
        capital = capital && to == from;
        p += to - from;
        from = to;
    };
    for (auto i = static_cast<std::size_t>(firstByte(r, k)); i < static_cast<std::size_t>(r.bytes) && r.entry[i] == k; ++i) {
        if (!isModifierByte(q[i]))
            continue;
        copyTo(r.place[i]);
        switch (byteCode(q[i])) {
        case apostropheCode: *p++ = '\''; break;
        case capitalCode: capital = true; break;
        case hyphenCode: *p++ = '-'; break;
        case spaceCode: *p++ = ' '; break;
        default: break;  // never-written bytes print nothing
        }
    }
    copyTo(n);
    *p++ = '\n';
    return p;
}

}  // namespace zv
