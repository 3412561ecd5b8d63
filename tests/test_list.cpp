// libzvdb's list reader (zvdb_list_*): a list's bytes, in pieces of every
// size, to the writers, with its notices and its refusals; and the same
// files as zvpack writes of the same list.
#include "support.h"
#include "zvdb.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

using namespace zvtest;

namespace {

struct Notice {
    zvdb_list_notice notice;
    std::size_t line;
    std::string text;
    bool operator==(const Notice&) const = default;
};

// What a list read: the text of each length's file, its notices, its
// status and how many lines it counted.
struct Read {
    std::map<int, std::string> text;
    std::vector<Notice> notices;
    zvdb_status status = ZVDB_OK;
    std::size_t lines = 0;
    int wide = 0;
    std::map<int, std::string> files;  // the writers' bytes
    bool operator==(const Read&) const = default;
};

struct Writers {
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> w{};
    Writers()
    {
        for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
            EXPECT_EQ(zvdb_writer_new(&w[n - 1], n), ZVDB_OK);
    }
    ~Writers()
    {
        for (zvdb_writer* x : w)
            zvdb_writer_free(x);
    }
};

void noticed(void* context, zvdb_list_notice notice, size_t line, const char* text, size_t size)
{
    static_cast<Read*>(context)->notices.push_back({notice, line, text ? std::string(text, size) : "(none)"});
}

// Reads list in pieces of piece bytes (0: whole), then finishes it.
Read readList(const std::string& list, std::size_t piece, int flags = 0)
{
    Writers writers;
    Read r;
    zvdb_list_calls calls = {nullptr, 0, noticed, &r};
    zvdb_list* l = nullptr;
    EXPECT_EQ(zvdb_list_new(&l, writers.w.data(), flags, &calls), ZVDB_OK);
    std::size_t step = piece ? piece : list.size();
    for (std::size_t at = 0; at < list.size() && r.status == ZVDB_OK && !zvdb_list_ended(l); at += step)
        r.status = zvdb_list_feed(l, list.data() + at, std::min(step, list.size() - at));
    if (r.status == ZVDB_OK)
        r.status = zvdb_list_finish(l);
    r.lines = zvdb_list_lines(l);
    r.wide = zvdb_list_wide(l);
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (zvdb_list_entries(l, n) == 0)
            continue;
        zvdb_writer* w = writers.w[n - 1];
        EXPECT_EQ(zvdb_writer_finish(w), ZVDB_OK);
        std::size_t size = 0;
        const unsigned char* bytes = zvdb_writer_bytes(w, &size);
        std::string file(reinterpret_cast<const char*>(bytes), size);
        std::string text(zvdb_text_bound(size, n), '\0');
        std::size_t textSize = 0;
        EXPECT_EQ(zvdb_decode(file.data(), size, n, text.data(), text.size(), &textSize), ZVDB_OK);
        text.resize(textSize);
        r.text[n] = text;
        r.files[n] = file;
    }
    zvdb_list_free(l);
    return r;
}

const std::string longLine(1023, 'q');

struct Case {
    const char* name;
    std::string list;
    int flags;
    std::map<int, std::string> text;
    std::vector<Notice> notices;
    zvdb_status status;
    std::size_t lines;
};

