// libzvdb through its C interface alone, linked as a program links the
// shared library: the format's examples through the writers and back
// through every way of reading, each status and what it leaves written,
// the text bound held by exactly sized buffers, and the writers and the
// readers against zvpack and zvunpack on every Debian word list installed.
// The calls of 1.2.0 that zvdb.h marks deprecated are held to their word
// too, without the compiler's warning.
#define ZVDB_NO_DEPRECATION_WARNINGS
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <set>
#include <thread>

using namespace zvtest;

namespace {

std::string asString(const unsigned char* bytes, std::size_t size)
{
    return {reinterpret_cast<const char*>(bytes), size};
}

std::string bytesOf(const zvdb_writer* w)
{
    std::size_t size = 0;
    const unsigned char* bytes = zvdb_writer_bytes(w, &size);
    return asString(bytes, size);
}

struct WriterDeleter {
    void operator()(zvdb_writer* w) const { zvdb_writer_free(w); }
};
using Writer = std::unique_ptr<zvdb_writer, WriterDeleter>;

Writer newWriter(int length)
{
    zvdb_writer* w = nullptr;
    EXPECT_EQ(zvdb_writer_new(&w, length), ZVDB_OK);
    return Writer(w);
}

// The file a writer of word length n makes of entries, each of which it
// must take.
std::string written(int n, const std::vector<std::string>& entries)
{
    Writer w = newWriter(n);
    for (const std::string& e : entries)
        EXPECT_EQ(zvdb_writer_add(w.get(), e.data(), e.size()), ZVDB_OK) << e;
    EXPECT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
    return bytesOf(w.get());
}

// Every entry reader gives, each followed by a line end; frees the reader.
std::string entriesOf(zvdb_reader* r)
{
    std::string text;
    const char* entry = nullptr;
    std::size_t size = 0;
    while (zvdb_reader_next(r, &entry, &size) == 1)
        text.append(entry, size) += '\n';
    EXPECT_EQ(zvdb_reader_next(r, &entry, &size), 0) << "an entry after the last";
    zvdb_reader_free(r);
    return text;
}

// Every entry a reader gives of file as a file of word length n, each
// followed by a line end.
std::string readEntries(const std::string& file, int n)
{
    zvdb_reader* r = nullptr;
    EXPECT_EQ(zvdb_reader_new(&r, file.data(), file.size(), n), ZVDB_OK);
    return r ? entriesOf(r) : "";
}

// zvdb_decode of file into a buffer of exactly the text bound, so that a
// write past the bound is an overrun the address sanitizer reports.
std::string decoded(const std::string& file, int n)
{
    std::size_t bound = zvdb_text_bound(file.size(), n);
    auto text = std::make_unique<char[]>(bound);
    std::size_t size = SIZE_MAX;
    EXPECT_EQ(zvdb_decode(file.data(), file.size(), n, text.get(), bound, &size), ZVDB_OK);
    EXPECT_LE(size, bound);
    return {text.get(), std::min(size, bound)};
}

// text and the last entry's text that the decoder d of length n gives at
// the end of its file, into a buffer of exactly the bound; frees d.
std::string finished(zvdb_decoder* d, int n, std::string text)
{
    auto out = std::make_unique<char[]>(zvdb_text_bound(0, n));
    std::size_t size = 0;
    zvdb_decoder_finish(d, out.get(), &size);
    text.append(out.get(), size);
    zvdb_decoder_free(d);
    return text;
}

// The streaming decoder fed file in pieces whose sizes come from next,
// each into a buffer of exactly the bound the interface gives for it.
template <class NextPiece>
std::string decodedInPieces(const std::string& file, int n, NextPiece next)
{
    zvdb_decoder* d = nullptr;
    EXPECT_EQ(zvdb_decoder_new(&d, n), ZVDB_OK);
    if (!d)
        return "";
    std::string text;
    for (std::size_t pos = 0; pos < file.size();) {
        std::size_t piece = std::min(next(), file.size() - pos);
        auto out = std::make_unique<char[]>(zvdb_text_bound(piece, n));
        std::size_t size = 0;
        zvdb_decoder_update(d, file.data() + pos, piece, out.get(), &size);
        text.append(out.get(), size);
        pos += piece;
    }
    return finished(d, n, text);
}

// Every way of reading gives the same text of file; returns it.
std::string readEveryWay(const std::string& file, int n, unsigned seed = 1)
{
    std::string text = decoded(file, n);
    EXPECT_EQ(readEntries(file, n), text) << "reader, length " << n;
    EXPECT_EQ(decodedInPieces(file, n, [] { return std::size_t{1}; }), text) << "byte by byte, length " << n;
    std::mt19937 random(seed);
    EXPECT_EQ(decodedInPieces(file, n, [&] { return std::size_t{random() % 300 + 1}; }), text)
        << "random pieces, length " << n;
    return text;
}

// The format's examples, and one of what the fold drops.
struct Example {
    int length;
    std::vector<std::string> entries;
    std::string file;  // with the closing byte, where one is due
    bool closing;
    std::string text;
};

const Example examples[] = {
    {5, {"apple", "apply", "ample", "Apple"}, bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xC4, 0x61, 0x22, 0xD8, 0x79}),
     false, "apple\napply\nample\nApple\n"},
    {4, {"can't"}, bytes({0x10, 0x00, 0x68, 0xD0, 0x98}), false, "can't\n"},
    {8, {"Jean-Paul"}, bytes({0xD8, 0x48, 0x20, 0x00, 0x68, 0xE0, 0xD8, 0x78, 0x00, 0xA0, 0x58}), false,
     "Jean-Paul\n"},
    {2, {"ab", "ab", "ab", "ab", "ab"}, bytes({0x00, 0x08, 0x0F}), false, "ab\nab\nab\nab\nab\n"},
    {2, {"ab", "ab", "ab", "ab", "ab", "ab"}, bytes({0x00, 0x08, 0x0F, 0x00}), true, "ab\nab\nab\nab\nab\nab\n"},
    {6, {"polish", "Polish"}, bytes({0x78, 0x70, 0x58, 0x40, 0x90, 0x38, 0xD8, 0x78}), true, "polish\nPolish\n"},
    {2, {"x -y", "x- y"}, bytes({0xB8, 0xE8, 0xE0, 0xC0, 0xE1, 0xE8}), false, "x -y\nx- y\n"},
    {4, {"Caf\xe9-!"}, bytes({0xD8, 0x10, 0x00, 0x28, 0x20}), false, "Cafe\n"},
};

