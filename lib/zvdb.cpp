// The C interface (zvdb.h) over the writer (encoder.h) and the reader
// (decoder.h).
//
// The library is C++ inside and needs only the C library at run time: it
// allocates with malloc and builds its records in place, throws nothing,
// and has no static that needs a guard, so that C programs link it with
// their own compiler and threads may use readers and writers of their own.
#include "zvdb.h"

#include "decoder.h"
#include "encoder.h"
#include "fold.h"
#include "format.h"
#include "utf8.h"
#include "whole_file.h"

#include <array>
#include <bit>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <type_traits>

#include <fcntl.h>
#include <sys/stat.h>
#if !defined(_WIN32)
#include <unistd.h>
#endif

namespace zv {
namespace {

// Records are built in memory from malloc, aligned by hand (the C runtimes
// differ in their aligned allocation); the block's start is kept just
// before the record.
constexpr std::size_t recordAlign = 64;

template <class T>
T* make()
{
    static_assert(alignof(T) <= recordAlign);
    void* block = std::malloc(sizeof(T) + recordAlign + sizeof(void*));
    if (!block)
        return nullptr;
    auto at = (reinterpret_cast<std::uintptr_t>(block) + sizeof(void*) + recordAlign - 1) / recordAlign * recordAlign;
    reinterpret_cast<void**>(at)[-1] = block;
    return new (reinterpret_cast<void*>(at)) T;
}

template <class T>
void destroy(T* p)
{
    if (p) {
        p->~T();
        std::free(reinterpret_cast<void**>(p)[-1]);
    }
}

// A writer as zvdb_writer_new makes it: beside it, the table of writers by
// length that zvdb_writer_add codes through, null but for the writer's own
// length, so that an entry of another length is refused without a table
// cleared for each entry.
struct LoneWriter {
    zvdb_writer w;
    std::array<zvdb_writer*, maxWordLength> writers{};
};
static_assert(std::is_standard_layout_v<LoneWriter> && offsetof(LoneWriter, w) == 0);

LoneWriter* lone(zvdb_writer* w)
{
    return reinterpret_cast<LoneWriter*>(w);
}

// The reader reads a piece at a time, into text of this many bytes' bound.
constexpr std::size_t readerPiece = 4096;

// zvdb_decoder_feed's pieces are never larger than this, so that their
// bound (at most 17 bytes of text a byte, for a file of one letter, and a
// constant) cannot wrap around.
constexpr std::size_t largestFedPiece = (SIZE_MAX - 4096) / 17;

// The size of the text that the byte c, read next by d, completes: each
// entry the cursor passes the length for, its letters and line end, and
// the first of them with the characters of the modifiers pending before
// it (a capital prints none).
std::size_t byteText(const zvdb_decoder& d, unsigned char c)
{
    int cursor = d.cursor + byteOffset(c);
    if (cursor < d.length)
        return 0;
    std::size_t printed = 0;
    for (int i = 0; i < d.e.modifiers; ++i)
        printed += modifierEffect(d.e.modifierCodes[i]).printed != 0;
    return static_cast<std::size_t>(cursor / d.length) * static_cast<std::size_t>(d.length + 1) + printed;
}

// Room for the most text one byte completes, with the whole frame that the
// plain reading's copy of an entry writes past its line end: a byte
// completes at most 7 entries (offset 7 in a file of one letter, fewer and
// longer ones in longer files; 8 are counted), the first with every
// modifier pending.
constexpr std::size_t byteScratch = (maxOffset + 1) * (maxWordLength + 1) + maxModifiers + maxWordLength;

// The longest piece at the start of [q, q + size) whose bound fits in room.
std::size_t pieceFitting(const zvdb_decoder& d, std::size_t size, std::size_t room)
{
    std::size_t hi = size < largestFedPiece ? size : largestFedPiece;
    if (textBound(hi, d.length) <= room)
        return hi;
    std::size_t lo = 0;  // textBound(lo) fits, or lo is 0; textBound(hi) does not
    while (hi - lo > 1) {
        std::size_t mid = lo + (hi - lo) / 2;
        (textBound(mid, d.length) <= room ? lo : hi) = mid;
    }
    return lo;
}

}  // namespace

zvdb_status readWhole(std::FILE* f, unsigned char*& bytes, std::size_t& size)
{
    bytes = nullptr;
    size = 0;
    std::size_t capacity = 0;
    for (;;) {
        if (size == capacity) {
            std::size_t more = capacity ? 2 * capacity : 1 << 16;
            auto* grown = static_cast<unsigned char*>(std::realloc(bytes, more));
            if (!grown) {
                std::free(bytes);
                std::fclose(f);
                bytes = nullptr;
                return ZVDB_NO_MEMORY;
            }
            bytes = grown;
            capacity = more;
        }
        std::size_t k = std::fread(bytes + size, 1, capacity - size, f);
        size += k;
        if (k == 0)
            break;
    }
    bool failed = std::ferror(f);
    int e = errno;
    std::fclose(f);
    if (failed) {
        std::free(bytes);
        bytes = nullptr;
        errno = e;
        return ZVDB_READ_ERROR;
    }
    return ZVDB_OK;
}

int pathKind(const char* path, PathKind& kind)
{
#if defined(_WIN32)
    struct _stat64 st;
    if (::_stat64(path, &st) != 0)
        return -1;
    kind = (st.st_mode & _S_IFMT) == _S_IFREG ? PathKind::regular
           : (st.st_mode & _S_IFMT) == _S_IFDIR ? PathKind::folder
                                                 : PathKind::other;
#else
    struct stat st;
    if (::stat(path, &st) != 0)
        return -1;
    kind = S_ISREG(st.st_mode) ? PathKind::regular : S_ISDIR(st.st_mode) ? PathKind::folder : PathKind::other;
#endif
    return 0;
}

namespace {

// errno for a name that is not a regular file.
int notRegular(PathKind kind) { return kind == PathKind::folder ? EISDIR : EINVAL; }

}  // namespace

#if defined(_WIN32)
// Windows names no FIFO in a folder: the kind is asked by name, then the
// file opened through the C library.
std::FILE* openRegular(const char* path, std::uint64_t& size)
{
    struct _stat64 st;
    if (::_stat64(path, &st) != 0)
        return nullptr;
    if ((st.st_mode & _S_IFMT) != _S_IFREG) {
        errno = notRegular((st.st_mode & _S_IFMT) == _S_IFDIR ? PathKind::folder : PathKind::other);
        return nullptr;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return std::fopen(path, "rb");
}
#else
// Opened without waiting (a FIFO opened for reading would wait for a
// writer), its kind asked of what was opened, so that nothing can take the
// name's place between the two.
std::FILE* openRegular(const char* path, std::uint64_t& size)
{
    int flags = O_RDONLY | O_NONBLOCK;
#ifdef O_CLOEXEC
    flags |= O_CLOEXEC;
#endif
    int fd;
    do
        fd = ::open(path, flags);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return nullptr;
    struct stat st;
    int e = 0;
    if (::fstat(fd, &st) != 0)
        e = errno;
    else if (!S_ISREG(st.st_mode))
        e = notRegular(S_ISDIR(st.st_mode) ? PathKind::folder : PathKind::other);
    std::FILE* f = e ? nullptr : ::fdopen(fd, "rb");
    if (!f) {
        e = e ? e : errno;
        ::close(fd);
        errno = e;
        return nullptr;
    }
    size = static_cast<std::uint64_t>(st.st_size);
    return f;
}
#endif

zvdb_status readRegular(const char* path, unsigned char*& bytes, std::size_t& size)
{
    bytes = nullptr;
    size = 0;
    std::uint64_t now = 0;
    std::FILE* f = openRegular(path, now);
    if (!f)
        return ZVDB_READ_ERROR;
    if (now >= SIZE_MAX) {
        std::fclose(f);
        return ZVDB_NO_MEMORY;
    }
    // The size it has now, and a byte more to see the end (a file that
    // grows meanwhile is read to its end).
    std::size_t capacity = static_cast<std::size_t>(now) + 1;
    bytes = static_cast<unsigned char*>(std::malloc(capacity));
    zvdb_status status = ZVDB_OK;
    for (;;) {
        if (!bytes) {
            status = ZVDB_NO_MEMORY;
            break;
        }
        std::size_t k = std::fread(bytes + size, 1, capacity - size, f);
        size += k;
        if (size < capacity)
            break;
        std::size_t more = capacity < SIZE_MAX / 2 ? 2 * capacity : SIZE_MAX;
        auto* grown = more > capacity ? static_cast<unsigned char*>(std::realloc(bytes, more)) : nullptr;
        if (!grown)
            std::free(bytes);
        bytes = grown;
        capacity = more;
    }
    int e = 0;
    if (status == ZVDB_OK && std::ferror(f))
        status = ZVDB_READ_ERROR, e = errno;
    std::fclose(f);
    if (status != ZVDB_OK) {
        std::free(bytes);
        bytes = nullptr;
        size = 0;
        errno = e;
    }
    return status;
}

}  // namespace zv

struct zvdb_reader {
    const unsigned char* data = nullptr;
    std::size_t size = 0;
    std::size_t pos = 0;
    unsigned char* owned = nullptr;  // the file's bytes, for a reader of a file
    unsigned char* text = nullptr;   // the entries of the piece read last
    std::size_t textBegin = 0;
    std::size_t textEnd = 0;
    bool ended = false;
    zvdb_decoder decoder;
};

namespace zv {
namespace {

// Reads the next piece of the reader's file, and the end of the file after
// the last, into its text; false when there is nothing more to read.
bool readPiece(zvdb_reader& r)
{
    unsigned char* end;
    if (r.pos < r.size) {
        std::size_t piece = r.size - r.pos < readerPiece ? r.size - r.pos : readerPiece;
        end = decode(r.decoder, r.data + r.pos, r.data + r.pos + piece, r.text);
        r.pos += piece;
    } else if (!r.ended) {
        end = decodeEnd(r.decoder, r.text);
        r.ended = true;
    } else {
        return false;
    }
    r.textBegin = 0;
    r.textEnd = static_cast<std::size_t>(end - r.text);
    return true;
}

// zvdb_reader_next once the text read so far is all taken: reads pieces
// until one completes an entry, or the file ends (0).
[[gnu::noinline]] int nextOfPiece(zvdb_reader* r, const char** text, size_t* size)
{
    while (r->textBegin == r->textEnd)
        if (!readPiece(*r))
            return 0;
    return zvdb_reader_next(r, text, size);
}

}  // namespace
}  // namespace zv

extern "C" {

static_assert(ZVDB_MAX_LENGTH == zv::maxWordLength && ZVDB_MAX_LINE == zv::maxLineLength);

const char* zvdb_version(void)
{
    return ZVDB_VERSION_STRING;
}

const char* zvdb_status_text(zvdb_status status)
{
    switch (status) {
    case ZVDB_OK: return "success";
    case ZVDB_BAD_LENGTH: return "word length missing, outside 1 to 40, or not the entry's";
    case ZVDB_NO_ROOM: return "the text does not fit in the buffer given";
    case ZVDB_NO_MEMORY: return "out of memory";
    case ZVDB_NO_LETTERS: return "entry without letters";
    case ZVDB_TOO_LONG: return "entry of more than 40 letters or more than 1022 bytes";
    case ZVDB_READ_ERROR: return "file could not be opened or read";
    case ZVDB_FINISHED: return "writer already finished";
    case ZVDB_BAD_FILE: return "not a database archive, or damaged";
    case ZVDB_WIDE_TEXT: return "a list in UTF-16 or UTF-32, to be converted to UTF-8 first";
    }
    return "unknown status";
}

int zvdb_length_from_name(const char* name)
{
    return name ? zv::lengthFromName(name) : 0;
}

int zvdb_letters(const char* entry, size_t size)
{
    // The fold keeps each byte that has a base letter (fold.h) as one
    // letter, and nothing else: counting those bytes needs no fold of the
    // whole entry, and no copy of it. A UTF-8 entry's bytes are those of
    // its spelling (utf8.h), made a piece at a time, each piece ending
    // before a character.
    const auto* p = reinterpret_cast<const unsigned char*>(entry);
    size_t n = 0;
    if (!zv::countAsciiLetters(p, size, n) && !zv::countLatinLetters(p, size, n)) {
        n = 0;
        std::string_view line(entry, size);
        if (zv::isUtf8Line(line)) {
            unsigned char spelled[zv::utf8Room(zv::maxLineLength)];
            for (size_t i = 0; i < size;) {
                size_t k = size - i < zv::maxLineLength ? size - i : zv::maxLineLength;
                while (i + k < size && zv::utf8detail::continuation(p[i + k]))
                    --k;
                size_t m = zv::fromUtf8(line.substr(i, k), spelled);
                for (size_t j = 0; j < m; ++j)
                    n += zv::iso_8859_1[spelled[j]] != 0;
                i += k;
            }
        } else {
            for (size_t i = 0; i < size; ++i)
                n += zv::iso_8859_1[p[i]] != 0;
        }
    }
    return n < INT_MAX ? static_cast<int>(n) : INT_MAX;
}

zvdb_status zvdb_reader_new(zvdb_reader** reader, const void* data, size_t size, int length)
{
    *reader = nullptr;
    if (length < 1 || length > zv::maxWordLength)
        return ZVDB_BAD_LENGTH;
    zvdb_reader* r = zv::make<zvdb_reader>();
    if (!r)
        return ZVDB_NO_MEMORY;
    r->text = static_cast<unsigned char*>(std::malloc(zv::textBound(zv::readerPiece, length)));
    if (!r->text) {
        zv::destroy(r);
        return ZVDB_NO_MEMORY;
    }
    r->data = static_cast<const unsigned char*>(data);
    r->size = size;
    zv::start(r->decoder, length);
    *reader = r;
    return ZVDB_OK;
}

zvdb_status zvdb_reader_open(zvdb_reader** reader, const char* path)
{
    *reader = nullptr;
    std::FILE* f = std::fopen(path, "rb");
    if (!f)
        return ZVDB_READ_ERROR;
    int length = zv::lengthFromName(path);
    if (length == 0) {
        std::fclose(f);
        return ZVDB_BAD_LENGTH;
    }
    unsigned char* bytes = nullptr;
    std::size_t size = 0;
    if (zvdb_status read = zv::readWhole(f, bytes, size))
        return read;
    zvdb_status status = zvdb_reader_new(reader, bytes, size, length);
    if (status != ZVDB_OK) {
        std::free(bytes);
        return status;
    }
    (*reader)->owned = bytes;
    return ZVDB_OK;
}

int zvdb_reader_next(zvdb_reader* r, const char** text, size_t* size)
{
    // The entries of the piece read last, one by one, without a call, so
    // that this runs without a frame of its own; once they are all taken,
    // the next piece.
    if (r->textBegin == r->textEnd)
        return zv::nextOfPiece(r, text, size);
    // A line holds the entry's letters, as many as the length and none of
    // them a line end, and its modifiers' characters: most lines end right
    // after the letters, and the others a few characters later.
    const unsigned char* begin = r->text + r->textBegin;
    const unsigned char* end = begin + r->decoder.length;
    while (*end != '\n')
        ++end;
    *text = reinterpret_cast<const char*>(begin);
    *size = static_cast<size_t>(end - begin);
    r->textBegin = static_cast<std::size_t>(end - r->text) + 1;
    return 1;
}

void zvdb_reader_free(zvdb_reader* r)
{
    if (!r)
        return;
    std::free(r->text);
    std::free(r->owned);
    zv::destroy(r);
}

size_t zvdb_text_bound(size_t size, int length)
{
    return zv::textBound(size, length);
}

zvdb_status zvdb_decode(const void* data, size_t size, int length, char* text, size_t capacity,
                        size_t* text_size)
{
    *text_size = 0;
    zvdb_decoder* d = nullptr;
    if (zvdb_status made = zvdb_decoder_new(&d, length))
        return made;
    const auto* q = static_cast<const unsigned char*>(data);
    auto* out = reinterpret_cast<unsigned char*>(text);
    zvdb_status status = ZVDB_OK;
    std::size_t used = 0;
    // A bound of SIZE_MAX is one that no buffer holds, whatever the
    // capacity says.
    std::size_t bound = zv::textBound(size, length);
    if (bound != SIZE_MAX && capacity >= bound) {
        // Room for the whole text at once.
        used = static_cast<std::size_t>(zv::decodeEnd(*d, zv::decode(*d, q, q + size, out)) - out);
    } else {
        // A piece at a time: straight into text while the bound of the
        // piece fits, the rest through a buffer of its own, copied where
        // it fits and only counted once it does not.
        unsigned char* scratch = static_cast<unsigned char*>(std::malloc(zv::textBound(zv::readerPiece, length)));
        if (!scratch) {
            zv::destroy(d);
            return ZVDB_NO_MEMORY;
        }
        for (std::size_t pos = 0;;) {
            std::size_t piece = size - pos < zv::readerPiece ? size - pos : zv::readerPiece;
            bool last = pos == size;
            bool direct = status == ZVDB_OK && capacity - used >= zv::textBound(piece, length);
            unsigned char* at = direct ? out + used : scratch;
            unsigned char* end = last ? zv::decodeEnd(*d, at) : zv::decode(*d, q + pos, q + pos + piece, at);
            auto n = static_cast<std::size_t>(end - at);
            if (!direct && status == ZVDB_OK) {
                if (capacity - used >= n) {
                    if (n)  // text may be null with capacity 0, to ask for the size
                        std::memcpy(out + used, scratch, n);
                }
                else
                    status = ZVDB_NO_ROOM;
            }
            // Only counted once it does not fit: a count past SIZE_MAX
            // (on a 32-bit system) stays there.
            used = SIZE_MAX - used >= n ? used + n : SIZE_MAX;
            if (last)
                break;
            pos += piece;
        }
        std::free(scratch);
    }
    zv::destroy(d);
    *text_size = used;
    return status;
}

zvdb_status zvdb_decoder_new(zvdb_decoder** decoder, int length)
{
    *decoder = nullptr;
    if (length < 1 || length > zv::maxWordLength)
        return ZVDB_BAD_LENGTH;
    zvdb_decoder* d = zv::make<zvdb_decoder>();
    if (!d)
        return ZVDB_NO_MEMORY;
    zv::start(*d, length);
    *decoder = d;
    return ZVDB_OK;
}

void zvdb_decoder_update(zvdb_decoder* d, const void* data, size_t size, char* text, size_t* text_size)
{
    // The text has room for the bound of size: where that is SIZE_MAX, no
    // buffer has, and the bytes are not read.
    *text_size = 0;
    if (zv::textBound(size, d->length) == SIZE_MAX)
        return;
    const auto* q = static_cast<const unsigned char*>(data);
    auto* out = reinterpret_cast<unsigned char*>(text);
    *text_size = static_cast<size_t>(zv::decode(*d, q, q + size, out) - out);
}

zvdb_status zvdb_decoder_feed(zvdb_decoder* d, const void* data, size_t size, size_t* used, char* text,
                              size_t capacity, size_t* text_size)
{
    const auto* q = static_cast<const unsigned char*>(data);
    auto* out = reinterpret_cast<unsigned char*>(text);
    std::size_t pos = 0, written = 0;
    // Straight into text, by the fastest path, the longest pieces whose
    // bound fits in the room left; most calls are one piece, the whole.
    while (pos < size) {
        std::size_t piece = zv::pieceFitting(*d, size - pos, capacity - written);
        if (piece == 0)
            break;
        written += static_cast<std::size_t>(zv::decode(*d, q + pos, q + pos + piece, out + written) - (out + written));
        pos += piece;
    }
    // Then a byte at a time, each only where its text fits: it is read
    // into a buffer of its own (the plain reading writes a whole frame past
    // an entry) and copied.
    while (pos < size) {
        std::size_t need = zv::byteText(*d, q[pos]);
        if (need > capacity - written)
            break;
        unsigned char scratch[zv::byteScratch];
        zv::decode(*d, q + pos, q + pos + 1, scratch);
        if (need)
            std::memcpy(out + written, scratch, need);
        written += need;
        ++pos;
    }
    *used = pos;
    *text_size = written;
    return pos == 0 && size > 0 ? ZVDB_NO_ROOM : ZVDB_OK;
}

void zvdb_decoder_finish(zvdb_decoder* d, char* text, size_t* text_size)
{
    auto* out = reinterpret_cast<unsigned char*>(text);
    *text_size = static_cast<size_t>(zv::decodeEnd(*d, out) - out);
}

void zvdb_decoder_free(zvdb_decoder* d)
{
    zv::destroy(d);
}

zvdb_status zvdb_writer_new(zvdb_writer** writer, int length)
{
    *writer = nullptr;
    if (length < 1 || length > zv::maxWordLength)
        return ZVDB_BAD_LENGTH;
    zv::LoneWriter* lone = zv::make<zv::LoneWriter>();
    if (!lone)
        return ZVDB_NO_MEMORY;
    zvdb_writer* w = &lone->w;
    lone->writers[length - 1] = w;
    w->length = length;
    if (!zv::makeRoom(*w)) {
        zv::destroy(lone);
        return ZVDB_NO_MEMORY;
    }
    zv::setPath(*w, zv::fastestEncodePath());
    *writer = w;
    return ZVDB_OK;
}

zvdb_status zvdb_writers_add(zvdb_writer* const writers[ZVDB_MAX_LENGTH], const char* entry, size_t size,
                             int* letters)
{
    int n = 0;
    zvdb_status status = ZVDB_TOO_LONG;
    if (size <= zv::maxLineLength) {
        // An empty entry may come as a null pointer.
        status = zv::encode(writers, std::string_view(size ? entry : "", size), n);
    } else {
        n = zvdb_letters(entry, size);
    }
    if (letters)
        *letters = n;
    return status;
}

zvdb_status zvdb_writers_add_padded(zvdb_writer* const writers[ZVDB_MAX_LENGTH], const char* entry, size_t size,
                                    int* letters)
{
    static_assert(ZVDB_ENTRY_PADDING >= zv::entrySlack);
    if (size > zv::maxLineLength)
        return zvdb_writers_add(writers, entry, size, letters);
    int n = 0;
    zvdb_status status = zv::encodePadded(writers, std::string_view(entry, size), n);
    if (letters)
        *letters = n;
    return status;
}

zvdb_status zvdb_writer_add(zvdb_writer* w, const char* entry, size_t size)
{
    if (w->finished)
        return ZVDB_FINISHED;
    if (size > zv::maxLineLength)
        return zvdb_writers_add(zv::lone(w)->writers.data(), entry, size, nullptr);
    // The writer's own path, whatever the entry's size: an entry of its
    // letters but of another size (an apostrophe, accents in UTF-8) takes
    // it too, and the path refuses any other.
    int n = 0;
    return w->encodeEntry(zv::lone(w)->writers.data(), std::string_view(size ? entry : "", size), n);
}

zvdb_status zvdb_writer_finish(zvdb_writer* w)
{
    if (w->finished)
        return ZVDB_FINISHED;
    int offset = zv::closingOffset(w->offset, w->length);
    if (offset >= 0) {
        if (w->capacity - w->used < 1 && !zv::makeRoom(*w))
            return ZVDB_NO_MEMORY;
        w->bytes[w->used++] = zv::packByte(static_cast<char>(w->frame[0]), offset);
        w->offset = 0;
    }
    w->finished = true;
    return ZVDB_OK;
}

const unsigned char* zvdb_writer_bytes(const zvdb_writer* w, size_t* size)
{
    *size = w->used;
    return w->bytes;
}

void zvdb_writer_clear(zvdb_writer* w)
{
    w->used = 0;
}

void zvdb_writer_empty(zvdb_writer* w)
{
    zvdb_writer_clear(w);
}

void zvdb_writer_free(zvdb_writer* w)
{
    if (!w)
        return;
    std::free(w->bytes);
    zv::destroy(zv::lone(w));
}

}  // extern "C"
