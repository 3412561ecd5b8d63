// Fuzz target: libzvdb's word set, the fold and the spelling-out on any
// bytes. The input's first byte gives a word length (1 to 40) and how the
// rest splits: a file of that length, filled into a set, and a word (also
// asked as a pattern and as letters). Nothing may crash or touch memory
// outside its buffers; each answer is held against a plain statement: the
// set's entries are the reader's, the fold's text is within its bound and
// the reader's text of the entry written, spell-out's size is its bound.
#include "zvdb.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_words: %s\n", what);
        std::abort();
    }
}

int counting(void* context, const char*, size_t)
{
    ++*static_cast<std::size_t*>(context);
    return 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    int length = data[0] % ZVDB_MAX_LENGTH + 1;
    std::size_t split = size > 1 ? (data[0] * 131u) % size : 0;
    if (split == 0)
        split = 1;
    const std::uint8_t* file = data + 1;
    std::size_t fileSize = split - 1;
    std::string word(reinterpret_cast<const char*>(data + split), size - split);

    // The fold of the word: within its bound, and what the writer and the
    // reader make of it.
    char text[1100];
    std::size_t textSize = 0;
    zvdb_status folded = zvdb_fold(word.data(), word.size(), text, sizeof text, &textSize);
    if (folded == ZVDB_OK) {
        check(textSize <= word.size() + ZVDB_MAX_LENGTH, "fold past its bound");
        int n = zvdb_letters(word.data(), word.size());
        zvdb_writer* w = nullptr;
        check(zvdb_writer_new(&w, n) == ZVDB_OK && zvdb_writer_add(w, word.data(), word.size()) == ZVDB_OK &&
                  zvdb_writer_finish(w) == ZVDB_OK,
              "a word the fold takes and the writer does not");
        std::size_t bytesSize = 0;
        const unsigned char* bytes = zvdb_writer_bytes(w, &bytesSize);
        std::string read(zvdb_text_bound(bytesSize, n), '\0');
        std::size_t readSize = 0;
        check(zvdb_decode(bytes, bytesSize, n, read.data(), read.size(), &readSize) == ZVDB_OK, "decode");
        check(readSize == textSize + 1 && std::memcmp(read.data(), text, textSize) == 0, "fold is not the round trip");
        zvdb_writer_free(w);
    }
    std::string spelt(2 * word.size(), '\0');
    std::size_t speltSize = 0;
    check(zvdb_spell_out(word.data(), word.size(), spelt.data(), spelt.size(), &speltSize) == ZVDB_OK,
          "spell_out past 2 * size");

    // The set of the file: its entries are the reader's, and every question
    // ends within bounds.
    zvdb_words* words = nullptr;
    check(zvdb_words_new(&words) == ZVDB_OK, "zvdb_words_new");
    check(zvdb_words_add_file(words, file, fileSize, length) == ZVDB_OK, "add_file");
    zvdb_reader* reader = nullptr;
    check(zvdb_reader_new(&reader, file, fileSize, length) == ZVDB_OK, "reader");
    const char* entry;
    std::size_t entrySize, i = 0;
    while (zvdb_reader_next(reader, &entry, &entrySize)) {
        const char* got;
        std::size_t gotSize;
        check(zvdb_words_get(words, length, i, &got, &gotSize) == 1 && gotSize == entrySize &&
                  std::memcmp(got, entry, entrySize) == 0,
              "the set's entry is not the reader's");
        if (i % 17 == 0)
            check(zvdb_words_contains(words, entry, entrySize, ZVDB_LETTERS) ||
                      std::memchr(entry, '?', entrySize) || zvdb_letters(entry, entrySize) != length,
                  "an entry the set does not contain");
        ++i;
    }
    zvdb_reader_free(reader);
    check(zvdb_words_count(words, length) == i && zvdb_words_count(words, 0) == i, "count");
    for (int match : {ZVDB_EXACT, ZVDB_ANY_CASE, ZVDB_LETTERS})
        zvdb_words_contains(words, word.data(), word.size(), match);
    std::string pattern(word.c_str());  // up to its first 0 byte
    std::size_t found = 0;
    zvdb_words_match(words, pattern.c_str(), counting, &found);
    check(found <= i, "match reports more than the set holds");
    found = 0;
    zvdb_words_anagrams(words, pattern.c_str(), data[0] % 4, data[0] & 4, counting, &found);
    check(found <= i, "anagrams report more than the set holds");
    // The sized calls over the whole word, null bytes too: a pattern that
    // holds one matches nothing, and letters leave it out.
    found = 0;
    std::size_t matched = zvdb_words_match_n(words, word.data(), word.size(), counting, &found);
    check(found == matched && found <= i && (word.size() == pattern.size() || found == 0), "match_n");
    found = 0;
    zvdb_words_anagrams_n(words, word.data(), word.size(), data[0] % 4, data[0] & 4, counting, &found);
    check(found <= i, "anagrams_n report more than the set holds");
    zvdb_words_free(words);
    return 0;
}