TEST(Library, ExamplesWriteTheirBytesAndReadBackEveryWay)
{
    for (const Example& x : examples) {
        SCOPED_TRACE(x.text);
        Writer w = newWriter(x.length);
        for (const std::string& e : x.entries)
            ASSERT_EQ(zvdb_writer_add(w.get(), e.data(), e.size()), ZVDB_OK);
        EXPECT_EQ(bytesOf(w.get()), x.file.substr(0, x.file.size() - x.closing)) << "before finish";
        ASSERT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
        EXPECT_EQ(bytesOf(w.get()), x.file);

        // The same through the writers of a whole folder: one file only.
        std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
            ASSERT_EQ(zvdb_writer_new(&writers[n - 1], n), ZVDB_OK);
        for (const std::string& e : x.entries) {
            int letters = -1;
            ASSERT_EQ(zvdb_writers_add(writers.data(), e.data(), e.size(), &letters), ZVDB_OK);
            EXPECT_EQ(letters, x.length);
            EXPECT_EQ(zvdb_letters(e.data(), e.size()), x.length);
        }
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            ASSERT_EQ(zvdb_writer_finish(writers[n - 1]), ZVDB_OK);
            EXPECT_EQ(bytesOf(writers[n - 1]), n == x.length ? x.file : "") << "length " << n;
            zvdb_writer_free(writers[n - 1]);
        }

        EXPECT_EQ(readEveryWay(x.file, x.length), x.text);
    }
}

