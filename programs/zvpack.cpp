// zvpack: builds the word database from a word list in UTF-8 or ISO 8859-1.
//
//   zvpack LIST              (- for the standard input; see options.h)
//   zvpack --spell-out LIST  ß as ss, Æ æ as AE ae, Þ þ as TH th first
//   zvpack --zip=FILE LIST   the database as one archive, FILE
//
// Writes words.1 to words.40 into the current folder, one file per number
// of letters, for the lengths that occur in the list. The files of a run
// take the place of the old ones only when the whole list is written: a
// run that fails, or is interrupted, leaves the folder as it was.
#include "pack.h"
#include "files.h"
#include "options.h"
#include "signals.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

// The run's state, in static storage for its size and for the handler of
// the ending signals, which removes its temporary files.
zv::PackRun run;

}  // namespace

int main(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
    zv::catchEndingSignals([] { zv::removeTemporaryFiles(run.files); });
    zv::PackOptions options;
    // --spell-out and --zip stand first, in either order; the rest is the
    // command line as always.
    for (;;) {
        int taken = 0;
        if (argc > 1 && std::strcmp(argv[1], "--spell-out") == 0 && !options.spellOut) {
            options.spellOut = true;
            taken = 1;
        } else if (argc > 1 && std::strncmp(argv[1], "--zip=", 6) == 0 && !options.zip && argv[1][6]) {
            options.zip = argv[1] + 6;
            taken = 1;
        } else if (argc > 2 && std::strcmp(argv[1], "--zip") == 0 && !options.zip && argv[2][0]) {
            options.zip = argv[2];
            taken = 2;
        }
        if (taken == 0)
            break;
        for (int i = 0; i < taken; ++i)
            argv[1 + i] = argv[0];
        argc -= taken;
        argv += taken;
    }
    options.list = zv::fileArgument(argc, argv, zv::packText);
    int fd = zv::isStandardInput(options.list) ? zv::standardInput() : zv::openInput(options.list);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", options.list);
        return EXIT_FAILURE;
    }
    return zv::pack(run, options, fd) == zv::PackStatus::packed ? EXIT_SUCCESS : EXIT_FAILURE;
}
