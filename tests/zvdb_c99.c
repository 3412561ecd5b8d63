/* zvdb.h compiled as C99 with -pedantic, every function called once as a
   C program calls it: the format's first example written and read back.
   The deprecated calls too, without their warning (check_header.sh sees
   that a program is warned of them). */
#define ZVDB_NO_DEPRECATION_WARNINGS
#include "zvdb.h"

/* The header leaves no helper of its own defined. */
#if defined(ZVDB_QUOTE) || defined(ZVDB_QUOTE_)
#error "zvdb.h leaves its helper macros defined"
#endif

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* Counts failed checks over the whole run; main turns any count above zero into a failing exit
   status. */
static int failures = 0;

/* Reports and carries on, so one failure does not keep the later calls from being made. The call
   under test stands in the argument, so it runs whether or not the check holds. */
static void check(int ok, const char *what)
{
    if (!ok) {
        fprintf(stderr, "zvdb_c99: %s\n", what);
        ++failures;
    }
}

int main(void)
{
    static const char *const entries[] = {"apple", "apply", "ample", "Apple"};
    /* Serves both ways: the bytes the writer must produce for entries, in that order, and the
       input of the reader, both decoders and the word set. */
    static const unsigned char file[] = {0x00, 0x78, 0x78, 0x58, 0x20, 0xC4, 0x61, 0x22, 0xD8, 0x79};
    static const char text[] = "apple\napply\nample\nApple\n";
    zvdb_writer *writer = NULL;
    /* Indexed by word length less one, so the writer for length 5 goes in slot 4; the other slots
       stay NULL. */
    zvdb_writer *writers[ZVDB_MAX_LENGTH] = {NULL};
    zvdb_reader *reader = NULL;
    zvdb_decoder *decoder = NULL;
    const unsigned char *bytes;
    const char *entry;
    size_t size = 0, text_size = 0, i, entry_count = 0;
    int letters = 0;
    char *out;
    char line[5 + ZVDB_ENTRY_PADDING] = "ample"; /* a line in a larger buffer */

    /* The library's release is the header's, which the build read. */
    check(strcmp(zvdb_version(), ZVDB_VERSION_STRING) == 0, "zvdb_version");
    check(strcmp(ZVDB_VERSION_STRING, ZV_PROJECT_VERSION) == 0, "ZVDB_VERSION_STRING");
    check(zvdb_status_text(ZVDB_NO_ROOM) != NULL, "zvdb_status_text");
    check(zvdb_length_from_name("words.5") == 5, "zvdb_length_from_name");
    /* Nine characters but eight letters: the hyphen is not counted. */
    check(zvdb_letters("Jean-Paul", 9) == 8, "zvdb_letters");

    check(zvdb_writer_new(&writer, 5) == ZVDB_OK, "zvdb_writer_new");
    writers[4] = writer;
    /* Three ways of adding feed one writer: entry 0 through the array, 1 and 3 directly, 2 from
       line, which must therefore spell the same word as entries[2]. */
    for (i = 0; i < 4; ++i) {
        if (i % 2)
            check(zvdb_writer_add(writer, entries[i], strlen(entries[i])) == ZVDB_OK, "zvdb_writer_add");
        else if (i == 0)
            check(zvdb_writers_add(writers, entries[i], strlen(entries[i]), &letters) == ZVDB_OK && letters == 5,
                  "zvdb_writers_add");
        else
            check(zvdb_writers_add_padded(writers, line, 5, &letters) == ZVDB_OK, "zvdb_writers_add_padded");
    }
    /* The refused entry must leave no trace, since the finished bytes are compared with the four
       entries alone. */
    check(zvdb_writer_add(writer, "apples", 6) == ZVDB_BAD_LENGTH, "an entry of another length");
    check(zvdb_writer_finish(writer) == ZVDB_OK, "zvdb_writer_finish");
    bytes = zvdb_writer_bytes(writer, &size);
    /* Size is compared first, so memcmp never reads past the ten bytes of file. */
    check(size == sizeof file && memcmp(bytes, file, size) == 0, "zvdb_writer_bytes");
    zvdb_writer_clear(writer);
    zvdb_writer_bytes(writer, &size);
    check(size == 0, "zvdb_writer_clear");
    zvdb_writer_empty(writer);
    zvdb_writer_bytes(writer, &size);
    check(size == 0, "zvdb_writer_empty");
    /* Neither clearing nor emptying reopens a finished writer: it still refuses an entry of the
       right length. */
    check(zvdb_writer_add(writer, "apple", 5) == ZVDB_FINISHED, "finished");
    zvdb_writer_free(writer);

    check(zvdb_reader_new(&reader, file, sizeof file, 5) == ZVDB_OK, "zvdb_reader_new");
    /* The index moves on only when length and letters both match, so an entry that differs leaves
       the count short for the check after the loop. */
    while (zvdb_reader_next(reader, &entry, &size))
        check(size == strlen(entries[entry_count]) && memcmp(entry, entries[entry_count], size) == 0 &&
                  ++entry_count <= 4,
              "zvdb_reader_next");
    check(entry_count == 4, "four entries");
    zvdb_reader_free(reader);
    /* Cleared so that ENOENT can only come from this open. The reader still holds the freed
       pointer, so the check also shows that a failed open sets it to NULL. */
    errno = 0;
    check(zvdb_reader_open(&reader, "/nonexistent/words.5") == ZVDB_READ_ERROR && errno == ENOENT && !reader,
          "zvdb_reader_open");

    out = malloc(zvdb_text_bound(sizeof file, 5));
    check(out != NULL, "malloc");
    if (out) {
        check(zvdb_decode(file, sizeof file, 5, out, zvdb_text_bound(sizeof file, 5), &text_size) == ZVDB_OK &&
                  text_size == strlen(text) && memcmp(out, text, text_size) == 0,
              "zvdb_decode");
        /* With room for 3 characters the call fails but still gives the full size, 4 * (5 + 1) =
           24, from which a caller can size a buffer. */
        check(zvdb_decode(file, sizeof file, 5, out, 3, &text_size) == ZVDB_NO_ROOM && text_size == strlen(text),
              "ZVDB_NO_ROOM");
        check(zvdb_decoder_new(&decoder, 5) == ZVDB_OK, "zvdb_decoder_new");
        zvdb_decoder_update(decoder, file, sizeof file, out, &text_size);
        /* What finish writes goes straight after what update wrote; only the sum of the two sizes
           has to make the whole text. */
        zvdb_decoder_finish(decoder, out + text_size, &size);
        check(text_size + size == strlen(text) && memcmp(out, text, text_size + size) == 0, "zvdb_decoder");
        zvdb_decoder_free(decoder);
        free(out);
    }

    /* The fold, the spelling-out and a word set of the same file. */
    {
        char folded[16];
        zvdb_words *words = NULL;
        size_t found = 0;
        check(zvdb_fold("Cr\xC3\xA8me", 6, folded, sizeof folded, &size) == ZVDB_OK && size == 5 &&
                  memcmp(folded, "Creme", 5) == 0,
              "zvdb_fold");
        /* The literal is split because e is a hex digit and would otherwise become part of the
           escape. Here one byte becomes two letters, so six bytes give seven. */
        check(zvdb_spell_out("Stra\xDF" "e", 6, folded, sizeof folded, &size) == ZVDB_OK && size == 7 &&
                  memcmp(folded, "Strasse", 7) == 0,
              "zvdb_spell_out");
        check(zvdb_words_new(&words) == ZVDB_OK, "zvdb_words_new");
        check(zvdb_words_add_file(words, file, sizeof file, 5) == ZVDB_OK, "zvdb_words_add_file");
        check(zvdb_words_count(words, 0) == 4, "zvdb_words_count");
        /* Entries are numbered from 0 within their length, so 3 is the fourth. */
        check(zvdb_words_get(words, 5, 3, &entry, &size) == 1 && size == 5 && memcmp(entry, "Apple", 5) == 0,
              "zvdb_words_get");
        /* The set holds only the lower-case apply, so APPLY is found in any case but not exactly;
           comparing letters alone skips the hyphens. */
        check(zvdb_words_contains(words, "APPLY", 5, ZVDB_ANY_CASE) == 1 &&
                  zvdb_words_contains(words, "APPLY", 5, ZVDB_EXACT) == 0 &&
                  zvdb_words_contains(words, "a-m-p-l-e", 9, ZVDB_LETTERS) == 1,
              "zvdb_words_contains");
        /* Matches apple, ample and Apple, as case does not count; apply fails on its last letter.
           Without a callback the matches are only counted. */
        check(zvdb_words_match(words, "a?p?e", NULL, NULL) == 3, "zvdb_words_match");
        check(zvdb_words_anagrams(words, "pplea", 0, 1, NULL, &found) == 2, "zvdb_words_anagrams");
        zvdb_words_free(words);
        errno = 0;
        check(zvdb_words_open(&words, "/nonexistent") == ZVDB_READ_ERROR && errno == ENOENT && words == NULL,
              "zvdb_words_open of no folder");
        /* A folder that has no file of the wanted lengths is no error: the call gives an empty
           set, which still has to be freed. */
        check(zvdb_words_open_lengths(&words, "/", ZVDB_LENGTH_BIT(5) | ZVDB_LENGTH_BIT(40)) == ZVDB_OK &&
                  zvdb_words_count(words, 0) == 0,
              "zvdb_words_open_lengths");
        zvdb_words_free(words);
    }
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