// A file cut short, or read as another length, is read without an error:
// the format cannot tell. The first example, "apple apply ample Apple",
// cut after "apple" and a byte of "apply", and read as length 4 and 6.
TEST(Library, ATruncatedOrMisnamedFileGivesEntriesAndNoError)
{
    const std::string& file = examples[0].file;
    struct Case {
        std::size_t bytes;
        int length;
        std::string text;
    };
    const Case cases[] = {
        {6, 5, "apple\napply\n"},  // the last entry ends with the frame's letters
        {3, 5, "app??\n"},          // places no byte filled
        {file.size(), 4, "appl\neppl\neypm\neyeM\npyem\n"},  // other entries
        {file.size(), 6, "apple?\nappyem\napeYpm\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.bytes) + " bytes as length " + std::to_string(c.length));
        EXPECT_EQ(readEveryWay(file.substr(0, c.bytes), c.length), c.text);
        zvdb_reader* r = nullptr;
        ASSERT_EQ(zvdb_reader_new(&r, file.data(), c.bytes, c.length), ZVDB_OK);
        zvdb_reader_free(r);
    }
}

TEST(Library, LengthsOutsideOneToFortyAreRefused)
{
    int dummy;
    for (int n : {0, 41, -1, INT_MIN, INT_MAX}) {
        SCOPED_TRACE(n);
        auto* r = reinterpret_cast<zvdb_reader*>(&dummy);
        EXPECT_EQ(zvdb_reader_new(&r, "\x00", 1, n), ZVDB_BAD_LENGTH);
        EXPECT_EQ(r, nullptr);
        auto* w = reinterpret_cast<zvdb_writer*>(&dummy);
        EXPECT_EQ(zvdb_writer_new(&w, n), ZVDB_BAD_LENGTH);
        EXPECT_EQ(w, nullptr);
        auto* d = reinterpret_cast<zvdb_decoder*>(&dummy);
        EXPECT_EQ(zvdb_decoder_new(&d, n), ZVDB_BAD_LENGTH);
        EXPECT_EQ(d, nullptr);
        char text[16];
        std::size_t size = 99;
        EXPECT_EQ(zvdb_decode("\x00", 1, n, text, sizeof text, &size), ZVDB_BAD_LENGTH);
        EXPECT_EQ(size, 0u);
    }
    for (int n : {1, 40}) {
        zvdb_reader* r = nullptr;
        EXPECT_EQ(zvdb_reader_new(&r, "", 0, n), ZVDB_OK);
        zvdb_reader_free(r);
        Writer w = newWriter(n);
        EXPECT_NE(w, nullptr);
    }
}

// An entry offered to a writer of length 5 that holds "apple" twice (and
// so a pending count of 5, which the next byte carries): its status,
// checked in the order too long, no letters, another length; a rejected
// entry writes nothing and leaves the coding as it was.
struct AddCase {
    std::string entry;
    zvdb_status status;
    int length = 5;
};

const AddCase addCases[] = {
    {"ample", ZVDB_OK},
    {"a" + std::string(1017, ' ') + "pple", ZVDB_OK},  // 1022 bytes
    {"A-p'p l\xe9", ZVDB_OK},
    {"apples", ZVDB_BAD_LENGTH},
    {"appl", ZVDB_BAD_LENGTH},
    {"", ZVDB_NO_LETTERS},
    {" -' ", ZVDB_NO_LETTERS},
    {"1234!\xd7\xf7", ZVDB_NO_LETTERS},
    {std::string(41, 'z'), ZVDB_TOO_LONG},
    {"a" + std::string(1018, ' ') + "pple", ZVDB_TOO_LONG},  // 1023 bytes, 5 letters
    {std::string(1023, ' '), ZVDB_TOO_LONG},                 // too long before no letters
    {std::string(1023, 'a'), ZVDB_TOO_LONG},
    {std::string(20, 'a') + std::string(980, '-') + std::string(21, 'b'), ZVDB_TOO_LONG},  // 41 letters in 1021 bytes
    {std::string(40, 'z'), ZVDB_BAD_LENGTH},
    {std::string(40, 'z'), ZVDB_OK, 40},
    {std::string(41, 'z'), ZVDB_TOO_LONG, 40},
    {"x", ZVDB_OK, 1},
    {"\xe9", ZVDB_OK, 1},
};

TEST(Library, AddChecksInOrderAndARejectedEntryWritesNothing)
{
    const std::vector<std::string> before{"apple", "apple"}, after{"ample", "Apple"};
    for (const AddCase& c : addCases) {
        SCOPED_TRACE(c.entry.size() > 60 ? std::to_string(c.entry.size()) + " bytes" : c.entry);
        std::vector<std::string> kept;
        if (c.length == 5)
            kept = before;
        if (c.status == ZVDB_OK)
            kept.push_back(c.entry);
        if (c.length == 5)
            kept.insert(kept.end(), after.begin(), after.end());
        const std::string expected = written(c.length, kept);

        for (bool folder : {false, true}) {
            SCOPED_TRACE(folder ? "zvdb_writers_add" : "zvdb_writer_add");
            Writer w = newWriter(c.length);
            std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
            writers[static_cast<std::size_t>(c.length - 1)] = w.get();
            auto add = [&](const std::string& e) {
                if (!folder)
                    return zvdb_writer_add(w.get(), e.data(), e.size());
                int letters = -1;
                zvdb_status status = zvdb_writers_add(writers.data(), e.data(), e.size(), &letters);
                EXPECT_EQ(letters, zvdb_letters(e.data(), e.size()));
                return status;
            };
            if (c.length == 5) {
                for (const std::string& e : before)
                    ASSERT_EQ(add(e), ZVDB_OK);
            }
            std::string so = bytesOf(w.get());
            EXPECT_EQ(add(c.entry), c.status);
            if (c.status != ZVDB_OK) {
                EXPECT_EQ(bytesOf(w.get()), so);
            }
            if (c.length == 5) {
                for (const std::string& e : after)
                    ASSERT_EQ(add(e), ZVDB_OK);
            }
            ASSERT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
            EXPECT_EQ(bytesOf(w.get()), expected);
        }
    }
}

// A writer of another length in the slot of an entry's length: the entry
// would go into a file that is not a words.N. Refused, and nothing written
// to either writer, by both ways of adding to a folder of writers.
TEST(Library, AWriterOfAnotherLengthInASlotIsRefused)
{
    struct SlotCase {
        const char* entry;
        int slot, length;
    };
    const SlotCase cases[] = {{"apple", 5, 3}, {"cat", 3, 5}, {"Jean-Paul", 8, 40}, {"x", 1, 2}};
    for (const SlotCase& c : cases)
        for (bool padded : {false, true}) {
            SCOPED_TRACE(std::string(c.entry) + (padded ? ", padded" : ""));
            Writer w = newWriter(c.length);
            std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
            writers[static_cast<std::size_t>(c.slot - 1)] = w.get();
            writers[static_cast<std::size_t>(c.length - 1)] = w.get();
            std::string entry = std::string(c.entry) + std::string(ZVDB_ENTRY_PADDING, 'a');
            int letters = -1;
            std::size_t size = std::strlen(c.entry);
            zvdb_status status = padded ? zvdb_writers_add_padded(writers.data(), entry.data(), size, &letters)
                                        : zvdb_writers_add(writers.data(), entry.data(), size, &letters);
            EXPECT_EQ(status, ZVDB_BAD_LENGTH);
            EXPECT_EQ(letters, c.slot);
            EXPECT_EQ(bytesOf(w.get()), "");
        }
}

// An empty entry may come without a buffer, as C callers pass one.
TEST(Library, AnEmptyEntryNeedsNoBuffer)
{
    Writer w = newWriter(2);
    EXPECT_EQ(zvdb_writer_add(w.get(), nullptr, 0), ZVDB_NO_LETTERS);
    EXPECT_EQ(zvdb_letters(nullptr, 0), 0);
    EXPECT_EQ(bytesOf(w.get()), "");
}

// Each null pointer the header allows: bytes of size or capacity 0, the
// letters not asked for, nothing to free, a name not given.
TEST(Library, NullPointersWhereTheHeaderAllowsThem)
{
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    EXPECT_EQ(zvdb_writers_add(writers, nullptr, 0, nullptr), ZVDB_NO_LETTERS);
    zvdb_reader* r = nullptr;
    ASSERT_EQ(zvdb_reader_new(&r, nullptr, 0, 3), ZVDB_OK);
    EXPECT_EQ(entriesOf(r), "");
    std::size_t size = 1, used = 1;
    EXPECT_EQ(zvdb_decode(nullptr, 0, 3, nullptr, 0, &size), ZVDB_OK);
    EXPECT_EQ(size, 0u);
    zvdb_decoder* d = nullptr;
    ASSERT_EQ(zvdb_decoder_new(&d, 3), ZVDB_OK);
    EXPECT_EQ(zvdb_decoder_feed(d, nullptr, 0, &used, nullptr, 0, &size), ZVDB_OK);
    EXPECT_EQ(used + size, 0u);
    zvdb_decoder_free(d);
    EXPECT_EQ(zvdb_length_from_name(nullptr), 0);
    zvdb_reader_free(nullptr);
    zvdb_decoder_free(nullptr);
    zvdb_writer_free(nullptr);
}

TEST(Library, AFinishedWriterTakesNoMore)
{
    Writer w = newWriter(2);
    for (int i = 0; i < 6; ++i)
        ASSERT_EQ(zvdb_writer_add(w.get(), "ab", 2), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
    const std::string file = bytes({0x00, 0x08, 0x0F, 0x00});
    EXPECT_EQ(bytesOf(w.get()), file);
    for (const char* entry : {"ab", "cd", "abc", ""})
        EXPECT_EQ(zvdb_writer_add(w.get(), entry, std::strlen(entry)), ZVDB_FINISHED) << entry;
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
    writers[1] = w.get();
    int letters = 0;
    EXPECT_EQ(zvdb_writers_add(writers.data(), "cd", 2, &letters), ZVDB_FINISHED);
    EXPECT_EQ(letters, 2);
    zvdb_writer_finish(w.get());
    EXPECT_EQ(bytesOf(w.get()), file) << "a second finish wrote";
}

TEST(Library, OpensFilesByTheirNames)
{
    TempDir dir;
    writeFile(dir / "words.5", examples[0].file);
    writeFile(dir / "words.3", "");
    writeFile(dir / "words", examples[0].file);
    writeFile(dir / "words.0", examples[0].file);
    fs::create_directory(dir / "folder.5");

    zvdb_reader* r = nullptr;
    ASSERT_EQ(zvdb_reader_open(&r, (dir / "words.5").c_str()), ZVDB_OK);
    EXPECT_EQ(entriesOf(r), examples[0].text);

    ASSERT_EQ(zvdb_reader_open(&r, (dir / "words.3").c_str()), ZVDB_OK);
    const char* entry;
    std::size_t size;
    EXPECT_EQ(zvdb_reader_next(r, &entry, &size), 0) << "an empty file has no entry";
    zvdb_reader_free(r);

    const struct {
        const char* name;
        zvdb_status status;
        int error;  // errno, for a read error
    } refused[] = {
        {"words.7", ZVDB_READ_ERROR, ENOENT},
        {"none/words.7", ZVDB_READ_ERROR, ENOENT},
        {"folder.5", ZVDB_READ_ERROR, EISDIR},
        {"words", ZVDB_BAD_LENGTH, 0},
        {"words.0", ZVDB_BAD_LENGTH, 0},
    };
    for (const auto& c : refused) {
        SCOPED_TRACE(c.name);
        int dummy;
        r = reinterpret_cast<zvdb_reader*>(&dummy);
        errno = 0;
        EXPECT_EQ(zvdb_reader_open(&r, (dir / c.name).c_str()), c.status);
        if (c.error) {
            EXPECT_EQ(errno, c.error);
        }
        EXPECT_EQ(r, nullptr);
    }
}

TEST(Library, AnEmptyFileHasNoEntry)
{
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        EXPECT_EQ(readEveryWay("", n), "");
        std::size_t size = 99;
        EXPECT_EQ(zvdb_decode("", 0, n, nullptr, 0, &size), ZVDB_OK);
        EXPECT_EQ(size, 0u);
    }
}

// A file of entries of length n, with frames carried over, capitals,
// modifiers and repeats: about entries entries of it.
std::string builtFile(int n, std::size_t entries, unsigned seed)
{
    std::mt19937 random(seed);
    Writer w = newWriter(n);
    std::string entry(static_cast<std::size_t>(n), 'a');
    for (std::size_t i = 0; i < entries; ++i) {
        for (char& c : entry)
            if (random() % 4 == 0)
                c = static_cast<char>('a' + random() % 26);
        std::string line = entry;
        if (random() % 5 == 0)
            line[0] = static_cast<char>(line[0] - 'a' + 'A');
        if (random() % 7 == 0 && n > 1)
            line.insert(1 + random() % static_cast<unsigned>(n - 1), std::string(1 + random() % 3, " -'"[random() % 3]));
        EXPECT_EQ(zvdb_writer_add(w.get(), line.data(), line.size()), ZVDB_OK);
    }
    EXPECT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
    return bytesOf(w.get());
}

TEST(Library, DecodeIntoTooSmallABufferSaysTheSizeNeeded)
{
    // Every capacity on a small file; around the pieces the decoder reads
    // by on a file of several.
    struct File {
        std::string bytes;
        int length;
    };
    const File files[] = {{examples[0].file, 5}, {examples[2].file, 8}, {builtFile(7, 6000, 3), 7}};
    for (const File& f : files) {
        const std::string text = decoded(f.bytes, f.length);
        std::set<std::size_t> capacities;
        if (text.size() < 100) {
            for (std::size_t c = 0; c <= text.size(); ++c)
                capacities.insert(c);
        } else {
            for (std::size_t c : {std::size_t{0}, std::size_t{1}, text.size() / 2, text.size() - 1, text.size()})
                capacities.insert(c);
            for (std::size_t piece = 4096; piece < f.bytes.size(); piece += 4096)
                for (std::size_t slack : {0, 1, 2}) {
                    std::size_t c = zvdb_text_bound(piece, f.length) + slack;
                    if (c <= text.size())
                        capacities.insert(c);
                }
        }
        // The size asked for with no buffer at all, as of snprintf.
        std::size_t needed = 0;
        EXPECT_EQ(zvdb_decode(f.bytes.data(), f.bytes.size(), f.length, nullptr, 0, &needed), ZVDB_NO_ROOM);
        EXPECT_EQ(needed, text.size());
        for (std::size_t capacity : capacities) {
            SCOPED_TRACE("capacity " + std::to_string(capacity) + " of " + std::to_string(text.size()));
            auto out = std::make_unique<char[]>(capacity);
            std::size_t size = 0;
            zvdb_status status = zvdb_decode(f.bytes.data(), f.bytes.size(), f.length, out.get(), capacity, &size);
            EXPECT_EQ(size, text.size());
            if (capacity < text.size()) {
                EXPECT_EQ(status, ZVDB_NO_ROOM);
            } else {
                EXPECT_EQ(status, ZVDB_OK);
                EXPECT_EQ(std::string(out.get(), size), text);
            }
        }
    }
}

// The bound never falls below the size it is asked for, never falls as the
// size grows, and saturates at SIZE_MAX where it cannot be held, so that an
// allocation of it fails: sizes around each power of two up to SIZE_MAX.
TEST(Library, TheTextBoundSaturatesAndNeverFalls)
{
    std::vector<std::size_t> sizes{0, 1, 2, 3, SIZE_MAX / 17, SIZE_MAX / 8, SIZE_MAX / 2, SIZE_MAX - 1, SIZE_MAX};
    for (std::size_t p = 4; p != 0; p <<= 1)
        for (std::size_t s : {p - 1, p, p + 1})
            sizes.push_back(s);
    std::sort(sizes.begin(), sizes.end());
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        SCOPED_TRACE("length " + std::to_string(n));
        std::size_t before = 0;
        for (std::size_t size : sizes) {
            std::size_t bound = zvdb_text_bound(size, n);
            EXPECT_GE(bound, size) << size;
            EXPECT_GE(bound, before) << size;
            before = bound;
        }
        EXPECT_EQ(zvdb_text_bound(SIZE_MAX, n), SIZE_MAX);
        EXPECT_EQ(zvdb_text_bound(SIZE_MAX / 8, n), SIZE_MAX);
    }
}

