// The database archive: the CRC-32 against its check values and every
// kernel against the plain one; archives written by the library (in memory
// and as a stream, byte for byte the same) read back; damaged archives of
// each kind refused by the C reader, the file reader, the C++ reader and
// the programs, with nothing decoded; and the real zip tools: unzip,
// Python's zipfile and Info-ZIP's zip -0 against the library.
#include "crc32.h"
#include "support.h"
#include "zvdb.h"
#include "zvdb.hpp"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <sstream>
#include <unistd.h>

using namespace zvtest;

namespace {

unsigned long crcOf(const std::string& s)
{
    return zvdb_crc32(0, s.data(), s.size());
}

TEST(Crc32, CheckValues)
{
    struct Case {
        const char* text;
        unsigned long crc;
    } cases[] = {
        {"", 0},
        {"a", 0xE8B7BE43},
        {"123456789", 0xCBF43926},
        {"The quick brown fox jumps over the lazy dog", 0x414FA339},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(crcOf(c.text), c.crc) << c.text;
        // In two pieces, continued: the same.
        std::string t = c.text;
        for (std::size_t cut = 0; cut <= t.size(); ++cut)
            EXPECT_EQ(zvdb_crc32(zvdb_crc32(0, t.data(), cut), t.data() + cut, t.size() - cut), c.crc);
    }
    // Only the low 32 bits of the running value are read.
    EXPECT_EQ(zvdb_crc32(0xFFFFFFFF00000000ul & ~0ul, "a", 1), 0xE8B7BE43ul);
}

// Every kernel the processor runs against the plain form: every size up to
// 300 at each of 16 alignments, from several running values, and large
// buffers.
TEST(Crc32, KernelsAgainstPlain)
{
    std::mt19937 random(26);
    std::vector<unsigned char> buffer(1 << 20);
    for (unsigned char& b : buffer)
        b = static_cast<unsigned char>(random());
    int tried = 0;
    for (const zv::Crc32Path& path : zv::crc32Paths) {
        if (!zv::crc32Available(path))
            continue;
        ++tried;
        for (std::uint32_t start : {0u, 0xFFFFFFFFu, 0x12345678u})
            for (std::size_t align = 0; align < 16; ++align)
                for (std::size_t size = 0; size <= 300; ++size)
                    ASSERT_EQ(path.kernel(start, buffer.data() + align, size),
                              zv::crc32Plain(start, buffer.data() + align, size))
                        << path.name << " size " << size << " align " << align;
        for (std::size_t size : {std::size_t{4096}, std::size_t{65537}, buffer.size() - 3})
            EXPECT_EQ(path.kernel(~0u, buffer.data() + 3, size - 3), zv::crc32Plain(~0u, buffer.data() + 3, size - 3))
                << path.name;
        // All ones and all zeros, where a fold's carries show.
        std::vector<unsigned char> ones(1000, 0xFF), zeros(1000, 0);
        EXPECT_EQ(path.kernel(0, ones.data(), ones.size()), zv::crc32Plain(0, ones.data(), ones.size()));
        EXPECT_EQ(path.kernel(~0u, zeros.data(), zeros.size()), zv::crc32Plain(~0u, zeros.data(), zeros.size()));
    }
    EXPECT_GE(tried, 1);
}

std::string sampleList()
{
    return readFile(fs::path(ZV_SOURCE_DIR) / "data" / "sample.txt");
}

// The archive of list, through writers in memory (zvdb_zip_write).
std::string archiveOfList(const std::string& list)
{
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
        EXPECT_EQ(zvdb_writer_new(&writers[n - 1], n), ZVDB_OK);
    std::istringstream lines(list);
    for (std::string line; std::getline(lines, line);)
        zvdb_writers_add(writers, line.data(), line.size(), nullptr);
    for (zvdb_writer* w : writers)
        zvdb_writer_finish(w);
    std::string out(zvdb_zip_size(writers), '\0');
    size_t size = 0;
    EXPECT_EQ(zvdb_zip_write(writers, nullptr, 0, &size), out.empty() ? ZVDB_OK : ZVDB_NO_ROOM);
    EXPECT_EQ(size, out.size());
    EXPECT_EQ(zvdb_zip_write(writers, reinterpret_cast<unsigned char*>(&out[0]), out.size(), &size), ZVDB_OK);
    EXPECT_EQ(size, out.size());
    for (zvdb_writer* w : writers)
        zvdb_writer_free(w);
    return out;
}

// The archive of a folder's files, through the streaming writer, as a
// program writes it.
std::string streamArchive(const std::map<int, std::string>& files)
{
    zvdb_zip_writer* zip = nullptr;
    EXPECT_EQ(zvdb_zip_writer_new(&zip), ZVDB_OK);
    std::string out;
    const unsigned char* bytes;
    size_t size;
    for (const auto& [n, content] : files) {
        EXPECT_EQ(zvdb_zip_writer_entry(zip, n, content.size(), crcOf(content), &bytes, &size), ZVDB_OK);
        out.append(reinterpret_cast<const char*>(bytes), size);
        out += content;
    }
    EXPECT_EQ(zvdb_zip_writer_finish(zip, &bytes, &size), ZVDB_OK);
    out.append(reinterpret_cast<const char*>(bytes), size);
    EXPECT_EQ(zvdb_zip_writer_finish(zip, &bytes, &size), ZVDB_FINISHED);
    zvdb_zip_writer_free(zip);
    return out;
}

struct Read {
    zvdb_status status;
    std::string detail;
    std::map<int, std::string> files;
    std::map<int, unsigned long long> sizes;  // checkFile's, also of entries too big for files
};

// What zvdb_zip_read finds in an archive; every pointer checked to lie in
// it.
Read readArchive(const std::string& archive)
{
    const unsigned char* data[ZVDB_MAX_LENGTH];
    size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = nullptr;
    Read r;
    r.status = zvdb_zip_read(archive.data(), archive.size(), data, sizes, &detail);
    r.detail = detail;
    const auto* begin = reinterpret_cast<const unsigned char*>(archive.data());
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (!data[n - 1]) {
            EXPECT_EQ(sizes[n - 1], 0u);
            continue;
        }
        EXPECT_TRUE(data[n - 1] >= begin && data[n - 1] + sizes[n - 1] <= begin + archive.size());
        r.files[n].assign(reinterpret_cast<const char*>(data[n - 1]), sizes[n - 1]);
    }
    return r;
}

