// zvpack: builds the word database from a word list in ISO 8859-1.
//
//   zvpack LIST
//
// Writes words.1 to words.40 into the current folder, one file per number
// of letters, for the lengths that occur in the list. The files of a run
// take the place of the old ones only when the whole list is written: a
// run that fails, or is interrupted, leaves the folder as it was.
#include "pack.h"
#include "lengthstate.h"
#include "files.h"
#include "signals.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    zv::openStandardStreams();
    zv::ignoreFileSizeSignal();
    zv::catchEndingSignals(zv::removeTemporaryFiles);
    if (argc != 2) {
        std::fputs("ZORVIK for DOS database builder v1.01\n"
                   "Usage: ZVPACK <iso_8859_1_input_file>\n",
                   stderr);
        return EXIT_FAILURE;
    }
    int fd = zv::openInput(argv[1]);
    if (fd < 0) {
        std::fprintf(stderr, "Couldn't open \"%s\" for input\n", argv[1]);
        return EXIT_FAILURE;
    }
    zv::pack(fd, argv[1]);
    return EXIT_SUCCESS;
}
