// Fuzz target: arbitrary bytes as a word list, packed by zvpack's own
// code into a folder and every file decoded by zvunpack's: each length
// reads back as the list folded, in list order; the lengths that do not
// occur have no file; the error stream carries exactly the messages for
// over-long lines and entries. The list is packed by every way the builder
// can write (plain, and AVX2 where the processor has it), which must write
// the same files byte for byte.
//
// The first byte of an input is not part of the list: it sets where the
// reads of the list end. The list comes through a socket of packets, so
// that each read the builder makes returns one piece of 1 to 256 bytes
// (the rest after 31 pieces): lines, carriage returns, Ctrl-Z and long
// lines then fall across reads anywhere, not only at block ends.
#include "decoder.h"
#include "encoder.h"
#include "format.h"
#include "memfile.h"
#include "reference.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <sanitizer/common_interface_defs.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

namespace {

int messages = -1;  // the error stream while packing
int printed = -1;   // what decode prints
int realStderr = -1;
zv::PrintStream out;

constexpr int pieces = 32;

// A descriptor to read the list from, in pieces of piece bytes.
int listInPieces(std::string_view list, std::size_t piece)
{
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0)
        zvfuzz::die("socketpair");
    for (int i = 1; !list.empty(); ++i) {
        std::size_t n = i < pieces && piece < list.size() ? piece : list.size();
        if (send(ends[1], list.data(), n, MSG_DONTWAIT) != static_cast<ssize_t>(n))
            zvfuzz::die("send");
        list.remove_prefix(n);
    }
    close(ends[1]);  // the end of the list
    return ends[0];
}

void check(bool ok, int n, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "words.%d: %s\n", n, what);
        std::abort();
    }
}

char folder[] = "/tmp/zvfuzz-XXXXXX";

void removeFolder()
{
    for (int n = 1; n <= zv::maxWordLength; ++n)
        unlink(zv::fileName(n).data());
    rmdir(folder);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // zvpack writes its database into the current folder.
    if (!mkdtemp(folder) || chdir(folder) != 0)
        zvfuzz::die(folder);
    std::atexit(removeFolder);
    messages = zvfuzz::memFile("stderr");
    printed = zvfuzz::memFile("stdout");
    // The error stream is captured while packing; reports of the
    // sanitizers still reach the real one.
    realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
    if (realStderr < 0)
        zvfuzz::die("dup");
    __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(realStderr)));
    return 0;
}

namespace {

// Packs the list by path and checks what it wrote; returns the files.
std::array<std::string, zv::maxWordLength + 1> packAndCheck(std::string_view bytes, std::size_t piece,
                                                           zv::EncodePath path)
{
    int list = listInPieces(bytes, piece);
    zvfuzz::setContents(messages, "");
    if (dup2(messages, STDERR_FILENO) < 0)
        zvfuzz::die("dup2");
    zv::pack(list, "list", path);  // closes the list once it is read
    std::fflush(stderr);
    if (dup2(realStderr, STDERR_FILENO) < 0)
        zvfuzz::die("dup2");

    zvref::Packed expected = zvref::packedList(bytes);
    if (zvfuzz::contents(messages) != expected.messages) {
        std::fprintf(stderr, "the messages differ:\n%s", zvfuzz::contents(messages).c_str());
        std::abort();
    }
    std::array<std::string, zv::maxWordLength + 1> files;
    for (int n = 1; n <= zv::maxWordLength; ++n) {
        zv::FileName name = zv::fileName(n);
        int fd = open(name.data(), O_RDONLY | O_CLOEXEC);
        const std::string& lines = expected.entries[static_cast<std::size_t>(n)];
        if (fd < 0) {
            check(errno == ENOENT && lines.empty(), n, "missing");
            continue;
        }
        check(!lines.empty(), n, "written for a length that does not occur");
        files[static_cast<std::size_t>(n)] = zvfuzz::contents(fd);
        zvfuzz::setContents(printed, "");
        out.fd = printed;
        out.used = 0;
        check(zv::decode(fd, n, out) == zv::DecodeStatus::ok, n, "does not decode");
        close(fd);
        check(zvfuzz::contents(printed) == lines, n, "reads back other entries than the list's");
        unlink(name.data());
    }
    return files;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0)
        return 0;
    std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::size_t piece = std::size_t{data[0]} + 1;
    auto plain = packAndCheck(bytes, piece, zv::EncodePath::plain);
    if (zv::available(zv::EncodePath::avx2)) {
        auto fast = packAndCheck(bytes, piece, zv::EncodePath::avx2);
        for (int n = 1; n <= zv::maxWordLength; ++n)
            check(fast[static_cast<std::size_t>(n)] == plain[static_cast<std::size_t>(n)], n,
                  "written otherwise with AVX2");
    }
    return 0;
}
