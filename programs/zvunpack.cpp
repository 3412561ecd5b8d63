// zvunpack: prints the entries of one word database file.
//
//   zvunpack FILE
//
// The word length comes from the number after the last full stop of FILE.
#include "decoder.h"
#include "files.h"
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
    if (argc != 2) {
        std::fputs("ZORVIK for DOS database unbuilder v1.01\n"
                   "Usage: ZVUNPACK <database_file>\n",
                   stderr);
        return EXIT_FAILURE;
    }
    int fd = zv::openInput(argv[1]);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", argv[1]);
        return EXIT_FAILURE;
    }
    int length = zv::lengthFromName(argv[1]);
    if (length == 0) {
        std::fprintf(stderr, "Couldn't decode word length in \"%s\"\n", argv[1]);
        return EXIT_FAILURE;
    }
    // Printing a file onto its own end would never end.
    if (zv::sameRegularFile(fd, STDOUT_FILENO)) {
        std::fprintf(stderr, "Input file \"%s\" is the standard output\n", argv[1]);
        return EXIT_FAILURE;
    }
    out.fd = zv::textOutput(STDOUT_FILENO);
    switch (zv::decode(fd, length, out)) {
    case zv::DecodeStatus::ok:
        return EXIT_SUCCESS;
    case zv::DecodeStatus::readError:
        std::fprintf(stderr, "Error reading \"%s\"\n", argv[1]);
        return EXIT_FAILURE;
    case zv::DecodeStatus::writeError:
        break;
    }
    std::fputs("Error writing standard output\n", stderr);
    return EXIT_FAILURE;
}