// A file whose text bound saturates (over 250 MB of 0x07 at length 1: on
// a 32-bit system a size_t holds neither its bound nor its text) into a
// buffer of what the bound came to before it saturated: zvdb_decode says
// ZVDB_NO_ROOM and writes within the buffer, and zvdb_decoder_update,
// whose buffer cannot have room, reads nothing.
// Only a 32-bit size_t saturates on a file in memory: the test is built
// where size_t is 32 bits wide (the i386 build of CI), and nowhere else.
#if SIZE_MAX <= UINT32_MAX
TEST(Library, DecodersWriteWithinABufferWhenTheBoundSaturates)
{
    const std::size_t size = 253000000, capacity = 6033898, guard = 4096;
    ASSERT_EQ(zvdb_text_bound(size, 1), SIZE_MAX);
    std::string file(size, '\x07');
    std::string text(capacity + guard, '#');
    std::size_t used = 0;
    EXPECT_EQ(zvdb_decode(file.data(), size, 1, text.data(), capacity, &used), ZVDB_NO_ROOM);
    EXPECT_GT(used, capacity);
    EXPECT_EQ(text.substr(capacity), std::string(guard, '#'));

    zvdb_decoder* d = nullptr;
    ASSERT_EQ(zvdb_decoder_new(&d, 1), ZVDB_OK);
    used = 1;
    zvdb_decoder_update(d, file.data(), size, text.data(), &used);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(text.substr(capacity), std::string(guard, '#'));
    // The decoder is as it was: a piece of a size it can take reads on as
    // a new decoder's would.
    zvdb_decoder* fresh = nullptr;
    ASSERT_EQ(zvdb_decoder_new(&fresh, 1), ZVDB_OK);
    std::string want(zvdb_text_bound(1000, 1), '\0');
    std::size_t wanted = 0;
    zvdb_decoder_update(fresh, file.data(), 1000, want.data(), &wanted);
    zvdb_decoder_update(d, file.data(), 1000, text.data(), &used);
    EXPECT_GT(wanted, 0u);
    EXPECT_EQ(std::string(text.data(), used), want.substr(0, wanted));
    zvdb_decoder_free(fresh);
    zvdb_decoder_free(d);
}
#endif

