// Files in memory for the fuzz targets: the real code reads and writes
// descriptors, and a memfd is a descriptor with no disk behind it.
#ifndef ZV_FUZZ_MEMFILE_H
#define ZV_FUZZ_MEMFILE_H

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <sys/mman.h>
#include <unistd.h>

namespace zvfuzz {

[[noreturn]] inline void die(const char* what)
{
    std::perror(what);
    std::abort();
}

inline int memFile(const char* name)
{
    int fd = memfd_create(name, MFD_CLOEXEC);
    if (fd < 0)
        die("memfd_create");
    return fd;
}

// Makes fd hold exactly bytes, positioned at the start.
inline void setContents(int fd, std::string_view bytes)
{
    if (ftruncate(fd, 0) != 0 || lseek(fd, 0, SEEK_SET) != 0)
        die("ftruncate");
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t k = write(fd, bytes.data() + done, bytes.size() - done);
        if (k <= 0)
            die("write");
        done += static_cast<std::size_t>(k);
    }
    if (lseek(fd, 0, SEEK_SET) != 0)
        die("lseek");
}

// All that fd holds, from its start.
inline std::string contents(int fd)
{
    std::string bytes;
    char block[1 << 16];
    for (off_t at = 0;;) {
        ssize_t k = pread(fd, block, sizeof block, at);
        if (k < 0)
            die("pread");
        if (k == 0)
            return bytes;
        bytes.append(block, static_cast<std::size_t>(k));
        at += k;
    }
}

}  // namespace zvfuzz

#endif
