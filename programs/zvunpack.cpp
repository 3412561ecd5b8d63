// zvunpack: prints the entries of one word database file.
//
//   zvunpack FILE      (see options.h)
//
// The word length comes from the number after the last full stop of FILE.
#include "decoder.h"
#include "files.h"
#include "options.h"
#include "signals.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {
zv::PrintStream out;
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
    int length = zv::lengthFromName(name);
    if (length == 0) {
        std::fprintf(stderr, "Couldn't decode word length in \"%s\"\n", name);
        return EXIT_FAILURE;
    }
    // Printing a file onto its own end would never end.
    if (zv::sameRegularFile(fd, STDOUT_FILENO)) {
        std::fprintf(stderr, "Input file \"%s\" is the standard output\n", name);
        return EXIT_FAILURE;
    }
    out.fd = zv::textOutput(STDOUT_FILENO);
    switch (zv::decode(fd, length, out)) {
    case zv::DecodeStatus::ok:
        return EXIT_SUCCESS;
    case zv::DecodeStatus::readError:
        std::fprintf(stderr, "Error reading \"%s\"\n", name);
        return EXIT_FAILURE;
    case zv::DecodeStatus::writeError:
        break;
    }
    std::fputs("Error writing standard output\n", stderr);
    return EXIT_FAILURE;
}
