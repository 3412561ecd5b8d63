// Reading a word list (zvdb_list_*): its bytes, in pieces of any size, as
// DOS text streams read it, to the writers of every length.
//
// The bytes are copied into a block of the list's own as they come, every
// carriage return dropped and the input ended at the first Ctrl-Z, so that
// lines are split and counted on what is left, and every line lies in the
// block followed by at least ZVDB_ENTRY_PADDING readable bytes for the
// writers' whole-word loads. A line is at most maxLineLength characters
// before its line end: a read of lineWindow characters without one is a
// long line, told once and skipped up to its line end, however many
// pieces that takes. The unread part of a line stays at the front of the
// block for the next piece. Where a piece holds no carriage return, the
// lines that lie whole in it, with ZVDB_ENTRY_PADDING bytes after them,
// are coded where they stand, and only the rest is copied. The first four bytes are looked at for a
// UTF-16 or UTF-32 byte-order mark before anything else.
#include "cpu_features.h"
#include "encoder.h"
#include "encoder_rule.h"
#include "fold_text.h"
#include "format.h"
#include "utf8.h"
#include "zvdb.h"

#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>
#if ZV_SSE2_NATIVE
#include <emmintrin.h>
#endif

namespace zv {
namespace {

constexpr unsigned char lineEnd = '\n';
constexpr unsigned char carriageReturn = '\r';
constexpr unsigned char ctrlZ = 0x1A;

// The characters looked at for a line end: a line and its end.
constexpr std::size_t lineWindow = maxLineLength + 1;
// The bytes of the list a block takes at once, after the unread part of a
// line (less than lineWindow), and the slack after everything.
constexpr std::size_t blockSize = 1 << 16;
constexpr std::size_t blockCapacity = blockSize + lineWindow;
static_assert(ZVDB_ENTRY_PADDING >= entrySlack);
constexpr std::size_t blockSlack = ZVDB_ENTRY_PADDING;

// The bytes a byte-order mark check needs.
constexpr std::size_t markSize = 4;

// 16 or 32 for a list whose first bytes (size of them, all the list has
// when fewer than markSize) are a UTF-16 or UTF-32 byte-order mark, in
// either byte order; else 0.
int wideMark(const unsigned char* p, std::size_t size)
{
    if (size >= 4 && ((p[0] == 0xFF && p[1] == 0xFE && p[2] == 0 && p[3] == 0) ||
                      (p[0] == 0 && p[1] == 0 && p[2] == 0xFE && p[3] == 0xFF)))
        return 32;
    if (size >= 2 && ((p[0] == 0xFF && p[1] == 0xFE) || (p[0] == 0xFE && p[1] == 0xFF)))
        return 16;
    return 0;
}

}  // namespace
}  // namespace zv

struct zvdb_list {
    std::array<zvdb_writer*, zv::maxWordLength> writers{};
    zvdb_list_calls calls{};
    bool spellOut = false;
    zvdb_status stopped = ZVDB_OK;  // once not ZVDB_OK, what every call returns
    bool finished = false;
    bool ended = false;     // a Ctrl-Z was met: nothing after it is read
    bool skipping = false;  // within a long line, up to its line end
    int wide = 0;
    std::size_t headSize = 0;  // the first bytes, until markSize of them came
    std::array<unsigned char, zv::markSize> head{};
    std::size_t lines = 0;
    std::array<std::size_t, zv::maxWordLength> entries{};
    std::size_t begin = 0;  // unread characters are block[begin, end)
    std::size_t end = 0;
    // A line spelt out (ZVDB_SPELL_OUT), with room after it as the block's
    // lines have: an ISO 8859-1 line grows by a byte for each letter spelt.
    std::array<char, 2 * zv::maxLineLength + ZVDB_ENTRY_PADDING> spelt;
    std::array<unsigned char, zv::blockCapacity + zv::blockSlack> block;
};

