/*
 * zvdb.h: the word database, read and written in-process.
 *
 * A database is one file per word length n (1 to ZVDB_MAX_LENGTH), named
 * "words.n", holding the entries of n letters in list order, each coded
 * against the entry before it (zvdb(5)). This library reads and writes
 * those files exactly as zvunpack and zvpack do: an entry read is the line
 * zvunpack prints without its line end, and the bytes of a writer are the
 * file zvpack writes for the same entries. zvdb(3) documents every call.
 *
 * The library never prints and never exits; it keeps no global state, so
 * that threads may use readers and writers of their own at once; nothing
 * is allocated per entry. Valid C99 and C++.
 */
#ifndef ZVDB_H
#define ZVDB_H

#include <stddef.h>

#if defined(_WIN32) && defined(ZVDB_SHARED)
#  if defined(ZVDB_BUILDING)
#    define ZVDB_API __declspec(dllexport)
#  else
#    define ZVDB_API __declspec(dllimport)
#  endif
#elif defined(__GNUC__)
#  define ZVDB_API __attribute__((visibility("default")))
#else
#  define ZVDB_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

#define ZVDB_MAX_LENGTH 40

typedef enum zvdb_status {
    ZVDB_OK = 0,
    ZVDB_BAD_LENGTH,   /* a word length outside 1..40, or an entry whose letters are not the writer's length */
    ZVDB_NO_ROOM,      /* the text does not fit in the buffer given */
    ZVDB_NO_MEMORY,
    ZVDB_NO_LETTERS,   /* an entry without letters: nothing written */
    ZVDB_TOO_LONG,     /* an entry of more than 40 letters, or of more than 1022 bytes */
    ZVDB_READ_ERROR,   /* a file could not be opened or read; errno says why */
    ZVDB_FINISHED      /* an entry added to a writer already finished */
} zvdb_status;

/* The library's version, "1.2.0". */
ZVDB_API const char *zvdb_version(void);
/* One line of English for a status; never null. */
ZVDB_API const char *zvdb_status_text(zvdb_status status);
/* The word length a database file's name gives, as zvunpack takes it: the
   number after the last full stop, 1..40, or 0 when there is none. */
ZVDB_API int zvdb_length_from_name(const char *name);
/* The number of letters the entry (a line without its line end) folds to,
   as zvpack counts them: 0 for none. */
ZVDB_API int zvdb_letters(const char *entry, size_t size);

/* Reading, one entry at a time. */
typedef struct zvdb_reader zvdb_reader;
/* A reader of the size bytes at data, a file of word length length. The
   data is not copied: it must stay as it is while the reader is used. */
ZVDB_API zvdb_status zvdb_reader_new(zvdb_reader **reader, const void *data, size_t size, int length);
/* A reader of the file at path, read whole; the length comes from its name
   as zvdb_length_from_name takes it. */
ZVDB_API zvdb_status zvdb_reader_open(zvdb_reader **reader, const char *path);
/* 1 and the next entry's text (no line end, not terminated) in *text and
   *size, valid until the next call on this reader; 0 when there is no
   more. */
ZVDB_API int zvdb_reader_next(zvdb_reader *reader, const char **text, size_t *size);
ZVDB_API void zvdb_reader_free(zvdb_reader *reader);

/* Reading a whole file at once. */
/* A capacity for the text of size bytes of length length that always
   suffices; SIZE_MAX where no size_t holds it (so that an allocation of it
   fails). Monotonic in size. */
ZVDB_API size_t zvdb_text_bound(size_t size, int length);
/* Every entry of the file, each followed by '\n', at text; *text_size is
   the size of the text. ZVDB_NO_ROOM when it needs more than capacity:
   *text_size is then the size the whole text needs (SIZE_MAX when that
   does not fit in a size_t). Never writes past capacity. */
ZVDB_API zvdb_status zvdb_decode(const void *data, size_t size, int length,
                                 char *text, size_t capacity, size_t *text_size);

/* Reading a file that arrives in pieces, in constant memory. */
typedef struct zvdb_decoder zvdb_decoder;
ZVDB_API zvdb_status zvdb_decoder_new(zvdb_decoder **decoder, int length);
/* Reads the next size bytes of the file and puts the text of the entries
   they complete, each with its '\n', at text, which has room for
   zvdb_text_bound(size, length) bytes; *text_size is its size. Where that
   bound is SIZE_MAX no buffer holds it: nothing is read, *text_size is 0;
   give the file in smaller pieces. */
ZVDB_API void zvdb_decoder_update(zvdb_decoder *decoder, const void *data, size_t size,
                                  char *text, size_t *text_size);
/* The end of the file: the text of the last entry (none for an empty
   file), at text with room for zvdb_text_bound(0, length) bytes. The
   decoder then reads a new file. */
ZVDB_API void zvdb_decoder_finish(zvdb_decoder *decoder, char *text, size_t *text_size);
ZVDB_API void zvdb_decoder_free(zvdb_decoder *decoder);

/* Writing. */
typedef struct zvdb_writer zvdb_writer;
/* A writer of the file of word length length. */
ZVDB_API zvdb_status zvdb_writer_new(zvdb_writer **writer, int length);
/* Codes an entry (a line without its line end) as zvpack does. Checks, in
   this order: more than 1022 bytes or 40 letters (ZVDB_TOO_LONG), no
   letter (ZVDB_NO_LETTERS), another number of letters than the writer's
   (ZVDB_BAD_LENGTH); a rejected entry writes nothing. */
ZVDB_API zvdb_status zvdb_writer_add(zvdb_writer *writer, const char *entry, size_t size);
/* Codes an entry into writers[n - 1], n being its number of letters, which
   *letters gets when letters is not null (0 for none, above 40 for a long
   entry): one fold for the choice of the writer and the coding, as zvpack
   writes a whole folder. The statuses of zvdb_writer_add, ZVDB_BAD_LENGTH
   where writers[n - 1] is null or a writer of another length (nothing is
   written). */
ZVDB_API zvdb_status zvdb_writers_add(zvdb_writer *const writers[ZVDB_MAX_LENGTH],
                                      const char *entry, size_t size, int *letters);
/* zvdb_writers_add for an entry followed in memory by at least
   ZVDB_ENTRY_PADDING readable bytes (a line in a larger buffer, as a
   program reading a list has it): they are read, never changed, so that
   the entry is read whole words at a time (zvdb_writers_add and
   zvdb_writer_add read the entry's bytes alone). */
#define ZVDB_ENTRY_PADDING 48
ZVDB_API zvdb_status zvdb_writers_add_padded(zvdb_writer *const writers[ZVDB_MAX_LENGTH],
                                             const char *entry, size_t size, int *letters);
/* Writes the closing byte, where one is due; then the writer takes no
   more entries. */
ZVDB_API zvdb_status zvdb_writer_finish(zvdb_writer *writer);
/* The bytes written and not yet emptied, and their number in *size. */
ZVDB_API const unsigned char *zvdb_writer_bytes(const zvdb_writer *writer, size_t *size);
/* Forgets the bytes written so far; the coding goes on. */
ZVDB_API void zvdb_writer_empty(zvdb_writer *writer);
ZVDB_API void zvdb_writer_free(zvdb_writer *writer);

#ifdef __cplusplus
}
#endif

#endif
