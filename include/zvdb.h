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

/* ZVDB_DEPRECATED(message) marks a call kept for the programs written for
   an earlier release, which it still serves: the compiler warns where it
   is called, with the message naming its replacement. A program that
   defines ZVDB_NO_DEPRECATION_WARNINGS before including this header is
   not warned. */
#if defined(ZVDB_NO_DEPRECATION_WARNINGS)
#  define ZVDB_DEPRECATED(message)
#elif defined(_MSC_VER)
#  define ZVDB_DEPRECATED(message) __declspec(deprecated(message))
#elif defined(__GNUC__)
#  define ZVDB_DEPRECATED(message) __attribute__((deprecated(message)))
#else
#  define ZVDB_DEPRECATED(message)
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* The release of the library, and of the programs built with it: the one
   place where it is written. The build (CMakeLists.txt) reads these three
   numbers, and gives the release to the packages, the man pages and the
   programs' --version. The string is the same three, spelt out so that
   this header leaves no helper macro defined in a program that includes
   it; the build refuses to configure where they differ. */
#define ZVDB_VERSION_MAJOR 1
#define ZVDB_VERSION_MINOR 4
#define ZVDB_VERSION_PATCH 0
#define ZVDB_VERSION_STRING "1.4.0"

/* The most letters of an entry, and so the longest word length. */
#define ZVDB_MAX_LENGTH 40
/* The most bytes of an entry (a line without its line end) that a writer
   takes; a longer one is ZVDB_TOO_LONG. */
#define ZVDB_MAX_LINE 1022

/* What a call that can fail returns; zvdb_status_text gives each its line
   of English. What a failed call leaves, its comment says. */
typedef enum zvdb_status {
    ZVDB_OK = 0,
    ZVDB_BAD_LENGTH,   /* a word length missing (a file name without one) or outside 1..40, or an
                          entry whose number of letters is not the writer's length */
    ZVDB_NO_ROOM,      /* the text does not fit in the buffer given */
    ZVDB_NO_MEMORY,    /* memory could not be had */
    ZVDB_NO_LETTERS,   /* an entry without letters: nothing written */
    ZVDB_TOO_LONG,     /* an entry of more than 40 letters, or of more than ZVDB_MAX_LINE bytes */
    ZVDB_READ_ERROR,   /* a file could not be opened or read; errno says why */
    ZVDB_FINISHED,     /* an entry added to a writer already finished, or a second finish */
    ZVDB_BAD_FILE,     /* not a database archive, or damaged (zvdb_zip_read says what was wrong) */
    ZVDB_WIDE_TEXT     /* a list in UTF-16 or UTF-32 (it begins with a byte-order mark), which must first be
                          converted to UTF-8: zvdb_list_wide says which */
} zvdb_status;

/* Every pointer a call takes must be valid, unless its comment says that
   it may be null: a null pointer elsewhere is the caller's fault, and the
   call may crash. Pointers to bytes (data, entry, text) may be null where
   their size or capacity is 0, but for zvdb_writers_add_padded. errno is set only where a call says so
   (ZVDB_READ_ERROR); any call may change it. The library keeps no pointer
   to what it is given, but a reader to its data (zvdb_reader_new). */

/* The library's release, ZVDB_VERSION_STRING as it was built (a program
   may have been built against the header of another); static, never
   null. */
ZVDB_API const char *zvdb_version(void);
/* One line of English for any status, also one outside the enum, without
   a line end; static, never null. */
ZVDB_API const char *zvdb_status_text(zvdb_status status);
/* The word length a database file's name gives, as zvunpack takes it: the
   number after the last full stop (a path may come before it), 1..40; 0
   when there is none, it is outside 1..40, or name is null. */
ZVDB_API int zvdb_length_from_name(const char *name);
/* The number of letters the size bytes at entry (a line without its line
   end, UTF-8 or ISO 8859-1) fold to, as zvpack counts them: the word
   length of the file it belongs in, 0 for none, above 40 for a long entry
   (INT_MAX at most). Reads the size bytes alone. */
ZVDB_API int zvdb_letters(const char *entry, size_t size);

/* Reading, one entry at a time. */
typedef struct zvdb_reader zvdb_reader;
/* Stores in *reader a reader of the size bytes at data, a file of word
   length length. The data is not copied: it must stay in place and
   unchanged until the reader is freed. ZVDB_BAD_LENGTH for a length
   outside 1..40, ZVDB_NO_MEMORY; *reader is then null. */