// What zvdb_zip_check finds in the archive file at path, read through
// pread; each entry then read from its offset.
Read checkFile(const fs::path& path)
{
    int fd = ::open(path.c_str(), O_RDONLY);
    EXPECT_GE(fd, 0);
    auto readAt = [](void* context, unsigned long long offset, void* buffer, size_t size) -> int {
        int f = *static_cast<int*>(context);
        return ::pread(f, buffer, size, static_cast<off_t>(offset)) == static_cast<ssize_t>(size) ? 0 : -1;
    };
    unsigned long long offsets[ZVDB_MAX_LENGTH], sizes[ZVDB_MAX_LENGTH];
    const char* detail = nullptr;
    Read r;
    r.status = zvdb_zip_check(readAt, &fd, fs::file_size(path), offsets, sizes, &detail);
    r.detail = detail;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (!offsets[n - 1]) {
            EXPECT_EQ(sizes[n - 1], 0u);
            continue;
        }
        r.sizes[n] = sizes[n - 1];
        if (sizes[n - 1] > (1u << 30))
            continue;  // too big to hold here
        std::string bytes(sizes[n - 1], '\0');
        EXPECT_EQ(readAt(&fd, offsets[n - 1], &bytes[0], bytes.size()), 0);
        r.files[n] = bytes;
    }
    ::close(fd);
    return r;
}

int shell(const std::string& command)
{
    return std::system(command.c_str());
}

// A shell command run in dir, as the test's own (not through the
// emulator of the programs under test): its status, and its standard
// output and error.
Result inShell(const fs::path& dir, const std::string& command)
{
    Result r;
    const std::string d = dir.string();
    r.status = shell("cd '" + d + "' && { " + command + "; } >'" + d + "/.out' 2>'" + d + "/.err'");
    r.out = readFile(dir / ".out");
    r.err = readFile(dir / ".err");
    fs::remove(dir / ".out");
    fs::remove(dir / ".err");
    return r;
}

bool have(const char* program)
{
    return shell(std::string("command -v ") + program + " >/dev/null 2>&1") == 0;
}

// The library's archive holds the files zvpack writes, each stored as it
// is; in memory and as a stream the same bytes, and the same bytes every
// time; both readers give the files back.
TEST(Zip, WrittenArchiveHoldsZvpacksFiles)
{
    TempDir tmp;
    std::map<int, std::string> files = packList(sampleList(), tmp.path());
    ASSERT_FALSE(files.empty());
    std::string archive = archiveOfList(sampleList());
    EXPECT_EQ(archive, archiveOfList(sampleList()));
    EXPECT_EQ(archive, streamArchive(files));
    Read r = readArchive(archive);
    EXPECT_EQ(r.status, ZVDB_OK) << r.detail;
    EXPECT_EQ(r.detail, "");
    EXPECT_EQ(r.files, files);
    writeFile(tmp / "db.zip", archive);
    Read f = checkFile(tmp / "db.zip");
    EXPECT_EQ(f.status, ZVDB_OK) << f.detail;
    EXPECT_EQ(f.files, files);
    // An empty list: an archive of no entry, read as no file.
    std::string empty = archiveOfList("");
    EXPECT_EQ(empty.size(), 22u);
    EXPECT_EQ(readArchive(empty).status, ZVDB_OK);
    EXPECT_TRUE(readArchive(empty).files.empty());
}

