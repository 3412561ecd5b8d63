#include "options.h"

#include "zvdb.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>


namespace zv {

namespace {

// Where the manual pages are: installed for man, or as text in the doc
// folder of the Windows zip.
#if defined(_WIN32)
#define ZV_MANUAL(section, page) "doc\\" page ".txt"
#else
#define ZV_MANUAL(section, page) "man " section page
#endif

[[noreturn]] void finishPrinting()
{
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs("Error writing standard output\n", stderr);
        std::exit(EXIT_FAILURE);
    }
    std::exit(EXIT_SUCCESS);
}

}  // namespace

const ProgramText packText = {
    "zvpack",
    "ZORVIK for DOS database builder v1.01\n"
    "Usage: ZVPACK <iso_8859_1_input_file>\n",
    "\n"
    "zvpack LIST packs the word list LIST, one entry a line in UTF-8 or\n"
    "ISO 8859-1, into a word database in the current folder: one file per\n"
    "number of letters, words.1 to words.40. The new files take the place\n"
    "of the old ones only when the whole list is written.\n"
    "\n"
    "  -          read the list from the standard input\n"
    "  --         end of options: zvpack -- --help packs a list named --help\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "\n"
    "The manual: " ZV_MANUAL("", "zvpack") "; the format: " ZV_MANUAL("5 ", "zvdb") ".\n",
};

const ProgramText unpackText = {
    "zvunpack",
    "ZORVIK for DOS database unbuilder v1.01\n"
    "Usage: ZVUNPACK <database_file>\n",
    "\n"
    "zvunpack FILE prints the entries of the word database file FILE, one a\n"
    "line. Their number of letters comes from the number after the last full\n"
    "stop of FILE (words.5: 5 letters), so the standard input (-), which has\n"
    "no such name, is refused.\n"
    "\n"
    "  --         end of options: zvunpack -- --help reads a file named --help\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "\n"
    "The manual: " ZV_MANUAL("", "zvunpack") "; the format: " ZV_MANUAL("5 ", "zvdb") ".\n",
};

const char* fileArgument(int argc, char** argv, const ProgramText& text)
{
    int first = 1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::fputs(text.usage, stdout);
        std::fputs(text.about, stdout);
        finishPrinting();
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("%s (zvtools) %s\n"
                    "Free software under the MIT licence (Expat), without warranty.\n",
                    text.name, ZVDB_VERSION_STRING);
        finishPrinting();
    }
    if (argc > 1 && std::strcmp(argv[1], "--") == 0)
        first = 2;
    if (argc - first != 1) {
        std::fputs(text.usage, stderr);
        std::exit(EXIT_FAILURE);
    }
    return argv[first];
}

bool isStandardInput(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

}  // namespace zv
