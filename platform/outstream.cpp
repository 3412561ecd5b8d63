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

namespace {

int openRetrying(const char* name, int flags)
{
    int fd;
    do
        fd = ::open(name, flags | O_CLOEXEC, 0666);
    while (fd < 0 && errno == EINTR);
    return fd;
}

}  // namespace

int openInput(const char* name)
{
    return openRetrying(name, O_RDONLY);
}

int openOutput(const char* name, bool append)
{
    return openRetrying(name, O_WRONLY | O_CREAT | (append ? O_APPEND : O_TRUNC));
}

bool closeFd(int fd)
{
    // On Linux the descriptor is released even when close is interrupted,
    // so it is never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace zv