namespace zv {
namespace {

// Codes a spelt line whose encoding was decided before it was spelt: an
// ISO 8859-1 line may spell to bytes that happen to be UTF-8, and is
// still read as ISO 8859-1.
zvdb_status codeSpelt(zvdb_list& list, std::string_view line, int& letters)
{
    bool latin = !isUtf8Line(line);
    std::size_t size = spellOut(line, list.spelt.data());
    std::string_view spelt(list.spelt.data(), size);
    if (!latin || size > std::size_t{maxLineLength} || !isUtf8Line(spelt))
        return zvdb_writers_add_padded(list.writers.data(), spelt.data(), size, &letters);
    Folded f;
    foldEachLatin(spelt, f);
    letters = f.wordlength;
    if (f.wordlength > maxWordLength)
        return ZVDB_TOO_LONG;
    if (f.wordlength == 0)
        return ZVDB_NO_LETTERS;
    return encodeFolded(list.writers.data(), f);
}

// A line the writers did not take: a long entry told, one without letters
// passed over, any other status stops the list.
[[gnu::noinline]] zvdb_status notCoded(zvdb_list& list, zvdb_status status, std::string_view line)
{
    if (status == ZVDB_TOO_LONG) {
        if (list.calls.notice)
            list.calls.notice(list.calls.context, ZVDB_LONG_ENTRY, list.lines, line.data(), line.size());
        return ZVDB_OK;
    }
    return status == ZVDB_NO_LETTERS ? ZVDB_OK : status;
}

// Codes one line (without its line end, at most maxLineLength bytes,
// followed by blockSlack readable bytes).
inline zvdb_status codeLine(zvdb_list& list, const unsigned char* p, std::size_t n)
{
    ++list.lines;
    std::string_view line(reinterpret_cast<const char*>(p), n);
    int letters = 0;
    zvdb_status status = list.spellOut ? codeSpelt(list, line, letters) : encodePadded(list.writers.data(), line, letters);
    if (status != ZVDB_OK) [[unlikely]]
        return notCoded(list, status, line);
    auto i = static_cast<std::size_t>(letters - 1);
    // The caller stores a writer's bytes at its first entry and once it
    // holds calls.store of them.
    if ((++list.entries[i] == 1 || list.writers[i]->used >= list.calls.store) && list.calls.written)
        return list.calls.written(list.calls.context, letters);
    return ZVDB_OK;
}

// Where the first line end of the n characters at p is, or null.
inline const unsigned char* findLineEnd(const unsigned char* p, std::size_t n)
{
#if ZV_SSE2_NATIVE
    // Nearly all lines end within 32 characters.
    if (n >= 32) {
        const __m128i nl = _mm_set1_epi8(static_cast<char>(lineEnd));
        __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 16));
        auto ends = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, nl))) |
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(y, nl))) << 16;
        if (ends)
            return p + std::countr_zero(ends);
    }
#endif
    return static_cast<const unsigned char*>(std::memchr(p, lineEnd, n));
}

// Codes every line the block holds whole, tells and skips the long ones,
// and moves what is left of a line to the front of the block.
zvdb_status codeLines(zvdb_list& list)
{
    unsigned char* block = list.block.data();
    std::size_t begin = list.begin, end = list.end;
    zvdb_status status = ZVDB_OK;
    while (begin < end) {
        const unsigned char* p = block + begin;
        std::size_t avail = end - begin;
        if (list.skipping) {
            const unsigned char* nl = static_cast<const unsigned char*>(std::memchr(p, lineEnd, avail));
            if (!nl) {
                begin = end;
                break;
            }
            begin = static_cast<std::size_t>(nl - block) + 1;
            list.skipping = false;
            continue;
        }
        const unsigned char* nl = findLineEnd(p, avail < lineWindow ? avail : lineWindow);
        if (nl) {
            auto n = static_cast<std::size_t>(nl - p);
            begin += n + 1;
            if ((status = codeLine(list, p, n)) != ZVDB_OK)
                break;
        } else if (avail >= lineWindow) {
            ++list.lines;
            list.skipping = true;
            if (list.calls.notice)
                list.calls.notice(list.calls.context, ZVDB_LONG_LINE, list.lines, nullptr, 0);
            begin += lineWindow;
        } else {
            break;  // the rest of the line comes with the next piece
        }
    }
    if (begin > 0) {
        std::memmove(block, block + begin, end - begin);
        end -= begin;
        begin = 0;
    }
    list.begin = begin;
    list.end = end;
    return status;
}

// Copies n bytes of the list into the block after its unread characters
// (room for them), dropping carriage returns and stopping at a Ctrl-Z.
void append(zvdb_list& list, const unsigned char* data, std::size_t n)
{
    if (const void* z = std::memchr(data, ctrlZ, n)) {
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - data);
        list.ended = true;
    }
    unsigned char* out = list.block.data() + list.end;
    if (const void* cr = std::memchr(data, carriageReturn, n)) {
        auto k = static_cast<std::size_t>(static_cast<const unsigned char*>(cr) - data);
        std::memcpy(out, data, k);
        unsigned char* o = out + k;
        for (std::size_t i = k + 1; i < n; ++i)
            if (data[i] != carriageReturn)
                *o++ = data[i];
        list.end += static_cast<std::size_t>(o - out);
    } else {
        std::memcpy(out, data, n);
        list.end += n;
    }
}

// Codes the lines at the front of the size bytes at data where they stand,
// with no copy, and stores in used how many bytes it took: as many whole
// lines as are followed by blockSlack bytes of data, before any Ctrl-Z,
// where there is no carriage return to drop and no long line; else none.
zvdb_status codeInPlace(zvdb_list& list, const unsigned char* data, std::size_t size, std::size_t& used)
{
    used = 0;
    std::size_t n = size;
    if (const void* z = std::memchr(data, ctrlZ, n))
        n = static_cast<std::size_t>(static_cast<const unsigned char*>(z) - data);
    if (n < lineWindow + blockSlack || std::memchr(data, carriageReturn, n))
        return ZVDB_OK;
    while (n - used >= lineWindow + blockSlack) {
        const unsigned char* p = data + used;
        const unsigned char* nl = findLineEnd(p, lineWindow);
        if (!nl)
            break;  // a long line: the block's way
        auto k = static_cast<std::size_t>(nl - p);
        used += k + 1;
        if (zvdb_status status = codeLine(list, p, k))
            return status;
    }
    return ZVDB_OK;
}

