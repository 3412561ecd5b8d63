// Files by name and by descriptor on Windows, through the C runtime's
// descriptors and, where it has no call, the Windows API.
#include "files.h"

#include "outstream.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <io.h>
#include <process.h>
#include <sys/stat.h>
#include <windows.h>

namespace zv {

namespace {

// Every file in binary, so that the C runtime neither adds a carriage
// return to a line feed nor stops a read at a Ctrl-Z: what the programs
// read and write is what the file holds. No child process inherits them.
int openRetrying(const char* name, int flags)
{
    return ::_open(name, flags | _O_BINARY | _O_NOINHERIT, _S_IREAD | _S_IWRITE);
}

bool isFolderAttribute(const char* name)
{
    DWORD attributes = ::GetFileAttributesA(name);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

int openInput(const char* name)
{
    return openRetrying(name, _O_RDONLY);
}

int createNew(const char* name, unsigned& mode)
{
    // Windows has no umask: a new file may be read and written.
    mode = 0;
    return openRetrying(name, _O_WRONLY | _O_CREAT | _O_EXCL);
}

int openAppend(const char* name)
{
    // The C runtime goes to the end before each of its own writes to an
    // _O_APPEND file; the output stream writes through WriteFile, and goes
    // there once, as no one else writes the file.
    int fd = openRetrying(name, _O_WRONLY | _O_APPEND);
    struct _stat64 st;
    if (fd >= 0 && (::_fstat64(fd, &st) != 0 || !(st.st_mode & _S_IFREG) ||
                    ::_lseeki64(fd, 0, SEEK_END) < 0)) {
        ::_close(fd);
        errno = EINVAL;
        return -1;
    }
    return fd;
}

bool replaceFile(const char* from, const char* to)
{
    // The C runtime's rename refuses a name that exists.
    if (::MoveFileExA(from, to, MOVEFILE_REPLACE_EXISTING))
        return true;
    errno = isFolderAttribute(to) ? EISDIR : EACCES;
    return false;
}

bool exchangeFiles(const char*, const char*)
{
    // Windows has no swap of two names in one step.
    errno = ENOSYS;
    return false;
}

void startSync(const char*)
{
    // Windows has no call to start writing without waiting.
}

bool syncFile(const char* name, unsigned)
{
    // FlushFileBuffers wants a handle open for writing.
    int fd = openRetrying(name, _O_WRONLY);
    if (fd < 0)
        return false;
    auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
    bool synced = ::FlushFileBuffers(h) || ::GetLastError() == ERROR_INVALID_FUNCTION;
    ::_close(fd);
    if (!synced)
        errno = EIO;
    return synced;
}

namespace {

// Windows locks no folder: the lock is a file of this name in it, created
// new and opened with no sharing, and removed when its handle is closed,
// also by the end of the process however it ends.
constexpr char folderLockName[] = "zvpack.lock";
HANDLE folderLock = INVALID_HANDLE_VALUE;

// Whether the lock file that stands there is another run's: that one
// opens with no sharing, so that no other open of it succeeds. A file of
// that name of the user's opens, and is not a lock. One that is being
// removed (its run just ended) cannot be opened for a moment.
bool lockHeld(int tries)
{
    HANDLE h = ::CreateFileA(folderLockName, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                             nullptr, OPEN_EXISTING, 0, nullptr);
    if (h != INVALID_HANDLE_VALUE) {
        ::CloseHandle(h);
        return false;
    }
    DWORD e = ::GetLastError();
    return e == ERROR_SHARING_VIOLATION || e == ERROR_FILE_NOT_FOUND ||
           (e == ERROR_ACCESS_DENIED && tries < 200);
}

}  // namespace

int lockFolder()
{
    for (int tries = 0;; ++tries) {
        folderLock = ::CreateFileA(folderLockName, GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                   FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
        if (folderLock != INVALID_HANDLE_VALUE)
            break;
        // Another run holds the lock: wait for it. Anything else (a folder
        // that may not be written, a file of the user's of that name)
        // leaves the folder unlocked.
        DWORD e = ::GetLastError();
        bool held = e == ERROR_SHARING_VIOLATION ||
                    ((e == ERROR_FILE_EXISTS || e == ERROR_ACCESS_DENIED) && lockHeld(tries));
        if (!held)
            break;
        ::Sleep(10);
    }
    // The folder itself is not needed: Windows syncs no folder.
    return 0;
}

bool syncFolder(int)
{
    // The file system's own journal keeps the names; Windows has no call
    // to write a folder through.
    return true;
}

void unlockFolder(int)
{
    if (folderLock != INVALID_HANDLE_VALUE)
        ::CloseHandle(folderLock);
    folderLock = INVALID_HANDLE_VALUE;
}

bool removeFile(const char* name)
{
    return ::_unlink(name) == 0 || errno == ENOENT;
}

bool isFolder(const char* name)
{
    return isFolderAttribute(name);
}

bool sameRegularFile(int a, int b)
{
    // The C runtime has no inode numbers: the volume and the file index
    // tell a file.
    auto info = [](int fd, BY_HANDLE_FILE_INFORMATION& i) {
        auto h = reinterpret_cast<HANDLE>(::_get_osfhandle(fd));
        return h != INVALID_HANDLE_VALUE && ::GetFileType(h) == FILE_TYPE_DISK &&
               ::GetFileInformationByHandle(h, &i);
    };
    BY_HANDLE_FILE_INFORMATION ia, ib;
    return info(a, ia) && info(b, ib) && !(ia.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
           ia.dwVolumeSerialNumber == ib.dwVolumeSerialNumber &&
           ia.nFileIndexHigh == ib.nFileIndexHigh && ia.nFileIndexLow == ib.nFileIndexLow;
}

int processId()
{
    return ::_getpid();
}

namespace {

// At its start the C runtime takes over the process's standard handles.
// One whose file type it cannot learn (GetFileType failing, as it may for
// a moment under load in Wine) it marks as no console: the descriptor's
// handle is -2, the stream's descriptor is -2 too, and the process's
// standard handle is cleared; every write to it is then dropped, and a
// run that fails has no message. A stream closed by the caller has no
// handle (-1).
bool hasHandle(int fd)
{
    intptr_t h = ::_get_osfhandle(fd);
    return h != -1 && h != -2;
}

// A descriptor, in text mode as the C runtime opens the standard streams,
// of the handle for fd that the process had at its start, where it has it
// still; or -1.
int startHandle(int fd)
{
    static const DWORD which[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    STARTUPINFOA start{};
    ::GetStartupInfoA(&start);
    const HANDLE atStart[] = {start.hStdInput, start.hStdOutput, start.hStdError};
    for (HANDLE h : {::GetStdHandle(which[fd]), atStart[fd]}) {
        HANDLE own = nullptr;
        if (!h || h == INVALID_HANDLE_VALUE ||
            !::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &own, 0, FALSE,
                               DUPLICATE_SAME_ACCESS))
            continue;
        int d = ::_open_osfhandle(reinterpret_cast<intptr_t>(own), (fd == 0 ? _O_RDONLY : _O_WRONLY) | _O_TEXT);
        if (d >= 0)
            return d;
        ::CloseHandle(own);
    }
    return -1;
}

}  // namespace

void openStandardStreams()
{
    std::FILE* const streams[] = {stdin, stdout, stderr};
    for (int fd = 0; fd <= 2; ++fd) {
        if (hasHandle(fd))
            continue;
        // The handle the process had at its start, where the C runtime
        // lost it; else the null device, where a write still fails. The
        // lowest free descriptor is fd itself, unless the C runtime keeps
        // fd as taken with no handle: then the open takes another number,
        // and is moved onto fd. Without either nothing is safe to open:
        // end the run as a failure, saying so where the error stream can.
        int other = startHandle(fd);
        if (other < 0)
            other = openRetrying("NUL", _O_RDONLY);
        if (other != fd && (other < 0 || ::_dup2(other, fd) != 0))
            standardStreamFailed(fd, "NUL");
        if (other != fd)
            ::_close(other);
#ifndef _UCRT
        // The stream of a descriptor marked as no console writes to -2.
        if (::_fileno(streams[fd]) != fd)
            streams[fd]->_file = fd;
#endif
    }
}

bool closeFd(int fd)
{
    endTextOutput(fd);
    return ::_close(fd) == 0;
}

}  // namespace zv