const Case cases[] = {
    {"lines", "apple\nJean-Paul\n\n1984\nbanana", 0, {{5, "apple\n"}, {6, "banana\n"}, {8, "Jean-Paul\n"}}, {}, ZVDB_OK, 5},
    {"carriage_returns_dropped_anywhere", "ap\rple\r\n\r\rpear\r", 0, {{4, "pear\n"}, {5, "apple\n"}}, {}, ZVDB_OK, 2},
    {"ctrl_z_ends_the_list", "pear\nap\x1aple\nplum\n", 0, {{2, "ap\n"}, {4, "pear\n"}}, {}, ZVDB_OK, 2},
    {"ctrl_z_after_a_line_end", "pear\n\x1a", 0, {{4, "pear\n"}}, {}, ZVDB_OK, 1},
    {"line_of_1022_coded", "a" + std::string(1021, ' ') + "\nxy\n", 0, {{1, "a\n"}, {2, "xy\n"}}, {}, ZVDB_OK, 2},
    {"line_of_1022_with_carriage_returns", "a" + std::string(1021, ' ') + "\r\r\r\r\nxy", 0, {{1, "a\n"}, {2, "xy\n"}}, {},
     ZVDB_OK, 2},
    {"long_line_skipped_whole", "xy\n" + longLine + longLine + "\npear\n" + longLine, 0, {{2, "xy\n"}, {4, "pear\n"}},
     {{ZVDB_LONG_LINE, 2, "(none)"}, {ZVDB_LONG_LINE, 4, "(none)"}}, ZVDB_OK, 4},
    {"long_entry_told_as_read", "pear\n" + std::string(41, 'a') + "!\n" + std::string(40, 'b'), 0,
     {{4, "pear\n"}, {40, std::string(40, 'b') + "\n"}}, {{ZVDB_LONG_ENTRY, 2, std::string(41, 'a') + "!"}}, ZVDB_OK, 3},
    {"utf8_and_latin1_lines", "cr\xc3\xa8me\ncr\xe8me\n", 0, {{5, "creme\ncreme\n"}}, {}, ZVDB_OK, 2},
    {"spell_out", "Stra\xdf" "e\n\xc6sir", ZVDB_SPELL_OUT, {{5, "AEsir\n"}, {7, "Strasse\n"}}, {}, ZVDB_OK, 2},
    // An ISO 8859-1 line whose spelling happens to be UTF-8 is still read
    // as ISO 8859-1: A with tilde, a broken bar, b, l and ae.
    {"spell_out_decides_the_encoding_first", "\xc3\xa6" "bl\xe6\n", ZVDB_SPELL_OUT, {{5, "Ablae\n"}}, {}, ZVDB_OK, 1},
    {"spell_out_utf8", "\xc3\x9f" "e\xc3\xa6\n", ZVDB_SPELL_OUT, {{5, "sseae\n"}}, {}, ZVDB_OK, 1},
    {"utf16_le", std::string("\xff\xfe" "a\0\n\0", 6), 0, {}, {}, ZVDB_WIDE_TEXT, 0},
    {"utf16_be", std::string("\xfe\xff\0a\0\n", 6), 0, {}, {}, ZVDB_WIDE_TEXT, 0},
    {"utf32_le", std::string("\xff\xfe\0\0" "a\0\0\0", 8), 0, {}, {}, ZVDB_WIDE_TEXT, 0},
    {"utf32_be", std::string("\0\0\xfe\xff\0\0\0a", 8), 0, {}, {}, ZVDB_WIDE_TEXT, 0},
    {"utf16_mark_alone", "\xff\xfe", 0, {}, {}, ZVDB_WIDE_TEXT, 0},
    {"one_byte", "a", 0, {{1, "a\n"}}, {}, ZVDB_OK, 1},
    {"nothing", "", 0, {}, {}, ZVDB_OK, 0},
    {"latin1_y_thorn_first_is_refused", "\xff\xfeq\n", 0, {}, {}, ZVDB_WIDE_TEXT, 0},
};

class ListCase : public testing::TestWithParam<Case> {};

// Every case read whole, and in pieces of every size that cuts its lines
// differently, reads the same.
TEST_P(ListCase, ReadsTheSameInPiecesOfAnySize)
{
    const Case& c = GetParam();
    Read whole = readList(c.list, 0, c.flags);
    EXPECT_EQ(whole.status, c.status);
    EXPECT_EQ(whole.text, c.text);
    EXPECT_EQ(whole.notices, c.notices);
    EXPECT_EQ(whole.lines, c.lines);
    EXPECT_EQ(whole.wide, c.status == ZVDB_WIDE_TEXT ? (c.name[3] == '3' ? 32 : 16) : 0);
    for (std::size_t piece : {1, 2, 3, 5, 64, 1023, 1024, 1100})
        EXPECT_TRUE(readList(c.list, piece, c.flags) == whole) << "pieces of " << piece;
}

