// Files by name and by descriptor on POSIX systems.
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zv {

namespace {

// No program the tools start (they start none) inherits their files.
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

int createNew(const char* name)
{
    // O_EXCL also refuses a link, dangling or not, and a FIFO.
    return openRetrying(name, O_WRONLY | O_CREAT | O_EXCL);
}

int openAppend(const char* name)
{
    // O_NONBLOCK: a FIFO put in the file's place fails to open, not waits.
    int fd = openRetrying(name, O_WRONLY | O_APPEND | O_NOFOLLOW | O_NONBLOCK);
    struct stat st;
    if (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode))) {
        ::close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool replaceFile(const char* from, const char* to)
{
    return ::rename(from, to) == 0;
}

bool removeFile(const char* name)
{
    return ::unlink(name) == 0 || errno == ENOENT;
}

bool isFolder(const char* name)
{
    struct stat st;
    return ::lstat(name, &st) == 0 && S_ISDIR(st.st_mode);
}

bool sameRegularFile(int a, int b)
{
    struct stat sa, sb;
    return ::fstat(a, &sa) == 0 && ::fstat(b, &sb) == 0 && S_ISREG(sa.st_mode) &&
           sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino;
}

int processId()
{
    return static_cast<int>(::getpid());
}

void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free descriptor is fd itself. Without a null device
        // nothing is safe to open: end the run as a failure.
        if (openRetrying("/dev/null", O_RDONLY) != fd)
            std::exit(EXIT_FAILURE);
    }
}

bool closeFd(int fd)
{
    // On Linux the descriptor is released even when close is interrupted,
    // so it is never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace zv