// Bytes no writer makes, chosen to reach for the bound: offsets of 7 that
// complete entries of length 1 seven at a time, long runs of modifiers and
// of the never-written bytes, capitals before unfilled positions.
std::string craftedFile(std::mt19937& random, std::size_t size)
{
    static const unsigned char extremes[] = {0x07, 0x0F, 0xE8, 0xE0, 0xD0, 0xD8, 0xF0, 0xFF, 0x00, 0xCF, 0xEF};
    std::string file;
    while (file.size() < size) {
        unsigned char byte = random() % 3 == 0 ? static_cast<unsigned char>(random())
                                               : extremes[random() % sizeof extremes];
        file.append(random() % 8 == 0 ? 1 + random() % 1200 : 1, static_cast<char>(byte));
    }
    file.resize(size);
    return file;
}

TEST(Library, EveryWayOfReadingGivesTheSameTextWithinTheBound)
{
    std::mt19937 random(14);
    std::vector<std::string> files{bytes({0x07}), std::string(5000, '\x07'), std::string(3000, '\xe8'),
                                   std::string(1100, '\xe8') + std::string(1100, '\xe0') + '\x01',
                                   std::string(2000, '\xff') + '\x0f', bytes({0x02, 0xD8, 0x09})};
    for (int i = 0; i < 12; ++i)
        files.push_back(craftedFile(random, 1 + random() % 9000));
    for (const std::string& file : files)
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
            SCOPED_TRACE("a file of " + std::to_string(file.size()) + " bytes, length " + std::to_string(n));
            std::string text = readEveryWay(file, n, static_cast<unsigned>(n));
            for (char c : text)
                ASSERT_TRUE(c == '\n' || (c >= 0x20 && c <= 0x7E)) << static_cast<int>(c);
        }
    for (int n : {1, 2, 5, 17, 33, 40})
        readEveryWay(builtFile(n, 3000, static_cast<unsigned>(n)), n);
}

