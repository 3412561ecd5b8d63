// The reader: the reading rule a byte at a time, the choice of the chunked
// kernels (rows.h), and what zvunpack prints for an entry.
#include "decoder.h"

#include "cpu_features.h"
#include "format.h"
#include "rows.h"

#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>

namespace zv {

namespace {

// Room past the text that the fast paths may overwrite: a whole frame
// copied for a shorter entry, a register stored past a line end.
constexpr std::size_t chunkSlack = 128;

}  // namespace

namespace {

// Prints the entry of fn letters at p, which has room for its letters, a
// character for each modifier, the line end, and the whole frame's copy;
// returns the end of what it printed.
inline unsigned char* output(unsigned char* p, int fn, const Entry& e)
{
    if (e.modifiers != 0)
        return outputModified(p, fn, e);
    // Most entries: the frame as it stands. The copy is of the whole frame;
    // the line end then cuts it.
    std::memcpy(p, e.frame.data(), maxWordLength);
    p[fn] = '\n';
    return p + fn + 1;
}

// Reads the bytes [q, end) of a file of word length `length` by the
// format's reading rule, printing each entry they complete at p; returns
// where printing goes on.
unsigned char* decodeBlock(const unsigned char* q, const unsigned char* end, int length, Entry& e,
                           int& cursorInOut, unsigned char* p)
{
    int cursor = cursorInOut;
    int modifiers = e.modifiers;
    for (; q < end; ++q) {
        unsigned char c = *q;
        cursor += byteOffset(c);
        while (cursor >= length) {
            e.modifiers = modifiers;
            p = output(p, length, e);
            cursor -= length;
            modifiers = 0;
        }
        if (isModifierByte(c)) {
            if (modifiers < maxModifiers) {
                e.modifierCodes[modifiers] = c;
                e.modifierOffsets[modifiers] = static_cast<unsigned char>(cursor);
                ++modifiers;
            }
        } else {
            e.frame[cursor++] = byteCode(c);
        }
    }
    cursorInOut = cursor;
    e.modifiers = modifiers;
    return p;
}

// The row of decodeKernels for path.
const DecodeKernel* kernelOf(DecodePath path)
{
    for (const DecodeKernel& k : decodeKernels)
        if (k.path == path)
            return &k;
    return nullptr;
}

// Reads the bytes [q, end) as decodeBlock does, the whole chunks among them
// in two passes through kernel.
unsigned char* decodeChunks(const unsigned char* q, const unsigned char* end, int length, Entry& e,
                            int& cursor, unsigned char* p, ChunkKernel kernel, Rows& rows)
{
    if (kernel && length >= shortestRowLength) {
        const int bytes = chunkLength(length);
        for (; end - q >= bytes; q += bytes)
            p = kernel(q, length, cursor, rows, e, p);
    }
    return decodeBlock(q, end, length, e, cursor, p);
}

}  // namespace

bool available(DecodePath path)
{
    const DecodeKernel* k = kernelOf(path);
    return k && (k->chunk || path == DecodePath::plain) && hasCpuFeatures(k->features);
}

const char* name(DecodePath path)
{
    const DecodeKernel* k = kernelOf(path);
    return k ? k->name : "?";
}

std::size_t textBound(std::size_t size, int length)
{
    // A byte moves the cursor by at most 8 places (offset 7 and a letter),
    // so the bytes complete at most 8 * size / length entries, one more
    // for the cursor they start at and one at end of file; each prints its
    // letters, its line end and its modifiers, which are bytes of their
    // own or pending from before.
    // Where that sum does not fit in a size_t (a size of over 250 MB on a
    // 32-bit system), no buffer can hold the text: the bound is SIZE_MAX,
    // so that an allocation of it fails. Each step is monotonic, and so
    // is the bound.
    auto n = static_cast<std::size_t>(length < 1 ? 1 : length);
    std::size_t entries = 0, text = 0;
    if (__builtin_mul_overflow(size / n, std::size_t{8}, &entries) ||
        __builtin_add_overflow(entries, (size % n * 8 + n - 1) / n + 2, &entries) ||
        __builtin_mul_overflow(entries, n + 1, &text) || __builtin_add_overflow(text, size, &text) ||
        __builtin_add_overflow(text, std::size_t{maxModifiers + chunkSlack}, &text))
        return SIZE_MAX;
    return text;
}

DecodePath fastestDecodePath()
{
    DecodePath fastest = DecodePath::plain;
    for (DecodePath path : decodePaths)
        if (available(path))
            fastest = path;
    return fastest;
}

void start(zvdb_decoder& d, int length)
{
    start(d, length, fastestDecodePath());
}

void start(zvdb_decoder& d, int length, DecodePath path)
{
    d.length = length;
    d.cursor = 0;
    d.any = false;
    d.kernel = kernelOf(path)->chunk;
    d.e.frame.fill(unfilled);
    d.e.modifiers = 0;
}

unsigned char* decode(zvdb_decoder& d, const unsigned char* q, const unsigned char* end, unsigned char* p)
{
    if (q == end)
        return p;
    d.any = true;
    return decodeChunks(q, end, d.length, d.e, d.cursor, p, d.kernel, d.rows);
}

unsigned char* decodeEnd(zvdb_decoder& d, unsigned char* p)
{
    // End of file completes the last entry; an empty file holds none.
    if (d.any)
        p = output(p, d.length, d.e);
    d.any = false;
    d.cursor = 0;
    d.e.modifiers = 0;
    d.e.frame.fill(unfilled);
    return p;
}

int lengthFromName(const char* name)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot)
        return 0;
    // A leading decimal integer: white space, a sign, then digits.
    const unsigned char* p = reinterpret_cast<const unsigned char*>(dot + 1);
    while (std::isspace(*p))
        ++p;
    bool negative = false;
    if (*p == '+' || *p == '-')
        negative = *p++ == '-';
    long value = 0;
    for (; *p >= '0' && *p <= '9'; ++p)
        if (value <= maxWordLength)
            value = value * 10 + (*p - '0');
    if (negative || value < 1 || value > maxWordLength)
        return 0;
    return static_cast<int>(value);
}

}  // namespace zv
