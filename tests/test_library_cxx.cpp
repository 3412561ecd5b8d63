// libzvdb's C++ interface, zvdb.hpp, compiled as C++17 and linked to the
// shared library: clearing a writer, a writer moved from, the errno that
// an Error of a file carries, and the names a length is taken from.
#include "support.h"
#include "zvdb.hpp"

#include <gtest/gtest.h>

#include <array>
#include <cerrno>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace zvtest;

namespace {

std::string bytesOf(const zvdb::Writer& w)
{
    zvdb::Bytes b = w.bytes();
    return {reinterpret_cast<const char*>(b.data()), b.size()};
}

// The bytes of a writer of length 5 given entries, cleared after `cleared`
// of them: what comes after continues the same file.
TEST(LibraryCxx, ClearForgetsTheBytesAndTheCodingGoesOn)
{
    const char* entries[] = {"apple", "apply", "ample", "Apple"};
    zvdb::Writer whole(5);
    for (const char* e : entries)
        whole.add(e);
    whole.finish();
    const std::string file = bytesOf(whole);
    ASSERT_EQ(file, bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xc4, 0x61, 0x22, 0xd8, 0x79}));

    for (bool deprecatedName : {false, true}) {
        SCOPED_TRACE(deprecatedName ? "empty()" : "clear()");
        zvdb::Writer w(5);
        std::string taken;
        for (const char* e : entries) {
            w.add(e);
            taken += bytesOf(w);
            if (deprecatedName) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
                w.empty();
#pragma GCC diagnostic pop
            } else {
                w.clear();
            }
            EXPECT_TRUE(w.bytes().empty());
        }
        w.finish();
        taken += bytesOf(w);
        EXPECT_EQ(taken, file);
    }
}

// A writer moved from, by construction or by assignment, throws where it
// would code and holds no bytes; the writer moved to codes on.
TEST(LibraryCxx, AWriterMovedFromThrowsRatherThanCrashing)
{
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "move assignment" : "move construction");
        zvdb::Writer from(5);
        from.add("apple");
        zvdb::Writer to(7);
        if (assigned) {
            to = std::move(from);
        } else {
            zvdb::Writer made(std::move(from));
            to = std::move(made);
        }
        EXPECT_EQ(from.get(), nullptr);
        for (int call = 0; call < 2; ++call) {
            try {
                if (call == 0)
                    from.add("apply");
                else
                    from.finish();
                ADD_FAILURE() << "no exception";
            } catch (const zvdb::Error& e) {
                EXPECT_EQ(e.status(), ZVDB_FINISHED);
                EXPECT_EQ(e.error_number(), 0);
            }
        }
        EXPECT_TRUE(from.bytes().empty());
        from.clear();
        to.add("apply");
        to.finish();
        EXPECT_EQ(bytesOf(to), bytes({0x00, 0x78, 0x78, 0x58, 0x20, 0xc4}));
        // A writer moved from may be given a writer again.
        from = zvdb::Writer(5);
        from.add("ample");
        EXPECT_EQ(bytesOf(from), bytes({0x00, 0x60, 0x78, 0x58, 0x20}));
    }
}

// A word set moved from, by construction or by assignment, throws where it
// would be filled or searched, as a writer moved from does, and answers
// nothing where the call cannot throw; the set moved to answers on.
TEST(LibraryCxx, AWordSetMovedFromThrowsRatherThanCrashing)
{
    zvdb::Writer writer(5);
    writer.add("apple");
    writer.finish();
    const std::string file = bytesOf(writer);
    for (bool assigned : {false, true}) {
        SCOPED_TRACE(assigned ? "move assignment" : "move construction");
        zvdb::Words from;
        from.add_file(file.data(), file.size(), 5);
        zvdb::Words to;
        if (assigned) {
            to = std::move(from);
        } else {
            zvdb::Words made(std::move(from));
            to = std::move(made);
        }
        EXPECT_EQ(from.get(), nullptr);
        for (int call = 0; call < 5; ++call) {
            try {
                if (call == 0)
                    from.add_file(file.data(), file.size(), 5);
                else if (call == 1)
                    from.match("a?p?e");
                else if (call == 2)
                    from.match("a?p?e", [](std::string_view) {});
                else if (call == 3)
                    from.anagrams("apple");
                else
                    from.anagrams("apple", 0, false, [](std::string_view) {});
                ADD_FAILURE() << "no exception";
            } catch (const zvdb::Error& e) {
                EXPECT_EQ(e.status(), ZVDB_FINISHED);
                EXPECT_EQ(e.error_number(), 0);
            }
        }
        EXPECT_EQ(from.count(), 0u);
        EXPECT_EQ(from.get(5, 0), "");
        EXPECT_FALSE(from.contains("apple"));
        EXPECT_EQ(to.count(), 1u);
        EXPECT_EQ(to.match("a?p?e"), std::vector<std::string>{"apple"});
        // A set moved from may be given a set again.
        from = zvdb::Words();
        from.add_file(file.data(), file.size(), 5);
        EXPECT_TRUE(from.contains("Apple"));
    }
}