// A read that fails: ZVDB_READ_ERROR with its errno, at every read the
// check makes (the end, the directory, a local header, an entry's bytes),
// and no entry.
TEST(Zip, FailedReadIsAReadError)
{
    const std::string archive = archiveOfList(sampleList());
    struct Source {
        const std::string* archive;
        int reads;  // the reads left before one fails
    };
    auto readAt = [](void* context, unsigned long long offset, void* buffer, size_t size) -> int {
        auto* s = static_cast<Source*>(context);
        if (s->reads-- == 0) {
            errno = EIO;
            return -1;
        }
        std::memcpy(buffer, s->archive->data() + offset, size);
        return 0;
    };
    int total = 0;
    for (int fail = 0;; ++fail) {
        Source source{&archive, fail};
        unsigned long long offsets[ZVDB_MAX_LENGTH], sizes[ZVDB_MAX_LENGTH];
        errno = 0;
        zvdb_status status = zvdb_zip_check(readAt, &source, archive.size(), offsets, sizes, nullptr);
        if (status == ZVDB_OK) {
            total = fail;
            break;
        }
        ASSERT_EQ(status, ZVDB_READ_ERROR) << "read " << fail;
        EXPECT_EQ(errno, EIO);
        for (int n = 0; n < ZVDB_MAX_LENGTH; ++n)
            EXPECT_TRUE(offsets[n] == 0 && sizes[n] == 0);
    }
    EXPECT_GT(total, 12);  // the end, the directory's headers, the local headers, the entries
    // And one byte short of room for the archive: nothing written.
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    ASSERT_EQ(zvdb_writer_new(&writers[4], 5), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_add(writers[4], "apple", 5), ZVDB_OK);
    ASSERT_EQ(zvdb_writer_finish(writers[4]), ZVDB_OK);
    std::string out(zvdb_zip_size(writers), 'x');
    size_t size = 0;
    EXPECT_EQ(zvdb_zip_write(writers, reinterpret_cast<unsigned char*>(&out[0]), out.size() - 1, &size), ZVDB_NO_ROOM);
    EXPECT_EQ(size, out.size());
    EXPECT_EQ(out, std::string(out.size(), 'x'));
    zvdb_writer_free(writers[4]);
}

TEST(Zip, StreamingWriterRefusesLengthsOutOfOrder)
{
    zvdb_zip_writer* zip = nullptr;
    ASSERT_EQ(zvdb_zip_writer_new(&zip), ZVDB_OK);
    const unsigned char* bytes;
    size_t size;
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 0, 0, 0, &bytes, &size), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 41, 0, 0, &bytes, &size), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 5, 0, 0, &bytes, &size), ZVDB_OK);
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 5, 0, 0, &bytes, &size), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 4, 0, 0, &bytes, &size), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_zip_writer_finish(zip, &bytes, &size), ZVDB_OK);
    EXPECT_EQ(zvdb_zip_writer_entry(zip, 6, 0, 0, &bytes, &size), ZVDB_FINISHED);
    zvdb_zip_writer_free(zip);
    zvdb_zip_writer_free(nullptr);
    // A writer of another length where the array wants length n.
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    ASSERT_EQ(zvdb_writer_new(&writers[4], 6), ZVDB_OK);
    unsigned char out[100];
    EXPECT_EQ(zvdb_zip_write(writers, out, sizeof out, &size), ZVDB_BAD_LENGTH);
    EXPECT_EQ(zvdb_zip_size(writers), 0u);
    zvdb_writer_free(writers[4]);
}

// Entries past 4 GiB, and an archive whose directory lies past 4 GiB, take
// Zip64's fields; the reader finds the same entries. The bytes of a large
// entry are never made: the writer is told their size and CRC.
TEST(Zip, Zip64HeadersWhereSizesPassFourGiB)
{
    zvdb_zip_writer* zip = nullptr;
    ASSERT_EQ(zvdb_zip_writer_new(&zip), ZVDB_OK);
    const unsigned char* bytes;
    size_t size;
    const unsigned long long big = 5ull << 30;
    ASSERT_EQ(zvdb_zip_writer_entry(zip, 3, big, 0x1234, &bytes, &size), ZVDB_OK);
    std::string local(reinterpret_cast<const char*>(bytes), size);
    EXPECT_EQ(size, 30u + 7 + 20);
    EXPECT_EQ(local.substr(18, 8), std::string(8, '\xFF'));
    ASSERT_EQ(zvdb_zip_writer_entry(zip, 4, 10, 0x5678, &bytes, &size), ZVDB_OK);
    EXPECT_EQ(size, 30u + 7 + 0) << "a small entry past 4 GiB has no Zip64 field in its local header";
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes) + 4, 2), std::string("\x2D\x00", 2));
    ASSERT_EQ(zvdb_zip_writer_finish(zip, &bytes, &size), ZVDB_OK);
    std::string tail(reinterpret_cast<const char*>(bytes), size);
    zvdb_zip_writer_free(zip);
    // The directory: two headers with Zip64 fields, the Zip64 end and its
    // locator, the end.
    EXPECT_EQ(tail.size(), (46u + 7 + 20) + (46u + 7 + 12) + 56 + 20 + 22);
    EXPECT_EQ(tail.substr(tail.size() - 22 - 20, 4), "PK\x06\x07");
}

