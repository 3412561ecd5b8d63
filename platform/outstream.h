// Buffered output on a file descriptor with every failure reported.
//
// The standard streams hide a failed write until a later flush, and a
// failed flush at close is easy to miss; this stream reports each to its
// caller. A failed write keeps the buffer consistent: bytes the system took
// are gone from it, so a later flush never writes a byte twice and the file
// always holds a prefix of what was put.
#ifndef ZV_OUTSTREAM_H
#define ZV_OUTSTREAM_H

#include "files.h"

#include <array>
#include <cstddef>
#include <cstring>

namespace zv {

template <std::size_t Size>
struct OutStream {
    int fd = -1;
    std::size_t used = 0;
    std::array<unsigned char, Size> buf;
};

// Writes the whole of data to fd, retrying short writes and interrupts.
// Returns how many bytes the system took; fewer than n means a failure.
// On the descriptor of textOutput, the bytes of data taken whole.
std::size_t writeAll(int fd, const unsigned char* data, std::size_t n);

// Makes fd (the standard output) a stream of text lines, and returns it:
// what is put there ends its lines in LF, and the file gets the line end
// of this system's text files. On Windows that is CR LF: the descriptor is
// set to binary and writeAll writes each LF as CR LF itself, so that a
// failed write still leaves a prefix of the text, which the C runtime's
// text mode does not tell. On Linux the bytes go out as they are.
int textOutput(int fd);

// Tells that fd, once made a text stream, is closed: a file opened later
// under its number is written as it stands.
void endTextOutput(int fd);

template <std::size_t Size>
bool flush(OutStream<Size>& s)
{
    std::size_t done = writeAll(s.fd, s.buf.data(), s.used);
    if (done == s.used) {
        s.used = 0;
        return true;
    }
    std::memmove(s.buf.data(), s.buf.data() + done, s.used - done);
    s.used -= done;
    return false;
}

template <std::size_t Size>
inline bool put(OutStream<Size>& s, unsigned char byte)
{
    if (s.used == Size && !flush(s))
        return false;
    s.buf[s.used++] = byte;
    return true;
}

// Room for n more bytes at s.buf[s.used], flushing first if need be
// (n is at most Size).
template <std::size_t Size>
inline bool reserve(OutStream<Size>& s, std::size_t n)
{
    return Size - s.used >= n || flush(s);
}

template <std::size_t Size>
bool close(OutStream<Size>& s)
{
    bool ok = flush(s);
    ok = closeFd(s.fd) && ok;
    s.fd = -1;
    s.used = 0;
    return ok;
}

}  // namespace zv

#endif
