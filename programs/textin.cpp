// Word lists as DOS text streams: block reads, carriage returns, Ctrl-Z and
// line splitting.
#include "textin.h"

#include <cstring>

#include "files.h"

namespace zv {

namespace {

constexpr unsigned char lineEnd = '\n';
constexpr unsigned char carriageReturn = '\r';
constexpr unsigned char ctrlZ = 0x1A;

// Reads one more block after the unread characters, dropping carriage
// returns and stopping at a Ctrl-Z. Returns false on a read error.
bool fill(TextInput& in)
{
    if (in.begin > 0) {
        std::memmove(in.buf.data(), in.buf.data() + in.begin, in.end - in.begin);
        in.end -= in.begin;
        in.begin = 0;
    }
    unsigned char* p = in.buf.data() + in.end;
    long k = readSome(in.fd, p, in.buf.size() - lineSlack - in.end);
    if (k < 0)
        return false;
    if (k == 0) {
        in.atEnd = true;
        return true;
    }
    std::size_t n = static_cast<std::size_t>(k);
    if (auto* z = static_cast<unsigned char*>(std::memchr(p, ctrlZ, n))) {
        n = static_cast<std::size_t>(z - p);
        in.atEnd = true;
    }
    if (auto* cr = static_cast<unsigned char*>(std::memchr(p, carriageReturn, n))) {
        unsigned char* out = cr;
        for (unsigned char* q = cr; q < p + n; ++q)
            if (*q != carriageReturn)
                *out++ = *q;
        n = static_cast<std::size_t>(out - p);
    }
    in.end += n;
    return true;
}

// Drops characters up to and including the next line end (or to the end
// of the input).
LineStatus skipLine(TextInput& in)
{
    for (;;) {
        const unsigned char* p = in.buf.data() + in.begin;
        if (auto* nl = static_cast<const unsigned char*>(std::memchr(p, lineEnd, in.end - in.begin))) {
            in.begin = static_cast<std::size_t>(nl - in.buf.data()) + 1;
            return LineStatus::longLine;
        }
        in.begin = in.end = 0;
        if (in.atEnd)
            return LineStatus::longLine;
        if (!fill(in))
            return LineStatus::error;
    }
}

}  // namespace

void openText(TextInput& in, int fd)
{
    in.fd = fd;
    in.begin = in.end = 0;
    in.atEnd = false;
}

LineStatus nextLineSlow(TextInput& in, std::string_view& line)
{
    for (;;) {
        const unsigned char* p = in.buf.data() + in.begin;
        std::size_t avail = in.end - in.begin;
        std::size_t look = avail < lineWindow ? avail : lineWindow;
        if (auto* nl = static_cast<const unsigned char*>(std::memchr(p, lineEnd, look)))
            return takeLine(in, static_cast<std::size_t>(nl - p), line);
        if (avail >= lineWindow)
            return skipLine(in);
        if (in.atEnd) {
            if (avail == 0)
                return LineStatus::end;
            line = std::string_view(reinterpret_cast<const char*>(p), avail);
            in.begin = in.end;
            return LineStatus::line;  // a last line without its line end
        }
        if (!fill(in))
            return LineStatus::error;
    }
}

}  // namespace zv
