// Every way the writer folds and writes an entry (each of zv::encodePaths
// that this build and processor run) writes the same database as the
// plain rule, byte for byte: on Debian's word lists, and on lists made to
// reach each fallback of the fast ways (gaps of more than 7, counts
// carried over from the entry before, capitals first and elsewhere, other
// modifiers, accented letters and bytes of no letter, 33 to 40 letters).
#include "encoder.h"
#include "zvdb.h"
#include "support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <fcntl.h>
#include <initializer_list>
#include <random>
#include <sys/mman.h>
#include <unistd.h>

using namespace zvtest;

namespace {

using zv::EncodePath;

// How each line is handed to the writers: in place in the list
// (zvdb_writers_add, its line end and the next line after it), the same to
// the writer zvdb_letters names (zvdb_writer_add), copied before 48 bytes
// of letters (zvdb_writers_add_padded), or copied to end where the memory
// readable ends: the page after it is mapped with no access, so that any
// read past the entry faults (zvdb_writers_add).
enum class Way { inPlace, byLetters, padded, pageEnd };

// How a failure names the way.
const char* name(Way way)
{
    switch (way) {
    case Way::inPlace: return "zvdb_writers_add in place";
    case Way::byLetters: return "zvdb_writer_add";
    case Way::padded: return "zvdb_writers_add_padded";
    case Way::pageEnd: return "zvdb_writers_add at the end of a page";
    }
    return "?";
}

class PageEnd {
public:
    PageEnd()
    {
        page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
        void* m = mmap(nullptr, 2 * page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (m == MAP_FAILED)
            ADD_FAILURE() << "mmap failed";
        else if (mprotect(static_cast<char*>(m) + page, page, PROT_NONE) != 0)
            ADD_FAILURE() << "mprotect failed";
        else
            base = static_cast<char*>(m);
    }
    ~PageEnd()
    {
        if (base)
            munmap(base, 2 * page);
    }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;

    // The entry's bytes ending at the last readable byte.
    const char* place(std::string_view entry)
    {
        char* at = base + page - entry.size();
        std::memcpy(at, entry.data(), entry.size());
        return at;
    }
    bool ready() const { return base != nullptr; }

private:
    std::size_t page = 0;
    char* base = nullptr;
};

// The files libzvdb's writers make of list's lines by path.
std::map<int, std::string> packedBy(const std::string& list, EncodePath path, Way way)
{
    std::array<zvdb_writer*, 40> writers{};
    for (int n = 1; n <= 40; ++n) {
        EXPECT_EQ(zvdb_writer_new(&writers[n - 1], n), ZVDB_OK);
        zv::setPath(*writers[n - 1], path);
    }
    PageEnd end;
    std::string padded;
    std::size_t begin = 0;
    while (begin < list.size()) {
        std::size_t stop = list.find('\n', begin);
        if (stop == std::string::npos)
            stop = list.size();
        std::string_view line(list.data() + begin, stop - begin);
        switch (way) {
        case Way::inPlace: zvdb_writers_add(writers.data(), line.data(), line.size(), nullptr); break;
        case Way::byLetters:
            if (int n = zvdb_letters(line.data(), line.size()); n >= 1 && n <= 40)
                zvdb_writer_add(writers[static_cast<std::size_t>(n - 1)], line.data(), line.size());
            break;
        case Way::padded:
            padded.assign(line);
            padded.append(ZVDB_ENTRY_PADDING, 'a');
            zvdb_writers_add_padded(writers.data(), padded.data(), line.size(), nullptr);
            break;
        case Way::pageEnd:
            if (end.ready())
                zvdb_writers_add(writers.data(), end.place(line), line.size(), nullptr);
            break;
        }
        begin = stop + 1;
    }
    std::map<int, std::string> files;
    for (int n = 1; n <= 40; ++n) {
        zvdb_writer_finish(writers[n - 1]);
        std::size_t size = 0;
        const unsigned char* bytes = zvdb_writer_bytes(writers[n - 1], &size);
        if (size)
            files[n].assign(reinterpret_cast<const char*>(bytes), size);
        zvdb_writer_free(writers[n - 1]);
    }
    return files;
}

// Each of zv::encodePaths, a test each, skipped where this build or
// processor lacks it.
class Encode : public testing::TestWithParam<EncodePath> {
protected:
    void SetUp() override
    {
        if (!zv::available(GetParam()))
            GTEST_SKIP() << "no " << zv::name(GetParam()) << " path in this build on this processor";
    }