// The text of file read by zvdb_decoder_feed into a buffer of capacity
// bytes each call: exactly that many (a write past it is an overrun the
// address sanitizer reports), or with a canary after them. A call that
// reads nothing must say ZVDB_NO_ROOM, write nothing, and hold for a text
// larger than capacity; that byte is then fed into the buffer of
// zvdb_text_bound(1, n), which the interface says always suffices.
std::string fed(const std::string& file, int n, std::size_t capacity, bool exact)
{
    constexpr std::size_t canary = 16;
    constexpr char canaryByte = '\xa5';
    zvdb_decoder* d = nullptr;
    EXPECT_EQ(zvdb_decoder_new(&d, n), ZVDB_OK);
    if (!d)
        return "";
    std::string text;
    const std::size_t oneByte = zvdb_text_bound(1, n);
    for (std::size_t pos = 0; pos < file.size();) {
        const std::size_t room = capacity;
        std::vector<char> guarded(exact ? 0 : room + canary, canaryByte);
        auto precise = exact ? std::make_unique<char[]>(room) : nullptr;
        char* out = exact ? precise.get() : guarded.data();
        std::size_t used = SIZE_MAX, size = SIZE_MAX;
        zvdb_status status = zvdb_decoder_feed(d, file.data() + pos, file.size() - pos, &used, out, room, &size);
        if (!exact) {
            EXPECT_EQ(std::string(guarded.data() + room, canary), std::string(canary, canaryByte))
                << "written past the capacity at byte " << pos;
        }
        EXPECT_LE(size, room);
        if (status == ZVDB_NO_ROOM) {
            EXPECT_EQ(used, 0u);
            EXPECT_EQ(size, 0u);
            EXPECT_LT(room, oneByte);
            auto big = std::make_unique<char[]>(oneByte);
            status = zvdb_decoder_feed(d, file.data() + pos, 1, &used, big.get(), oneByte, &size);
            EXPECT_EQ(status, ZVDB_OK);
            EXPECT_EQ(used, 1u) << "the text of byte " << pos << " does not fit in zvdb_text_bound(1, n)";
            EXPECT_GT(size, room) << "refused a byte whose text fits";
            if (used != 1)
                break;
            text.append(big.get(), size);
            pos += 1;
            continue;
        }
        EXPECT_EQ(status, ZVDB_OK);
        EXPECT_GT(used, 0u);
        if (status != ZVDB_OK || used == 0 || used > file.size() - pos)
            break;
        text.append(out, size);
        pos += used;
    }
    return finished(d, n, text);
}

TEST(Library, FeedingTheDecoderNeverWritesPastTheCapacityAndGivesTheWholeText)
{
    struct File {
        std::string bytes;
        int length;
    };
    std::mt19937 random(21);
    const File files[] = {
        {examples[0].file, 5},
        {examples[2].file, 8},
        {builtFile(1, 400, 1), 1},
        {builtFile(7, 700, 2), 7},
        {builtFile(40, 150, 3), 40},
        {std::string(700, '\x07'), 1},                         // 7 entries a byte
        {std::string(1100, '\xe8') + std::string(40, '\x01'), 3},  // a thousand modifiers pending
        {craftedFile(random, 3000), 1},
        {craftedFile(random, 3000), 2},
        {craftedFile(random, 3000), 13},
        {craftedFile(random, 3000), 40},
        {"", 4},
    };
    for (const File& f : files) {
        const std::string text = decoded(f.bytes, f.length);
        std::set<std::size_t> capacities;
        for (std::size_t c = 0; c <= 200; ++c)
            capacities.insert(c);
        for (std::size_t c : {std::size_t{1000}, std::size_t{1500}, std::size_t{4096}, text.size() - 1, text.size(),
                              zvdb_text_bound(1, f.length), zvdb_text_bound(64, f.length),
                              zvdb_text_bound(f.bytes.size(), f.length) - 1, zvdb_text_bound(f.bytes.size(), f.length),
                              zvdb_text_bound(f.bytes.size(), f.length) + 4096})
            if (c < SIZE_MAX / 2)
                capacities.insert(c);
        for (std::size_t capacity : capacities)
            for (bool exact : {true, false}) {
                SCOPED_TRACE("length " + std::to_string(f.length) + ", a file of " + std::to_string(f.bytes.size()) +
                             " bytes, capacity " + std::to_string(capacity) + (exact ? "" : " with a canary"));
                ASSERT_EQ(fed(f.bytes, f.length, capacity, exact), text);
            }
    }
}