ZVDB_API zvdb_status zvdb_reader_new(zvdb_reader **reader, const void *data, size_t size, int length);
/* Stores in *reader a reader of the file at path, read whole into memory
   of the reader's own; the length comes from its name as
   zvdb_length_from_name takes it. ZVDB_READ_ERROR with errno set when the
   file cannot be opened or read (a folder, for one), ZVDB_BAD_LENGTH for a
   name without a length, ZVDB_NO_MEMORY; *reader is then null. */
ZVDB_API zvdb_status zvdb_reader_open(zvdb_reader **reader, const char *path);
/* Returns 1 and stores the next entry's text in *text and its size in
   *size: ASCII, no line end, not terminated, valid until the next call on
   this reader (or its free). Returns 0 when there is no more entry, and
   on every call after that. A file of no bytes has no entry; any other
   bytes, also bytes no writer wrote, give entries (zvdb(3)). */
ZVDB_API int zvdb_reader_next(zvdb_reader *reader, const char **text, size_t *size);
/* Frees a reader and what it holds; reader may be null (nothing is done). */
ZVDB_API void zvdb_reader_free(zvdb_reader *reader);

/* Reading a whole file at once. */
/* A capacity that always suffices for the text of size bytes of word
   length length, whatever the bytes: for zvdb_decode, for one call of
   zvdb_decoder_feed or zvdb_decoder_update on size bytes, and, with size
   0, for zvdb_decoder_finish. SIZE_MAX where no size_t holds it (so that
   an allocation of it fails); never less for more bytes. */
ZVDB_API size_t zvdb_text_bound(size_t size, int length);
/* Puts the text of every entry of the size bytes at data, a file of word
   length length, each followed by '\n', at text, which has room for
   capacity bytes, and stores its size in *text_size: what zvunpack prints.
   ZVDB_NO_ROOM when it needs more than capacity: *text_size is then the
   size the whole text needs (SIZE_MAX where no size_t holds it), and what stands at text is unspecified (text
   may be null with capacity 0, to ask for the size). ZVDB_BAD_LENGTH,
   ZVDB_NO_MEMORY with *text_size 0. Never writes past capacity. */
ZVDB_API zvdb_status zvdb_decode(const void *data, size_t size, int length,
                                 char *text, size_t capacity, size_t *text_size);

/* Reading a file that arrives in pieces of any size, in memory that does
   not grow. */
typedef struct zvdb_decoder zvdb_decoder;
/* Stores in *decoder a decoder of a file of word length length.
   ZVDB_BAD_LENGTH for a length outside 1..40, ZVDB_NO_MEMORY; *decoder is
   then null. */
ZVDB_API zvdb_status zvdb_decoder_new(zvdb_decoder **decoder, int length);
/* Reads as much of the next size bytes of the file at data as the text of
   the entries they complete, each with its '\n', fits in the capacity
   bytes at text: stores the number of bytes read in *used and the size of
   their text in *text_size, and never writes past capacity. ZVDB_OK, also
   when it read fewer than size bytes: the caller stores the text and feeds
   the rest. ZVDB_NO_ROOM, reading and writing nothing, when not even the
   first byte's text fits; zvdb_text_bound(1, length) always suffices. A
   byte that completes no entry needs no room (text may be null with
   capacity 0). */
ZVDB_API zvdb_status zvdb_decoder_feed(zvdb_decoder *decoder, const void *data, size_t size, size_t *used,
                                       char *text, size_t capacity, size_t *text_size);
/* zvdb_decoder_feed of all size bytes, with no capacity given: text must
   have room for zvdb_text_bound(size, length) bytes, which is not
   checked. Where that bound is SIZE_MAX no buffer holds it: nothing is
   read and *text_size is 0; give the file in smaller pieces. The call of
   1.2.0; zvdb_decoder_feed is its sound form. */
ZVDB_DEPRECATED("zvdb_decoder_update: call zvdb_decoder_feed, which is given the capacity")
ZVDB_API void zvdb_decoder_update(zvdb_decoder *decoder, const void *data, size_t size,
                                  char *text, size_t *text_size);
/* The end of the file: puts the text of the last entry (none for a file of
   no bytes) at text, which must have room for zvdb_text_bound(0, length)
   bytes, and stores its size in *text_size. The decoder then reads a new
   file of the same length. */