    // The path, each way, against the plain path in place.
    void expectSameAsPlain(const std::string& list, const std::string& what,
                           std::initializer_list<Way> ways = {Way::inPlace, Way::byLetters, Way::padded})
    {
        SCOPED_TRACE(what);
        const EncodePath path = GetParam();
        std::map<int, std::string> plain = packedBy(list, EncodePath::plain, Way::inPlace);
        for (Way way : ways) {
            if (path == EncodePath::plain && way == Way::inPlace)
                continue;
            std::map<int, std::string> fast = packedBy(list, path, way);
            ASSERT_EQ(fast.size(), plain.size()) << "path " << zv::name(path) << ", " << name(way);
            for (const auto& [n, file] : plain)
                EXPECT_TRUE(fast[n] == file)
                    << "path " << zv::name(path) << ", " << name(way) << ": words." << n << " differs";
        }
    }
};

TEST(EncodePaths, PlainAndPortableRunEverywhere)
{
    EXPECT_TRUE(zv::available(EncodePath::plain));
    EXPECT_TRUE(zv::available(EncodePath::portable));
    EXPECT_TRUE(zv::available(zv::fastestEncodePath()));
}

// Entries of a few lengths, each a copy of one before it of its length with
// a few letters changed: gaps of every size, and repeats.
std::string nearCopies(std::mt19937& random, int lines, bool modifiers)
{
    std::map<std::size_t, std::string> last;
    std::string list;
    for (int i = 0; i < lines; ++i) {
        std::size_t n = 1 + random() % 39;  // room for the letter an accented insert adds
        std::string& entry = last[n];
        if (entry.empty())
            entry = std::string(n, 'a');
        for (unsigned changes = random() % 4; changes > 0; --changes)
            entry[random() % n] = static_cast<char>('a' + random() % 26);
        std::string line = entry;
        if (random() % 5 == 0)
            line[0] = static_cast<char>(line[0] - 'a' + 'A');
        if (modifiers && random() % 4 == 0)
            line.insert(random() % line.size(), 1, "-' A\xe9"[random() % 5]);
        list += line + '\n';
    }
    return list;
}

TEST_P(Encode, AgreeOnDebiansLists)
{
    for (const char* name : {"american-english", "ngerman", "french"}) {
        std::string list = debianList(name);
        if (!list.empty())
            expectSameAsPlain(list, name);
    }
}

TEST_P(Encode, AgreeOnNearCopies)
{
    std::mt19937 random(5);
    expectSameAsPlain(nearCopies(random, 60000, false), "letters and capitals first");
    expectSameAsPlain(nearCopies(random, 60000, true), "with other modifiers");
}

// Every byte from 0x80 up (accented letters lower and upper case, the
// Windows-1252 letters, bytes of no letter) at the first, a middle and the
// last place of entries of the lengths around the fold's 16 and 32 places,
// each after an entry of the same length without it and before a repeat.
TEST_P(Encode, AgreeOnEveryHighByteAtEveryKindOfPlace)
{
    std::string list;
    for (std::size_t n : {1, 2, 15, 16, 17, 31, 32, 33})
        for (int byte = 0x80; byte <= 0xFF; ++byte)
            for (std::size_t at : {std::size_t{0}, n / 2, n - 1}) {
                std::string entry(n, 'e');
                list += entry + '\n';
                entry[at] = static_cast<char>(byte);
                list += entry + '\n' + entry + '\n';
                if (at > 0) {
                    entry[0] = 'E';
                    list += entry + '\n';
                }
            }
    expectSameAsPlain(list, "high bytes");
}

TEST_P(Encode, AgreeOnLongGapsAndCarriedCounts)
{
    std::string list;
    for (int n : {8, 9, 15, 16, 17, 31, 32, 33, 39, 40})
        for (int at : {0, 7, 8, 15, 16, 31, 32, 39})
            if (at < n)
                for (const char* change : {"b", "c", "b"}) {
                    std::string entry(static_cast<std::size_t>(n), 'a');
                    entry[static_cast<std::size_t>(at)] = change[0];
                    list += entry + '\n' + entry + '\n' + "A" + entry.substr(1) + '\n';
                }
    // An apostrophe at every place, between gaps of every size.
    for (int n : {2, 9, 16, 17, 32})
        for (int at = 1; at < n; ++at)
            for (int change : {0, 1, at - 1, at, n - 1, n / 2})
                for (bool capital : {false, true}) {
                    std::string entry(static_cast<std::size_t>(n), 'a');
                    if (capital)
                        entry[0] = 'A';
                    entry[static_cast<std::size_t>(change)] = 'c';
                    entry[static_cast<std::size_t>(at)] = '\'';
                    list += entry + '\n' + entry + '\n';
                    if (change != at) {
                        entry[static_cast<std::size_t>(change)] = 'b';
                        list += entry + '\n';
                    }
                }
    for (int i = 0; i < 20; ++i)
        list += "ab\nab\nab\nAb\nab\nabc\nabd\nabc\nabc\na's\nA's\nb's\nab'\n'ab\n";
    expectSameAsPlain(list, "gaps and repeats");
}

// Entries of every length from 0 to 40 bytes, each ending at the last byte
// of readable memory: the fast folds read no byte past an entry handed to
// zvdb_writers_add. Letters only, a capital first, a capital or a hyphen
// elsewhere, an apostrophe, an accented letter in ISO 8859-1 and in UTF-8, each after a
// near copy so that some letters repeat the frame.
TEST_P(Encode, ReadNoBytePastTheEntry)
{
    std::string list;
    for (std::size_t n = 0; n <= 40; ++n) {
        std::string entry;
        for (std::size_t i = 0; i < n; ++i)
            entry += static_cast<char>('a' + (i * 7 + n) % 26);
        list += entry + '\n';
        if (n == 0)
            continue;
        std::string near = entry;
        near[n / 2] = 'q';
        list += near + '\n' + entry + '\n';
        std::string capital = entry;
        capital[0] = 'K';
        list += capital + '\n';
        std::string other = entry;
        other[n - 1] = n % 2 ? 'Z' : '-';
        list += other + '\n';
        if (n >= 2) {
            std::string apostrophe = entry;
            apostrophe[n - 1 - n / 3] = '\'';
            list += apostrophe + '\n';
        }
        std::string latin = entry;
        latin[n / 2] = '\xe9';
        list += latin + '\n';
        if (n >= 2) {
            std::string utf8 = entry.substr(0, n - 2) + "\xc3\xa9";
            list += utf8 + '\n';
        }
    }
    expectSameAsPlain(list, "at the end of a page", {Way::pageEnd});
}

INSTANTIATE_TEST_SUITE_P(Paths, Encode, testing::ValuesIn(zv::encodePaths),
                         [](const testing::TestParamInfo<EncodePath>& info) { return std::string(zv::name(info.param)); });

}  // namespace