// The real tools: unzip tests and extracts the library's archive into a
// folder zvunpack reads as zvpack's, Python's zipfile reads it, and the
// archives zip -0 and Python's zipfile make of a folder are read by the
// library.
TEST(Zip, RealZipToolsInteroperate)
{
    if (!have("unzip") || !have("zip") || !have("python3"))
        GTEST_SKIP() << "zip, unzip or python3 missing (scripts/deps test)";
    TempDir tmp;
    std::map<int, std::string> files = packList(sampleList(), tmp.path());
    writeFile(tmp / "db.zip", archiveOfList(sampleList()));
    const std::string dir = tmp.path().string();
    EXPECT_EQ(shell("cd '" + dir + "' && unzip -tq db.zip >unzip.out"), 0) << readFile(tmp / "unzip.out");
    ASSERT_EQ(shell("cd '" + dir + "' && unzip -q db.zip -d out"), 0);
    EXPECT_EQ(databaseFiles(tmp / "out"), files);
    EXPECT_EQ(fs::status(tmp / "out" / "words.5").permissions() & fs::perms::owner_read, fs::perms::owner_read);
    for (const auto& [n, content] : files) {
        std::string name = "words." + std::to_string(n);
        Result a = run(zvunpack(), {(tmp / "out" / name).string()}, tmp.path());
        Result b = run(zvunpack(), {(tmp / "pack" / name).string()}, tmp.path());
        EXPECT_EQ(a.status, 0);
        EXPECT_EQ(a.out, b.out) << name;
    }
    writeFile(tmp / "read.py",
              "import sys, zipfile\n"
              "z = zipfile.ZipFile(sys.argv[1])\n"
              "assert z.testzip() is None\n"
              "for i in z.infolist():\n"
              "    assert i.compress_type == zipfile.ZIP_STORED and i.date_time == (1980, 1, 1, 0, 0, 0)\n"
              "    assert z.read(i) == open('pack/' + i.filename, 'rb').read(), i.filename\n"
              "print(' '.join(i.filename for i in z.infolist()))\n");
    Result py = inShell(tmp.path(), "python3 read.py db.zip");
    EXPECT_EQ(py.status, 0) << py.err;
    std::string names;
    for (const auto& [n, content] : files)
        names += (names.empty() ? "words." : " words.") + std::to_string(n);
    EXPECT_EQ(py.out, names + "\n");

    // Made by the tools from the folder: Info-ZIP (with its time and owner
    // fields, in the shell's order of names) and Python.
    ASSERT_EQ(shell("cd '" + dir + "/pack' && zip -q -0 ../info.zip words.*"), 0);
    writeFile(tmp / "write.py",
              "import sys, zipfile, os\n"
              "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
              "    for n in sorted(os.listdir('pack')):\n"
              "        z.write('pack/' + n, n)\n");
    ASSERT_EQ(inShell(tmp.path(), "python3 write.py python.zip").status, 0);
    // Python with Zip64 fields and end records (its limit lowered to 0),
    // and to a pipe, with data descriptors.
    writeFile(tmp / "write64.py",
              "import sys, zipfile, os\n"
              "zipfile.ZIP64_LIMIT = 0\n"
              "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
              "    for n in sorted(os.listdir('pack')):\n"
              "        with z.open(n, 'w', force_zip64=True) as f:\n"
              "            f.write(open('pack/' + n, 'rb').read())\n");
    ASSERT_EQ(inShell(tmp.path(), "python3 write64.py zip64.zip").status, 0);
    writeFile(tmp / "pipe.py",
              "import sys, zipfile, os\n"
              "with zipfile.ZipFile(sys.stdout.buffer, 'w') as z:\n"
              "    for n in sorted(os.listdir('pack')):\n"
              "        z.writestr(n, open('pack/' + n, 'rb').read())\n");
    ASSERT_EQ(inShell(tmp.path(), "python3 pipe.py | cat > piped.zip").status, 0);
    for (const char* made : {"info.zip", "python.zip", "zip64.zip", "piped.zip"}) {
        Read r = readArchive(readFile(tmp / made));
        EXPECT_EQ(r.status, ZVDB_OK) << made << ": " << r.detail;
        EXPECT_EQ(r.files, files) << made;
        Read f = checkFile(tmp / made);
        EXPECT_EQ(f.status, ZVDB_OK) << made << ": " << f.detail;
        EXPECT_EQ(f.files, files) << made;
    }
}

// A damaged or foreign archive and how it is made from the good one (in
// the folder dir, holding db.zip and the folder pack/ it was made of).
struct Damage {
    const char* name;
    std::function<std::string(const std::string& good, const fs::path& dir)> make;
    const char* detail;  // a word of what the reader says was wrong
};