ZVDB_API void zvdb_decoder_finish(zvdb_decoder *decoder, char *text, size_t *text_size);
/* Frees a decoder; decoder may be null (nothing is done). */
ZVDB_API void zvdb_decoder_free(zvdb_decoder *decoder);

/* Writing. */
typedef struct zvdb_writer zvdb_writer;
/* Stores in *writer a writer of the file of word length length.
   ZVDB_BAD_LENGTH for a length outside 1..40, ZVDB_NO_MEMORY; *writer is
   then null. */
ZVDB_API zvdb_status zvdb_writer_new(zvdb_writer **writer, int length);
/* Codes the size bytes at entry (a line without its line end, UTF-8 or
   ISO 8859-1) as the next entry, as zvpack does. Checks, in this order: a
   finished writer (ZVDB_FINISHED), more than ZVDB_MAX_LINE bytes or 40
   letters (ZVDB_TOO_LONG), no letter (ZVDB_NO_LETTERS), another number of
   letters than the writer's (ZVDB_BAD_LENGTH); then ZVDB_NO_MEMORY where
   its bytes cannot grow. A rejected entry writes nothing, and the writer
   goes on. Reads the size bytes alone, and keeps no pointer to them. */
ZVDB_API zvdb_status zvdb_writer_add(zvdb_writer *writer, const char *entry, size_t size);
/* Codes an entry into writers[n - 1], n being its number of letters, which
   *letters gets (0 for none, above 40 for a long entry) where letters is
   not null: one fold for the choice of the writer and the coding, as
   zvpack writes a whole folder. The array holds ZVDB_MAX_LENGTH pointers,
   any of them null. The statuses of zvdb_writer_add, and ZVDB_BAD_LENGTH
   where writers[n - 1] is null or a writer of another length (nothing is
   written). */
ZVDB_API zvdb_status zvdb_writers_add(zvdb_writer *const writers[ZVDB_MAX_LENGTH],
                                      const char *entry, size_t size, int *letters);
/* zvdb_writers_add for an entry followed in memory by at least
   ZVDB_ENTRY_PADDING readable bytes (a line in a larger buffer, as a
   program reading a list has it): they are read, never changed, so that
   the entry is read whole words at a time (zvdb_writers_add and
   zvdb_writer_add read the entry's bytes alone). entry is never null. */
#define ZVDB_ENTRY_PADDING 48
ZVDB_API zvdb_status zvdb_writers_add_padded(zvdb_writer *const writers[ZVDB_MAX_LENGTH],
                                             const char *entry, size_t size, int *letters);
/* Writes the closing byte, where one is due; then the writer takes no
   more entries. ZVDB_FINISHED for a writer already finished,
   ZVDB_NO_MEMORY. */
ZVDB_API zvdb_status zvdb_writer_finish(zvdb_writer *writer);
/* Returns the bytes written and not yet emptied, never null, and stores
   their number in *size: valid until the next call that changes the
   writer (an add, finish, clear or free). */
ZVDB_API const unsigned char *zvdb_writer_bytes(const zvdb_writer *writer, size_t *size);
/* Forgets the bytes written so far, once the caller has stored them; the
   coding goes on, and what comes after continues the same file. */
ZVDB_API void zvdb_writer_clear(zvdb_writer *writer);
/* zvdb_writer_clear by its name of 1.2.0, which reads as a question. */
ZVDB_DEPRECATED("zvdb_writer_empty: call zvdb_writer_clear")
ZVDB_API void zvdb_writer_empty(zvdb_writer *writer);
/* Frees a writer; writer may be null (nothing is done). */
ZVDB_API void zvdb_writer_free(zvdb_writer *writer);

/* Reading a word list: its bytes, in pieces of any size, to the writers of
   every length, exactly as zvpack reads a list. The list is text in UTF-8
   or ISO 8859-1, each line's own (zvdb_writer_add), one entry a line:
   every carriage return is dropped before the lines are split and
   counted, and the first Ctrl-Z ends the list; a line of more than
   ZVDB_MAX_LINE bytes before its line end is skipped whole, and so is an
   entry of more than 40 letters, each told to the notice call; a line
   without letters is passed over; a last line without a line end is a
   line. A list that begins with a UTF-16 or UTF-32 byte-order mark is
   refused before any line is read (ZVDB_WIDE_TEXT). */