INSTANTIATE_TEST_SUITE_P(Lists, ListCase, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

// The written call: at each length's first entry and when its writer holds
// store bytes; a status it returns stops the list for good.
TEST(List, WrittenCallStoresAndStops)
{
    Writers writers;
    struct Calls {
        std::vector<int> lengths;
        zvdb_writer** w;
    } seen{{}, writers.w.data()};
    auto written = [](void* context, int length) {
        auto* s = static_cast<Calls*>(context);
        s->lengths.push_back(length);
        zvdb_writer_clear(s->w[length - 1]);
        return s->lengths.size() == 3 ? ZVDB_NO_ROOM : ZVDB_OK;
    };
    zvdb_list_calls calls = {written, 1, nullptr, &seen};
    zvdb_list* l = nullptr;
    ASSERT_EQ(zvdb_list_new(&l, writers.w.data(), 0, &calls), ZVDB_OK);
    // The second apple writes no byte (its letters are a pending count);
    // maple's call, the third, stops the list.
    std::string list = "apple\napple\nfig\nmaple\nzebra\nkiwi\n";
    EXPECT_EQ(zvdb_list_feed(l, list.data(), list.size()), ZVDB_NO_ROOM);
    EXPECT_EQ(seen.lengths, (std::vector<int>{5, 3, 5}));
    EXPECT_EQ(zvdb_list_entries(l, 5), 3u);
    EXPECT_EQ(zvdb_list_entries(l, 4), 0u);
    EXPECT_EQ(zvdb_list_entries(l, 41), 0u);
    EXPECT_EQ(zvdb_list_lines(l), 4u);
    EXPECT_TRUE(zvdb_list_ended(l));
    EXPECT_EQ(zvdb_list_feed(l, "pear\n", 5), ZVDB_NO_ROOM);
    EXPECT_EQ(zvdb_list_finish(l), ZVDB_NO_ROOM);
    EXPECT_EQ(seen.lengths.size(), 3u);
    zvdb_list_free(l);

    // A missing writer refuses its length; after finish, nothing is read.
    zvdb_writer_free(writers.w[3]);
    writers.w[3] = nullptr;
    ASSERT_EQ(zvdb_list_new(&l, writers.w.data(), 0, nullptr), ZVDB_OK);
    EXPECT_EQ(zvdb_list_feed(l, "fig\npear\nplum\n", 14), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_list_lines(l), 2u);
    zvdb_list_free(l);
    ASSERT_EQ(zvdb_list_new(&l, writers.w.data(), 0, nullptr), ZVDB_OK);
    EXPECT_EQ(zvdb_list_finish(l), ZVDB_OK);
    EXPECT_EQ(zvdb_list_feed(l, "fig\n", 4), ZVDB_FINISHED);
    zvdb_list_free(l);
    zvdb_list_free(nullptr);
    EXPECT_STRNE(zvdb_status_text(ZVDB_WIDE_TEXT), zvdb_status_text(static_cast<zvdb_status>(99)));
}

// A real list, through pieces of odd sizes, gives zvpack's files.
TEST(List, DebianListGivesZvpacksFiles)
{
    std::string list = debianList("french");
    if (list.empty())
        GTEST_SKIP() << "/usr/share/dict/french is not installed";
    // Carriage returns in one half, so that both ways of reading are taken.
    std::string dos;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == '\n' && i > list.size() / 2)
            dos += '\r';
        dos += list[i];
    }
    TempDir dir;
    std::map<int, std::string> packed = packList(dos, dir.path());
    for (std::size_t piece : {0, 1000, 65536 + 7})
        EXPECT_TRUE(readList(dos, piece).files == packed) << "pieces of " << piece;
}

}  // namespace
