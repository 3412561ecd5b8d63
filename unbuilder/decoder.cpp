// The unbuilder's decoder and printer.
#include "decoder.h"

#include "format.h"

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

struct Entry {
    std::array<char, maxWordLength + 1> frame;
    int cursor = 0;
    int modifiers = 0;
    // Modifiers beyond the most the builder writes in one entry only come
    // from a crafted file; they are dropped.
    std::array<unsigned char, maxModifiers> modifierCodes;
    std::array<unsigned char, maxModifiers> modifierOffsets;
};

// The longest line an entry prints as: its letters, a character for each
// modifier, and the line end.
constexpr std::size_t maxPrinted = maxWordLength + maxModifiers + 1;

bool output(PrintStream& out, int fn, const Entry& e)
{
    if (!reserve(out, maxPrinted))
        return false;
    unsigned char* p = out.buf.data() + out.used;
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
    out.used = static_cast<std::size_t>(p - out.buf.data());
    return true;
}

}  // namespace

DecodeStatus decode(int fd, int length, PrintStream& out)
{
    Entry e;
    e.frame.fill(unfilled);
    std::array<unsigned char, 1 << 16> block;
    bool any = false;
    for (;;) {
        ssize_t k = ::read(fd, block.data(), block.size());
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0) {
            flush(out);
            return DecodeStatus::readError;
        }
        if (k == 0)
            break;
        any = true;
        for (ssize_t i = 0; i < k; ++i) {
            unsigned char c = block[i];
            e.cursor += byteOffset(c);
            while (e.cursor >= length) {
                if (!output(out, length, e))
                    return DecodeStatus::writeError;
                e.cursor -= length;
                e.modifiers = 0;
            }
            if (isModifierByte(c)) {
                if (e.modifiers < maxModifiers) {
                    e.modifierCodes[e.modifiers] = c;
                    e.modifierOffsets[e.modifiers] = static_cast<unsigned char>(e.cursor);
                    ++e.modifiers;
                }
            } else {
                e.frame[e.cursor++] = character[c];
            }
        }
    }
    // End of file completes the last entry; an empty file holds none.
    if (any && !output(out, length, e))
        return DecodeStatus::writeError;
    return flush(out) ? DecodeStatus::ok : DecodeStatus::writeError;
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