typedef struct zvdb_list zvdb_list;
/* zvdb_list_new's flags: each line coded as zvdb_spell_out spells it
   (ß as ss ...), in the encoding of the line as read. */
#define ZVDB_SPELL_OUT 1
/* What a notice tells: a line of more than ZVDB_MAX_LINE bytes (its text
   not given), or an entry of more than 40 letters (the line as read). */
typedef enum zvdb_list_notice {
    ZVDB_LONG_LINE = 1,
    ZVDB_LONG_ENTRY = 2
} zvdb_list_notice;
/* The calls a list makes as it reads, each with context; either may be
   null. written: after an entry was coded into writers[length - 1], when
   it is the first of its length or that writer then holds at least store
   bytes (0: after every entry), for the caller to store the writer's
   bytes and empty it; ZVDB_OK goes on, any other status stops the feed,
   which returns it. notice: a line skipped, with its number (the first
   line is 1) and, for ZVDB_LONG_ENTRY, its text as read (valid during the
   call; null and 0 for ZVDB_LONG_LINE). */
typedef struct zvdb_list_calls {
    zvdb_status (*written)(void *context, int length);
    size_t store;
    void (*notice)(void *context, zvdb_list_notice notice, size_t line, const char *text, size_t size);
    void *context;
} zvdb_list_calls;
/* Stores in *list a reader of a list into writers (ZVDB_MAX_LENGTH
   pointers, copied: the array may go, the writers must stay until the
   list is freed; a null one refuses the entries of its length with
   ZVDB_BAD_LENGTH). flags: 0 or ZVDB_SPELL_OUT. calls may be null (no
   call is made), else it is copied. ZVDB_NO_MEMORY, *list then null. */
ZVDB_API zvdb_status zvdb_list_new(zvdb_list **list, zvdb_writer *const writers[ZVDB_MAX_LENGTH], int flags,
                                   const zvdb_list_calls *calls);
/* Reads the next size bytes of the list (data may be null when size is
   0), coding every line they complete; a line cut between two pieces is
   coded once the piece that ends it comes. ZVDB_OK; or the first status
   of a writer other than ZVDB_OK, ZVDB_TOO_LONG and ZVDB_NO_LETTERS
   (ZVDB_NO_MEMORY, ZVDB_BAD_LENGTH, ZVDB_FINISHED), a status the entry
   call returned, ZVDB_WIDE_TEXT: the lines before that one are coded,
   and the list is then stopped, every later feed and zvdb_list_finish
   returning the same status and reading nothing. ZVDB_FINISHED after
   zvdb_list_finish. */
ZVDB_API zvdb_status zvdb_list_feed(zvdb_list *list, const void *data, size_t size);
/* The end of the list: codes its last line, where it has no line end.
   The statuses of zvdb_list_feed; the writers are not finished (the
   caller calls zvdb_writer_finish on each, as it has stored its bytes). */
ZVDB_API zvdb_status zvdb_list_finish(zvdb_list *list);
/* The entries coded so far into the writer of that length (0 for a length
   outside 1..40): zvpack writes a file for each length that took one. */
ZVDB_API size_t zvdb_list_entries(const zvdb_list *list, int length);
/* The lines read so far, a skipped one and a last one without a line end
   included. */
ZVDB_API size_t zvdb_list_lines(const zvdb_list *list);
/* 1 once no more of the list is read: after a Ctrl-Z, zvdb_list_finish or
   a status that stopped it (a program stops reading its file there); else
   0. */
ZVDB_API int zvdb_list_ended(const zvdb_list *list);
/* 16 or 32 once the list was refused as UTF-16 or UTF-32 (ZVDB_WIDE_TEXT);
   else 0. */
ZVDB_API int zvdb_list_wide(const zvdb_list *list);
/* Frees a list (not its writers); list may be null (nothing is done). */
ZVDB_API void zvdb_list_free(zvdb_list *list);

/* Words: the fold of a player's input, spelled-out letters, and a word set
   that answers a game's questions. Every text these calls give is not
   terminated; a text of an entry has no line end. */

