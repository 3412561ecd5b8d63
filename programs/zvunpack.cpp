// zvunpack: prints the entries of one word database file.
//
//   zvunpack FILE      (see options.h)
//
// The word length comes from the number after the last full stop of FILE.
#include "files.h"
#include "options.h"
#include "outstream.h"
#include "signals.h"
#include "zvdb.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

enum class Printed { ok, readError, writeError };

// Prints the entries of the database file open on fd, read a block at a
// time through libzvdb's decoder, on the text stream out. The text buffer
// holds the bound of a whole block, so that each block is one call.
Printed print(int fd, int length, int out)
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
        long k = zv::readSome(fd, block, blockSize);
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

}  // namespace

int main(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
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
    switch (print(fd, length, zv::textOutput(STDOUT_FILENO))) {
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
