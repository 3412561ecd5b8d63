// The parts of reading a chunk in two passes that every instruction set
// shares (rows.h): the first pass a byte at a time, and the modifiers of an
// entry.
#include "rows.h"

namespace zv {

int spreadChunk(const unsigned char* q, int n, int& cursorInOut, Rows& r)
{
    int cursor = cursorInOut;
    int k = 0;
    for (std::size_t i = 0; i < chunkBytes; ++i) {
        unsigned char c = q[i];
        cursor += byteOffset(c);
        int passed = cursor >= n;
        cursor -= passed ? n : 0;
        k += passed;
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

void collectModifiers(const unsigned char* q, const Rows& r, int k, Entry& e, int& from)
{
    if (k > 0)
        e.modifiers = 0;  // those pending belong to the first entry
    auto i = static_cast<std::size_t>(from);
    while (i < chunkBytes && r.entry[i] < k)
        ++i;
    for (; i < chunkBytes && r.entry[i] == k; ++i) {
        if (isModifierByte(q[i]) && e.modifiers < maxModifiers) {
            e.modifierCodes[static_cast<std::size_t>(e.modifiers)] = q[i];
            e.modifierOffsets[static_cast<std::size_t>(e.modifiers)] = r.place[i];
            ++e.modifiers;
        }
    }
    from = static_cast<int>(i);
}

}  // namespace zv
