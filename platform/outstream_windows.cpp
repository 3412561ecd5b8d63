// Output on a file descriptor on Windows: through WriteFile, and the
// standard output as text lines with CR LF line ends.
#include "outstream.h"

#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace zv {

namespace {

// Writes the whole of data to fd as it stands; see writeAll. Through
// WriteFile, which tells how much of a failed write reached the file,
// where the C runtime's write reports a failure and none of it. A file
// opened for appending stands at its end from the open on (openAppend).
std::size_t writeRaw(int fd, const unsigned char* data, std::size_t n)
{
    HANDLE file = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    std::size_t done = 0;
    while (done < n) {
        constexpr std::size_t most = 1 << 30;
        DWORD k = 0;
        BOOL ok = ::WriteFile(file, data + done, static_cast<DWORD>(n - done < most ? n - done : most), &k,
                              nullptr);
        done += k;
        if (!ok || k == 0)
            break;
    }
    return done;
}

// The descriptor that textOutput made a text stream, whose line feeds go
// out as CR LF.
int textFd = -1;
// Its last write stopped between the CR and the LF of a line end: the next
// write, which begins with that LF, writes the LF alone.
bool crWritten = false;

// How many bytes of data are wholly in the first `written` bytes of its
// expansion (each LF as CR LF, the first without its CR when crWritten);
// notes in crWritten whether the expansion was cut after a line end's CR.
std::size_t takenOf(const unsigned char* data, std::size_t n, std::size_t written)
{
    std::size_t taken = 0, width = 0;
    for (; taken < n; ++taken) {
        std::size_t w = data[taken] == '\n' && !(taken == 0 && crWritten) ? 2 : 1;
        if (width + w > written)
            break;
        width += w;
    }
    crWritten = taken < n && width < written;
    return taken;
}

std::size_t writeText(int fd, const unsigned char* data, std::size_t n)
{
    // A piece at a time, expanded into a buffer of twice its size.
    constexpr std::size_t piece = 1 << 13;
    unsigned char wide[2 * piece];
    std::size_t done = 0;
    while (done < n) {
        std::size_t size = n - done < piece ? n - done : piece;
        std::size_t w = 0;
        for (std::size_t i = 0; i < size; ++i) {
            unsigned char c = data[done + i];
            if (c == '\n' && !(i == 0 && crWritten))
                wide[w++] = '\r';
            wide[w++] = c;
        }
        std::size_t written = writeRaw(fd, wide, w);
        if (written < w)
            return done + takenOf(data + done, size, written);
        crWritten = false;
        done += size;
    }
    return done;
}

}  // namespace

int textOutput(int fd)
{
    ::_setmode(fd, O_BINARY);
    textFd = fd;
    crWritten = false;
    return fd;
}

std::size_t writeAll(int fd, const unsigned char* data, std::size_t n)
{
    return fd == textFd ? writeText(fd, data, n) : writeRaw(fd, data, n);
}

void endTextOutput(int fd)
{
    if (fd == textFd)
        textFd = -1;  // the number may come back for a file of bytes
}

}  // namespace zv