// match and anagrams take every byte of their view, a null byte too: the
// pattern "a?i\0" is of four characters, one no square, and the letters
// "mai\0son" those of "maison", not of "mai".
TEST(LibraryCxx, PatternsAndLettersAreTheWholeView)
{
    zvdb::Words words;
    for (const char* entry : {"ami", "maison"}) {
        zvdb::Writer w(zvdb::letters(entry));
        w.add(entry);
        w.finish();
        const std::string file = bytesOf(w);
        words.add_file(file.data(), file.size(), zvdb::letters(entry));
    }
    using V = std::vector<std::string>;
    const std::string nul("mai\0son", 7), pattern("a?i\0", 4);
    EXPECT_EQ(words.anagrams(nul), V{"maison"});
    EXPECT_EQ(words.anagrams("mai"), V{"ami"});
    EXPECT_EQ(words.anagrams(std::string_view(nul).substr(0, 3)), V{"ami"});  // a view's bytes alone
    EXPECT_EQ(words.anagrams(nul, 0, false), (V{"maison", "ami"}));
    EXPECT_EQ(words.match(pattern), V{});
    EXPECT_EQ(words.match(std::string_view(pattern).substr(0, 3)), V{"ami"});
    EXPECT_EQ(words.match(std::string_view()), V{});
    EXPECT_EQ(words.anagrams(std::string_view(), 3), V{"ami"});
}

// A file that cannot be read gives ZVDB_READ_ERROR with errno's value;
// every other failure gives 0.
TEST(LibraryCxx, AnErrorOfAFileCarriesErrno)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "words.6");
    writeFile(dir / "words", "");
    struct Case {
        std::string path;
        zvdb_status status;
        int error;
    };
    const Case cases[] = {
        {(dir / "missing.5").string(), ZVDB_READ_ERROR, ENOENT},
        {(dir / "words.6").string(), ZVDB_READ_ERROR, EISDIR},
        {(dir / "words").string(), ZVDB_BAD_LENGTH, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        try {
            zvdb::Reader reader(c.path);
            ADD_FAILURE() << "no exception";
        } catch (const zvdb::Error& e) {
            EXPECT_EQ(e.status(), c.status);
            EXPECT_EQ(e.error_number(), c.error);
            EXPECT_NE(std::string(e.what()).find(c.path), std::string::npos) << e.what();
        }
    }
    // A folder whose words.6 cannot be read: the set's open says so alike.
    try {
        zvdb::Words words = zvdb::Words::open(dir.path().string());
        ADD_FAILURE() << "no exception";
    } catch (const zvdb::Error& e) {
        EXPECT_EQ(e.status(), ZVDB_READ_ERROR);
        EXPECT_EQ(e.error_number(), EISDIR);
        EXPECT_NE(std::string(e.what()).find(dir.path().string()), std::string::npos) << e.what();
    }
    // A folder that is not there.
    try {
        zvdb::Words words = zvdb::Words::open((dir / "none").string());
        ADD_FAILURE() << "no exception";
    } catch (const zvdb::Error& e) {
        EXPECT_EQ(e.status(), ZVDB_READ_ERROR);
        EXPECT_EQ(e.error_number(), ENOENT);
    }
    // The lengths asked alone: words.6 is not read.
    EXPECT_EQ(zvdb::Words::open(dir.path().string(), ZVDB_LENGTH_BIT(5)).count(), 0u);
    try {
        zvdb::Writer w(41);
        ADD_FAILURE() << "no exception";
    } catch (const zvdb::Error& e) {
        EXPECT_EQ(e.status(), ZVDB_BAD_LENGTH);
        EXPECT_EQ(e.error_number(), 0);
    }
}

// length_from_name reads the view's bytes alone: a view into a longer name
// ends where the view ends.
TEST(LibraryCxx, LengthFromNameTakesAStringView)
{
    const std::string longer = "dir.9/words.12";
    const std::string_view view(longer);
    struct Case {
        std::string_view name;
        int length;
    };
    const Case cases[] = {
        {view, 12},
        {view.substr(0, view.size() - 1), 1},  // "dir.9/words.1" of the same bytes
        {view.substr(0, 5), 9},                // "dir.9"
        {view.substr(0, 4), 0},                // "dir."
        {std::string_view(), 0},
        {std::string_view("words.7\0.3", 10), 7},  // up to the null byte, as in C
    };
    for (const Case& c : cases)
        EXPECT_EQ(zvdb::length_from_name(c.name), c.length) << std::string(c.name);
    EXPECT_EQ(zvdb::length_from_name("words.40"), 40);
    EXPECT_EQ(zvdb::length_from_name(std::string("words.3")), 3);
}

}  // namespace

namespace {

// zvdb::List over Writers: a list in pieces, its counts, and a stop that
// throws there and at every later call, as does a list moved from.
TEST(LibraryCxx, ListReadsIntoWritersAndThrowsItsStop)
{
    std::vector<zvdb::Writer> writers;
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> w{};
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        writers.emplace_back(n);
        w[n - 1] = writers.back().get();
    }
    zvdb::List list(w.data(), ZVDB_SPELL_OUT);
    list.feed("Stra\xdf");
    list.feed("e\r\nap");
    list.feed(std::string_view("ple", 3));
    list.finish();
    EXPECT_EQ(list.lines(), 2u);
    EXPECT_EQ(list.entries(7), 1u);
    EXPECT_EQ(list.entries(5), 1u);
    EXPECT_TRUE(list.ended());
    zvdb::Writer& seven = writers[6];
    seven.finish();
    zvdb::Reader reader(seven.bytes().data(), seven.bytes().size(), 7);
    std::string_view entry;
    ASSERT_TRUE(reader.next(entry));
    EXPECT_EQ(entry, "Strasse");

    zvdb::List wide(w.data());
    try {
        wide.feed("\xfe\xff\0a", 4);
        ADD_FAILURE() << "a UTF-16 list was read";
    } catch (const zvdb::Error& e) {
        EXPECT_EQ(e.status(), ZVDB_WIDE_TEXT);
    }
    EXPECT_EQ(wide.wide(), 16);
    EXPECT_THROW(wide.finish(), zvdb::Error);
    zvdb::List moved = std::move(wide);
    EXPECT_THROW(wide.feed("a\n"), zvdb::Error);
    EXPECT_TRUE(wide.ended());
    EXPECT_EQ(moved.wide(), 16);
}

}  // namespace