/* The text an entry (a line without its line end) reads back as: what
   zvunpack prints for it after zvpack, without the line end; its letters
   are the entry's number of letters (zvdb_letters). entry may be null when
   size is 0; text may be null when capacity is 0. *text_size is always
   set: ZVDB_OK and the size of the text written; ZVDB_TOO_LONG (more than
   1022 bytes or 40 letters) and ZVDB_NO_LETTERS as zvdb_writer_add, 0;
   ZVDB_NO_ROOM, the size needed, nothing written. At most
   size + ZVDB_MAX_LENGTH bytes suffice. */
ZVDB_API zvdb_status zvdb_fold(const char *entry, size_t size, char *text, size_t capacity, size_t *text_size);

/* The entry with every ISO 8859-1 letter that has no base letter spelt
   out: ß as ss, Æ æ as AE ae, Þ þ as TH th, in an ISO 8859-1 or a UTF-8
   line alike (the line stays in its encoding: a UTF-8 line keeps its size,
   an ISO 8859-1 line grows a byte for each); every other byte as it is.
   entry may be null when size is 0, spelt when capacity is 0. ZVDB_OK
   with *spelt_size the size written; ZVDB_NO_ROOM with *spelt_size the
   size needed, nothing written. 2 * size bytes always suffice. */
ZVDB_API zvdb_status zvdb_spell_out(const char *entry, size_t size, char *spelt, size_t capacity,
                                    size_t *spelt_size);

/* A word set: the entries of a database held in memory, for the questions
   a game asks. It keeps each file as it is given, and builds the index of
   a length when a question first needs that length (a word's letters give
   its length: contains, match and whole anagrams need one, a rack those up
   to its size), so that filling it costs about what reading its files
   costs. A set being filled (zvdb_words_add_file) is one thread's; once
   filled, any number of threads may ask it at once, also while it builds
   the index of a length for them. A question of a length whose index
   cannot be built for want of memory finds nothing there. */
typedef struct zvdb_words zvdb_words;
/* An empty set in *words (null on failure): ZVDB_OK or ZVDB_NO_MEMORY. */
ZVDB_API zvdb_status zvdb_words_new(zvdb_words **words);
/* One file's entries (size bytes at data, a file of word length length),
   after those of its length the set has; data is copied and may go once
   this returns (null when size is 0). ZVDB_BAD_LENGTH for a length outside
   1..40, ZVDB_NO_MEMORY (the set then holds what it held before). Texts
   given by zvdb_words_get before are no longer valid. */
ZVDB_API zvdb_status zvdb_words_add_file(zvdb_words *words, const void *data, size_t size, int length);
/* A new set in *words of every words.1 ... words.40 in folder (the current
   folder for null or ""); a missing length is empty, so a folder without
   any file gives an empty set. folder may also name a database archive
   (a file, not a folder, whatever its name): its entries, as
   zvdb_words_add_zip adds them, and ZVDB_BAD_FILE for a file that is no
   such archive. ZVDB_READ_ERROR (errno says why, *words null) for a folder
   that is not there (ENOENT), and for a words.N that is there but cannot
   be read: anything but a regular file is refused unread (EISDIR for a
   folder, EINVAL for a FIFO, a device or a socket, as for an archive's
   name); ZVDB_NO_MEMORY. */
ZVDB_API zvdb_status zvdb_words_open(zvdb_words **words, const char *folder);
/* The lengths of zvdb_words_open_lengths: bit n - 1 for words.n. */
#define ZVDB_LENGTH_BIT(n) (1ULL << ((n) - 1))
#define ZVDB_ALL_LENGTHS ((1ULL << ZVDB_MAX_LENGTH) - 1)
/* zvdb_words_open of the files of the lengths given alone (the others are
   neither read nor checked, and have no entries): what a program that asks
   one question reads. zvdb_words_open is this with ZVDB_ALL_LENGTHS. */
ZVDB_API zvdb_status zvdb_words_open_lengths(zvdb_words **words, const char *folder, unsigned long long lengths);
/* The entries of that length, every one as stored (duplicates too); for
   length 0, of all lengths; 0 for any other length. */
ZVDB_API size_t zvdb_words_count(const zvdb_words *words, int length);
/* 1 and the entry at index (from 0) of that length, in file order (index i
   is zvunpack's line i + 1), in *text and *size: valid until the set is
   changed or freed. 0, leaving them as they are, past the end or for a
   length outside 1..40. */
