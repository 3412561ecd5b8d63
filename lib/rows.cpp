// The parts of reading a chunk in two passes that every instruction set
// shares (rows.h): the first pass a byte at a time, the modifiers of an
// entry, and an entry with modifiers printed by the rule.
#include "rows.h"

#include <bit>
#include <cstring>

namespace zv {

[[gnu::noinline]] unsigned char* outputModified(unsigned char* p, int fn, const Entry& e)
{
    int mi = 0;
    for (int fi = 0; fi < fn; ++fi) {
        char letter = e.frame[fi];
        for (; mi < e.modifiers && e.modifierOffsets[mi] == fi; ++mi) {
            ModifierEffect m = modifierEffect(e.modifierCodes[mi]);
            if (m.printed)
                *p++ = static_cast<unsigned char>(m.printed);
            if (m.capital)
                letter = capitalized(letter);
        }
        *p++ = static_cast<unsigned char>(letter);
    }
    *p++ = '\n';
    return p;
}

int spreadChunk(const unsigned char* q, int n, int& cursorInOut, Rows& r)
{
    int cursor = cursorInOut;
    int k = 0;
    const auto bytes = static_cast<std::size_t>(chunkLength(n));
    r.modifierBytes = {};
    for (std::size_t i = 0; i < bytes; ++i) {
        unsigned char c = q[i];
        r.modifierBytes[i / 64] |= std::uint64_t{isModifierByte(c)} << (i % 64);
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

// Calls take(i) for each modifier byte i of entry k among left, in file
// order, and takes them out of left with those of the entries before.
template <class Take>
void forEachModifier(const ChunkBytes& r, int k, ModifiersLeft& left, Take take)
{
    for (std::uint64_t& bits : left) {
        std::size_t base = static_cast<std::size_t>(&bits - left.data()) * 64;
        for (; bits; bits &= bits - 1) {
            std::size_t i = base + static_cast<std::size_t>(std::countr_zero(bits));
            if (r.entry[i] > k)
                return;
            if (r.entry[i] == k)  // else a capital of an entry printed the fast way
                take(i);
        }
    }
}

void collectModifiers(const unsigned char* q, const ChunkBytes& r, int k, Entry& e, ModifiersLeft& left)
{
    if (k > 0)
        e.modifiers = 0;  // those pending belong to the first entry
    forEachModifier(r, k, left, [&](std::size_t i) {
        if (e.modifiers < maxModifiers) {
            e.modifierCodes[static_cast<std::size_t>(e.modifiers)] = q[i];
            e.modifierOffsets[static_cast<std::size_t>(e.modifiers)] = r.place[i];
            ++e.modifiers;
        }
    });
}

unsigned char* printModifiedRow(unsigned char* p, int n, const unsigned char* q, const ChunkBytes& r, int k,
                                const char* frame, ModifiersLeft& left)
{
    // Room to copy a whole frame's worth from any place.
    std::array<char, 64 + maxWordLength> letters;
    std::memcpy(letters.data(), frame, 64);
    std::memset(letters.data() + 64, 0, maxWordLength);
    // The letters from place `from` on are still to print; capital: the
    // one at from is to print upper case.
    int from = 0;
    bool capital = false;
    auto copyTo = [&](int to) {
        std::memcpy(p, letters.data() + from, maxWordLength);
        if (capital && to > from)
            *p = static_cast<unsigned char>(capitalized(static_cast<char>(*p)));
        capital = capital && to == from;
        p += to - from;
        from = to;
    };
    forEachModifier(r, k, left, [&](std::size_t i) {
        copyTo(r.place[i]);
        ModifierEffect m = modifierEffect(q[i]);
        if (m.printed)
            *p++ = static_cast<unsigned char>(m.printed);
        capital |= m.capital;
    });
    copyTo(n);
    *p++ = '\n';
    return p;
}

}  // namespace zv
