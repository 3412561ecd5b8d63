/*
 * Holds the help, version and usage wording of three command-line programs, and reads the command
 * line of one that takes a single file name. Each program's wording is one constant record, which
 * the printing functions take by reference. Help and version output both end in one shared step
 * that flushes standard output and exits, so neither returns to its caller. The argument reader
 * relies on that, and itself ends the process on a usage error; it returns only with a name.
 */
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
// Both arguments must be string literals, since they are joined by concatenation. The section
// brings its own trailing space, so "5 " and "zvdb" give "man 5 zvdb", and an empty section leaves
// no gap; the Windows form drops the section.
#define ZV_MANUAL(section, page) "man " section page
#endif

// The caller picks the failure status because the programs differ: zvfind's help promises 2 for
// errors, where 1 means nothing was found.
[[noreturn]] void finishPrinting(const ProgramText& text, int failure)
{
    // Output is buffered, so a full disk may show only at the flush. ferror also catches a write
    // that failed earlier, even when this last flush succeeds.
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) {
        std::fputs(text.writeError, stderr);
        std::exit(failure);
    }
    std::exit(EXIT_SUCCESS);
}

}  // namespace

void printHelp(const ProgramText& text, int failure)
{
    // fputs, not printf: a percent sign in the wording would be printed as it stands.
    std::fputs(text.usage, stdout);
    std::fputs(text.about, stdout);
    finishPrinting(text, failure);
}

void printVersion(const ProgramText& text, int failure)
{
    std::printf("%s (zvtools) %s\n"
                "Free software under the MIT licence (Expat), without warranty.\n",
                text.name, ZVDB_VERSION_STRING);
    finishPrinting(text, failure);
}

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
    "  -            read the list from the standard input\n"
    "  --spell-out  first, before LIST: pack each line with the letters that\n"
    "               have no base letter spelt out (sharp s as ss, ash as AE\n"
    "               and ae, thorn as TH and th); the database is read as any\n"
    "               other\n"
    "  --zip=FILE   first, before LIST (also --zip FILE): write the database as\n"
    "               one zip archive, FILE, in place of the files; all or nothing\n"
    "  --           end of options: zvpack -- --help packs a list named --help\n"
    "  --help       print this help\n"
    "  --version    print the version\n"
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
    "  --zip=ARCHIVE ENTRY  print the entry ENTRY (words.5, or 5) of the\n"
    "             database archive ARCHIVE (also --zip ARCHIVE ENTRY), once\n"
    "             the whole archive is checked\n"
    "  --         end of options: zvunpack -- --help reads a file named --help\n"
    "  --help     print this help\n"
    "  --version  print the version\n"
    "\n"
    "The manual: " ZV_MANUAL("", "zvunpack") "; the format: " ZV_MANUAL("5 ", "zvdb") ".\n",
};

const ProgramText findText = {
    "zvfind",
    "Usage: zvfind PATTERN [FOLDER]\n"
    "       zvfind --letters LETTERS [FOLDER]\n"
    "       zvfind --rack LETTERS [FOLDER]\n"
    "       zvfind --is WORD [FOLDER]\n"
    "       zvfind --count [FOLDER]\n",
    "\n"
    "zvfind asks the word database in FOLDER (the current folder by default),\n"
    "words.1 to words.40, or in FOLDER a database archive of them, and prints\n"
    "the entries it finds one a line, as zvunpack prints them.\n"
    "\n"
    "  PATTERN            the entries that fit PATTERN, a letter or ? (any\n"
    "                     letter) a square; case aside, and an entry's spaces,\n"
    "                     apostrophes and hyphens take no square\n"
    "  --letters LETTERS  anagrams: the entries of exactly those letters, a ?\n"
    "                     for a blank that any letter fills\n"
    "  --rack LETTERS     the entries made from some of those letters, a ? a\n"
    "                     blank; the longest first\n"
    "  --is WORD          no output: status 0 when WORD is an entry, case aside\n"
    "  --count            the entries of each length present, then of all\n"
    "  --                 end of options\n"
    "  --help             print this help\n"
    "  --version          print the version\n"
    "\n"
    "Status 0 when something is found, 1 when nothing is, 2 for a usage error\n"
    "or a file that cannot be read.\n"
    "\n"
    "The manual: " ZV_MANUAL("", "zvfind") ".\n",
    "zvfind: error writing standard output\n",
};

// The options count only as the sole argument: "--help x" is two operands and gets the usage
// message. Any other single word, even one that starts with a hyphen, is returned as the name.
const char* fileArgument(int argc, char** argv, const ProgramText& text)
{
    int first = 1;
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0)
        printHelp(text, EXIT_FAILURE);
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0)
        printVersion(text, EXIT_FAILURE);
    // With "-- --help" argc is 3, so the tests above don't match, first becomes 2 and "--help" is
    // returned as a name. A lone "--" leaves 2 - 2 = 0 operands, a usage error.
    if (argc > 1 && std::strcmp(argv[1], "--") == 0)
        first = 2;
    if (argc - first != 1) {
        std::fputs(text.usage, stderr);
        std::exit(EXIT_FAILURE);
    }
    return argv[first];
}

// Only the exact name "-" matches, so "./-" still names a file. A "-" given after "--" matches
// too, as fileArgument returns it unchanged.
bool isStandardInput(const char* name)
{
    return std::strcmp(name, "-") == 0;
}

}  // namespace zv
