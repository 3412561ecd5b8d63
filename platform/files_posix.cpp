// Files by name and by descriptor on POSIX systems.
#include "files.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <sys/file.h>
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

int createNew(const char* name, unsigned& mode)
{
    // O_EXCL also refuses a link, dangling or not, and a FIFO. The mode
    // the umask (or a default ACL) leaves may lack the owner's read or
    // write: until the end the file has them too.
    int fd = openRetrying(name, O_WRONLY | O_CREAT | O_EXCL);
    struct stat st;
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        mode = 0666;
        return fd;
    }
    mode = st.st_mode & 07777;
    if ((mode & 0600) != 0600 && ::fchmod(fd, mode | 0600) != 0) {
        int e = errno;
        ::close(fd);
        ::unlink(name);
        errno = e;
        return -1;
    }
    return fd;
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

bool exchangeFiles(const char* a, const char* b)
{
#ifdef RENAME_EXCHANGE
    return ::renameat2(AT_FDCWD, a, AT_FDCWD, b, RENAME_EXCHANGE) == 0;
#else
    (void)a;
    (void)b;
    errno = ENOSYS;
    return false;
#endif
}

namespace {

// A file system that has nothing to sync (or no way to) says EINVAL, or
// on some systems ENOTSUP or EROFS.
bool syncedOrCannot(int result)
{
    return result == 0 || errno == EINVAL || errno == ENOTSUP || errno == EROFS;
}

}  // namespace

void startSync(const char* name)
{
#ifdef SYNC_FILE_RANGE_WRITE
    int fd = openRetrying(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return;
    ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WRITE);
    ::close(fd);
#else
    (void)name;
#endif
}

bool syncFile(const char* name, unsigned mode)
{
    int fd = openRetrying(name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0)
        return false;
    // The mode first, so that the sync writes it with the data.
    struct stat st;
    if (::fstat(fd, &st) != 0 || ((st.st_mode & 07777) != mode && ::fchmod(fd, mode) != 0)) {
        int e = errno;
        ::close(fd);
        errno = e;
        return false;
    }
#if defined(_POSIX_SYNCHRONIZED_IO) && _POSIX_SYNCHRONIZED_IO > 0
    bool synced = syncedOrCannot(::fdatasync(fd));
#else
    bool synced = syncedOrCannot(::fsync(fd));
#endif
    int e = errno;
    ::close(fd);
    errno = e;
    return synced;
}

int lockFolder()
{
    int fd = openRetrying(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return -1;
    // Waits for the lock; any other failure (no locks on this file
    // system) leaves the folder unlocked.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

bool syncFolder(int folder)
{
    return syncedOrCannot(::fsync(folder));
}

void unlockFolder(int folder)
{
    // Closing the last descriptor of the folder's open releases its lock.
    ::close(folder);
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
        // the reading end of a pipe takes it: a read finds the end at
        // once (its writing end is closed), and a write fails as on the
        // null device opened for reading. Only when neither can be had
        // is nothing safe to open: the run ends as a failure.
        if (openRetrying("/dev/null", O_RDONLY) == fd)
            continue;
        int p[2];
        if (::pipe(p) != 0 || p[0] != fd)
            std::exit(EXIT_FAILURE);
        ::close(p[1]);
        ::fcntl(fd, F_SETFD, FD_CLOEXEC);
    }
}

bool closeFd(int fd)
{
    // On Linux the descriptor is released even when close is interrupted,
    // so it is never retried.
    return ::close(fd) == 0 || errno == EINTR;
}

}  // namespace zv
