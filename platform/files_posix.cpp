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

int standardInput()
{
    return STDIN_FILENO;
}

long readSome(int fd, void* buffer, std::size_t size)
{
    ssize_t k;
    do
        k = ::read(fd, buffer, size);
    while (k < 0 && errno == EINTR);
    return static_cast<long>(k);
}

bool seekTo(int fd, unsigned long long offset)
{
    return ::lseek(fd, static_cast<off_t>(offset), SEEK_SET) >= 0;
}

long long regularFileSize(int fd)
{
    struct stat st;
    if (::fstat(fd, &st) != 0)
        return -1;
    if (!S_ISREG(st.st_mode)) {
        errno = S_ISDIR(st.st_mode) ? EISDIR : ESPIPE;
        return -1;
    }
    return static_cast<long long>(st.st_size);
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

namespace {

// The lock of a folder that cannot be opened (one the user may write but
// not read, mode 0300): an empty file of this name in it, the name that
// Windows locks by as well. It is removed by the run that holds its lock,
// so a run that waited for it holds the lock only if the file it locked
// still stands under the name; else it tries again.
constexpr char folderLockName[] = "zvpack.lock";

bool isLockFile(int fd)
{
    struct stat held, named;
    return ::fstat(fd, &held) == 0 && S_ISREG(held.st_mode) && held.st_size == 0 &&
           ::lstat(folderLockName, &named) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino;
}

// Opens the lock file, or creates it readable by every run whatever the
// umask: for a moment after it is created, before its mode is set, it may
// refuse another run's open.
int openLockFile()
{
    constexpr int flags = O_RDONLY | O_NOFOLLOW | O_NONBLOCK;
    for (int tries = 0;; ++tries) {
        int fd = openRetrying(folderLockName, flags);
        if (fd < 0 && errno == ENOENT) {
            fd = openRetrying(folderLockName, flags | O_CREAT | O_EXCL);
            if (fd >= 0 && ::fchmod(fd, 0644) != 0) {
                ::close(fd);
                ::unlink(folderLockName);
                return -1;
            }
            if (fd < 0 && errno == EEXIST)
                continue;
        }
        if (fd >= 0 || errno != EACCES || tries == 1000)
            return fd;
        ::usleep(1000);
    }
}

int lockByFile()
{
    for (;;) {
        int fd = openLockFile();
        if (fd < 0)
            return -1;
        bool locked;
        while (!(locked = ::flock(fd, LOCK_EX) == 0) && errno == EINTR) {
        }
        if (isLockFile(fd))
            return fd;
        ::close(fd);
        // A file of the user's of that name is no lock: as a folder with
        // nowhere to lock.
        if (!locked)
            return -1;
        struct stat st;
        if (::lstat(folderLockName, &st) == 0 && (!S_ISREG(st.st_mode) || st.st_size != 0))
            return -1;
    }
}

bool isFolderFd(int fd)
{
    struct stat st;
    return ::fstat(fd, &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int lockFolder()
{
    int fd = openRetrying(".", O_RDONLY | O_DIRECTORY);
    if (fd < 0)
        return lockByFile();
    // Waits for the lock; any other failure (no locks on this file
    // system) leaves the folder unlocked.
    while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
    }
    return fd;
}

bool syncFolder(int folder)
{
    if (isFolderFd(folder))
        return syncedOrCannot(::fsync(folder));
    // The folder could not be opened, only a file in it: its names are
    // written through with the rest of its file system.
#if defined(__linux__)
    return syncedOrCannot(::syncfs(folder));
#else
    ::sync();
    return true;
#endif
}

void unlockFolder(int folder)
{
    // The lock file goes while it is locked, so that a run that waits
    // for it sees that it is gone. Closing the last descriptor of the
    // folder's open, or of the lock file's, releases its lock.
    if (!isFolderFd(folder) && isLockFile(folder))
        ::unlink(folderLockName);
    ::close(folder);
}

bool removeFile(const char* name)
{
    return ::unlink(name) == 0 || errno == ENOENT;
}

bool changeFolder(const char* name)
{
    return ::chdir(name) == 0;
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
            standardStreamFailed(fd, "/dev/null");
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