std::string flipped(std::string bytes, std::size_t at)
{
    bytes.at(at) ^= 0x20;
    return bytes;
}

// The bytes of an archive that Python's zipfile writes from code.
std::string byPython(const fs::path& dir, const std::string& code)
{
    writeFile(dir / "make.py", "import zipfile, warnings\nwarnings.simplefilter('ignore')\n"
                               "z = zipfile.ZipFile('made.zip', 'w')\n" + code + "z.close()\n");
    EXPECT_EQ(inShell(dir, "python3 make.py").status, 0);
    return readFile(dir / "made.zip");
}

// An archive past 4 GiB: a words.1 of 4 GiB of zeros (a sparse file, its
// bytes never written), and a words.5 after it, so that an entry's size,
// an offset and the central directory's offset all take Zip64's fields.
// The library reads it back (every byte, its CRC-32 too), and so do unzip
// and Python's zipfile.
TEST(Zip, Zip64ArchivePastFourGiBIsReadByEveryTool)
{
    ZV_SKIP_ON_WINDOWS("sparse file of 4 GiB in the test");
    TempDir tmp;
    const unsigned long long big = (4ull << 30) + 5;
    std::vector<unsigned char> zeros(1 << 20);
    unsigned long crc = 0;
    for (unsigned long long left = big; left;) {
        std::size_t piece = left < zeros.size() ? static_cast<std::size_t>(left) : zeros.size();
        crc = zvdb_crc32(crc, zeros.data(), piece);
        left -= piece;
    }
    const std::string five = readFile(fs::path(ZV_SOURCE_DIR) / "examples" / "web" / "sample" / "words.5");
    zvdb_zip_writer* zip = nullptr;
    ASSERT_EQ(zvdb_zip_writer_new(&zip), ZVDB_OK);
    const unsigned char* bytes;
    size_t size;
    int fd = ::open((tmp / "big.zip").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    auto put = [&](const void* p, std::size_t n) { ASSERT_EQ(::write(fd, p, n), static_cast<ssize_t>(n)); };
    ASSERT_EQ(zvdb_zip_writer_entry(zip, 1, big, crc, &bytes, &size), ZVDB_OK);
    put(bytes, size);
    ASSERT_EQ(::lseek(fd, static_cast<off_t>(big), SEEK_CUR) > 0, true);
    ASSERT_EQ(zvdb_zip_writer_entry(zip, 5, five.size(), crcOf(five), &bytes, &size), ZVDB_OK);
    put(bytes, size);
    put(five.data(), five.size());
    ASSERT_EQ(zvdb_zip_writer_finish(zip, &bytes, &size), ZVDB_OK);
    put(bytes, size);
    ::close(fd);
    zvdb_zip_writer_free(zip);
    struct stat st;
    ASSERT_EQ(::stat((tmp / "big.zip").c_str(), &st), 0);
    if (static_cast<unsigned long long>(st.st_blocks) * 512 > (1ull << 30))
        GTEST_SKIP() << "the file system keeps no sparse file";

    Read r = checkFile(tmp / "big.zip");
    ASSERT_EQ(r.status, ZVDB_OK) << r.detail;
    EXPECT_EQ(r.sizes, (std::map<int, unsigned long long>{{1, big}, {5, five.size()}}));
    EXPECT_EQ(r.files, (std::map<int, std::string>{{5, five}}));
    Result u = run(zvunpack(), {"--zip=big.zip", "5"}, tmp.path());
    EXPECT_EQ(u.status, 0) << u.err;
    Result file = run(zvunpack(), {(fs::path(ZV_SOURCE_DIR) / "examples" / "web" / "sample" / "words.5").string()},
                      tmp.path());
    EXPECT_EQ(u.out, file.out);
    // unzip tests words.5, past 4 GiB, and lists words.1's size (its test
    // of 4 GiB of zeros would take half a minute).
    if (have("unzip")) {
        EXPECT_EQ(shell("cd '" + tmp.path().string() + "' && unzip -tq big.zip words.5 >/dev/null"), 0);
        EXPECT_EQ(shell("cd '" + tmp.path().string() + "' && unzip -l big.zip | grep -Eq '(^| )" + std::to_string(big) +
                        " .*words[.]1$'"),
                  0);
    }
    if (have("python3")) {
        writeFile(tmp / "read.py",
                  "import zipfile\n"
                  "z = zipfile.ZipFile('big.zip')\n"
                  "assert [(i.filename, i.file_size) for i in z.infolist()] == [('words.1', " +
                      std::to_string(big) + "), ('words.5', " + std::to_string(five.size()) + ")]\n"
                  "assert z.read('words.5') == open('" + (fs::path(ZV_SOURCE_DIR) / "examples" / "web" / "sample" / "words.5").string() + "', 'rb').read()\n");
        Result py = inShell(tmp.path(), "python3 read.py");
        EXPECT_EQ(py.status, 0) << py.err;
    }
}

// The kinds of damage, each with a word of its detail.
std::vector<Damage> damages()
{
    auto cut = [](std::size_t keep) {
        return [keep](const std::string& good, const fs::path&) { return good.substr(0, keep); };
    };
    auto cutFromEnd = [](std::size_t drop) {
        return [drop](const std::string& good, const fs::path&) { return good.substr(0, good.size() - drop); };
    };
    return {
        {"empty", cut(0), "too short"},
        {"text", [](const std::string&, const fs::path&) { return std::string("apple\napply\n"); }, "not a zip"},
        {"html page",
         [](const std::string&, const fs::path&) {
             return std::string("<!DOCTYPE html>\n<html><head><title>Vite App</title></head>"
                                "<body><div id=\"app\"></div></body></html>\n");
         },
         "not a zip"},
        {"random bytes",
         [](const std::string&, const fs::path&) {
             std::mt19937 random(5);
             std::string s(4000, '\0');
             for (char& c : s)
                 c = static_cast<char>(random());
             return s;
         },
         "not a zip"},
        {"cut in the first header", cut(20), "not a zip"},
        {"cut in the first entry", cut(45), "not a zip"},
        {"cut in the directory", cutFromEnd(60), "not a zip"},
        {"cut in the end record", cutFromEnd(5), "not a zip"},
        {"the end record alone", [](const std::string& good, const fs::path&) { return good.substr(good.size() - 22); },
         "central directory"},
        {"a byte flipped in an entry", [](const std::string& good, const fs::path&) { return flipped(good, 40); },
         "CRC-32"},
        {"a byte flipped in a local name", [](const std::string& good, const fs::path&) { return flipped(good, 32); },
         "local header"},
        {"a CRC flipped in the directory",
         [](const std::string& good, const fs::path&) {
             std::size_t at = good.rfind("PK\x01\x02");
             return flipped(good, at + 16);
         },
         "local header"},
        {"a size changed in the directory",
         [](const std::string& good, const fs::path&) {
             std::size_t at = good.rfind("PK\x01\x02");
             return flipped(good, at + 24);
         },
         "sizes differ"},
        {"a local signature flipped",
         [](const std::string& good, const fs::path&) { return flipped(good, 1); }, "local header"},
        {"a byte added in front",
         [](const std::string& good, const fs::path&) { return "x" + good; }, "central directory"},
        {"junk after the end", [](const std::string& good, const fs::path&) { return good + "junk"; }, "not a zip"},
        {"two entries of one name",
         [](const std::string&, const fs::path& dir) {
             return byPython(dir, "z.write('pack/words.5', 'words.5')\nz.write('pack/words.5', 'words.5')\n");
         },
         "same name"},
        {"words.0", [](const std::string&, const fs::path& dir) { return byPython(dir, "z.writestr('words.0', b'')\n"); },
         "not named"},
        {"words.41", [](const std::string&, const fs::path& dir) { return byPython(dir, "z.writestr('words.41', b'')\n"); },
         "not named"},
        {"words.5x",
         [](const std::string&, const fs::path& dir) { return byPython(dir, "z.write('pack/words.5', 'words.5x')\n"); },
         "not named"},
        {"words.05",
         [](const std::string&, const fs::path& dir) { return byPython(dir, "z.write('pack/words.5', 'words.05')\n"); },
         "not named"},
        {"another file",
         [](const std::string&, const fs::path& dir) { return byPython(dir, "z.writestr('README', b'hello')\n"); },
         "not named"},
        {"a folder entry",
         [](const std::string&, const fs::path& dir) {
             return byPython(dir, "z.writestr('db/', b'')\nz.write('pack/words.5', 'words.5')\n");
         },
         "folder"},
        {"an entry in a folder",
         [](const std::string&, const fs::path& dir) { return byPython(dir, "z.write('pack/words.5', 'db/words.5')\n"); },
         "not named"},
        {"compressed by zip",
         [](const std::string&, const fs::path& dir) {
             // Repeated entries compress, so zip deflates them.
             std::string list;
             for (int i = 0; i < 200; ++i)
                 list += "apple\n";
             TempDir t;
             packList(list, t.path());
             EXPECT_EQ(shell("cd '" + t.path().string() + "/pack' && zip -q '" + dir.string() + "/deflated.zip' words.5"), 0);
             return readFile(dir / "deflated.zip");
         },
         "zip -0"},
        {"encrypted by zip",
         [](const std::string&, const fs::path& dir) {
             EXPECT_EQ(shell("cd '" + dir.string() + "/pack' && zip -q -0 -P secret ../secret.zip words.5"), 0);
             return readFile(dir / "secret.zip");
         },
         "encrypted"},
    };
}

// Every damaged archive is ZVDB_BAD_FILE with a detail through both C
// readers, the C++ reader and the word set, and nothing is decoded.
TEST(Zip, DamagedArchivesAreRefusedByTheLibrary)
{
    if (!have("zip") || !have("python3"))
        GTEST_SKIP() << "zip or python3 missing (scripts/deps test)";
    TempDir tmp;
    packList(sampleList(), tmp.path());
    std::string good = archiveOfList(sampleList());
    for (const Damage& d : damages()) {
        SCOPED_TRACE(d.name);
        std::string bad = d.make(good, tmp.path());
        Read r = readArchive(bad);
        EXPECT_EQ(r.status, ZVDB_BAD_FILE);
        EXPECT_NE(r.detail.find(d.detail), std::string::npos) << r.detail;
        EXPECT_TRUE(r.files.empty());
        writeFile(tmp / "bad.zip", bad);
        Read f = checkFile(tmp / "bad.zip");
        EXPECT_EQ(f.status, ZVDB_BAD_FILE);
        EXPECT_EQ(f.detail, r.detail);
        EXPECT_TRUE(f.files.empty());
        try {
            zvdb::Zip zip(bad.data(), bad.size());
            ADD_FAILURE() << "read";
        } catch (const zvdb::Error& e) {
            EXPECT_EQ(e.status(), ZVDB_BAD_FILE);
            EXPECT_EQ(std::string(e.what()), std::string("not a database archive, or damaged: ") + r.detail);
        }
        zvdb_words* words = reinterpret_cast<zvdb_words*>(&tmp);
        EXPECT_EQ(zvdb_words_open(&words, (tmp / "bad.zip").c_str()), ZVDB_BAD_FILE);
        EXPECT_EQ(words, nullptr);
        zvdb_words* set = nullptr;
        ASSERT_EQ(zvdb_words_new(&set), ZVDB_OK);
        EXPECT_EQ(zvdb_words_add_zip(set, bad.data(), bad.size()), ZVDB_BAD_FILE);
        EXPECT_EQ(zvdb_words_count(set, 0), 0u);
        zvdb_words_free(set);

        // The programs: nothing printed, a message naming the file and
        // saying what was wrong.
        const std::string said = "\"bad.zip\": not a database archive, or damaged: " + r.detail + "\n";
        Result u = run(zvunpack(), {"--zip=bad.zip", "words.5"}, tmp.path());
        EXPECT_EQ(u.status, 1);
        EXPECT_EQ(u.out, "");
        EXPECT_EQ(u.err, said);
        // zvfind checks the entries its question reads: --count reads them
        // all (a pattern reads its length's alone, AnArchiveIsReadForThe-
        // LengthsAQuestionNeeds).
        Result f2 = run(zvfind(), {"--count", "bad.zip"}, tmp.path());
        EXPECT_EQ(f2.status, 2);
        EXPECT_EQ(f2.out, "");
        EXPECT_EQ(f2.err, "zvfind: bad.zip: not a database archive, or damaged: " + r.detail + "\n");
    }
}

// zvunpack --zip prints each entry as zvunpack prints the file, by either
// form of the option and either form of the entry.
TEST(Zip, ZvunpackPrintsAnEntryAsItsFile)
{
    TempDir tmp;
    std::map<int, std::string> files = packList(sampleList(), tmp.path());
    writeFile(tmp / "db.zip", archiveOfList(sampleList()));
    for (const auto& [n, content] : files) {
        std::string name = "words." + std::to_string(n);
        Result file = run(zvunpack(), {"pack/" + name}, tmp.path());
        ASSERT_EQ(file.status, 0);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"--zip=db.zip", name}, {"--zip", "db.zip", std::to_string(n)},
              {"--zip=db.zip", "pack/" + name}}) {
            Result r = run(zvunpack(), args, tmp.path());
            EXPECT_EQ(r.status, 0) << r.err;
            EXPECT_EQ(r.err, "");
            EXPECT_EQ(r.out, file.out) << name;
        }
    }
}

