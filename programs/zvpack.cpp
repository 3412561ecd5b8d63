// zvpack: builds the word database from a word list in UTF-8 or ISO 8859-1.
//
//   zvpack LIST              (- for the standard input; see options.h)
//   zvpack --spell-out LIST  ß as ss, Æ æ as AE ae, Þ þ as TH th first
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
    // --spell-out stands first; the rest is the command line as always.
    options.spellOut = argc > 1 && std::strcmp(argv[1], "--spell-out") == 0;
    if (options.spellOut) {
        argv[1] = argv[0];
        --argc;
        ++argv;
    }
    options.list = zv::fileArgument(argc, argv, zv::packText);
    int fd = zv::isStandardInput(options.list) ? zv::standardInput() : zv::openInput(options.list);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", options.list);
        return EXIT_FAILURE;
    }
    return zv::pack(run, options, fd) == zv::PackStatus::packed ? EXIT_SUCCESS : EXIT_FAILURE;
}
