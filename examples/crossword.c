/*
 * crossword: the entries of a word database that fit a row of a crossword.
 *
 *   crossword PATTERN FOLDER
 *
 * PATTERN is the row, one character a square: a letter for a square that
 * is filled in, '?' for one that is not. The entries of as many letters as
 * the pattern has squares are read from FOLDER/words.N (N the number of
 * squares) through libzvdb, and those that fit are printed as zvunpack
 * prints them, one a line, in the order of the file.
 *
 * An entry fits when its letters, in order, are the pattern's: letters
 * compare without regard to case (the grid has no capitals), and the
 * modifiers of an entry (a space, an apostrophe or a hyphen before a
 * letter) take no square, as in a grid: "rock 'n' roll" fits "r??kn?o?l".
 * Accents never reach the comparison: the database holds every letter
 * without its accent already, so the pattern is ASCII letters and '?'.
 *
 * Exit status as grep's: 0 when an entry fits, 1 when none does (also
 * when FOLDER has no file for that length), 2 for a usage error or a file
 * that cannot be read.
 */
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <zvdb.h>

static int is_letter(char c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

static char lower(char c)
{
    return c >= 'A' && c <= 'Z' ? (char)(c - 'A' + 'a') : c;
}

/* Whether the letters of the entry, modifiers skipped, fit the pattern of
   squares (lower case and '?'). */
static int fits(const char *entry, size_t size, const char *squares)
{
    size_t i;
    for (i = 0; i < size; i++) {
        /* A '?' of an entry is a letter place that a file not written by
           zvpack left unfilled: a square that only a '?' fits. */
        if (!is_letter(entry[i]) && entry[i] != '?')
            continue;
        if (*squares == '\0')
            return 0;
        if (*squares != '?' && *squares != lower(entry[i]))
            return 0;
        squares++;
    }
    return *squares == '\0';
}

int main(int argc, char **argv)
{
    char squares[ZVDB_MAX_LENGTH + 1];
    size_t length, i;
    char *path;
    zvdb_reader *reader;
    zvdb_status status;
    const char *text;
    size_t size;
    int found = 0;

    if (argc != 3) {
        fputs("usage: crossword PATTERN FOLDER\n", stderr);
        return 2;
    }
    length = strlen(argv[1]);
    if (length < 1 || length > ZVDB_MAX_LENGTH) {
        fprintf(stderr, "crossword: a pattern has 1 to %d squares\n", ZVDB_MAX_LENGTH);
        return 2;
    }
    for (i = 0; i < length; i++) {
        char c = argv[1][i];
        if (c != '?' && !is_letter(c)) {
            fputs("crossword: a pattern is letters (A to Z) and '?' only\n", stderr);
            return 2;
        }
        squares[i] = lower(c);
    }
    squares[length] = '\0';

    path = malloc(strlen(argv[2]) + sizeof "/words.40");
    if (!path) {
        fputs("crossword: out of memory\n", stderr);
        return 2;
    }
    sprintf(path, "%s/words.%d", argv[2], (int)length);
    status = zvdb_reader_open(&reader, path);
    if (status == ZVDB_READ_ERROR && errno == ENOENT) {
        fprintf(stderr, "crossword: no entries of %d letters: %s: %s\n", (int)length, path, strerror(errno));
        free(path);
        return 1;
    }
    if (status != ZVDB_OK) {
        fprintf(stderr, "crossword: %s: %s\n", path,
                status == ZVDB_READ_ERROR ? strerror(errno) : zvdb_status_text(status));
        free(path);
        return 2;
    }
    free(path);

    while (zvdb_reader_next(reader, &text, &size)) {
        if (fits(text, size, squares)) {
            fwrite(text, 1, size, stdout);
            putchar('\n');
            found = 1;
        }
    }
    zvdb_reader_free(reader);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fputs("crossword: error writing standard output\n", stderr);
        return 2;
    }
    return found ? 0 : 1;
}