ZVDB_API int zvdb_words_get(const zvdb_words *words, int length, size_t index, const char **text, size_t *size);
#define ZVDB_EXACT 0      /* letters, their case and the modifiers all as the entry's */
#define ZVDB_ANY_CASE 1   /* the same, case aside */
#define ZVDB_LETTERS 2    /* the letters alone: case, spaces, apostrophes and hyphens aside */
/* 1 when the word, folded as zvdb_fold folds it, is an entry under match;
   0 when not, for a word zvdb_fold refuses, and for another match. word
   may be null when size is 0. */
ZVDB_API int zvdb_words_contains(const zvdb_words *words, const char *word, size_t size, int match);
/* Called with each entry found (its text valid during the call); return 0
   to stop. */
typedef int (*zvdb_found)(void *context, const char *text, size_t size);
/* The entries that fit pattern (a string), one character a square: a
   letter (A to Z, case aside) or '?' for any letter; an entry's spaces,
   apostrophes and hyphens take no square ("rock 'n' roll" fits
   "r??kn?o?l"). A pattern of anything else, of no square or of more than
   40 matches nothing. Each distinct text once, in file order, to found
   (with context); returns how many were reported, and stops when found
   returns 0 (that one counted). found may be null: then it counts. */
ZVDB_API size_t zvdb_words_match(const zvdb_words *words, const char *pattern, zvdb_found found, void *context);
/* zvdb_words_match of the size bytes at pattern, which need not be
   terminated: a null byte among them is a character that no square is, so
   such a pattern matches nothing. pattern may be null when size is 0. */
ZVDB_API size_t zvdb_words_match_n(const zvdb_words *words, const char *pattern, size_t size, zvdb_found found,
                                   void *context);
/* The entries made of letters (a string; case aside, accents taken off as
   the fold takes them; anything but a letter is left out) and blanks
   squares that any letter fills (0 or more). whole nonzero: the entries
   whose letters are exactly those letters and as many others as there are
   blanks. whole zero (a rack): the entries whose letters can all be taken
   from them, of any length, the longest first. Each distinct text once,
   length by length, in file order within a length; found, its return and
   the count as zvdb_words_match's. letters of more than 1022 bytes, or
   blanks below 0, find nothing; blanks beyond what the longest entry
   needs (up to INT_MAX) are enough blanks for any entry. */
ZVDB_API size_t zvdb_words_anagrams(const zvdb_words *words, const char *letters, int blanks, int whole,
                                    zvdb_found found, void *context);
/* zvdb_words_anagrams of the size bytes at letters, which need not be
   terminated: a null byte among them is left out as any other character
   that is not a letter ("mai\0son" has the letters of "maison"). letters
   may be null when size is 0. */
ZVDB_API size_t zvdb_words_anagrams_n(const zvdb_words *words, const char *letters, size_t size, int blanks,
                                      int whole, zvdb_found found, void *context);
/* Frees the set and every text it gave; null is allowed. */
ZVDB_API void zvdb_words_free(zvdb_words *words);

/* A database in one file: a zip archive (zvdb(5)) of the files words.1 ...
   words.40, each stored as it is, with its CRC-32. */

/* The CRC-32 of zip, gzip and PNG (reflected, polynomial 0xEDB88320, all
   ones in and out) of the size bytes at data, continuing crc, the CRC-32
   of the bytes before them (0 for none): zvdb_crc32(zvdb_crc32(0, a, n),
   b, m) is the CRC-32 of a's n bytes then b's m. Only the low 32 bits of
   crc are read; the result is below 2^32. */
ZVDB_API unsigned long zvdb_crc32(unsigned long crc, const void *data, size_t size);

/* Verifies the size bytes at archive as a database archive and gives its
   entries, pointers into archive (no copy): data[n - 1] and sizes[n - 1]
   are words.n's bytes, data[n - 1] null and sizes[n - 1] 0 where there is
   no words.n. Verified: the end of central directory (Zip64's too), every
   central and local header and their agreement, each entry named words.1
   to words.40 once, stored (method 0), not encrypted, its sizes, its
   place within the archive apart from the others, and its CRC-32.
   ZVDB_BAD_FILE otherwise, with every data[] null and sizes[] 0. detail
   may be null; else *detail is set to a static line of English: what was
   wrong, or "" for ZVDB_OK. */
ZVDB_API zvdb_status zvdb_zip_read(const void *archive, size_t size, const unsigned char *data[ZVDB_MAX_LENGTH],
                                   size_t sizes[ZVDB_MAX_LENGTH], const char **detail);