// Reads the size bytes at data: codes the lines that stand whole in them
// where they are, and copies the rest into the block, a block at a time,
// coding the lines each completes.
zvdb_status read(zvdb_list& list, const unsigned char* data, std::size_t size)
{
    while (size > 0 && !list.ended) {
        if (list.end == 0 && !list.skipping) {
            std::size_t used = 0;
            zvdb_status status = codeInPlace(list, data, size, used);
            data += used;
            size -= used;
            if (status)
                return status;
            if (size == 0)
                break;
        }
        std::size_t n = blockCapacity - list.end;
        if (n > size)
            n = size;
        // A line begun in the block: only up to its end, so that the lines
        // after it can be coded in place.
        if (list.end > 0 || list.skipping)
            if (const void* nl = std::memchr(data, lineEnd, n))
                n = static_cast<std::size_t>(static_cast<const unsigned char*>(nl) - data) + 1;
        append(list, data, n);
        data += n;
        size -= n;
        if (zvdb_status status = codeLines(list))
            return status;
    }
    return ZVDB_OK;
}

// Reads the first bytes once markSize of them came (or the list ended):
// refused when they are a wide byte-order mark.
zvdb_status readHead(zvdb_list& list)
{
    list.wide = wideMark(list.head.data(), list.headSize);
    if (list.wide)
        return ZVDB_WIDE_TEXT;
    std::size_t n = list.headSize;
    list.headSize = markSize + 1;  // read: never again
    return read(list, list.head.data(), n);
}

zvdb_status stop(zvdb_list& list, zvdb_status status)
{
    list.stopped = status;
    return status;
}

}  // namespace
}  // namespace zv

extern "C" {

zvdb_status zvdb_list_new(zvdb_list** list, zvdb_writer* const writers[ZVDB_MAX_LENGTH], int flags,
                          const zvdb_list_calls* calls)
{
    *list = nullptr;
    void* memory = std::malloc(sizeof(zvdb_list));
    if (!memory)
        return ZVDB_NO_MEMORY;
    // Zeroed: the writers' whole-word loads past a line read only bytes
    // that hold a value.
    auto* l = new (memory) zvdb_list();
    for (std::size_t i = 0; i < l->writers.size(); ++i)
        l->writers[i] = writers[i];
    if (calls)
        l->calls = *calls;
    l->spellOut = (flags & ZVDB_SPELL_OUT) != 0;
    *list = l;
    return ZVDB_OK;
}

zvdb_status zvdb_list_feed(zvdb_list* list, const void* data, size_t size)
{
    if (list->stopped)
        return list->stopped;
    if (list->finished)
        return ZVDB_FINISHED;
    const auto* p = static_cast<const unsigned char*>(data);
    if (list->headSize < zv::markSize) {
        while (size > 0 && list->headSize < zv::markSize) {
            list->head[list->headSize++] = *p++;
            --size;
        }
        if (list->headSize < zv::markSize)
            return ZVDB_OK;
        if (zvdb_status status = zv::readHead(*list))
            return zv::stop(*list, status);
    }
    if (zvdb_status status = zv::read(*list, p, size))
        return zv::stop(*list, status);
    return ZVDB_OK;
}

zvdb_status zvdb_list_finish(zvdb_list* list)
{
    if (list->stopped)
        return list->stopped;
    if (list->finished)
        return ZVDB_FINISHED;
    list->finished = true;
    if (list->headSize < zv::markSize)
        if (zvdb_status status = zv::readHead(*list))
            return zv::stop(*list, status);
    // A last line without a line end is a line like any other.
    if (list->end > list->begin && !list->skipping) {
        zvdb_status status =
            zv::codeLine(*list, list->block.data() + list->begin, list->end - list->begin);
        list->begin = list->end = 0;
        if (status)
            return zv::stop(*list, status);
    }
    return ZVDB_OK;
}

size_t zvdb_list_entries(const zvdb_list* list, int length)
{
    return length >= 1 && length <= zv::maxWordLength ? list->entries[static_cast<std::size_t>(length - 1)] : 0;
}

size_t zvdb_list_lines(const zvdb_list* list)
{
    return list->lines;
}

int zvdb_list_ended(const zvdb_list* list)
{
    return list->ended || list->finished || list->stopped;
}

int zvdb_list_wide(const zvdb_list* list)
{
    return list->wide;
}

void zvdb_list_free(zvdb_list* list)
{
    if (!list)
        return;
    list->~zvdb_list();
    std::free(list);
}

}  // extern "C"
