// Fuzz target: arbitrary bytes as a word list, written through libzvdb's
// 40 writers (zvdb_writers_add, by each way the writer can write: plain,
// and AVX2 where the processor has it), and packed by zvpack's own loop
// into a folder. Each must give, byte for byte, the files the plain
// writing rule gives of the list (reference.h), each entry's status and
// letters as that rule counts them, no file for a length that does not
// occur, and the messages for over-long lines and entries on the error
// stream; each file must read back through zvdb_reader as the list folded,
// in list order. A list that begins with a UTF-16 or UTF-32 byte-order
// mark zvpack must refuse whole, with the command that converts it, and
// write no file.
//
// The first byte of an input is not part of the list: it sets where the
// reads of the list end. The list comes through a socket of packets, so
// that each read zvpack makes returns one piece of 1 to 256 bytes (the
// rest after 31 pieces): lines, carriage returns, Ctrl-Z and long lines
// then fall across reads anywhere, not only at block ends.
#include "encoder.h"
#include "format.h"
#include "memfile.h"
#include "pack.h"
#include "reference.h"
#include "zvdb.h"

#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <fcntl.h>
#include <memory>
#include <sanitizer/common_interface_defs.h>
#include <string_view>
#include <sys/socket.h>
#include <unistd.h>

// The sanitizers' run time, where one is linked, defines it; a build
// without one (the seeds' run of the tests) reports nothing of its own.
#pragma weak __sanitizer_set_report_fd

namespace {

int messages = -1;  // the error stream while packing
int realStderr = -1;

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
    // The error stream is captured while packing; reports of the
    // sanitizers still reach the real one.
    realStderr = fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 10);
    if (realStderr < 0)
        zvfuzz::die("dup");
    if (&__sanitizer_set_report_fd != nullptr)
        __sanitizer_set_report_fd(reinterpret_cast<void*>(static_cast<std::intptr_t>(realStderr)));
    return 0;
}