/* Reads size bytes of an archive from offset on into buffer, all of them:
   0, or nonzero (errno set) when it cannot. */
typedef int (*zvdb_read_at)(void *context, unsigned long long offset, void *buffer, size_t size);
/* zvdb_zip_read of an archive of archive_size bytes read through read_at
   (with context), a file say, in memory that does not grow (under 200 KiB
   whatever the archive): every byte is read and checked as there. Gives
   where each entry's bytes start in offsets[n - 1] (0 where there is no
   words.n: a local header always comes before the bytes) and their
   number in sizes[n - 1]. ZVDB_READ_ERROR when read_at fails (its errno
   kept), ZVDB_NO_MEMORY, ZVDB_BAD_FILE and *detail as zvdb_zip_read;
   offsets[] and sizes[] are then 0. */
ZVDB_API zvdb_status zvdb_zip_check(zvdb_read_at read_at, void *context, unsigned long long archive_size,
                                    unsigned long long offsets[ZVDB_MAX_LENGTH],
                                    unsigned long long sizes[ZVDB_MAX_LENGTH], const char **detail);

/* Adds the entries of the database archive held in the size bytes at data
   (zvdb_zip_read's check; nothing is added from an archive that fails
   it), each length after those the set has, as zvdb_words_add_file does.
   ZVDB_BAD_FILE, ZVDB_NO_MEMORY (the set may then hold some of the
   archive's lengths). */
ZVDB_API zvdb_status zvdb_words_add_zip(zvdb_words *words, const void *data, size_t size);

/* Writing an archive as a stream, in memory that does not grow: for each
   length present, in increasing length, the entry's local header
   (zvdb_zip_writer_entry), then the file's bytes as they are; then the
   central directory (zvdb_zip_writer_finish). The same entries give the
   same bytes on every system and run: no time (1980-01-01 00:00), no
   extra field but Zip64's, which is written where an entry or the archive
   passes 4 GiB. */
typedef struct zvdb_zip_writer zvdb_zip_writer;
/* A new writer in *zip (null on failure): ZVDB_OK or ZVDB_NO_MEMORY. */
ZVDB_API zvdb_status zvdb_zip_writer_new(zvdb_zip_writer **zip);
/* The local header of the entry words.length, of size bytes whose CRC-32
   (zvdb_crc32) is crc: *bytes points to its *bytes_size bytes, valid
   until the next call on zip. The caller writes them, then the size bytes.
   ZVDB_BAD_LENGTH for a length outside 1..40 or not above the last
   entry's, ZVDB_FINISHED after zvdb_zip_writer_finish; nothing is
   given. */
ZVDB_API zvdb_status zvdb_zip_writer_entry(zvdb_zip_writer *zip, int length, unsigned long long size,
                                           unsigned long crc, const unsigned char **bytes, size_t *bytes_size);
/* The central directory and its end, written after the last entry's
   bytes: *bytes and *bytes_size as zvdb_zip_writer_entry's. ZVDB_FINISHED
   for a second finish. */
ZVDB_API zvdb_status zvdb_zip_writer_finish(zvdb_zip_writer *zip, const unsigned char **bytes, size_t *bytes_size);
/* Frees a zip writer; null is allowed. */
ZVDB_API void zvdb_zip_writer_free(zvdb_zip_writer *zip);

/* The size of the archive of the writers' bytes (zvdb_zip_write): SIZE_MAX
   where no size_t holds it, 0 for a writer of another length at
   writers[n - 1]. */
ZVDB_API size_t zvdb_zip_size(zvdb_writer *const writers[ZVDB_MAX_LENGTH]);
/* Writes at out (room for capacity bytes) the archive of the writers:
   writers[n - 1] (null, or a finished writer of length n never cleared)
   gives words.n, with its bytes (zvdb_writer_bytes), where it has any; the
   same bytes as zvdb_zip_writer's, and as zvpack --zip writes. Stores the
   archive's size in *size. ZVDB_NO_ROOM when capacity is below it (*size
   is then the size needed, nothing written), ZVDB_BAD_LENGTH for a writer
   of another length at writers[n - 1]. */
ZVDB_API zvdb_status zvdb_zip_write(zvdb_writer *const writers[ZVDB_MAX_LENGTH], unsigned char *out, size_t capacity,
                                    size_t *size);

#ifdef __cplusplus
}
#endif

#endif
