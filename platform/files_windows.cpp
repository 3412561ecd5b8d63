// Files by name and by descriptor on Windows, through the C runtime's
// descriptors and, where it has no call, the Windows API.
#include "files.h"

#include "outstream.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <direct.h>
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

int standardInput()
{
    ::_setmode(0, _O_BINARY);
    return 0;
}

long readSome(int fd, void* buffer, std::size_t size)
{
    // The C runtime reads at most INT_MAX bytes at once, in binary as the
    // file was opened.
    unsigned int most = size < INT_MAX ? static_cast<unsigned int>(size) : INT_MAX;
    int k;
    do
        k = ::_read(fd, buffer, most);
    while (k < 0 && errno == EINTR);
    return k;
}

bool seekTo(int fd, unsigned long long offset)
{
    return ::_lseeki64(fd, static_cast<__int64>(offset), SEEK_SET) >= 0;
}

long long regularFileSize(int fd)
{
    struct _stat64 st;
    if (::_fstat64(fd, &st) != 0)
        return -1;
    if (!(st.st_mode & _S_IFREG)) {
        errno = (st.st_mode & _S_IFDIR) ? EISDIR : ESPIPE;
        return -1;
    }
    return static_cast<long long>(st.st_size);
}

char** utf8Arguments(int argc, wchar_t** wargv)
{
    auto** argv = static_cast<char**>(std::calloc(static_cast<std::size_t>(argc) + 1, sizeof(char*)));
    for (int i = 0; argv && i < argc; ++i) {
        int size = ::WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
        if (size <= 0)
            continue;
        argv[i] = static_cast<char*>(std::malloc(static_cast<std::size_t>(size)));
        if (argv[i])
            ::WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, argv[i], size, nullptr, nullptr);
    }
    return argv;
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

bool changeFolder(const char* name)
{
    return ::_chdir(name) == 0;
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

void openStandardStreams()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (::_get_osfhandle(fd) != -1)
            continue;
        // The lowest free descriptor is fd itself. Without a null device
        // nothing is safe to open: end the run as a failure, saying so.
        if (openRetrying("NUL", _O_RDONLY) != fd)
            standardStreamFailed(fd, "NUL");
    }
}

bool closeFd(int fd)
{
    endTextOutput(fd);
    return ::_close(fd) == 0;
}

}  // namespace zv
