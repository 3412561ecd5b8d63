// The command line of the programs: zvpack's and zvunpack's one file
// argument, "-" for the standard input, "--" before a name that starts
// with a hyphen, and the --help and --version of all three (zvfind reads
// the rest of its own command line).
//
//   PROGRAM FILE | PROGRAM -- FILE | PROGRAM - | PROGRAM --help | PROGRAM --version
//
// Every other single argument is a file name, as it always was ("-h" and
// "-x" too); no file argument, or more than one, gets the program's usage
// lines on the error stream and status 1.
#ifndef ZV_OPTIONS_H
#define ZV_OPTIONS_H

namespace zv {

// What one program says of itself.
struct ProgramText {
    const char* name;   // as it is run: "zvpack"
    const char* usage;  // the usage lines, each with its line end
    const char* about;  // what --help prints after the usage lines
    // What a failed write of --help or --version says, with its line end.
    const char* writeError = "Error writing standard output\n";
};

extern const ProgramText packText;
extern const ProgramText unpackText;
extern const ProgramText findText;

// What --help and --version print, on the standard output; then the
// program ends, with status 0, or failure when the standard output cannot
// be written.
[[noreturn]] void printHelp(const ProgramText& text, int failure);
[[noreturn]] void printVersion(const ProgramText& text, int failure);

// The one file argument of the command line: a name, or "-" for the
// standard input. Ends the program for --help and --version (status 0, or
// 1 when the standard output cannot be written) and for a wrong number of
// arguments (the usage, status 1).
const char* fileArgument(int argc, char** argv, const ProgramText& text);

// True for the name that stands for the standard input.
bool isStandardInput(const char* name);

}  // namespace zv

#endif
