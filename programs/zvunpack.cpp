// zvunpack: prints the entries of one word database file.
//
//   zvunpack FILE      (see options.h)
//
// The word length comes from the number after the last full stop of FILE.
#include "files.h"
#include "options.h"
#include "outstream.h"
#include "relay.h"
#include "signals.h"
#include "zvdb.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

enum class Printed { ok, readError, writeError };

// Prints the entries of the database file open on fd, read a block at a
// time through libzvdb's decoder, on the text stream out. Once a file's
// text has passed threadedAfter bytes, the rest of the file is read in
// large blocks, and their text is written on a second thread while the
// next block is decoded (relay.h): a large file's decoding is then mostly
// hidden behind the writing. Before that, small blocks keep the text in
// the processor's caches, and a small file starts no thread.
Printed print(int fd, int length, int out)
{
    constexpr std::size_t blockSize = 1 << 15;
    constexpr std::size_t largeBlockSize = 1 << 18;
    constexpr std::size_t threadedAfter = std::size_t{8} << 20;
    static unsigned char block[largeBlockSize];
    zvdb_decoder* decoder = nullptr;
    zv::Relay* relay = zv::newRelay(out, zvdb_text_bound(largeBlockSize, length));
    if (!relay || zvdb_decoder_new(&decoder, length) != ZVDB_OK) {
        std::fprintf(stderr, "%s\n", zvdb_status_text(ZVDB_NO_MEMORY));
        std::exit(EXIT_FAILURE);
    }
    std::size_t printed = 0;  // the bytes of text handed over so far
    Printed result = Printed::ok;
    std::size_t size = 0;
    for (;;) {
        bool large = printed > threadedAfter;
        ssize_t k = ::read(fd, block, large ? largeBlockSize : blockSize);
        if (k < 0 && errno == EINTR)
            continue;
        if (k < 0) {
            // What was read is printed, and the entry then open is not; a
            // write that failed before the read is told first, as it
            // happened first.
            result = zv::drain(*relay) ? Printed::readError : Printed::writeError;
            break;
        }
        auto* text = reinterpret_cast<char*>(zv::relayBuffer(*relay));
        if (k == 0) {
            zvdb_decoder_finish(decoder, text, &size);
            if (!zv::relay(*relay, size, false))
                result = Printed::writeError;
            break;
        }
        zvdb_decoder_update(decoder, block, static_cast<std::size_t>(k), text, &size);
        printed += size;
        if (!zv::relay(*relay, size, large)) {
            result = Printed::writeError;
            break;
        }
    }
    if (!zv::freeRelay(relay) && result == Printed::ok)
        result = Printed::writeError;
    zvdb_decoder_free(decoder);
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
