// Output on a file descriptor on POSIX systems: text lines are the bytes
// as they are.
#include "outstream.h"

#include <cerrno>
#include <unistd.h>

namespace zv {

std::size_t writeAll(int fd, const unsigned char* data, std::size_t n)
{
    std::size_t done = 0;
    while (done < n) {
        ssize_t k = ::write(fd, data + done, n - done);
        if (k > 0)
            done += static_cast<std::size_t>(k);
        else if (k < 0 && errno == EINTR)
            continue;
        else
            break;
    }
    return done;
}

int textOutput(int fd)
{
    return fd;
}

void endTextOutput(int) {}

}  // namespace zv
