// The unbuilder's decoder and printer.
#include "decoder.h"

#include "format.h"
#include "rows.h"

#include <array>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zv {

namespace {

// The code each byte carries: eight places per code, '?' for the bytes
// that are never written.
constexpr std::array<char, 256> character = [] {
    std::array<char, 256> t{};
    for (int b = 0; b < 256; ++b)
        t[b] = byteCode(static_cast<unsigned char>(b));
    return t;
}();

// A frame position no byte has filled prints as this.
constexpr char unfilled = '?';

// The longest line an entry prints as: its letters, a character for each
// modifier, and the line end.
constexpr std::size_t maxPrinted = maxWordLength + maxModifiers + 1;

}  // namespace

[[gnu::noinline]] unsigned char* outputModified(unsigned char* p, int fn, const Entry& e)
{
    int mi = 0;
    for (int fi = 0; fi < fn; ++fi) {
        char letter = e.frame[fi];
        for (; mi < e.modifiers && e.modifierOffsets[mi] == fi; ++mi) {
            switch (character[e.modifierCodes[mi]]) {
            case apostropheCode: *p++ = '\''; break;
            case capitalCode:
                if (letter != unfilled)
                    letter = static_cast<char>(letter & ~0x20);
                break;
            case hyphenCode: *p++ = '-'; break;
            case spaceCode: *p++ = ' '; break;
            default: break;  // never-written bytes print nothing
            }
        }
        *p++ = static_cast<unsigned char>(letter);
    }
    *p++ = '\n';
    return p;
}

namespace {

// Prints the entry of fn letters at p, which has room for maxPrinted
// characters; returns the end of what it printed.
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

// Empties the print buffer, which the decoder has filled up to p; returns
// where printing goes on, or null when the write failed.
[[gnu::noinline]] unsigned char* flushAt(PrintStream& out, unsigned char* p)
{
    out.used = static_cast<std::size_t>(p - out.buf.data());
    return flush(out) ? out.buf.data() + out.used : nullptr;
}

// Past this place the print buffer may not hold another entry (or, for
// printLimit(out, chunkPrinted), another chunk), and is flushed first.
inline unsigned char* printLimit(PrintStream& out, std::size_t room = maxPrinted)
{
    return out.buf.data() + out.buf.size() - room;
}

// Reads the bytes [q, end) of a file of word length `length` by the
// format's reading rule, printing each entry they complete at p; returns
// where printing goes on, or null when it failed.
unsigned char* decodeBlock(const unsigned char* q, const unsigned char* end, int length, Entry& e,
                           int& cursorInOut, PrintStream& out, unsigned char* p)
{
    unsigned char* const limit = printLimit(out);
    int cursor = cursorInOut;
    int modifiers = e.modifiers;
    for (; q < end; ++q) {
        unsigned char c = *q;
        cursor += byteOffset(c);
        while (cursor >= length) {
            if (p > limit && !(p = flushAt(out, p)))
                return nullptr;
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

// The kernel of each path that reads in chunks; null for plain.
ChunkKernel chunkKernel(DecodePath path)
{
    switch (path) {
    case DecodePath::plain: break;
    case DecodePath::portable: return readChunkPortable;
#if defined(__SSE2__)
    case DecodePath::sse2: return readChunkSse2;
    case DecodePath::avx2: return readChunkAvx2;
#else
    case DecodePath::sse2:
    case DecodePath::avx2: break;
#endif
    }
    return nullptr;
}

Rows rows;

// Reads the bytes [q, end) as decodeBlock does, the whole chunks among them
// in two passes through kernel.
unsigned char* decodeChunks(const unsigned char* q, const unsigned char* end, int length, Entry& e,
                            int& cursor, PrintStream& out, unsigned char* p, ChunkKernel kernel)
{
    if (kernel && length >= shortestRowLength) {
        unsigned char* const limit = printLimit(out, chunkPrinted);
        const int bytes = chunkLength(length);
        for (; end - q >= bytes; q += bytes) {
            if (p > limit && !(p = flushAt(out, p)))
                return nullptr;
            p = kernel(q, length, cursor, rows, e, p);
        }
    }
    return decodeBlock(q, end, length, e, cursor, out, p);
}

}  // namespace

bool available(DecodePath path)
{
    switch (path) {
    case DecodePath::plain:
    case DecodePath::portable: return true;
    case DecodePath::sse2: return chunkKernel(path) != nullptr;
    case DecodePath::avx2:
#if defined(__SSE2__)
        return __builtin_cpu_supports("avx2");
#else
        return false;
#endif
    }
    return false;
}

DecodeStatus decode(int fd, int length, PrintStream& out)
{
    DecodePath fastest = available(DecodePath::avx2)   ? DecodePath::avx2
                         : available(DecodePath::sse2) ? DecodePath::sse2
                                                       : DecodePath::portable;
    return decode(fd, length, out, fastest);
}

DecodeStatus decode(int fd, int length, PrintStream& out, DecodePath path)
{
    ChunkKernel kernel = chunkKernel(path);
    Entry e;
    e.frame.fill(unfilled);
    int cursor = 0;
    std::array<unsigned char, 1 << 16> block;
    bool any = false;
    unsigned char* p = out.buf.data() + out.used;
    for (;;) {
        ssize_t k = ::read(fd, block.data(), block.size());
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0) {
            flushAt(out, p);
            return DecodeStatus::readError;
        }
        if (k == 0)
            break;
        any = true;
        if (!(p = decodeChunks(block.data(), block.data() + k, length, e, cursor, out, p, kernel)))
            return DecodeStatus::writeError;
    }
    // End of file completes the last entry; an empty file holds none.
    if (any) {
        if (p > printLimit(out) && !(p = flushAt(out, p)))
            return DecodeStatus::writeError;
        p = output(p, length, e);
    }
    return flushAt(out, p) ? DecodeStatus::ok : DecodeStatus::writeError;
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