TEST(Zip, ZvunpackArchiveErrors)
{
    TempDir tmp;
    packList(sampleList(), tmp.path());
    writeFile(tmp / "db.zip", archiveOfList(sampleList()));
    const std::string usage = "ZORVIK for DOS database unbuilder v1.01\nUsage: ZVUNPACK <database_file>\n";
    struct Case {
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {{"--zip=db.zip"}, usage},
        {{"--zip", "db.zip"}, usage},
        {{"--zip=", "5"}, usage},
        {{"--zip=db.zip", "5", "6"}, usage},
        {{"--zip=db.zip", "words"}, "Couldn't decode word length in \"words\"\n"},
        {{"--zip=db.zip", "41"}, "Couldn't decode word length in \"41\"\n"},
        {{"--zip=db.zip", "0"}, "Couldn't decode word length in \"0\"\n"},
        {{"--zip=db.zip", "words.1"}, "No words.1 in \"db.zip\"\n"},
        {{"--zip=nowhere.zip", "5"}, "Couldn't open \"nowhere.zip\" for input\n"},
        {{"--zip=-", "5"}, "Couldn't open \"-\" for input\n"},
        {{"--zip=pack", "5"}, windowsPrograms() ? "Couldn't open \"pack\" for input\n" : "Error reading \"pack\"\n"},
    };
    for (const Case& c : cases) {
        Result r = run(zvunpack(), c.args, tmp.path());
        EXPECT_EQ(r.status, 1) << c.args.back();
        EXPECT_EQ(r.out, "");
        EXPECT_EQ(r.err, c.err);
    }
}

