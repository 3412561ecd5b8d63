// zvunpack: prints the entries of one word database file.
//
//   zvunpack FILE      (see options.h)
//   zvunpack --zip=ARCHIVE ENTRY | zvunpack --zip ARCHIVE ENTRY
//
// The word length comes from the number after the last full stop of FILE.
// From a database archive, ENTRY (words.5, or 5) is printed as the file
// would be, once the whole archive has been checked: the archive is read
// twice, a window at a time, never whole.
#include "files.h"
#include "options.h"
#include "outstream.h"
#include "signals.h"
#include "zvdb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {

enum class Printed { ok, readError, writeError };

// Prints the entries of the database file open on fd, read a block at a
// time through libzvdb's decoder, on the text stream out: the next left
// bytes of it, or to its end. The text buffer holds the bound of a whole
// block, so that each block is one call.
Printed print(int fd, int length, int out, unsigned long long left = ~0ull)
{
    constexpr std::size_t blockSize = 1 << 15;
    static unsigned char block[blockSize];
    zvdb_decoder* decoder = nullptr;
    const std::size_t capacity = zvdb_text_bound(blockSize, length);
    auto* text = static_cast<char*>(std::malloc(capacity));
    if (!text || zvdb_decoder_new(&decoder, length) != ZVDB_OK) {
        std::fprintf(stderr, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
        std::exit(EXIT_FAILURE);
    }
    auto write = [&](std::size_t size) {
        return zv::writeAll(out, reinterpret_cast<unsigned char*>(text), size) == size;
    };
    Printed result = Printed::ok;
    for (bool more = true; more && result == Printed::ok;) {
        long k = left ? zv::readSome(fd, block, left < blockSize ? static_cast<std::size_t>(left) : blockSize) : 0;
        if (k > 0 && left != ~0ull)
            left -= static_cast<unsigned long long>(k);
        else if (k == 0 && left != ~0ull && left != 0)
            k = -1;  // the archive ends before its entry does
        std::size_t size = 0;
        if (k < 0) {
            // What was read is printed, and the entry then open is not.
            result = Printed::readError;
        } else if (k == 0) {
            zvdb_decoder_finish(decoder, text, &size);
            if (!write(size))
                result = Printed::writeError;
            more = false;
        } else {
            // Room for more than one byte's text: each call reads something.
            for (std::size_t pos = 0, used = 0; pos < static_cast<std::size_t>(k); pos += used) {
                zvdb_decoder_feed(decoder, block + pos, static_cast<std::size_t>(k) - pos, &used, text, capacity, &size);
                if (!write(size)) {
                    result = Printed::writeError;
                    break;
                }
            }
        }
    }
    zvdb_decoder_free(decoder);
    std::free(text);
    return result;
}

// The end of a run: status 1 after a read error or a failed write, with
// its message, naming the file.
int ended(Printed printed, const char* name)
{
    switch (printed) {
    case Printed::ok:
        return EXIT_SUCCESS;
    case Printed::readError:
        std::fprintf(stderr, "Error reading \"%s\"\n", name);
        return EXIT_FAILURE;
    case Printed::writeError:
        break;
    }
    std::fputs("Error writing standard output\n", stderr);
    return EXIT_FAILURE;
}

// zvunpack --zip=ARCHIVE ENTRY (or --zip ARCHIVE ENTRY): the entry of that
// length, once libzvdb has checked the whole archive.
int unpackArchive(int argc, char** argv)
{
    const char* archive = argv[1][5] == '=' ? argv[1] + 6 : (argc == 4 ? argv[2] : nullptr);
    if (!archive || !*archive || argc != (argv[1][5] == '=' ? 3 : 4)) {
        std::fputs(zv::unpackText.usage, stderr);
        return EXIT_FAILURE;
    }
    const char* entry = argv[argc - 1];
    // A length alone, or a file's name as the folder's would be.
    int length = std::strspn(entry, "0123456789") == std::strlen(entry) && std::strlen(entry) <= 2
                     ? std::atoi(entry)
                     : zvdb_length_from_name(entry);
    if (length < 1 || length > ZVDB_MAX_LENGTH) {
        std::fprintf(stderr, "Couldn't decode word length in \"%s\"\n", entry);
        return EXIT_FAILURE;
    }
    int fd = zv::isStandardInput(archive) ? -1 : zv::openInput(archive);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", archive);
        return EXIT_FAILURE;
    }
    if (zv::sameRegularFile(fd, STDOUT_FILENO)) {
        std::fprintf(stderr, "Input file \"%s\" is the standard output\n", archive);
        return EXIT_FAILURE;
    }
    long long size = zv::regularFileSize(fd);
    if (size < 0)
        return ended(Printed::readError, archive);
    auto readAt = [](void* context, unsigned long long offset, void* buffer, std::size_t n) {
        return zv::readAt(*static_cast<int*>(context), offset, buffer, n);
    };
    unsigned long long offsets[ZVDB_MAX_LENGTH], sizes[ZVDB_MAX_LENGTH];
    const char* detail = "";
    zvdb_status status = zvdb_zip_check(readAt, &fd, static_cast<unsigned long long>(size), offsets, sizes, &detail);
    if (status == ZVDB_READ_ERROR)
        return ended(Printed::readError, archive);
    if (status == ZVDB_BAD_FILE) {
        std::fprintf(stderr, "\"%s\": %s: %s\n", archive, zvdb_status_text(status), detail);
        return EXIT_FAILURE;
    }
    if (status != ZVDB_OK) {
        std::fprintf(stderr, "%s\n", zvdb_status_text(status));
        return EXIT_FAILURE;
    }
    if (!offsets[length - 1]) {
        std::fprintf(stderr, "No words.%d in \"%s\"\n", length, archive);
        return EXIT_FAILURE;
    }
    if (!zv::seekTo(fd, offsets[length - 1]))
        return ended(Printed::readError, archive);
    return ended(print(fd, length, zv::textOutput(STDOUT_FILENO), sizes[length - 1]), archive);
}

}  // namespace

int main(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
    if (argc > 1 && std::strncmp(argv[1], "--zip", 5) == 0 && (argv[1][5] == '\0' || argv[1][5] == '='))
        return unpackArchive(argc, argv);
    const char* name = zv::fileArgument(argc, argv, zv::unpackText);
    // The standard input has no name to take a length from: refused as
    // any other name without one, before anything is read.
    if (zv::isStandardInput(name)) {
        std::fputs("Couldn't decode word length in \"-\"\n", stderr);
        return EXIT_FAILURE;
    }
    int fd = zv::openInput(name);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", name);
        return EXIT_FAILURE;
    }
    int length = zvdb_length_from_name(name);
    if (length == 0) {
        std::fprintf(stderr, "Couldn't decode word length in \"%s\"\n", name);
        return EXIT_FAILURE;
    }
    // Printing a file onto its own end would never end.
    if (zv::sameRegularFile(fd, STDOUT_FILENO)) {
        std::fprintf(stderr, "Input file \"%s\" is the standard output\n", name);
        return EXIT_FAILURE;
    }
    return ended(print(fd, length, zv::textOutput(STDOUT_FILENO)), name);
}
