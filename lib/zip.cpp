// The database archive: a zip archive (PKWARE's APPNOTE) holding one
// entry per word length present, named words.1 ... words.40, each stored
// (method 0) byte for byte as the file of a folder, with its CRC-32.
//
// Reading trusts nothing: the end of central directory is found from the
// end (Zip64's through its locator where there is one), the central
// directory must fill the space up to it exactly, every central header
// must name a length once, stored, unencrypted, its two sizes equal, and
// its local header must say the same; the entries' bytes must lie apart
// from each other and before the directory, and their CRC-32 must be
// right. Extra fields of other kinds (a zip tool's time stamps and owners)
// are allowed and skipped; a data descriptor too. One checker reads any
// source: an archive in memory (zvdb_zip_read, pointers into it) or one
// read a piece at a time into a fixed buffer (zvdb_zip_check).
//
// Writing gives the same bytes for the same files everywhere: entries in
// increasing length, 1980-01-01 00:00 as the time, made by Unix with mode
// 0644 (so that unzip gives readable files), no extra field but Zip64's
// where a size or an offset reaches 2^32 - 1, no comment.
#include "zip.h"

#include "crc32.h"
#include "encoder.h"
#include "format.h"
#include "whole_file.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

namespace zv {

namespace {

using u64 = std::uint64_t;

constexpr std::uint32_t localSignature = 0x04034b50;
constexpr std::uint32_t centralSignature = 0x02014b50;
constexpr std::uint32_t endSignature = 0x06054b50;
constexpr std::uint32_t zip64EndSignature = 0x06064b50;
constexpr std::uint32_t zip64LocatorSignature = 0x07064b50;
constexpr std::size_t localSize = 30;
constexpr std::size_t centralSize = 46;
constexpr std::size_t endSize = 22;
constexpr std::size_t zip64EndSize = 56;
constexpr std::size_t zip64LocatorSize = 20;
constexpr std::size_t maxComment = 0xFFFF;
constexpr std::uint16_t zip64ExtraId = 0x0001;
// A 32-bit size or offset of this value says "see the Zip64 field".
constexpr u64 zip64Mark = 0xFFFFFFFFu;
constexpr unsigned flagEncrypted = 1u << 0;
constexpr unsigned flagDescriptor = 1u << 3;
constexpr unsigned flagStrongEncryption = 1u << 6;

// The fixed fields of what is written.
constexpr std::uint16_t versionStored = 10;  // 1.0: stored entries
constexpr std::uint16_t versionZip64 = 45;   // 4.5: Zip64
constexpr std::uint16_t madeByUnix = 3 << 8 | 20;
constexpr std::uint16_t dosTime = 0;
constexpr std::uint16_t dosDate = 1 << 5 | 1;  // 1980-01-01
constexpr std::uint32_t unixMode0644 = 0100644u << 16;

// The most bytes the checker reads at once: the end of central directory
// with the longest comment, or a header's extra field.
constexpr std::size_t windowSize = endSize + maxComment + zip64LocatorSize;

std::uint16_t get16(const unsigned char* p)
{
    return static_cast<std::uint16_t>(p[0] | p[1] << 8);
}
std::uint32_t get32(const unsigned char* p)
{
    return static_cast<std::uint32_t>(get16(p)) | static_cast<std::uint32_t>(get16(p + 2)) << 16;
}
u64 get64(const unsigned char* p)
{
    return get32(p) | u64{get32(p + 4)} << 32;
}

// The word length an entry's name gives: "words." and 1 to 40 without a
// leading zero; 0 for any other name.
int lengthOfName(const unsigned char* name, std::size_t size)
{
    constexpr std::size_t prefix = sizeof baseName;  // "words."
    if (size <= prefix || size > prefix + 2 || std::memcmp(name, baseName, prefix - 1) != 0 ||
        name[prefix - 1] != '.' || name[prefix] == '0')
        return 0;
    int n = 0;
    for (std::size_t i = prefix; i < size; ++i) {
        if (name[i] < '0' || name[i] > '9')
            return 0;
        n = n * 10 + (name[i] - '0');
    }
    return n <= maxWordLength ? n : 0;
}

// One entry as the central directory gives it.
struct Entry {
    u64 local = 0;  // its local header's offset
    u64 size = 0;
    std::uint32_t crc = 0;
    unsigned flags = 0;
    u64 data = 0;  // where its bytes start, once the local header is read
    bool present = false;
};

// The Zip64 field of an extra block: the values of the fields marked
// 0xFFFFFFFF, in their order (size, compressed size, offset), replaced.
// False for an extra block that is not well formed, or lacks a value.
bool readExtra(const unsigned char* extra, std::size_t size, u64* values[], int count, const char*& why)
{
    bool found = false;
    for (std::size_t at = 0; at < size;) {
        if (size - at < 4) {
            why = "an extra field is cut short";
            return false;
        }
        std::uint16_t id = get16(extra + at);
        std::size_t n = get16(extra + at + 2);
        at += 4;
        if (size - at < n) {
            why = "an extra field is cut short";
            return false;
        }
        if (id == zip64ExtraId && !found) {
            found = true;
            std::size_t k = 0;
            for (int i = 0; i < count; ++i) {
                if (*values[i] != zip64Mark)
                    continue;
                if (n - k < 8) {
                    why = "a Zip64 field lacks a size or an offset";
                    return false;
                }
                *values[i] = get64(extra + at + k);
                k += 8;
            }
        }
        at += n;
    }
    for (int i = 0; i < count; ++i)
        if (*values[i] == zip64Mark && !found) {
            why = "a size or an offset of 0xFFFFFFFF without its Zip64 field";
            return false;
        }
    return true;
}

// The checker, over a source S of the archive's bytes:
//   const unsigned char* S::at(u64 offset, std::size_t n): the n bytes
//     there (within the archive), valid until the next call; null when
//     they cannot be read;
//   bool S::crc(u64 offset, u64 n, std::uint32_t& crc): their CRC-32.
// Returns ZVDB_OK with entries[] filled, ZVDB_BAD_FILE with why set, or
// ZVDB_READ_ERROR (why empty) when the source failed.
template <class S>
zvdb_status checkArchive(S& source, u64 size, Entry entries[maxWordLength], const char*& why,
                         unsigned long long lengths = ZVDB_ALL_LENGTHS)
{
#define ZV_REFUSE(text)                                                                                                \
    do {                                                                                                               \
        why = text;                                                                                                    \
        return ZVDB_BAD_FILE;                                                                                          \
    } while (0)
#define ZV_READ(p, offset, n)                                                                                          \
    do {                                                                                                               \
        p = source.at(offset, n);                                                                                      \
        if (!p)                                                                                                        \
            return ZVDB_READ_ERROR;                                                                                    \
    } while (0)
    why = "";
    const unsigned char* p;
    if (size < endSize)
        ZV_REFUSE("not a zip archive: too short");
    // The end of central directory: the last signature whose comment
    // reaches exactly the end.
    std::size_t tail = size < endSize + maxComment ? static_cast<std::size_t>(size) : endSize + maxComment;
    ZV_READ(p, size - tail, tail);
    std::size_t endAt = tail;
    for (std::size_t at = tail - endSize + 1; at-- > 0;)
        if (get32(p + at) == endSignature && get16(p + at + 20) == tail - endSize - at) {
            endAt = at;
            break;
        }
    if (endAt == tail)
        ZV_REFUSE("not a zip archive, or cut short: no end of central directory");
    const u64 end = size - tail + endAt;
    const unsigned char* e = p + endAt;
    std::uint16_t disk = get16(e + 4), directoryDisk = get16(e + 6);
    u64 countHere = get16(e + 8), count = get16(e + 10);
    u64 directorySize = get32(e + 12), directoryOffset = get32(e + 16);
    u64 directoryEnd = end;
    bool hasLocator = end >= zip64LocatorSize;
    if (hasLocator) {
        ZV_READ(p, end - zip64LocatorSize, zip64LocatorSize);
        hasLocator = get32(p) == zip64LocatorSignature;
    }
    if (hasLocator) {
        // Zip64: its end record, just before the locator, says it all.
        if (get32(p + 4) != 0 || get32(p + 16) != 1)
            ZV_REFUSE("the archive spans several disks");
        u64 at = get64(p + 8);
        u64 locatorAt = end - zip64LocatorSize;
        if (at > locatorAt || locatorAt - at < zip64EndSize)
            ZV_REFUSE("the Zip64 end of central directory is out of place");
        ZV_READ(p, at, zip64EndSize);
        if (get32(p) != zip64EndSignature || get64(p + 4) != locatorAt - at - 12)
            ZV_REFUSE("the Zip64 end of central directory is damaged");
        if (get32(p + 16) != 0 || get32(p + 20) != 0)
            ZV_REFUSE("the archive spans several disks");
        countHere = get64(p + 24);
        count = get64(p + 32);
        directorySize = get64(p + 40);
        directoryOffset = get64(p + 48);
        directoryEnd = at;
    } else {
        if (disk != 0 || directoryDisk != 0)
            ZV_REFUSE("the archive spans several disks");
        if (count == 0xFFFF || directorySize == zip64Mark || directoryOffset == zip64Mark)
            ZV_REFUSE("a Zip64 archive without its Zip64 end of central directory");
    }
    if (countHere != count)
        ZV_REFUSE("the archive spans several disks");
    if (directoryOffset > directoryEnd || directoryEnd - directoryOffset != directorySize)
        ZV_REFUSE("cut short or damaged: the central directory is not where its end says");
    if (count > maxWordLength)
        ZV_REFUSE("more than 40 entries");

    // The central directory, a header at a time.
    u64 at = directoryOffset;
    for (u64 i = 0; i < count; ++i) {
        if (directoryEnd - at < centralSize)
            ZV_REFUSE("the central directory is cut short");
        ZV_READ(p, at, centralSize);
        if (get32(p) != centralSignature)
            ZV_REFUSE("a central directory header is damaged");
        unsigned flags = get16(p + 8);
        unsigned method = get16(p + 10);
        Entry entry;
        entry.crc = get32(p + 16);
        u64 packed = get32(p + 20);
        entry.size = get32(p + 24);
        std::size_t nameSize = get16(p + 28), extraSize = get16(p + 30), commentSize = get16(p + 32);
        u64 entryDisk = get16(p + 34);
        entry.local = get32(p + 42);
        entry.flags = flags;
        if (directoryEnd - at - centralSize < u64{nameSize} + extraSize + commentSize)
            ZV_REFUSE("the central directory is cut short");
        if (flags & (flagEncrypted | flagStrongEncryption))
            ZV_REFUSE("an entry is encrypted");
        // Enough of the name to tell a length from anything else.
        unsigned char name[16];
        std::size_t nameKept = nameSize < sizeof name ? nameSize : sizeof name;
        ZV_READ(p, at + centralSize, nameKept);
        std::memcpy(name, p, nameKept);
        if (nameSize && name[nameKept - 1] == '/' && nameKept == nameSize)
            ZV_REFUSE("a folder in the archive: only words.1 to words.40 belong there");
        int length = nameKept == nameSize ? lengthOfName(name, nameSize) : 0;
        if (!length)
            ZV_REFUSE("an entry not named words.1 to words.40");
        if (method != 0)
            ZV_REFUSE("a compressed entry: store the files as they are (zip -0)");
        if (entries[length - 1].present)
            ZV_REFUSE("two entries of the same name");
        u64* values[] = {&entry.size, &packed, &entry.local};
        if (entryDisk == 0xFFFF)
            ZV_REFUSE("the archive spans several disks");
        if (extraSize) {
            ZV_READ(p, at + centralSize + nameSize, extraSize);
            if (!readExtra(p, extraSize, values, 3, why))
                return ZVDB_BAD_FILE;
        } else if (!readExtra(nullptr, 0, values, 3, why)) {
            return ZVDB_BAD_FILE;
        }
        if (entryDisk != 0)
            ZV_REFUSE("the archive spans several disks");
        if (packed != entry.size)
            ZV_REFUSE("a stored entry whose two sizes differ");
        entry.present = true;
        entries[length - 1] = entry;
        at += centralSize + nameSize + extraSize + commentSize;
    }
    if (at != directoryEnd)
        ZV_REFUSE("the central directory has more than its entries");

    // The local headers and the bytes, in the order they lie in.
    u64 next = 0;  // where the next entry may start
    for (int done = 0; done < maxWordLength; ++done) {
        Entry* first = nullptr;
        for (int n = 0; n < maxWordLength; ++n)
            if (entries[n].present && !entries[n].data && (!first || entries[n].local < first->local))
                first = &entries[n];
        if (!first)
            break;
        Entry& entry = *first;
        int length = static_cast<int>(first - entries) + 1;
        if (entry.local < next || entry.local > directoryOffset || directoryOffset - entry.local < localSize)
            ZV_REFUSE("a local header is out of place");
        ZV_READ(p, entry.local, localSize);
        if (get32(p) != localSignature)
            ZV_REFUSE("a local header is damaged");
        unsigned flags = get16(p + 6);
        unsigned method = get16(p + 8);
        std::uint32_t crc = get32(p + 14);
        u64 packed = get32(p + 18), unpacked = get32(p + 22);
        std::size_t nameSize = get16(p + 26), extraSize = get16(p + 28);
        if (flags != entry.flags || method != 0)
            ZV_REFUSE("a local header disagrees with the central directory");
        FileName expected = fileName(length);
        if (nameSize != std::strlen(expected.data()) ||
            directoryOffset - entry.local - localSize < u64{nameSize} + extraSize)
            ZV_REFUSE("a local header disagrees with the central directory");
        ZV_READ(p, entry.local + localSize, nameSize);
        if (std::memcmp(p, expected.data(), nameSize) != 0)
            ZV_REFUSE("a local header disagrees with the central directory");
        u64* values[] = {&unpacked, &packed};
        if (extraSize) {
            ZV_READ(p, entry.local + localSize + nameSize, extraSize);
            if (!readExtra(p, extraSize, values, 2, why))
                return ZVDB_BAD_FILE;
        } else if (!readExtra(nullptr, 0, values, 2, why)) {
            return ZVDB_BAD_FILE;
        }
        // With a data descriptor the local header may leave them 0.
        bool deferred = (flags & flagDescriptor) && crc == 0 && packed == 0 && unpacked == 0;
        if (!deferred && (crc != entry.crc || packed != entry.size || unpacked != entry.size))
            ZV_REFUSE("a local header disagrees with the central directory");
        entry.data = entry.local + localSize + nameSize + extraSize;
        if (directoryOffset - entry.data < entry.size)
            ZV_REFUSE("cut short or damaged: an entry runs into the central directory");
        next = entry.data + entry.size;
    }
    // The bytes of the entries asked for (every one but where a set reads
    // some lengths alone).
    for (int n = 0; n < maxWordLength; ++n) {
        std::uint32_t crc = 0;
        if (!entries[n].present || !(lengths >> n & 1))
            continue;
        if (!source.crc(entries[n].data, entries[n].size, crc))
            return ZVDB_READ_ERROR;
        if (crc != entries[n].crc)
            ZV_REFUSE("an entry's CRC-32 is wrong: its bytes are damaged");
    }
    return ZVDB_OK;
#undef ZV_READ
#undef ZV_REFUSE
}

// An archive in memory.
struct MemorySource {
    const unsigned char* bytes;
    const unsigned char* at(u64 offset, std::size_t) const { return bytes + offset; }
    bool crc(u64 offset, u64 n, std::uint32_t& crc) const
    {
        crc = static_cast<std::uint32_t>(zvdb_crc32(0, bytes + offset, static_cast<std::size_t>(n)));
        return true;
    }
};

// An archive read through the caller's read_at, a window at a time.
struct ReadSource {
    zvdb_read_at read;
    void* context;
    unsigned char* window;  // windowSize bytes
    const unsigned char* at(u64 offset, std::size_t n)
    {
        return n == 0 || read(context, offset, window, n) == 0 ? window : nullptr;
    }
    bool crc(u64 offset, u64 n, std::uint32_t& crc)
    {
        unsigned long c = 0;
        while (n) {
            std::size_t piece = n < windowSize ? static_cast<std::size_t>(n) : windowSize;
            if (read(context, offset, window, piece) != 0)
                return false;
            c = zvdb_crc32(c, window, piece);
            offset += piece;
            n -= piece;
        }
        crc = static_cast<std::uint32_t>(c);
        return true;
    }
};

void put16(unsigned char*& p, unsigned v)
{
    *p++ = static_cast<unsigned char>(v);
    *p++ = static_cast<unsigned char>(v >> 8);
}
void put32(unsigned char*& p, std::uint32_t v)
{
    put16(p, v & 0xFFFF);
    put16(p, v >> 16);
}
void put64(unsigned char*& p, u64 v)
{
    put32(p, static_cast<std::uint32_t>(v));
    put32(p, static_cast<std::uint32_t>(v >> 32));
}
void putName(unsigned char*& p, int length)
{
    FileName name = fileName(length);
    std::size_t n = std::strlen(name.data());
    std::memcpy(p, name.data(), n);
    p += n;
}

}  // namespace

}  // namespace zv