TEST(Zip, ZvunpackRefusesToPrintOntoItsArchive)
{
    ZV_SKIP_ON_WINDOWS("file identity of a standard output that Wine hands over from Linux");
    TempDir tmp;
    const std::string archive = archiveOfList(sampleList());
    writeFile(tmp / "db.zip", archive);
    std::string output = (tmp / "db.zip").string();
    Result r = runWith(zvunpack(), {"--zip=db.zip", "5"}, tmp.path(), {}, "", [output] {
        dup2(open(output.c_str(), O_WRONLY | O_APPEND), 1);
    });
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "Input file \"db.zip\" is the standard output\n");
    EXPECT_EQ(readFile(tmp / "db.zip"), archive);
}

// zvfind over an archive answers as over its folder: the sample and a
// Debian list.
TEST(Zip, ZvfindOverAnArchiveIsZvfindOverItsFolder)
{
    std::vector<std::string> lists = {sampleList()};
    std::string debian = debianList("american-english");
    if (!debian.empty())
        lists.push_back(debian);
    for (const std::string& list : lists) {
        TempDir tmp;
        packList(list, tmp.path());
        writeFile(tmp / "db.zip", archiveOfList(list));
        for (const std::vector<std::string>& question :
             {std::vector<std::string>{"a?p?e"}, {"--letters", "listen"}, {"--rack", "aeinrst"}, {"--count"},
              {"--is", "apple"}, {"????"}}) {
            std::vector<std::string> onFolder = question, onArchive = question;
            onFolder.push_back("pack");
            onArchive.push_back("db.zip");
            Result a = run(zvfind(), onFolder, tmp.path());
            Result b = run(zvfind(), onArchive, tmp.path());
            EXPECT_EQ(b.status, a.status) << question[0];
            EXPECT_EQ(b.out, a.out) << question[0];
            EXPECT_EQ(b.err, "");
        }
    }
}

