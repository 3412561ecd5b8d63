// Buffered output on a file descriptor: the system calls.
#include "outstream.h"

#include <cerrno>
#include <fcntl.h>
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

int openOutput(const char* name, bool append)
{
    int flags = O_WRONLY | O_CREAT | O_CLOEXEC | (append ? O_APPEND : O_TRUNC);
    int fd;
    do
        fd = ::open(name, flags, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

bool closeFd(int fd)
{
    // On Linux the descriptor is released even when close is interrupted,
    // so it is never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace zv
