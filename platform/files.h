// Files by name and by descriptor: what the programs ask of the system
// besides reading and writing. One source file per system implements it:
// files_posix.cpp and files_windows.cpp.
#ifndef ZV_FILES_H
#define ZV_FILES_H

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>

namespace zv {

// Opens name for reading. Returns the descriptor, or -1.
int openInput(const char* name);

// The standard input, ready to be read as bytes (on Windows, with no
// translation of line ends or Ctrl-Z by the C runtime: the list reader
// does that itself). Returns its descriptor.
int standardInput();
// Reads up to size bytes of the file open on fd into buffer, again where
// a signal interrupts the read. Returns the number read, 0 at the end of
// the file, or -1 with errno set.
long readSome(int fd, void* buffer, std::size_t size);

// Moves the position of the file open on fd to offset; false with errno
// set.
bool seekTo(int fd, unsigned long long offset);

// Reads exactly size bytes of the file open on fd from offset on into
// buffer (the file's position moves). Returns 0, or -1 with errno set
// (EIO for a file that ends before them).
inline int readAt(int fd, unsigned long long offset, void* buffer, std::size_t size)
{
    if (!seekTo(fd, offset))
        return -1;
    for (auto* p = static_cast<unsigned char*>(buffer); size;) {
        long k = readSome(fd, p, size);
        if (k <= 0) {
            if (k == 0)
                errno = EIO;
            return -1;
        }
        p += k;
        size -= static_cast<std::size_t>(k);
    }
    return 0;
}

// The size of the regular file open on fd, or -1 with errno set (for
// anything that is no regular file, a pipe say: ESPIPE).
long long regularFileSize(int fd);

#if defined(_WIN32)
// The wide arguments of wmain as UTF-8, in memory that lives to the end of
// the run (a null argument where one cannot be converted). Windows only:
// elsewhere the arguments come as bytes, as typed.
char** utf8Arguments(int argc, wchar_t** wargv);
#endif

// Creates name for writing, failing when anything of that name exists
// (a link is not followed), so that this process may read and write it
// again by name whatever the umask: mode gets the mode the system gives a
// new file there, which syncFile gives it at the end. Returns the
// descriptor, or -1 with errno set.
int createNew(const char* name, unsigned& mode);

// Opens the regular file name for appending, without following a link.
// Returns the descriptor, or -1.
int openAppend(const char* name);

// Puts the file from in the place of the name to, whatever stands there
// (a link is replaced, not followed); false on failure, with errno set.
bool replaceFile(const char* from, const char* to);

// Swaps the files under the names a and b, both of which must exist, in
// one step: each name always stands for one of the two. False with errno
// set when either is missing (ENOENT) or the system or the file system
// has no such swap (EINVAL, ENOSYS).
bool exchangeFiles(const char* a, const char* b);

// Starts writing the data of the regular file name to the disk, and does
// not wait: syncFile of many files after this for each of them waits for
// all of their writes at once, not for one after another. Only a hint.
void startSync(const char* name);

// Gives the regular file name its mode from createNew and writes its data
// through to the disk. A file system that cannot sync a file counts as
// synced. False with errno set.
bool syncFile(const char* name, unsigned mode);

// Opens the current folder and waits until this process alone holds its
// lock, which other runs of the program in the same folder wait for. A
// folder that cannot be opened (one that may be written but not read) is
// locked by a lock file in it instead. Returns a descriptor for
// syncFolder and unlockFolder, or -1 when neither can be had; a folder
// that cannot be locked (a file system without locks) is opened all the
// same, unlocked.
int lockFolder();

// Writes the folder's names through to the disk (where only its lock file
// could be opened, with the rest of its file system); false with errno
// set. A file system that cannot sync a folder counts as synced.
bool syncFolder(int folder);

// Releases the lock and the descriptor of lockFolder.
void unlockFolder(int folder);

// Removes the name; true when it is gone. Async-signal-safe.
bool removeFile(const char* name);

// Makes the folder name the current folder; false with errno set.
bool changeFolder(const char* name);

// True when name is a folder (a link to one does not count).
bool isFolder(const char* name);

// True when the descriptors a and b are the same regular file.
bool sameRegularFile(int a, int b);

// This process's id, for names unique to a run.
int processId();

// Makes sure that standard input, output and error are open, so that no
// file the program opens takes their place: each closed one is opened on
// the null device for reading only, where a write still fails. Without a
// null device, on the reading end of an empty pipe instead.
void openStandardStreams();

// Ends the run with status 1 when the standard stream fd was closed and
// nothing can be opened in its place, saying so (with null, the null
// device's name) where the error stream is open. For files_*.cpp.
[[noreturn]] inline void standardStreamFailed(int fd, const char* null)
{
    static const char* const streams[] = {"input", "output", "error"};
    std::fprintf(stderr, "Couldn't open \"%s\" in place of the closed standard %s\n", null, streams[fd]);
    std::exit(EXIT_FAILURE);
}

// Closes; false when the system reports a failure. The descriptor is
// closed either way. Async-signal-safe.
bool closeFd(int fd);

}  // namespace zv

#endif