// The word set of an archive is the set of its folder; the C++ classes
// read and write the same archive as C.
TEST(Zip, WordSetAndCxxOfAnArchive)
{
    TempDir tmp;
    std::map<int, std::string> files = packList(sampleList(), tmp.path());
    std::string archive = archiveOfList(sampleList());
    writeFile(tmp / "db.zip", archive);
    zvdb::Words folder = zvdb::Words::open((tmp / "pack").string());
    zvdb::Words zipped = zvdb::Words::open((tmp / "db.zip").string());
    ASSERT_GT(folder.count(), 0u);
    ASSERT_EQ(zipped.count(), folder.count());
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        ASSERT_EQ(zipped.count(n), folder.count(n));
        for (std::size_t i = 0; i < folder.count(n); ++i)
            EXPECT_EQ(zipped.get(n, i), folder.get(n, i));
    }
    EXPECT_EQ(zipped.match("a?p?e"), folder.match("a?p?e"));
    // A name that says nothing: the content decides.
    fs::copy_file(tmp / "db.zip", tmp / "words.5");
    EXPECT_EQ(zvdb::Words::open((tmp / "words.5").string()).count(), folder.count());
    try {
        zvdb::Words::open((tmp / "pack" / "words.5").string());
        ADD_FAILURE() << "a database file taken as an archive";
    } catch (const zvdb::Error& e) {
        EXPECT_EQ(e.status(), ZVDB_BAD_FILE);
        EXPECT_NE(std::string(e.what()).find("words.5"), std::string::npos) << e.what();
    }

    zvdb::Zip zip(archive.data(), archive.size());
    std::vector<zvdb::Writer> writers;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        EXPECT_EQ(zip.has(n), files.count(n) == 1);
        EXPECT_EQ(std::string(zip.entry(n)), files.count(n) ? files[n] : "");
        writers.emplace_back(n);
    }
    std::istringstream lines(sampleList());
    for (std::string line; std::getline(lines, line);) {
        int n = zvdb_letters(line.data(), line.size());
        if (n >= 1 && n <= ZVDB_MAX_LENGTH)
            writers[n - 1].add(line);
    }
    for (zvdb::Writer& w : writers)
        w.finish();
    std::vector<unsigned char> written = zvdb::Zip::write(writers);
    EXPECT_EQ(std::string(written.begin(), written.end()), archive);
    std::vector<std::string> entries;
    for (std::string_view e : zip.reader(5))
        entries.emplace_back(e);
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries[0], "apple");
}

}  // namespace