namespace {

using Files = std::array<std::string, zv::maxWordLength + 1>;  // by length; "" for none

// What zvdb_reader reads of a file of word length n.
std::string readBack(const std::string& file, int n)
{
    zvdb_reader* r = nullptr;
    if (zvdb_reader_new(&r, file.data(), file.size(), n) != ZVDB_OK)
        std::abort();
    std::string text;
    const char* entry;
    std::size_t size;
    while (zvdb_reader_next(r, &entry, &size))
        text.append(entry, size) += '\n';
    zvdb_reader_free(r);
    return text;
}

// Files as the reference has them, read back as the list folded.
void checkFiles(const Files& files, const zvref::Packed& expected, const char* by)
{
    for (int n = 1; n <= zv::maxWordLength; ++n) {
        auto at = static_cast<std::size_t>(n);
        if (files[at] != expected.files[at]) {
            std::fprintf(stderr, "words.%d: %s writes otherwise than the writing rule\n", n, by);
            std::abort();
        }
        if (!files[at].empty())
            check(readBack(files[at], n) == expected.entries[at], n, "reads back other entries than the list's");
    }
}

// The list's lines through 40 writers that write by path.
Files written(const zvref::Packed& expected, zv::EncodePath path)
{
    std::array<zvdb_writer*, zv::maxWordLength> writers{};
    for (int n = 1; n <= zv::maxWordLength; ++n) {
        if (zvdb_writer_new(&writers[static_cast<std::size_t>(n - 1)], n) != ZVDB_OK)
            std::abort();
        zv::setPath(*writers[static_cast<std::size_t>(n - 1)], path);
    }
    for (const auto& line : expected.lines) {
        int letters = -1;
        zvdb_status status = zvdb_writers_add(writers.data(), line.text.data(), line.text.size(), &letters);
        zvdb_status rule = line.text.size() > zvref::longestLine || line.letters > zvref::longestEntry ? ZVDB_TOO_LONG
                           : line.letters == 0                                                     ? ZVDB_NO_LETTERS
                                                                                                   : ZVDB_OK;
        if (status != rule || letters != line.letters ||
            zvdb_letters(line.text.data(), line.text.size()) != line.letters) {
            std::fprintf(stderr, "%s: a line of %zu bytes and %d letters: status %d and %d letters\n", zv::name(path),
                         line.text.size(), line.letters, static_cast<int>(status), letters);
            std::abort();
        }
    }
    Files files;
    for (int n = 1; n <= zv::maxWordLength; ++n) {
        zvdb_writer* w = writers[static_cast<std::size_t>(n - 1)];
        if (zvdb_writer_finish(w) != ZVDB_OK)
            std::abort();
        std::size_t size = 0;
        const unsigned char* bytes = zvdb_writer_bytes(w, &size);
        files[static_cast<std::size_t>(n)].assign(reinterpret_cast<const char*>(bytes), size);
        zvdb_writer_free(w);
    }
    return files;
}

// Packs the list by zvpack's loop into the current folder; returns the
// files and removes them.
Files packed(std::string_view bytes, std::size_t piece, const zvref::Packed& expected)
{
    int list = listInPieces(bytes, piece);
    zvfuzz::setContents(messages, "");
    if (dup2(messages, STDERR_FILENO) < 0)
        zvfuzz::die("dup2");
    // A run's state of its own, as zvpack starts with.
    auto run = std::make_unique<zv::PackRun>();
    zv::PackOptions options;
    options.list = "list";
    // pack closes the list once it is read.
    const zv::PackStatus status = zv::pack(*run, options, list);
    std::fflush(stderr);
    if (dup2(realStderr, STDERR_FILENO) < 0)
        zvfuzz::die("dup2");
    if (status != (expected.wide ? zv::PackStatus::failed : zv::PackStatus::packed)) {
        std::fprintf(stderr, expected.wide ? "a UTF-%d list was packed\n" : "the run failed\n", expected.wide);
        std::abort();
    }
    if (expected.wide) {
        // Refused whole, before any file is written, with the command that
        // converts it.
        const std::string unit = "UTF-" + std::to_string(expected.wide);
        const std::string said = "\"list\" is " + unit +
                                 " (it begins with a byte-order mark), which zvpack does not read; convert it to "
                                 "UTF-8 first: iconv -f " + unit + " -t UTF-8 list | zvpack -\n";
        if (zvfuzz::contents(messages) != said) {
            std::fprintf(stderr, "a UTF-%d list: the message differs:\n%s", expected.wide,
                         zvfuzz::contents(messages).c_str());
            std::abort();
        }
        for (int n = 1; n <= zv::maxWordLength; ++n)
            check(access(zv::fileName(n).data(), F_OK) != 0 && errno == ENOENT, n, "written of a refused list");
        return {};
    }
    if (zvfuzz::contents(messages) != expected.messages) {
        std::fprintf(stderr, "the messages differ:\n%s", zvfuzz::contents(messages).c_str());
        std::abort();
    }
    Files files;
    for (int n = 1; n <= zv::maxWordLength; ++n) {
        zv::FileName name = zv::fileName(n);
        int fd = open(name.data(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            check(errno == ENOENT && expected.files[static_cast<std::size_t>(n)].empty(), n, "missing");
            continue;
        }
        files[static_cast<std::size_t>(n)] = zvfuzz::contents(fd);
        check(!files[static_cast<std::size_t>(n)].empty(), n, "empty");
        close(fd);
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
    const zvref::Packed expected = zvref::packedList(bytes);
    for (zv::EncodePath path : zv::encodePaths)
        if (zv::available(path))
            checkFiles(written(expected, path), expected, zv::name(path));
    const Files files = packed(bytes, piece, expected);
    if (!expected.wide)
        checkFiles(files, expected, "zvpack");
    return 0;
}