struct zvdb_zip_writer {
    struct Written {
        int length;
        std::uint64_t size;
        std::uint32_t crc;
        std::uint64_t local;
    };
    std::uint64_t offset = 0;  // the bytes given so far, headers and entries
    int count = 0;
    bool finished = false;
    Written entries[zv::maxWordLength] = {};
    // The central directory at its largest: 40 headers with every Zip64
    // value, and the Zip64 end records.
    unsigned char out[zv::maxWordLength * (zv::centralSize + 8 + 4 + 24) + zv::zip64EndSize + zv::zip64LocatorSize +
                      zv::endSize];
};

namespace zv {
namespace {

// Whether the entry needs Zip64: its size, or its local header's offset,
// does not fit 32 bits.
bool needsZip64(const zvdb_zip_writer::Written& w)
{
    return w.size >= zip64Mark || w.local >= zip64Mark;
}

// The entry's local header at p; its size.
std::size_t writeLocal(unsigned char* out, const zvdb_zip_writer::Written& w)
{
    unsigned char* p = out;
    bool big = w.size >= zip64Mark;
    put32(p, localSignature);
    put16(p, needsZip64(w) ? versionZip64 : versionStored);
    put16(p, 0);  // flags
    put16(p, 0);  // stored
    put16(p, dosTime);
    put16(p, dosDate);
    put32(p, w.crc);
    put32(p, big ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(w.size));
    put32(p, big ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(w.size));
    put16(p, static_cast<unsigned>(std::strlen(fileName(w.length).data())));
    put16(p, big ? 20 : 0);
    putName(p, w.length);
    if (big) {
        put16(p, zip64ExtraId);
        put16(p, 16);
        put64(p, w.size);
        put64(p, w.size);
    }
    return static_cast<std::size_t>(p - out);
}

// The central directory and its end at out, of what z wrote; its size.
std::size_t writeDirectory(unsigned char* out, const zvdb_zip_writer& z)
{
    unsigned char* p = out;
    for (int i = 0; i < z.count; ++i) {
        const zvdb_zip_writer::Written& w = z.entries[i];
        bool bigSize = w.size >= zip64Mark, bigOffset = w.local >= zip64Mark;
        put32(p, centralSignature);
        put16(p, madeByUnix);
        put16(p, needsZip64(w) ? versionZip64 : versionStored);
        put16(p, 0);
        put16(p, 0);
        put16(p, dosTime);
        put16(p, dosDate);
        put32(p, w.crc);
        put32(p, bigSize ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(w.size));
        put32(p, bigSize ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(w.size));
        put16(p, static_cast<unsigned>(std::strlen(fileName(w.length).data())));
        put16(p, (bigSize || bigOffset) ? 4 + 16 * bigSize + 8 * bigOffset : 0);
        put16(p, 0);  // comment
        put16(p, 0);  // disk
        put16(p, 0);  // internal attributes
        put32(p, unixMode0644);
        put32(p, bigOffset ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(w.local));
        putName(p, w.length);
        if (bigSize || bigOffset) {
            put16(p, zip64ExtraId);
            put16(p, 16 * bigSize + 8 * bigOffset);
            if (bigSize) {
                put64(p, w.size);
                put64(p, w.size);
            }
            if (bigOffset)
                put64(p, w.local);
        }
    }
    u64 directorySize = static_cast<u64>(p - out);
    u64 directoryOffset = z.offset;
    bool big = directoryOffset >= zip64Mark;
    if (big) {
        u64 zip64End = directoryOffset + directorySize;
        put32(p, zip64EndSignature);
        put64(p, zip64EndSize - 12);
        put16(p, madeByUnix);
        put16(p, versionZip64);
        put32(p, 0);
        put32(p, 0);
        put64(p, static_cast<u64>(z.count));
        put64(p, static_cast<u64>(z.count));
        put64(p, directorySize);
        put64(p, directoryOffset);
        put32(p, zip64LocatorSignature);
        put32(p, 0);
        put64(p, zip64End);
        put32(p, 1);
    }
    put32(p, endSignature);
    put16(p, 0);
    put16(p, 0);
    put16(p, static_cast<unsigned>(z.count));
    put16(p, static_cast<unsigned>(z.count));
    put32(p, static_cast<std::uint32_t>(directorySize));
    put32(p, big ? static_cast<std::uint32_t>(zip64Mark) : static_cast<std::uint32_t>(directoryOffset));
    put16(p, 0);  // comment
    return static_cast<std::size_t>(p - out);
}

// The writers' archive: its size, and its bytes at out where out is not
// null (with room for them). ZVDB_BAD_LENGTH for a writer of another
// length.
zvdb_status archiveOf(zvdb_writer* const writers[maxWordLength], unsigned char* out, u64& size)
{
    zvdb_zip_writer z;
    for (int n = 1; n <= maxWordLength; ++n) {
        const zvdb_writer* w = writers[n - 1];
        if (!w)
            continue;
        if (w->length != n)
            return ZVDB_BAD_LENGTH;
        std::size_t bytes = 0;
        const unsigned char* data = zvdb_writer_bytes(w, &bytes);
        if (!bytes)
            continue;
        std::uint32_t crc = out ? static_cast<std::uint32_t>(zvdb_crc32(0, data, bytes)) : 0;
        // Lengths in increasing order, never finished: the entry is taken.
        const unsigned char* header = nullptr;
        std::size_t headerSize = 0;
        zvdb_zip_writer_entry(&z, n, bytes, crc, &header, &headerSize);
        if (out) {
            std::memcpy(out, header, headerSize);
            std::memcpy(out + headerSize, data, bytes);
            out += headerSize + bytes;
        }
    }
    const unsigned char* directory = nullptr;
    std::size_t directorySize = 0;
    zvdb_zip_writer_finish(&z, &directory, &directorySize);
    if (out)
        std::memcpy(out, directory, directorySize);
    size = z.offset;
    return ZVDB_OK;
}

// Reads n bytes of an archive file (a std::FILE*) from offset on, as a
// zvdb_read_at does: 0, or nonzero with errno set; ReadSource reads a file
// through it as it reads any caller's archive.
int readFileAt(void* context, unsigned long long offset, void* to, std::size_t n)
{
    auto* f = static_cast<std::FILE*>(context);
#if defined(_WIN32)
    bool placed = _fseeki64(f, static_cast<long long>(offset), SEEK_SET) == 0;
#else
    bool placed = fseeko(f, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
    return placed && std::fread(to, 1, n, f) == n ? 0 : -1;
}

}  // namespace

// The directory is read and checked, then the entries of the lengths asked
// alone, each checked by its CRC-32 as it is read.
zvdb_status readArchive(const char* path, unsigned long long lengths, const ArchiveTaker& take)
{
    errno = 0;
    std::uint64_t size = 0;
    std::FILE* f = openRegular(path, size);
    if (!f)
        return ZVDB_READ_ERROR;
    zvdb_status status = ZVDB_OK;
    auto* window = static_cast<unsigned char*>(std::malloc(windowSize));
    if (!window)
        status = ZVDB_NO_MEMORY;
    Entry entries[maxWordLength];
    const char* why = "";
    ReadSource source{readFileAt, f, window};
    if (status == ZVDB_OK)
        status = checkArchive(source, size, entries, why, lengths);
    for (int n = 1; n <= maxWordLength && status == ZVDB_OK; ++n) {
        const Entry& e = entries[n - 1];
        if (!e.present || !(lengths & ZVDB_LENGTH_BIT(n)) || e.size == 0)
            continue;
        if (e.size >= SIZE_MAX) {
            status = ZVDB_NO_MEMORY;
            break;
        }
        auto* bytes = static_cast<unsigned char*>(std::malloc(static_cast<std::size_t>(e.size)));
        if (!bytes)
            status = ZVDB_NO_MEMORY;
        else if (readFileAt(f, e.data, bytes, static_cast<std::size_t>(e.size)) != 0)
            status = ZVDB_READ_ERROR;
        else
            status = take.take(take.context, n, bytes, static_cast<std::size_t>(e.size));
        std::free(bytes);
    }
    int e = errno;
    std::free(window);
    std::fclose(f);
    errno = e;
    return status;
}

}  // namespace zv

extern "C" {

zvdb_status zvdb_zip_read(const void* archive, size_t size, const unsigned char* data[ZVDB_MAX_LENGTH],
                          size_t sizes[ZVDB_MAX_LENGTH], const char** detail)
{
    zv::Entry entries[zv::maxWordLength];
    zv::MemorySource source{static_cast<const unsigned char*>(archive)};
    const char* why = "";
    zvdb_status status = zv::checkArchive(source, size, entries, why);
    for (int n = 0; n < zv::maxWordLength; ++n) {
        bool ok = status == ZVDB_OK && entries[n].present;
        data[n] = ok ? source.bytes + entries[n].data : nullptr;
        sizes[n] = ok ? static_cast<std::size_t>(entries[n].size) : 0;
    }
    if (detail)
        *detail = why;
    return status;
}

zvdb_status zvdb_zip_check(zvdb_read_at read_at, void* context, unsigned long long archive_size,
                           unsigned long long offsets[ZVDB_MAX_LENGTH], unsigned long long sizes[ZVDB_MAX_LENGTH],
                           const char** detail)
{
    zv::Entry entries[zv::maxWordLength];
    const char* why = "";
    zvdb_status status = ZVDB_NO_MEMORY;
    auto* window = static_cast<unsigned char*>(std::malloc(zv::windowSize));
    if (window) {
        zv::ReadSource source{read_at, context, window};
        int e = 0;
        status = zv::checkArchive(source, archive_size, entries, why);
        e = errno;
        std::free(window);
        errno = e;
    }
    for (int n = 0; n < zv::maxWordLength; ++n) {
        bool ok = status == ZVDB_OK && entries[n].present;
        offsets[n] = ok ? entries[n].data : 0;
        sizes[n] = ok ? entries[n].size : 0;
    }
    if (detail)
        *detail = why;
    return status;
}

zvdb_status zvdb_zip_writer_new(zvdb_zip_writer** zip)
{
    void* block = std::malloc(sizeof(zvdb_zip_writer));
    *zip = block ? new (block) zvdb_zip_writer : nullptr;
    return block ? ZVDB_OK : ZVDB_NO_MEMORY;
}

zvdb_status zvdb_zip_writer_entry(zvdb_zip_writer* zip, int length, unsigned long long size, unsigned long crc,
                                  const unsigned char** bytes, size_t* bytes_size)
{
    if (zip->finished)
        return ZVDB_FINISHED;
    if (length < 1 || length > zv::maxWordLength || (zip->count && length <= zip->entries[zip->count - 1].length))
        return ZVDB_BAD_LENGTH;
    zvdb_zip_writer::Written& w = zip->entries[zip->count++];
    w = {length, size, static_cast<std::uint32_t>(crc & 0xFFFFFFFFu), zip->offset};
    *bytes_size = zv::writeLocal(zip->out, w);
    *bytes = zip->out;
    // The entry's bytes follow its header.
    zip->offset += *bytes_size + size;
    return ZVDB_OK;
}

zvdb_status zvdb_zip_writer_finish(zvdb_zip_writer* zip, const unsigned char** bytes, size_t* bytes_size)
{
    if (zip->finished)
        return ZVDB_FINISHED;
    zip->finished = true;
    *bytes_size = zv::writeDirectory(zip->out, *zip);
    *bytes = zip->out;
    zip->offset += *bytes_size;
    return ZVDB_OK;
}

void zvdb_zip_writer_free(zvdb_zip_writer* zip)
{
    if (zip) {
        zip->~zvdb_zip_writer();
        std::free(zip);
    }
}

size_t zvdb_zip_size(zvdb_writer* const writers[ZVDB_MAX_LENGTH])
{
    std::uint64_t size = 0;
    if (zv::archiveOf(writers, nullptr, size) != ZVDB_OK)
        return 0;
    return size > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(size);
}

zvdb_status zvdb_zip_write(zvdb_writer* const writers[ZVDB_MAX_LENGTH], unsigned char* out, size_t capacity,
                           size_t* size)
{
    std::uint64_t needed = 0;
    zvdb_status status = zv::archiveOf(writers, nullptr, needed);
    *size = 0;
    if (status != ZVDB_OK)
        return status;
    *size = needed > SIZE_MAX ? SIZE_MAX : static_cast<size_t>(needed);
    if (needed > capacity)
        return ZVDB_NO_ROOM;
    return zv::archiveOf(writers, out, needed);
}

}  // extern "C"
