/*
 * read: prints a database file, one entry a line, as zvunpack does.
 *
 *   cc read.c $(pkg-config --cflags --libs zvdb) -o read
 *   ./read words.5
 */
#include <errno.h>
#include <stdio.h>
#include <string.h>
#include <zvdb.h>

int main(int argc, char **argv)
{
    zvdb_reader *reader;
    zvdb_status status;
    const char *text;
    size_t size;

    if (argc != 2) {
        fputs("usage: read words.N\n", stderr);
        return 2;
    }
    status = zvdb_reader_open(&reader, argv[1]);
    if (status != ZVDB_OK) {
        fprintf(stderr, "read: %s: %s\n", argv[1],
                status == ZVDB_READ_ERROR ? strerror(errno) : zvdb_status_text(status));
        return 1;
    }
    while (zvdb_reader_next(reader, &text, &size)) {
        fwrite(text, 1, size, stdout);
        putchar('\n');
    }
    zvdb_reader_free(reader);
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fputs("read: error writing standard output\n", stderr);
        return 1;
    }
    return 0;
}
