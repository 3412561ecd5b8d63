// Output on a file descriptor with every failure reported, and the
// standard output as a stream of text lines.
//
// The standard streams hide a failed write until a later flush, and a
// failed flush at close is easy to miss; writeAll reports each to its
// caller, with how many bytes the system took, so that a caller that
// keeps the rest never writes a byte twice and the file always holds a
// prefix of what was written. One source file per system implements it:
// outstream_posix.cpp and outstream_windows.cpp.
#ifndef ZV_OUTSTREAM_H
#define ZV_OUTSTREAM_H

#include <cstddef>

namespace zv {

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

}  // namespace zv

#endif
