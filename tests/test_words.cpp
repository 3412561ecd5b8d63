// The fold, the spelling-out and the word set through libzvdb's C interface,
// linked as a program links the shared library: tables of cases for each
// call, every fold held against what zvpack and zvunpack make of the same
// line, and every question asked of a set held against a plain scan of
// zvunpack's output on each Debian word list installed; two threads asking
// one set.
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <set>
#include <sstream>
#include <thread>
#include <unordered_set>

#ifndef _WIN32
#include <sys/stat.h>
#endif

using namespace zvtest;

namespace {

// Ties a zvdb_words handle to a unique_ptr, so a set is freed when its test returns early from a
// failed ASSERT too. The plain zvdb_words pointers used further down have no such owner and each
// need their own zvdb_words_free.
struct WordsDeleter {
    void operator()(zvdb_words* w) const { zvdb_words_free(w); }
};
using Words = std::unique_ptr<zvdb_words, WordsDeleter>;

// "#" and a status's number, in place of a text.
std::string refused(zvdb_status status)
{
    // The leading '#' is how callers tell a refusal from a text: the Debian list test looks at
    // text[0] alone. This works because a fold holds letters, spaces, apostrophes and hyphens, so
    // no folded entry can begin with '#'.
    std::string text = "#";
    text += std::to_string(status);
    return text;
}

// The text zvdb_fold gives, or "#" and the status's number.
std::string folded(const std::string& entry)
{
    // Room for any line that is not refused: a line has at most 1022 bytes and a fold at most 40
    // more than its line, so 1062 bytes are enough. A longer line comes back as ZVDB_TOO_LONG, not
    // ZVDB_NO_ROOM.
    char text[1100];
    size_t size = 0;
    zvdb_status status = zvdb_fold(entry.data(), entry.size(), text, sizeof text, &size);
    if (status != ZVDB_OK)
        return refused(status);
    return std::string(text, size);
}

std::string spelt(const std::string& entry)
{
    // Twice the entry is enough room because the worst case is a single ISO 8859-1 byte that
    // becomes two letters: 0xDF 0xDF, two bytes, gives "ssss", four. In UTF-8 the same letter
    // already takes two bytes and does not grow.
    std::string out(2 * entry.size(), '\0');
    size_t size = 0;
    EXPECT_EQ(zvdb_spell_out(entry.data(), entry.size(), out.data(), out.size(), &size), ZVDB_OK);
    out.resize(size);
    return out;
}

// The text a writer and a reader make of an entry, as zvpack and zvunpack
// do: "#" and the writer's status when it refuses it.
std::string roundTrip(const std::string& entry)
{
    // The letter count picks the database length, and a writer exists for 1 to 40 only. An entry
    // outside that range has no file to go through, so the result is zvdb_fold's own, and
    // comparing the two in the caller then shows nothing new.
    int n = zvdb_letters(entry.data(), entry.size());
    if (n < 1 || n > ZVDB_MAX_LENGTH)
        return folded(entry);  // the statuses are held by the table itself
    zvdb_writer* w = nullptr;
    EXPECT_EQ(zvdb_writer_new(&w, n), ZVDB_OK);
    // The status is kept and looked at last. A refused entry still goes through finish, decode and
    // free, which holds that a writer that took nothing finishes and decodes without error, and
    // leaves no writer behind on the early return.
    zvdb_status status = zvdb_writer_add(w, entry.data(), entry.size());
    EXPECT_EQ(zvdb_writer_finish(w), ZVDB_OK);
    size_t size = 0;
    const unsigned char* bytes = zvdb_writer_bytes(w, &size);
    // The bytes are reached through the writer and nothing here releases them separately, so they
    // are decoded into text before zvdb_writer_free.
    std::string text(zvdb_text_bound(size, n), '\0');
    size_t textSize = 0;
    EXPECT_EQ(zvdb_decode(bytes, size, n, text.data(), text.size(), &textSize), ZVDB_OK);
    zvdb_writer_free(w);
    if (status != ZVDB_OK)
        return refused(status);
    // Reached only for an accepted entry, whose line ends in a newline, so textSize is at least 1
    // here. For a refused one the text could be empty and textSize - 1 would wrap around, which is
    // why the status is checked first.
    EXPECT_EQ(text[textSize - 1], '\n');
    return text.substr(0, textSize - 1);
}

std::string latin1(std::initializer_list<int> values) { return bytes(values); }

// An 'a' and spaces, size bytes in all.
std::string aThenSpaces(std::size_t size)
{
    // The size must be at least 1, as the first byte is overwritten. The line folds to "a" however
    // long it is, since spaces after the last letter are dropped, so it tests the limit on bytes
    // apart from the limit on letters.
    std::string line(size, ' ');
    line[0] = 'a';
    return line;
}

// Input as a player types it, in UTF-8 unless said: accents, typographic
// apostrophes, capitals, and what the fold refuses.
TEST(Fold, PlayerInput)
{
    const std::string tooLong = refused(ZVDB_TOO_LONG), none = refused(ZVDB_NO_LETTERS);
    // Apostrophes, hyphens and spaces survive only before a letter: " 'tis" keeps its leading
    // ones, "apple-" loses its hyphen and "21st-century" keeps it because a c follows. Letters
    // without a base letter vanish, so "Straße" gives "Strae". The last two rows stand on either
    // side of the limit of 1022 bytes a line, with one letter each.
    struct Case {
        std::string entry, text;
    } cases[] = {
        {"Crème", "Creme"},
        {"CRÈME BRÛLÉE", "CREME BRULEE"},
        {"crème brûlée", "creme brulee"},
        {"can’t", "can't"},
        {"l’été", "l'ete"},
        {"rock ’n’ roll", "rock 'n' roll"},
        {"Jean-Paul", "Jean-Paul"},
        {"Škoda", "Skoda"},
        {"Œuvre", "OEuvre"},
        {"Straße", "Strae"},
        {"Ærøskøbing", "roskobing"},
        {"21st-century", "st-century"},
        {"apple-", "apple"},
        {" 'tis", " 'tis"},
        {"a  b", "a  b"},
        {"naïve", "naive"},
        {latin1({'c', 'a', 'f', 0xE9}), "cafe"},      // ISO 8859-1
        {latin1({0xC9, 'T', 0xC9}), "ETE"},           // ISO 8859-1 capitals
        {latin1({0x8A, 'k', 'o', 'd', 'a'}), "Skoda"},  // Windows-1252
        {"", none},
        {"1984", none},
        {"’", none},
        {std::string(40, 'a'), std::string(40, 'a')},
        {std::string(41, 'a'), tooLong},
        {aThenSpaces(1022), "a"},
        {aThenSpaces(1023), tooLong},
    };
    // Each entry takes two ways to the same text: straight through zvdb_fold, and coded by a
    // writer and decoded again. A change to the fold that reaches one way and not the other shows
    // here.
    for (const Case& c : cases) {
        EXPECT_EQ(folded(c.entry), c.text) << c.entry;
        EXPECT_EQ(roundTrip(c.entry), c.text) << c.entry;
    }
}

TEST(Fold, SizesAndRoom)
{
    char text[8];
    // 99 is none of the sizes expected below, so a call that fails without setting the size cannot
    // pass by accident. "Crème" is 6 bytes in UTF-8 and folds to 5. A call without enough room
    // still reports those 5, with a null buffer too, and 5 bytes are just enough because no
    // terminating null is written.
    size_t size = 99;
    EXPECT_EQ(zvdb_fold("Crème", 6, nullptr, 0, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(zvdb_fold("Crème", 6, text, 4, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(size, 5u);
    EXPECT_EQ(zvdb_fold("Crème", 6, text, 5, &size), ZVDB_OK);
    EXPECT_EQ(std::string(text, size), "Creme");
    // A null entry of size 0 counts as an empty one: it is refused for having no letters, and its
    // size is set to 0.
    EXPECT_EQ(zvdb_fold(nullptr, 0, text, sizeof text, &size), ZVDB_NO_LETTERS);
    EXPECT_EQ(size, 0u);
    // The bound the header gives: size + 40, for the UTF-8 line whose
    // spelling grows the most (each Roman numeral eight of three bytes is
    // four capitals).
    std::string eights;
    // Ten numerals are 30 bytes of UTF-8 and spell 40 letters, exactly the most an entry may have;
    // an eleventh would make it too long. The bound is then 30 + 40 = 70 bytes, well above the 40
    // written.
    for (int i = 0; i < 10; ++i)
        eights += "\u2167";
    std::string big(eights.size() + ZVDB_MAX_LENGTH, '\0');
    EXPECT_EQ(zvdb_fold(eights.data(), eights.size(), big.data(), big.size(), &size), ZVDB_OK);
    std::string viii;
    for (int i = 0; i < 10; ++i)
        viii += "VIII";
    EXPECT_EQ(std::string(big.data(), size), viii);
    EXPECT_LE(size, eights.size() + ZVDB_MAX_LENGTH);
}

TEST(SpellOut, BothEncodings)
{
    // The answer stays in the encoding of the entry: the ø of "Ærøskøbing" is left as it was, in
    // two bytes or in one. A capital becomes two capitals whatever follows it, hence
    // "AErøskøbing". What matters is whether the whole entry reads as UTF-8: a lone 0xC3 does not,
    // so it is taken as ISO 8859-1 and comes back unchanged.
    struct Case {
        std::string entry, spelt;
    } cases[] = {
        {"Straße", "Strasse"},
        {"Ærøskøbing", "AErøskøbing"},
        {"Encyclopædia", "Encyclopaedia"},
        {"Þórr", "THórr"},
        {"þing", "thing"},
        {"ẞ", "ẞ"},  // beyond ISO 8859-1: as it is
        {"café", "café"},
        {"ß€", "ss€"},
        {latin1({'S', 't', 'r', 'a', 0xDF, 'e'}), "Strasse"},
        {latin1({0xC6, 'r', 0xF8}), latin1({'A', 'E', 'r', 0xF8})},
        {latin1({0xDE, 0xE6, 0xFE}), "THaeth"},
        {latin1({0xDF, 0xDF}), "ssss"},
        {"plain", "plain"},
        {"", ""},
        {latin1({0xC3}), latin1({0xC3})},  // not UTF-8, not a letter spelt out
    };
    for (const Case& c : cases)
        EXPECT_EQ(spelt(c.entry), c.spelt) << c.entry;
    size_t size = 0;
    // As with zvdb_fold, a refusal for lack of room reports the size needed, so a caller can ask
    // with a null buffer first and allocate after.
    EXPECT_EQ(zvdb_spell_out("ß", 2, nullptr, 0, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(size, 2u);
    char out[3];
    // 0xDF followed by a plain letter is not UTF-8, so it is read as one ISO 8859-1 byte and the
    // two bytes grow to "ssa", three. The literal is split because the hex escape would otherwise
    // swallow the 'a'.
    EXPECT_EQ(zvdb_spell_out("\xDF" "a", 2, out, 2, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(size, 3u);
    EXPECT_EQ(zvdb_spell_out(nullptr, 0, nullptr, 0, &size), ZVDB_OK);
    EXPECT_EQ(size, 0u);
}

// A set of the files a writer makes of entries, by length.
Words setOf(const std::vector<std::string>& entries)
{
    // One writer a length, each keeping its entries in the order given, repeats included, which is
    // the file order the tests expect. Entries must have 1 to 40 letters, as no writer can be made
    // for another count. The map hands the files to the set from the shortest length up.
    std::map<int, zvdb_writer*> writers;
    for (const std::string& e : entries) {
        int n = zvdb_letters(e.data(), e.size());
        // The check must come before writers[n] is used, since that expression itself inserts a
        // null pointer for a new length, which zvdb_writer_new then fills in.
        if (!writers.count(n)) {
            EXPECT_EQ(zvdb_writer_new(&writers[n], n), ZVDB_OK);
        }
        EXPECT_EQ(zvdb_writer_add(writers[n], e.data(), e.size()), ZVDB_OK) << e;
    }
    zvdb_words* w = nullptr;
    EXPECT_EQ(zvdb_words_new(&w), ZVDB_OK);
    for (auto& [n, writer] : writers) {
        EXPECT_EQ(zvdb_writer_finish(writer), ZVDB_OK);
        size_t size = 0;
        const unsigned char* bytes = zvdb_writer_bytes(writer, &size);
        EXPECT_EQ(zvdb_words_add_file(w, bytes, size, n), ZVDB_OK);
        // The writer can go at once because the set took its own copy of the bytes when the file
        // was added.
        zvdb_writer_free(writer);
    }
    return Words(w);
}

int collect(void* context, const char* text, size_t size)
{
    // The text is copied into the vector, so nothing depends on how long the pointer given to the
    // callback stays good. Returning 1 asks for the next entry; 0 would end the search.
    static_cast<std::vector<std::string>*>(context)->emplace_back(text, size);
    return 1;
}

std::vector<std::string> matching(const zvdb_words* w, const std::string& pattern)
{
    std::vector<std::string> found;
    // The pattern goes in as a C string and so ends at its first null byte; patterns that hold one
    // need zvdb_words_match_n. The search is run twice, as the count returned must be the same
    // with a callback and without.
    size_t n = zvdb_words_match(w, pattern.c_str(), collect, &found);
    EXPECT_EQ(n, found.size());
    EXPECT_EQ(zvdb_words_match(w, pattern.c_str(), nullptr, nullptr), n) << "count without a callback";
    return found;
}

std::vector<std::string> anagramsOf(const zvdb_words* w, const std::string& letters, int blanks, int whole)
{
    std::vector<std::string> found;
    size_t n = zvdb_words_anagrams(w, letters.c_str(), blanks, whole, collect, &found);
    EXPECT_EQ(n, found.size());
    return found;
}

// The tests below spell out their results in this order, so adding, removing or moving an entry
// changes what they expect. It has one exact repeat (apple), entries that differ in case or
// modifiers alone, and anagrams, so that each kind of match gives a different answer.
const std::vector<std::string> small = {"apple", "Apple", "apple", "ample", "a-p-p-l-e", "rock 'n' roll", "Rock 'n' Roll",
                                        "listen", "silent", "enlist", "tinsel", "Lisbon", "can't", "cant", "Cant",
                                        "a", "I", "it", "tile", "tiles", "stile", "islet"};

TEST(Words, CountAndGetInFileOrder)
{
    Words w = setOf(small);
    // To zvdb_words_count, length 0 means all lengths together, while a length out of range holds
    // no entries and is no error.
    EXPECT_EQ(zvdb_words_count(w.get(), 0), small.size());
    EXPECT_EQ(zvdb_words_count(w.get(), 5), 8u);
    EXPECT_EQ(zvdb_words_count(w.get(), 41), 0u);
    EXPECT_EQ(zvdb_words_count(w.get(), -1), 0u);
    const char* text = nullptr;
    size_t size = 0;
    std::vector<std::string> five;
    // zvdb_words_get returns 0 past the last entry, which ends the loop. Unlike a pattern search
    // it gives repeats as they stand in the file, so apple appears twice among the eight.
    for (size_t i = 0; zvdb_words_get(w.get(), 5, i, &text, &size); ++i)
        five.emplace_back(text, size);
    EXPECT_EQ(five, (std::vector<std::string>{"apple", "Apple", "apple", "ample", "a-p-p-l-e", "tiles", "stile", "islet"}));
    // The 0 that means all lengths to zvdb_words_count is no length here. A length in range
    // without entries, such as 3, gives 0 as well.
    EXPECT_EQ(zvdb_words_get(w.get(), 0, 0, &text, &size), 0);
    EXPECT_EQ(zvdb_words_get(w.get(), 41, 0, &text, &size), 0);
    EXPECT_EQ(zvdb_words_get(w.get(), 3, 0, &text, &size), 0);
}

TEST(Words, ContainsUnderEachMatch)
{
    Words w = setOf(small);
    // The word asked is folded first, then compared more loosely from column to column: the folded
    // text itself, the text without regard to case, and the letters alone without modifiers.
    // "apple-" folds to "apple" and is found exactly; "a p p l e" keeps its spaces and is found by
    // its letters alone. A word that cannot be folded is found under none of them.
    struct Case {
        std::string word;
        int exact, anyCase, letters;
    } cases[] = {
        {"apple", 1, 1, 1},
        {"APPLE", 0, 1, 1},
        {"Apple", 1, 1, 1},
        {"apple-", 1, 1, 1},  // folds to apple
        {"a-p-p-l-e", 1, 1, 1},
        {"A-P-P-L-E", 0, 1, 1},
        {"a p p l e", 0, 0, 1},
        {"ample", 1, 1, 1},
        {"ampel", 0, 0, 0},
        {"rock ’n’ roll", 1, 1, 1},
        {"rock 'n' roll", 1, 1, 1},
        {"ROCK 'N' ROLL", 0, 1, 1},
        {"rocknroll", 0, 0, 1},
        {"Rock-n-Roll", 0, 0, 1},
        {"can’t", 1, 1, 1},
        {"CANT", 0, 1, 1},
        {"cant", 1, 1, 1},
        {"Lisbon", 1, 1, 1},
        {"lisbon", 0, 1, 1},
        {"Lísbon", 1, 1, 1},
        {"i", 0, 1, 1},
        {"A", 0, 1, 1},
        {"it's", 0, 0, 0},
        {"i't", 0, 0, 1},
        {"", 0, 0, 0},
        {"1984", 0, 0, 0},
        {std::string(41, 'a'), 0, 0, 0},
        {"zebra", 0, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(zvdb_words_contains(w.get(), c.word.data(), c.word.size(), ZVDB_EXACT), c.exact) << c.word;
        EXPECT_EQ(zvdb_words_contains(w.get(), c.word.data(), c.word.size(), ZVDB_ANY_CASE), c.anyCase) << c.word;
        EXPECT_EQ(zvdb_words_contains(w.get(), c.word.data(), c.word.size(), ZVDB_LETTERS), c.letters) << c.word;
        // 3 is passed as a fourth kind of match and must find nothing, even for a word that the
        // three calls above find.
        EXPECT_EQ(zvdb_words_contains(w.get(), c.word.data(), c.word.size(), 3), 0) << c.word;
    }
    EXPECT_EQ(zvdb_words_contains(w.get(), nullptr, 0, ZVDB_LETTERS), 0);
}

TEST(Words, PatternsAndAnagramsWithBlanks)
{
    Words w = setOf(small);
    using V = std::vector<std::string>;
    struct MatchCase {
        std::string pattern;
        V found;
    } patterns[] = {
        {"a?p?e", {"apple", "Apple", "ample", "a-p-p-l-e"}},
        {"A?P?E", {"apple", "Apple", "ample", "a-p-p-l-e"}},
        {"r??kn?o?l", {"rock 'n' roll", "Rock 'n' Roll"}},
        {"????", {"can't", "cant", "Cant", "tile"}},
        {"?", {"a", "I"}},
        {"i", {"I"}},
        {"zzzzz", {}},
        {"", {}},
        {"a?p?é", {}},
        {"a.p.e", {}},
        {"ca'nt", {}},
        {std::string(41, '?'), {}},
    };
    for (const MatchCase& c : patterns)
        EXPECT_EQ(matching(w.get(), c.pattern), c.found) << c.pattern;

    // Every distinct text of the set, as a rack of enough blanks finds them.
    const V everyText = {"rock 'n' roll", "Rock 'n' Roll", "listen", "silent", "enlist", "tinsel", "Lisbon",
                         "apple", "Apple", "ample", "a-p-p-l-e", "tiles", "stile", "islet",
                         "can't", "cant", "Cant", "tile", "it", "a", "I"};
    // Results come longest length first and in file order within a length, so the order of each
    // row matters. "pale" with one blank reaches apple, the blank standing for the second p, but
    // not tile, which needs both t and i; two blanks reach it. Bytes in the rack that are not
    // letters are ignored, and a negative number of blanks finds nothing.
    struct AnagramCase {
        std::string letters;
        int blanks, whole;
        V found;
    } anagrams[] = {
        {"silent", 0, 1, {"listen", "silent", "enlist", "tinsel"}},
        {"SILENT", 0, 1, {"listen", "silent", "enlist", "tinsel"}},
        {"s-i-l-e-n-t!", 0, 1, {"listen", "silent", "enlist", "tinsel"}},
        {"silen", 1, 1, {"listen", "silent", "enlist", "tinsel"}},
        {"lisbo", 1, 1, {"Lisbon"}},
        {"", 1, 1, {"a", "I"}},
        {"tiles", 0, 1, {"tiles", "stile", "islet"}},
        {"ilt", 1, 1, {"tile"}},
        {"tile", 0, 0, {"tile", "it", "I"}},
        {"tiles", 0, 0, {"tiles", "stile", "islet", "tile", "it", "I"}},
        {"til", 1, 0, {"tile", "it", "a", "I"}},
        {"pale", 1, 0, {"apple", "Apple", "ample", "a-p-p-l-e", "a", "I"}},
        {"pale", 2, 0, {"apple", "Apple", "ample", "a-p-p-l-e", "tile", "it", "a", "I"}},
        {"ppale", 0, 0, {"apple", "Apple", "a-p-p-l-e", "a"}},
        {"nact", 0, 0, {"can't", "cant", "Cant", "a"}},
        {"xyz", 0, 0, {}},
        {"", 0, 0, {}},
        {"silent", -1, 0, {}},
        {std::string(40, 'a'), 1, 1, {}},
        // Blanks beyond any entry's need are enough blanks, on every build
        // (a + INT_MAX overflows a 32-bit long).
        {"a", INT_MAX, 0, everyText},
        {"", INT_MAX, 0, everyText},
        {"a", INT_MAX - 1, 0, everyText},
        {"a", 41, 0, everyText},
        {"a", INT_MAX, 1, {}},
        {"a", 39, 1, {}},
        {std::string(41, 'a'), INT_MAX, 0, everyText},
    };
    for (const AnagramCase& c : anagrams)
        EXPECT_EQ(anagramsOf(w.get(), c.letters, c.blanks, c.whole), c.found)
            << c.letters << " blanks " << c.blanks << " whole " << c.whole;
    // With no entry at all, even the largest number of blanks finds nothing, whether whole is
    // asked or not.
    Words empty = setOf({});
    for (int whole : {0, 1})
        EXPECT_EQ(anagramsOf(empty.get(), "a", INT_MAX, whole), V{});

    // The sized calls take every byte given, a null byte too (no square, and
    // left out of letters), and read no byte past them.
    struct SizedCase {
        // The strings with null bytes are built with an explicit size, as the plain literal would
        // end at the first one. The bool chooses the call: true asks the text as a pattern, false
        // as the letters of a whole anagram without blanks.
        std::string text;
        bool pattern;
        V found;
    } sized[] = {
        {std::string("a?p?e\0", 6), true, {}},
        {std::string("a?\0?e", 5), true, {}},
        {"a?p?eX", true, {}},
        {std::string("sil\0ent", 7), false, {"listen", "silent", "enlist", "tinsel"}},
        {std::string("\0\0tile", 6), false, {"tile"}},
    };
    for (const SizedCase& c : sized) {
        std::vector<std::string> found;
        std::size_t n = c.pattern ? zvdb_words_match_n(w.get(), c.text.data(), c.text.size(), collect, &found)
                                  : zvdb_words_anagrams_n(w.get(), c.text.data(), c.text.size(), 0, 1, collect, &found);
        EXPECT_EQ(found, c.found) << c.text;
        EXPECT_EQ(n, found.size());
    }
    const char* five = "a?p?eX";  // its first 5 bytes alone
    // Four are apple, Apple, ample and a-p-p-l-e. Had the X been read too, the pattern would have
    // six squares and find nothing.
    EXPECT_EQ(zvdb_words_match_n(w.get(), five, 5, nullptr, nullptr), 4u);
    EXPECT_EQ(zvdb_words_anagrams_n(w.get(), "tilesX", 5, 0, 1, nullptr, nullptr), 3u);
    EXPECT_EQ(zvdb_words_match_n(w.get(), nullptr, 0, nullptr, nullptr), 0u);
    // Null letters of size 0 are an empty rack, not an error: with one blank, whole, it finds the
    // two one-letter entries, a and I.
    EXPECT_EQ(zvdb_words_anagrams_n(w.get(), nullptr, 0, 1, 1, nullptr, nullptr), 2u);
}

// Runs of 64 entries, all their letters alone or not, repeats among them
// and across files added one after the other: every pattern finds each
// distinct entry that fits once, in file order.
TEST(Words, MatchOverRunsOfEntries)
{
    // Every entry has five letters, so all 300 belong to one length. A repeat copies entry i / 2,
    // which is already there because i is at least 3. The two entries set by hand come after that
    // step and replace whatever it chose: they have the same letters, abcxa, but are different
    // texts, so a pattern must find both.
    std::vector<std::string> entries;
    for (int i = 0; i < 300; ++i) {
        std::string e = {char('a' + i % 3), char('a' + i / 3 % 5), char('a' + i / 15 % 7), 'x', char('a' + i % 11)};
        if (i % 7 == 3)
            e = entries[static_cast<std::size_t>(i / 2)];  // a repeat
        if (i == 150)
            e = "ab-cxa";
        if (i == 151)
            e = "Ab cxa";
        entries.push_back(e);
    }
    // The set searched starts with the first 100 entries in one file. The second set is just a
    // source: its entries are read back one by one and added below, which makes 201 files of one
    // length.
    Words w = setOf(std::vector<std::string>(entries.begin(), entries.begin() + 100));
    Words rest = setOf(std::vector<std::string>(entries.begin() + 100, entries.end()));
    for (int n : {5}) {
        const char* text;
        size_t size;
        for (size_t i = 0; zvdb_words_get(rest.get(), n, i, &text, &size); ++i) {
            // Codes the one entry as a file of its own. The bytes are copied into a string before
            // the writer is freed, and that copy is what the set is given.
            std::string file = [&] {
                zvdb_writer* writer = nullptr;
                EXPECT_EQ(zvdb_writer_new(&writer, n), ZVDB_OK);
                EXPECT_EQ(zvdb_writer_add(writer, text, size), ZVDB_OK);
                EXPECT_EQ(zvdb_writer_finish(writer), ZVDB_OK);
                size_t k = 0;
                const unsigned char* b = zvdb_writer_bytes(writer, &k);
                std::string bytes(reinterpret_cast<const char*>(b), k);
                zvdb_writer_free(writer);
                return bytes;
            }();
            ASSERT_EQ(zvdb_words_add_file(w.get(), file.data(), file.size(), n), ZVDB_OK);  // one entry a file
        }
    }
    ASSERT_EQ(zvdb_words_count(w.get(), 5), entries.size());
    for (std::string pattern : {"?????", "a????", "??c?a", "ab?xa", "AB?XA", "???x?", "????k", "zzzzz"}) {
        // Works out the answer without the library: letters in lower case without modifiers,
        // compared square by square. A repeat is judged by the whole text, so "ab-cxa" and "Ab
        // cxa" both stay, and each text keeps the place where it first occurs.
        std::vector<std::string> want;
        std::set<std::string> seen;
        for (const std::string& e : entries) {
            std::string letters;
            for (char c : e)
                if (c != '-' && c != ' ')
                    letters += static_cast<char>(c | 0x20);
            bool fit = true;
            for (size_t i = 0; i < 5; ++i)
                fit = fit && (pattern[i] == '?' || (pattern[i] | 0x20) == letters[i]);
            if (fit && seen.insert(e).second)
                want.push_back(e);
        }
        EXPECT_EQ(matching(w.get(), pattern), want) << pattern;
    }
}

TEST(Words, FoundStopsTheSearch)
{
    Words w = setOf(small);
    int calls = 0;
    // Returns 0 at the first entry. That entry still counts, so each search answers 1, and the two
    // searches share the counter, which ends at 2. The lambda captures nothing, so it converts to
    // the plain function pointer the C interface takes.
    auto once = [](void* context, const char*, size_t) {
        ++*static_cast<int*>(context);
        return 0;
    };
    EXPECT_EQ(zvdb_words_match(w.get(), "?????", once, &calls), 1u);
    EXPECT_EQ(zvdb_words_anagrams(w.get(), "tiles", 0, 0, once, &calls), 1u);
    EXPECT_EQ(calls, 2);
}

TEST(Words, FilesAddUpAndBadOnesAreRefused)
{
    Words w = setOf({"apple"});
    zvdb_writer* writer = nullptr;
    ASSERT_EQ(zvdb_writer_new(&writer, 5), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_add(writer, "Apple", 5), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_add(writer, "apple", 5), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_finish(writer), ZVDB_OK);
    size_t size = 0;
    const unsigned char* bytes = zvdb_writer_bytes(writer, &size);
    std::string copy(reinterpret_cast<const char*>(bytes), size);
    ASSERT_EQ(zvdb_words_add_file(w.get(), copy.data(), copy.size(), 5), ZVDB_OK);
    copy.assign(copy.size(), 'x');  // the set has its own copy
    zvdb_writer_free(writer);
    EXPECT_EQ(zvdb_words_add_file(w.get(), bytes, 0, 0), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_words_add_file(w.get(), bytes, 0, 41), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_words_add_file(w.get(), nullptr, 0, 7), ZVDB_OK);  // an empty file: no entry
    EXPECT_EQ(zvdb_words_count(w.get(), 5), 3u);
    EXPECT_EQ(zvdb_words_count(w.get(), 7), 0u);
    // The count of 3 includes the repeat of apple, while a pattern gives each distinct text once,
    // in the order the files were added.
    EXPECT_EQ(matching(w.get(), "apple"), (std::vector<std::string>{"apple", "Apple"}));
    EXPECT_EQ(zvdb_words_contains(w.get(), "Apple", 5, ZVDB_EXACT), 1);
    const char* text;
    ASSERT_EQ(zvdb_words_get(w.get(), 5, 2, &text, &size), 1);
    EXPECT_EQ(std::string(text, size), "apple");
    // Bytes zvpack never writes read as the reader reads them: '?' for a
    // place no byte filled, which only a '?' square or a blank fits.
    Words odd = setOf({});
    const unsigned char unfilled[] = {0x11};  // offset 1, then 'c'
    ASSERT_EQ(zvdb_words_add_file(odd.get(), unfilled, 1, 3), ZVDB_OK);
    ASSERT_EQ(zvdb_words_get(odd.get(), 3, 0, &text, &size), 1);
    EXPECT_EQ(std::string(text, size), "?c?");
    EXPECT_EQ(matching(odd.get(), "?c?"), (std::vector<std::string>{"?c?"}));
    EXPECT_EQ(matching(odd.get(), "aca"), (std::vector<std::string>{}));
    // The c covers the middle letter and each unfilled place uses up one blank, so letter and
    // blanks are all spent, as whole asks.
    EXPECT_EQ(anagramsOf(odd.get(), "c", 2, 1), (std::vector<std::string>{"?c?"}));
    EXPECT_EQ(zvdb_words_contains(odd.get(), "aca", 3, ZVDB_LETTERS), 0);
}

TEST(Words, OpenAFolder)
{
    TempDir dir;
    std::map<int, std::string> files = packList("apple\nIt\nrock 'n' roll\n", dir.path());
    ASSERT_EQ(files.size(), 3u);
    fs::path db = dir / "db";
    fs::create_directory(db);
    for (auto& [n, bytes] : files)
        writeFile(db / ("words." + std::to_string(n)), bytes);
    // The folder's name is accepted with and without a slash at its end.
    for (std::string folder : {db.string(), db.string() + "/"}) {
        zvdb_words* w = nullptr;
        ASSERT_EQ(zvdb_words_open(&w, folder.c_str()), ZVDB_OK);
        EXPECT_EQ(zvdb_words_count(w, 0), 3u);
        EXPECT_EQ(zvdb_words_contains(w, "it", 2, ZVDB_ANY_CASE), 1);
        zvdb_words_free(w);
    }
    // The lengths asked alone: the others are not read.
    zvdb_words* w = nullptr;
    // Length 7 is asked for although the folder has no words.7: a missing file is not an error, it
    // just adds no entries. The single entry counted is apple.
    ASSERT_EQ(zvdb_words_open_lengths(&w, db.string().c_str(), ZVDB_LENGTH_BIT(5) | ZVDB_LENGTH_BIT(7)), ZVDB_OK);
    EXPECT_EQ(zvdb_words_count(w, 0), 1u);
    EXPECT_EQ(zvdb_words_count(w, 5), 1u);
    EXPECT_EQ(zvdb_words_contains(w, "it", 2, ZVDB_ANY_CASE), 0);
    EXPECT_EQ(matching(w, "a?p?e"), (std::vector<std::string>{"apple"}));
    zvdb_words_free(w);
    fs::create_directory(dir / "empty");
    ASSERT_EQ(zvdb_words_open(&w, (dir / "empty").string().c_str()), ZVDB_OK);  // a folder of no file: empty
    EXPECT_EQ(zvdb_words_count(w, 0), 0u);
    EXPECT_EQ(matching(w, "?????"), (std::vector<std::string>{}));
    EXPECT_EQ(zvdb_words_contains(w, "apple", 5, ZVDB_EXACT), 0);
    zvdb_words_free(w);
    // Freeing a null set is allowed, as with free.
    zvdb_words_free(nullptr);

    // What cannot be read is refused, with errno's reason: a folder that is
    // not there or is a file, and a words.N that is anything but a regular
    // file, a FIFO too (which would keep a read waiting for a writer).
    fs::create_directory(dir / "withfolder");
    fs::create_directory(dir / "withfolder" / "words.7");
    // The error is the errno expected after the call. A folder that is not there is reported even
    // when no length is asked, so an empty set of lengths does not hide a mistyped path.
    struct Case {
        fs::path folder;
        unsigned long long lengths;
        int error;
    };
    std::vector<Case> cases = {
        {dir / "none", ZVDB_ALL_LENGTHS, ENOENT},
        {dir / "none", 0, ENOENT},
        {dir / "withfolder", ZVDB_ALL_LENGTHS, EISDIR},
        {dir / "withfolder", ZVDB_LENGTH_BIT(7), EISDIR},
    };
#ifndef _WIN32
    fs::create_directory(dir / "withfifo");
    writeFile(dir / "withfifo" / "words.5", files[5]);
    ASSERT_EQ(mkfifo((dir / "withfifo" / "words.6").string().c_str(), 0600), 0);
    cases.push_back({dir / "withfifo", ZVDB_ALL_LENGTHS, EINVAL});
    cases.push_back({dir / "withfifo", ZVDB_LENGTH_BIT(6), EINVAL});
    cases.push_back({dir / "withfifo" / "words.6", ZVDB_ALL_LENGTHS, EINVAL});  // a FIFO as the archive
    // A device is refused like the FIFO. The symbolic link is followed first: what counts is the
    // file it leads to.
    if (fs::exists("/dev/null")) {
        fs::create_directory(dir / "withdevice");
        fs::create_symlink("/dev/null", dir / "withdevice" / "words.2");
        cases.push_back({dir / "withdevice", ZVDB_ALL_LENGTHS, EINVAL});
    }
#endif
    for (const Case& c : cases) {
        // Sets w to an address that is not a set, so that the null expected below can only come
        // from the call itself. It is never read through or freed. Clearing errno likewise keeps
        // the reason of an earlier case from passing for this one.
        w = reinterpret_cast<zvdb_words*>(&db);
        errno = 0;
        EXPECT_EQ(zvdb_words_open_lengths(&w, c.folder.string().c_str(), c.lengths), ZVDB_READ_ERROR) << c.folder;
        EXPECT_EQ(errno, c.error) << c.folder;
        EXPECT_EQ(w, nullptr);
    }
    // A file in the folder's place is an archive, or refused as no archive.
    EXPECT_EQ(zvdb_words_open(&w, (db / "words.5").string().c_str()), ZVDB_BAD_FILE);
    EXPECT_EQ(w, nullptr);
    // The lengths not asked are not looked at.
    ASSERT_EQ(zvdb_words_open_lengths(&w, (dir / "withfolder").string().c_str(), ZVDB_LENGTH_BIT(5)), ZVDB_OK);
    zvdb_words_free(w);
#ifndef _WIN32
    ASSERT_EQ(zvdb_words_open_lengths(&w, (dir / "withfifo").string().c_str(), ZVDB_LENGTH_BIT(5)), ZVDB_OK);
    EXPECT_EQ(zvdb_words_count(w, 0), 1u);
    zvdb_words_free(w);
#endif
}

// The plain statement of each question, over the lines zvunpack prints.
std::string lettersKey(const std::string& text)
{
    // The key of a match on letters: lower case, modifiers left out, so "Rock 'n' Roll" gives
    // "rocknroll". A '?' is kept, as it stands for a place in the entry and dropping it would make
    // the key shorter than the entry's length.
    std::string key;
    for (unsigned char c : text)
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '?')
            key.push_back(static_cast<char>(c == '?' ? c : c | 0x20));
    return key;
}

std::string lowered(std::string text)
{
    // Changes A to Z alone, whatever the locale, and keeps modifiers, which a match in any case
    // still compares.
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 'a' - 'A');
    return text;
}

bool fits(const std::string& text, const std::string& pattern)
{
    // k is the next square to fill. The pattern fails when a letter finds no square left, and the
    // last line fails it when squares remain. A '?' in the text fits nothing but a '?' square,
    // since setting bit 0x20 leaves it as it is and makes no letter equal to it.
    std::size_t k = 0;
    for (unsigned char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '?'))
            continue;
        if (k == pattern.size())
            return false;
        char square = pattern[k++];
        if (square != '?' && (square | 0x20) != (c | 0x20))
            return false;
    }
    return k == pattern.size();
}

bool takenFrom(const std::string& text, const std::string& letters, int blanks)
{
    // The letters must be in lower case, as each letter of the text is lowered before it is looked
    // up. A letter not held costs a blank: "tile" from "ile" and one blank spends it on the t and
    // passes. Letters left over are not an obstacle, so for a whole anagram the caller must
    // restrict the scan to the length of letters and blanks together.
    int have[256] = {};
    for (unsigned char c : letters)
        ++have[c];
    for (unsigned char c : text) {
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '?'))
            continue;
        unsigned char lower = c == '?' ? c : static_cast<unsigned char>(c | 0x20);
        if (have[lower] > 0)
            --have[lower];
        else if (--blanks < 0)
            return false;
    }
    return true;
}

struct Plain {
    std::map<int, std::vector<std::string>> lines;  // zvunpack's, by length

    // The distinct lines of the lengths from longest down to shortest that
    // keep says yes to, in file order within a length.
    template <class Keep>
    std::vector<std::string> scan(int longest, int shortest, Keep keep) const
    {
        std::vector<std::string> found;
        for (int n = longest; n >= shortest; --n) {
            auto at = lines.find(n);
            if (at == lines.end())
                continue;
            // The texts seen are forgotten from length to length, which loses nothing: entries of
            // different lengths differ in their letters and cannot be the same text.
            std::unordered_set<std::string> seen;
            for (const std::string& line : at->second)
                if (keep(line) && seen.insert(line).second)
                    found.push_back(line);
        }
        return found;
    }
};

class WordsOnDebianList : public testing::TestWithParam<const char*> {};

TEST_P(WordsOnDebianList, EveryQuestionAsAPlainScanAnswersIt)
{
    std::string list = debianList(GetParam());
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/" << GetParam() << " is not installed";
    TempDir dir;
    std::map<int, std::string> files = packList(list, dir.path());
    fs::path db = dir / "db";
    fs::create_directory(db);
    // zvunpack's output first, each run forking a process still small.
    std::map<int, std::string> printed;
    for (auto& [n, bytes] : files) {
        std::string name = "words." + std::to_string(n);
        writeFile(db / name, bytes);
        Result r = run(zvunpack(), {name}, db);
        ASSERT_EQ(r.status, 0) << r.err;
        printed[n] = std::move(r.out);
    }
    Plain plain;
    for (auto& [n, text] : printed) {
        std::istringstream out(text);
        for (std::string line; std::getline(out, line);) {
            plain.lines[n].push_back(line);
        }
    }
    zvdb_words* opened = nullptr;
    ASSERT_EQ(zvdb_words_open(&opened, db.string().c_str()), ZVDB_OK);
    Words w(opened);

    // The fold of every line of the list is what zvunpack prints for it,
    // and the set holds every line zvunpack prints, in its order.
    std::map<int, std::size_t> next;
    std::istringstream in(list);
    for (std::string line; std::getline(in, line);) {
        // Looking at text[0] is sound for every line: a refusal begins with '#', and an accepted
        // line has at least one letter.
        std::string text = folded(line);
        if (text[0] == '#')
            continue;
        int n = zvdb_letters(text.data(), text.size());
        // The list mixes lengths, but each file keeps the list's order within its own length, so a
        // counter a length gives the line where this entry must stand. The bound is asserted
        // before the line is read, because a length without a file gives an empty vector here.
        std::size_t i = next[n]++;
        ASSERT_LT(i, plain.lines[n].size()) << "zvdb_fold against zvpack and zvunpack: " << line;
        ASSERT_EQ(text, plain.lines[n][i]) << "zvdb_fold against zvpack and zvunpack";
    }
    // The loop above shows that every folded line was printed; this shows that zvunpack printed no
    // line beyond those.
    for (auto& [n, lines] : plain.lines)
        EXPECT_EQ(next[n], lines.size()) << "zvdb_fold against zvpack and zvunpack, length " << n;
    size_t all = 0;
    for (auto& [n, lines] : plain.lines) {
        ASSERT_EQ(zvdb_words_count(w.get(), n), lines.size()) << n;
        all += lines.size();
        // The step depends on i and visits 0, 1 and 3, then 7, 8 and 10, and so on: three of every
        // seven entries.
        for (size_t i = 0; i < lines.size(); i += 1 + i % 7) {
            const char* text;
            size_t size;
            ASSERT_EQ(zvdb_words_get(w.get(), n, i, &text, &size), 1);
            ASSERT_EQ(std::string(text, size), lines[i]) << n << " " << i;
        }
    }
    EXPECT_EQ(zvdb_words_count(w.get(), 0), all);

    // Words asked: entries, their capitals, their letters alone, and near
    // misses.
    // What a plain scan of every line finds of them, each match's key
    // asked of each line.
    std::vector<std::string> words;
    // At least 13, and more for long lists: 100,000 entries give 13, 600,000 give 30. The count
    // starts over at each length, so the first entry of every length is among those asked.
    std::size_t stride = std::max<std::size_t>(13, all / 20000);  // some 20,000 entries asked
    for (auto& [n, lines] : plain.lines)
        for (size_t i = 0; i < lines.size(); i += stride) {
            const std::string& e = lines[i];
            std::string upper = e, changed = e;
            for (char& c : upper)
                if (c >= 'a' && c <= 'z')
                    c = static_cast<char>(c - 'a' + 'A');
            // Every printed entry has a letter, so a position is found. The changed word may
            // happen to be in the list; nothing assumes it is missing, the scan below decides. The
            // last variant has one letter more, so for an entry of 40 letters it is refused and
            // must not be found.
            changed[changed.find_last_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ")] = 'q';
            for (const std::string& word : {e, upper, lettersKey(e), changed, lowered(e) + "s"})
                words.push_back(word);
        }
    // Scanning every line for each word would take far too long. The keys of all words are
    // gathered first, then one pass over the lines marks those that some line has, and each answer
    // becomes a lookup.
    std::unordered_set<std::string> exact, anyCase, letters;  // the keys asked
    for (const std::string& word : words) {
        std::string f = folded(word);
        if (f[0] != '#') {
            exact.insert(f);
            anyCase.insert(lowered(f));
            letters.insert(lettersKey(f));
        }
    }
    std::unordered_set<std::string> isExact, isAnyCase, isLetters;  // the keys some line has
    for (auto& [n, lines] : plain.lines)
        for (const std::string& line : lines) {
            if (exact.count(line))
                isExact.insert(line);
            if (std::string l = lowered(line); anyCase.count(l))
                isAnyCase.insert(l);
            if (std::string k = lettersKey(line); letters.count(k))
                isLetters.insert(k);
        }
    size_t asked = 0;
    for (const std::string& word : words) {
        std::string f = folded(word);
        bool ok = f[0] != '#';
        EXPECT_EQ(zvdb_words_contains(w.get(), word.data(), word.size(), ZVDB_EXACT), ok && isExact.count(f)) << word;
        EXPECT_EQ(zvdb_words_contains(w.get(), word.data(), word.size(), ZVDB_ANY_CASE),
                  ok && isAnyCase.count(lowered(f)))
            << word;
        EXPECT_EQ(zvdb_words_contains(w.get(), word.data(), word.size(), ZVDB_LETTERS),
                  ok && isLetters.count(lettersKey(f)))
            << word;
        ++asked;
    }
    if (all > 1000) {  // the Cyrillic lists have next to nothing in ISO 8859-1
        // Guards against a loop that asked nothing. Just over 1000 entries at a stride of 13 are
        // at least 77, and with five words each 385, so the limit of 100 is met with room to
        // spare.
        EXPECT_GT(asked, 100u);
    }

    // Patterns: entries with every third letter open, and all open.
    for (auto& [n, lines] : plain.lines)
        for (size_t i = 0; i < lines.size(); i += lines.size() / 5 + 1) {
            std::string pattern = lettersKey(lines[i]);
            if (pattern.find('?') != std::string::npos)
                continue;
            // Opens the second letter and every third after it: "apple" becomes "a?pl?". Keys that
            // already hold a '?' were skipped, so each one in the pattern is an open square.
            for (size_t k = 1; k < pattern.size(); k += 3)
                pattern[k] = '?';
            if (i % 2 == 0)  // capitals in the pattern, as lower case
                for (char& c : pattern)
                    c = c == '?' ? c : static_cast<char>(c - 'a' + 'A');
            EXPECT_EQ(matching(w.get(), pattern), plain.scan(n, n, [&](const std::string& t) { return fits(t, pattern); }))
                << pattern;
        }
    for (std::string pattern : {"?????", "a?p?e", "??????????"})
        EXPECT_EQ(matching(w.get(), pattern), plain.scan(int(pattern.size()), int(pattern.size()), [&](const std::string& t) {
                      return fits(t, pattern);
                  })) << pattern;

    // Anagrams of entries' letters with 0 to 2 of them blank, and racks.
    int racks = 0;
    for (auto& [n, lines] : plain.lines)
        for (size_t i = 0; i < lines.size(); i += lines.size() / 3 + 1) {
            std::string key = lettersKey(lines[i]);
            if (key.find('?') != std::string::npos)
                continue;
            for (int blanks = 0; blanks <= 2 && blanks < n; ++blanks) {
                // Drops as many letters as there are blanks, so letters and blanks together still
                // make n. That is what lets takenFrom stand for a whole anagram when the scan
                // keeps to length n. Having fewer blanks than n leaves at least one letter.
                std::string letters = key.substr(blanks);
                EXPECT_EQ(anagramsOf(w.get(), letters, blanks, 1),
                          plain.scan(n, n, [&](const std::string& t) { return takenFrom(t, letters, blanks); }))
                    << letters << " blanks " << blanks;
            }
            // Searches that are not whole run over many lengths, so they are kept to entries of at
            // most nine letters and six racks a list. The count goes up for short entries alone,
            // as the length is tested first.
            if (n <= 9 && racks++ < 6)
                for (int blanks = 0; blanks <= 1; ++blanks) {
                    std::string rack = key + "e";
                    // No entry longer than the rack and its blanks can be made, so the plain scan
                    // starts there: a key of nine letters, the added e and one blank give 11.
                    // Going down to 1 gives the library's order, longest first.
                    int most = std::min(static_cast<int>(rack.size()) + blanks, ZVDB_MAX_LENGTH);
                    EXPECT_EQ(anagramsOf(w.get(), rack, blanks, 0),
                              plain.scan(most, 1, [&](const std::string& t) { return takenFrom(t, rack, blanks); }))
                        << rack << " blanks " << blanks;
                }
        }
}

INSTANTIATE_TEST_SUITE_P(Debian, WordsOnDebianList,
                         testing::Values("american-english", "american-english-insane", "british-english",
                                         "british-english-insane", "canadian-english", "french", "ngerman",
                                         "ogerman", "swiss", "german-medical", "spanish", "italian", "portuguese",
                                         "brazilian", "dutch", "danish", "swedish", "bokmaal", "nynorsk", "polish",
                                         "catalan", "galician-minimos", "bulgarian", "ukrainian", "esperanto",
                                         "faroese"),
                         [](const testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             // GoogleTest allows only letters, digits and underscores in the name
                             // of a parameterized test, so the hyphens of the lists' names must
                             // go.
                             std::replace(name.begin(), name.end(), '-', '_');
                             return name;
                         });

// Threads ask one set at once, each length's index built by the first
// question that needs it while the others ask too, and get what one thread
// gets alone.
TEST(Words, ThreadsAskOneSetWhileItIsIndexed)
{
    std::string list = debianList("american-english");
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/american-english is not installed";
    TempDir dir;
    std::map<int, std::string> files = packList(list, dir.path());
    // Makes a fresh set from the same files each time. That matters because a set keeps an index
    // once built, so a set already asked would no longer test the building of it.
    auto filled = [&] {
        Words set = setOf({});
        for (auto& [n, bytes] : files)
            EXPECT_EQ(zvdb_words_add_file(set.get(), bytes.data(), bytes.size(), n), ZVDB_OK);
        return set;
    };
    Words w = filled();
    const std::vector<std::string> words = {"apple", "Zurich", "zzzq", "can't", "CANT", "listen", "tinsel", "x"};
    const std::vector<std::string> patterns = {"a?p?e", "?????", "l??t?n", "??"};
    // Joins all answers into one string, so that comparing two runs compares every answer and its
    // order. It reads w at the time of the call, so w must not be replaced while a thread is still
    // in here.
    auto answers = [&] {
        std::string all;
        for (int round = 0; round < 20; ++round) {
            for (const std::string& word : words)
                for (int match : {ZVDB_EXACT, ZVDB_ANY_CASE, ZVDB_LETTERS})
                    all += std::to_string(zvdb_words_contains(w.get(), word.data(), word.size(), match));
            for (const std::string& p : patterns)
                for (const std::string& e : matching(w.get(), p))
                    all += e + ",";
            for (const std::string& e : anagramsOf(w.get(), "silent", 1, 0))
                all += e + ";";
        }
        return all;
    };
    std::string alone = answers();
    for (int round = 0; round < 3; ++round) {
        // Replacing w frees the set before it, which is sound because the threads of the last
        // round have been joined.
        w = filled();  // no length indexed yet
        std::string got[4];
        std::vector<std::thread> threads;
        // Each thread writes to its own string and they share nothing but the set. The reference g
        // names an element of got, which outlives the loop, so the thread may go on using it after
        // this iteration ends.
        for (std::string& g : got)
            threads.emplace_back([&] { g = answers(); });
        for (std::thread& t : threads)
            t.join();
        for (const std::string& g : got)
            EXPECT_EQ(g, alone);
    }
}

// A set's count of a length is known before its index is built, from the
// bytes alone, and is the reader's: files that zvpack writes, and bytes it
// never writes (offsets past the end, closing bytes, modifiers last).
TEST(Words, CountsBeforeAnyQuestionAreTheReaders)
{
    struct Case {
        std::string bytes;
        int length;
    } cases[] = {
        {"", 3},
        {bytes({0x00}), 1},
        {bytes({0x00, 0x08, 0x0F}), 2},
        {bytes({0x00, 0x08, 0x0F, 0x00}), 2},
        {bytes({0x78, 0x70, 0x58, 0x40, 0x90, 0x38, 0xD8, 0x78}), 6},
        {bytes({0x11}), 3},
        {bytes({0xD8}), 4},
        {bytes({0x07, 0x07, 0x07}), 1},
        {bytes({0x00, 0xD7, 0xEF, 0xFF}), 2},
        {bytes({0x00, 0x01, 0x02, 0xF7}), 5},
        {std::string(100, '\x07'), 40},
        {std::string(100, '\xFF'), 1},
    };
    for (const Case& c : cases) {
        // The reader's entries are the measure for the set. They are copied as they come, before
        // the reader is freed.
        zvdb_reader* r = nullptr;
        ASSERT_EQ(zvdb_reader_new(&r, c.bytes.data(), c.bytes.size(), c.length), ZVDB_OK);
        std::vector<std::string> entries;
        const char* text;
        size_t size;
        while (zvdb_reader_next(r, &text, &size))
            entries.emplace_back(text, size);
        zvdb_reader_free(r);
        Words w = setOf({});
        ASSERT_EQ(zvdb_words_add_file(w.get(), c.bytes.data(), c.bytes.size(), c.length), ZVDB_OK);
        // The same file a second time: its entries must follow the first file's and start afresh,
        // not carry on from the last entry before them. The count is asked before any entry is, so
        // it comes without an index.
        ASSERT_EQ(zvdb_words_add_file(w.get(), c.bytes.data(), c.bytes.size(), c.length), ZVDB_OK);
        EXPECT_EQ(zvdb_words_count(w.get(), c.length), 2 * entries.size()) << c.length << " " << c.bytes.size();
        EXPECT_EQ(zvdb_words_count(w.get(), 0), 2 * entries.size());
        for (size_t i = 0; i < 2 * entries.size(); ++i) {
            ASSERT_EQ(zvdb_words_get(w.get(), c.length, i, &text, &size), 1);
            // The remainder takes the second file back to the first entry. Without entries the
            // loop does not run, so there is no division by zero.
            EXPECT_EQ(std::string(text, size), entries[i % entries.size()]);
        }
        EXPECT_EQ(zvdb_words_get(w.get(), c.length, 2 * entries.size(), &text, &size), 0);
        // A file added once the length is indexed goes into its index.
        ASSERT_EQ(zvdb_words_add_file(w.get(), c.bytes.data(), c.bytes.size(), c.length), ZVDB_OK);
        EXPECT_EQ(zvdb_words_count(w.get(), c.length), 3 * entries.size());
        if (!entries.empty()) {
            // The last entry must come from the file just added, which shows that a late file is
            // placed after those already there.
            ASSERT_EQ(zvdb_words_get(w.get(), c.length, 3 * entries.size() - 1, &text, &size), 1);
            EXPECT_EQ(std::string(text, size), entries.back());
        }
    }
}

}  // namespace