TEST(Library, FeedingNothingOrWhatCompletesNoEntryNeedsNoRoom)
{
    zvdb_decoder* d = nullptr;
    ASSERT_EQ(zvdb_decoder_new(&d, 5), ZVDB_OK);
    std::size_t used = 1, size = 1;
    EXPECT_EQ(zvdb_decoder_feed(d, "", 0, &used, nullptr, 0, &size), ZVDB_OK);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(size, 0u);
    // "apple" is five letters and a pending entry: no text until the next
    // byte or the end, so no buffer is needed for it.
    const std::string apple = bytes({0x00, 0x78, 0x78, 0x58, 0x20});
    EXPECT_EQ(zvdb_decoder_feed(d, apple.data(), apple.size(), &used, nullptr, 0, &size), ZVDB_OK);
    EXPECT_EQ(used, apple.size());
    EXPECT_EQ(size, 0u);
    char text[6];
    EXPECT_EQ(zvdb_decoder_feed(d, "\xc4", 1, &used, text, 5, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(used, 0u);
    EXPECT_EQ(zvdb_decoder_feed(d, "\xc4", 1, &used, text, 6, &size), ZVDB_OK);
    EXPECT_EQ(used, 1u);
    EXPECT_EQ(std::string(text, size), "apple\n");
    zvdb_decoder_free(d);
}

TEST(Library, BytesTakenInPiecesMakeTheWholeFile)
{
    for (int n : {1, 2, 6, 40}) {
        SCOPED_TRACE(n);
        std::mt19937 random(static_cast<unsigned>(n));
        std::vector<std::string> entries;
        for (int i = 0; i < 2000; ++i) {
            std::string e(static_cast<std::size_t>(n), static_cast<char>('a' + random() % 3));
            if (random() % 3 == 0)
                e[0] = 'Q';
            entries.push_back(e);
        }
        entries.push_back(entries.back());  // a closing byte may be due
        const std::string whole = written(n, entries);
        Writer w = newWriter(n);
        std::string taken;
        auto take = [&] {
            taken += bytesOf(w.get());
            zvdb_writer_clear(w.get());
            EXPECT_EQ(bytesOf(w.get()), "");
        };
        for (const std::string& e : entries) {
            ASSERT_EQ(zvdb_writer_add(w.get(), e.data(), e.size()), ZVDB_OK);
            if (random() % 4 == 0)
                take();
        }
        take();
        ASSERT_EQ(zvdb_writer_finish(w.get()), ZVDB_OK);
        take();
        EXPECT_EQ(taken, whole);
    }
}

TEST(Library, LettersAreCountedAsTheWriterCounts)
{
    auto repeat = [](const std::string& s, int n) {
        std::string out;
        for (int i = 0; i < n; ++i)
            out += s;
        return out;
    };
    const struct {
        std::string entry;
        int letters;
    } cases[] = {
        {"", 0},
        {"apple", 5},
        {"Jean-Paul", 8},
        {"rock 'n' roll", 9},
        {"Caf\xe9", 4},
        {"\x8a\x9a\x9f\xff", 4},
        {"\xc6\xdf\xd7\xf7\xde\xfe", 0},
        {std::string("a\0b", 3), 2},
        {"1-2 3'", 0},
        {std::string(40, 'z'), 40},
        {std::string(41, 'z'), 41},
        {std::string(1022, 'q'), 1022},
        {std::string(5000, 'q'), 5000},
        {std::string(3000, ' ') + "xy", 2},
        // UTF-8 entries count the letters of their spelling.
        {"caf\xc3\xa9", 4},
        {"\xc5\x92uvre", 6},                       // OEuvre
        {"\xe2\x85\xa7", 4},                        // Roman eight: VIII
        {repeat("\xc5\x92", 700), 1400},           // longer than a line
        {std::string(1021, 'a') + "\xe2\x85\xa7", 1025},  // a character across a piece's end
    };
    for (const auto& c : cases) {
        EXPECT_EQ(zvdb_letters(c.entry.data(), c.entry.size()), c.letters) << c.entry.substr(0, 50);
        // Where the writer takes the entry, it counts as many.
        if (c.entry.size() <= 1022) {
            std::array<zvdb_writer*, ZVDB_MAX_LENGTH> none{};
            int letters = -1;
            zvdb_writers_add(none.data(), c.entry.data(), c.entry.size(), &letters);
            EXPECT_EQ(letters, c.letters) << c.entry.substr(0, 50);
        }
    }
    // Every high byte, alone or beside another, at the places around the
    // words the count reads: as many as the writer counts.
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> none{};
    for (std::size_t n : {1, 3, 4, 7, 8, 9, 15, 16, 17, 24, 25})
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
                std::string entry(n, 'e');
                entry[at] = static_cast<char>(byte);
                for (char other : {'e', '\xe9', '\xa9', '-'}) {
                    entry[n - 1 - at] = at == n - 1 - at ? entry[at] : other;
                    int letters = -1;
                    zvdb_writers_add(none.data(), entry.data(), entry.size(), &letters);
                    EXPECT_EQ(zvdb_letters(entry.data(), entry.size()), letters) << testing::PrintToString(entry);
                }
            }
}

TEST(Library, LengthsFromNamesAsZvunpackTakesThem)
{
    const struct {
        const char* name;
        int length;
    } cases[] = {
        {"words.5", 5}, {"words.05", 5}, {"words.5x", 5}, {"words. 5", 5}, {"words.+5", 5},
        {"words.40", 40}, {"words.2", 2}, {"OLD.7/WORDS", 7}, {"a.b/words.1", 1},
        {"words", 0}, {"words.0", 0}, {"words.-3", 0}, {"words.x", 0}, {"words.41", 0},
        {"words.32768", 0}, {"words.65541", 0}, {"words.70000", 0}, {"words.4294967298", 0},
        {"DATA.DIR/WORDS", 0}, {"../WORDS", 0}, {"", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(zvdb_length_from_name(c.name), c.length) << c.name;
    EXPECT_EQ(zvdb_length_from_name(nullptr), 0);
}

TEST(Library, StatusTextsAndVersion)
{
    std::set<std::string> texts;
    for (zvdb_status s : {ZVDB_OK, ZVDB_BAD_LENGTH, ZVDB_NO_ROOM, ZVDB_NO_MEMORY, ZVDB_NO_LETTERS, ZVDB_TOO_LONG,
                          ZVDB_READ_ERROR, ZVDB_FINISHED}) {
        const char* text = zvdb_status_text(s);
        ASSERT_NE(text, nullptr) << s;
        EXPECT_NE(*text, '\0') << s;
        EXPECT_EQ(std::strchr(text, '\n'), nullptr) << s;
        texts.insert(text);
    }
    EXPECT_EQ(texts.size(), 8u) << "two statuses read alike";
    // Readers get it too, of a length or a file name: it speaks of the
    // length, not of a writer.
    EXPECT_EQ(std::string(zvdb_status_text(ZVDB_BAD_LENGTH)).find("writer"), std::string::npos);
    EXPECT_NE(zvdb_status_text(static_cast<zvdb_status>(99)), nullptr);
    EXPECT_EQ(ZVDB_MAX_LENGTH, 40);
    EXPECT_EQ(ZVDB_MAX_LINE, 1022);
}

// The release is written once, in zvdb.h: the library, the string and the
// build's project() all give it.
TEST(Library, Version)
{
    EXPECT_STREQ(zvdb_version(), ZVDB_VERSION_STRING);
    EXPECT_EQ(std::to_string(ZVDB_VERSION_MAJOR) + "." + std::to_string(ZVDB_VERSION_MINOR) + "." +
                  std::to_string(ZVDB_VERSION_PATCH),
              ZVDB_VERSION_STRING);
    EXPECT_STREQ(ZVDB_VERSION_STRING, ZV_PROJECT_VERSION) << "CMake's project() reads another version";
}

// The lines zvpack codes of a list: a Ctrl-Z ends it, carriage returns are
// not there.
std::vector<std::string> linesOf(const std::string& list)
{
    std::string text;
    for (char c : list.substr(0, list.find('\x1a')))
        if (c != '\r')
            text += c;
    std::vector<std::string> lines;
    for (std::size_t begin = 0; begin < text.size();) {
        std::size_t end = std::min(text.find('\n', begin), text.size());
        lines.push_back(text.substr(begin, end - begin));
        begin = end + 1;
    }
    return lines;
}

// Every word list installed, by name.
std::vector<std::string> installedLists()
{
    std::vector<std::string> names;
    std::error_code error;
    for (const auto& f : fs::directory_iterator("/usr/share/dict", error))
        if (f.is_regular_file() && !f.is_symlink() && f.path().filename().string().rfind("README", 0) != 0)
            names.push_back(f.path().filename().string());
    std::sort(names.begin(), names.end());
    if (names.empty())
        names.push_back("none");
    return names;
}

class LibraryWordList : public testing::TestWithParam<std::string> {};

TEST_P(LibraryWordList, WritersMakeZvpacksFilesAndReadersPrintZvunpacksText)
{
    std::string list = debianList(GetParam());
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/" << GetParam() << " is not installed";
    TempDir dir;
    // A list of another script keeps no letter: then no file on either side.
    std::map<int, std::string> packed = packList(list, dir.path());

    // The writers of a whole folder, and a writer per length chosen by
    // zvdb_letters, its bytes taken now and then as zvpack takes them.
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> folder{}, single{};
    std::array<std::string, ZVDB_MAX_LENGTH> taken;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        ASSERT_EQ(zvdb_writer_new(&folder[n - 1], n), ZVDB_OK);
        ASSERT_EQ(zvdb_writer_new(&single[n - 1], n), ZVDB_OK);
    }
    std::size_t count = 0;
    for (const std::string& line : linesOf(list)) {
        int letters = -1;
        zvdb_status status = zvdb_writers_add(folder.data(), line.data(), line.size(), &letters);
        int n = zvdb_letters(line.data(), line.size());
        ASSERT_EQ(letters, n) << line;
        std::string text;
        ASSERT_EQ(n, foldEntry(line, text)) << line;
        zvdb_status expected = line.size() > 1022 || n > 40 ? ZVDB_TOO_LONG : n == 0 ? ZVDB_NO_LETTERS : ZVDB_OK;
        ASSERT_EQ(status, expected) << line;
        if (expected != ZVDB_OK)
            continue;
        zvdb_writer* w = single[static_cast<std::size_t>(n - 1)];
        ASSERT_EQ(zvdb_writer_add(w, line.data(), line.size()), ZVDB_OK) << line;
        if (++count % 1000 == 0) {
            taken[static_cast<std::size_t>(n - 1)] += bytesOf(w);
            zvdb_writer_empty(w);
        }
    }
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        SCOPED_TRACE("words." + std::to_string(n));
        auto i = static_cast<std::size_t>(n - 1);
        ASSERT_EQ(zvdb_writer_finish(folder[i]), ZVDB_OK);
        ASSERT_EQ(zvdb_writer_finish(single[i]), ZVDB_OK);
        taken[i] += bytesOf(single[i]);
        std::string file = packed.count(n) ? packed[n] : "";
        EXPECT_TRUE(bytesOf(folder[i]) == file) << "zvdb_writers_add wrote otherwise than zvpack";
        EXPECT_TRUE(taken[i] == file) << "zvdb_writer_add wrote otherwise than zvpack";
        zvdb_writer_free(folder[i]);
        zvdb_writer_free(single[i]);
    }

    for (const auto& [n, file] : packed) {
        SCOPED_TRACE("words." + std::to_string(n));
        std::string name = "words." + std::to_string(n);
        Result r = run(zvunpack(), {name}, dir / "pack");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_TRUE(decoded(file, n) == r.out) << "zvdb_decode read otherwise than zvunpack";
        zvdb_reader* reader = nullptr;
        ASSERT_EQ(zvdb_reader_open(&reader, (dir / "pack" / name).c_str()), ZVDB_OK);
        EXPECT_TRUE(entriesOf(reader) == r.out) << "the reader read otherwise than zvunpack";
    }
}

INSTANTIATE_TEST_SUITE_P(Debian, LibraryWordList, testing::ValuesIn(installedLists()),
                         [](const testing::TestParamInfo<std::string>& info) {
                             std::string name = info.param;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });

// Two threads at once, each with readers and writers of its own, get what
// one thread alone gets.
TEST(Library, ThreadsWithReadersAndWritersOfTheirOwn)
{
    std::vector<std::pair<int, std::string>> files;
    for (int n : {3, 8, 12, 40})
        files.emplace_back(n, builtFile(n, 20000, static_cast<unsigned>(n)));
    std::vector<std::string> texts;
    for (const auto& [n, file] : files)
        texts.push_back(readEntries(file, n));

    auto work = [&](unsigned seed, bool& same) {
        same = true;
        for (int round = 0; round < 5; ++round)
            for (std::size_t i = 0; i < files.size(); ++i) {
                const auto& [n, file] = files[i];
                // Write the entries read back, then read the file written.
                zvdb_reader* r = nullptr;
                zvdb_writer* w = nullptr;
                if (zvdb_reader_new(&r, file.data(), file.size(), n) != ZVDB_OK || zvdb_writer_new(&w, n) != ZVDB_OK) {
                    same = false;
                    return;
                }
                const char* entry;
                std::size_t size;
                while (zvdb_reader_next(r, &entry, &size))
                    same &= zvdb_writer_add(w, entry, size) == ZVDB_OK;
                zvdb_reader_free(r);
                zvdb_writer_finish(w);
                std::size_t written = 0;
                const unsigned char* bytes = zvdb_writer_bytes(w, &written);
                std::mt19937 random(seed + static_cast<unsigned>(round));
                std::string again = decodedInPieces(asString(bytes, written), n,
                                                    [&] { return std::size_t{random() % 5000 + 1}; });
                zvdb_writer_free(w);
                same &= again == texts[i];
            }
    };
    bool same[2];
    std::thread a(work, 1u, std::ref(same[0])), b(work, 2u, std::ref(same[1]));
    a.join();
    b.join();
    EXPECT_TRUE(same[0]);
    EXPECT_TRUE(same[1]);
}

}  // namespace
