// The word set (zvdb_words_*): the entries of a database in memory, and the
// index that answers a game's questions.
//
// A set keeps each file as it is given (Length, below), and reads a
// length's files into its shelf when a question first needs that length;
// its count is known before, from the bytes. A shelf holds:
//   - text: the entries' text as the reader prints it, each ended by '\n',
//     in file order: held once, with nothing allocated per entry;
//   - info: a word per entry, in file order: the letters it has (bit i for
//     'a' + i), whether its text repeats an entry before it, and how many
//     characters beyond its letters it has (so that a scan steps from one
//     entry to the next without reading the text);
//   - marks: for each run of 64 entries, the place in text of its first
//     (for zvdb_words_get), which of them repeat an earlier text, and
//     whether all are their letters alone (a scan of the pattern then
//     steps through the text alone);
//   - slots: a hash table of the distinct texts, keyed by their letters
//     lower case (which the three matches of zvdb_words_contains share),
//     open addressing with linear probing, at most 0.8 full: a byte of the
//     key's hash per slot in one array, the text's place in another, so
//     that a probe that misses reads a cache line of bytes and no text.
// match and anagrams test a run of 64 entries' info at once and read the
// text of an entry only when its letters may answer; an entry that repeats
// an earlier text is passed over, so that each distinct text is reported
// once.
//
// Nothing changes a set but zvdb_words_add_file: the questions only read
// (but for a length's first, which builds its shelf: see Length), and
// threads may ask one set at once.
#include "zvdb.h"

#include "decoder.h"
#include "encoder_rule.h"
#include "fold_text.h"
#include "format.h"
#include "loads.h"
#include "whole_file.h"
#include "zip.h"

#include <algorithm>
#include <atomic>
#include <bit>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

namespace zv {

namespace {

// An entry's info word.
constexpr std::uint32_t letterBits = (std::uint32_t{1} << 26) - 1;
constexpr std::uint32_t repeatBit = std::uint32_t{1} << 26;
constexpr int extraShift = 27;
constexpr std::uint32_t extraMore = 31;  // 31 characters or more beyond the letters: look for '\n'

constexpr std::size_t markEvery = 64;

struct Mark {
    std::size_t place;      // of the run's first entry
    std::uint64_t repeats;  // bit j: entry j of the run repeats an earlier text
    bool plain;             // every entry of the run is its letters alone
};

// A key: an entry's letters lower case ('?' for a place no byte filled, in
// a file zvpack did not write), the places past them 0, in whole words.
constexpr std::size_t keyRoom = wholeFrame;
static_assert(keyRoom % 8 == 0 && keyRoom >= maxWordLength);

// Readable bytes past a shelf's text, so that an entry's letters are read
// a whole word at a time.
constexpr std::size_t textSlack = 8;

// The largest place a slot holds: texts of up to 4 GiB a length.
constexpr std::size_t maxTextSize = 0xFFFFFFFE;

struct Shelf {
    char* text = nullptr;
    std::size_t textSize = 0;
    std::uint32_t* info = nullptr;
    std::size_t count = 0;
    Mark* marks = nullptr;
    unsigned char* tags = nullptr;  // a slot's byte of its key's hash, 0: empty
    std::uint32_t* places = nullptr;  // a slot's text's place
    std::size_t slotCount = 0;
    std::size_t distinct = 0;
};

// The characters of an entry's text that are not letters: a space, an
// apostrophe, a hyphen (the reader prints nothing else but letters and '?').
constexpr bool isLetterChar(unsigned char c) { return c >= '?'; }
constexpr unsigned char lowerChar(unsigned char c) { return static_cast<unsigned char>(c | 0x20); }

// The key of the text at t (size bytes, or up to its '\n' for size 0) at
// key, zeroed to keyRoom before; returns the mask of its letters.
std::uint32_t keyOf(const char* t, std::size_t size, unsigned char* key)
{
    std::uint32_t mask = 0;
    std::size_t k = 0;
    // Most entries are their letters alone, at most 40: each byte is then
    // a letter of the key, with no test of what it is.
    if (size <= std::size_t{maxWordLength} && std::all_of(t, t + size, [](char c) { return isLetterChar(c); })) {
        for (; k < size; ++k) {
            unsigned char c = lowerChar(static_cast<unsigned char>(t[k]));
            key[k] = c;
            unsigned letter = c - unsigned{'a'};
            mask |= letter < 26 ? std::uint32_t{1} << letter : 0;
        }
        return mask;
    }
    for (std::size_t i = 0; i < size && k < maxWordLength; ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        if (!isLetterChar(c))
            continue;
        c = lowerChar(c);
        key[k++] = c;
        if (c >= 'a' && c <= 'z')
            mask |= std::uint32_t{1} << (c - 'a');
    }
    return mask;
}

std::uint64_t hashKey(const unsigned char* key, int n)
{
    std::uint64_t h = 0x243F6A8885A308D3u;
    for (int i = 0; i < n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, key + i, 8);
        h = (h ^ w) * 0x9E3779B97F4A7C15u;
        h ^= h >> 29;
    }
    h *= 0xD6E8FEB86659FD93u;
    return h ^ (h >> 32);
}

// A slot is a byte of its key's hash (never 0, which is an empty slot) in
// one array and its text's place in another: a probe reads the bytes, a
// run of them in one cache line, and the place and the text only where its
// byte is the key's. The slot a key starts at comes from the hash's high
// half.
constexpr unsigned char tagOf(std::uint64_t hash)
{
    return static_cast<unsigned char>(hash) ? static_cast<unsigned char>(hash) : 1;
}
constexpr std::size_t homeOf(std::uint64_t hash, std::size_t slotCount)
{
    return static_cast<std::size_t>(((hash >> 32) * slotCount) >> 32);
}

// The size of entry i's text, at place pos.
inline std::size_t entrySize(const Shelf& s, int n, std::size_t i, std::size_t pos)
{
    std::uint32_t extra = s.info[i] >> extraShift;
    if (extra < extraMore)
        return static_cast<std::size_t>(n) + extra;
    const char* from = s.text + pos + n + extraMore;
    return static_cast<std::size_t>(static_cast<const char*>(std::memchr(from, '\n', s.textSize - (from - s.text))) -
                                    (s.text + pos));
}

// Whether the text at t, ended by '\n', is the q.size() bytes of q (which
// hold no '\n'): exactly, or case aside (every character of an entry's
// text, and '\n', stays apart from the others with 0x20 set).
template <bool AnyCase>
bool sameText(const char* t, std::string_view q)
{
    for (std::size_t i = 0; i < q.size(); ++i) {
        auto a = static_cast<unsigned char>(t[i]), b = static_cast<unsigned char>(q[i]);
        if (AnyCase ? lowerChar(a) != lowerChar(b) : a != b)
            return false;
    }
    return t[q.size()] == '\n';
}

bool sameLetters(const char* t, const unsigned char* key, int n)
{
    int k = 0;
    for (; *t != '\n'; ++t) {
        auto c = static_cast<unsigned char>(*t);
        if (!isLetterChar(c))
            continue;
        if (k == n || lowerChar(c) != key[k])
            return false;
        ++k;
    }
    return k == n;
}

// The hash of the key of the text at place pos of s (ended by '\n').
std::uint64_t hashAt(const Shelf& s, int n, std::size_t pos)
{
    alignas(8) unsigned char key[keyRoom] = {};
    const char* t = s.text + pos;
    keyOf(t, static_cast<std::size_t>(static_cast<const char*>(std::memchr(t, '\n', s.textSize - pos)) - t), key);
    return hashKey(key, n);
}

// Makes room in s's table for more distinct texts, at most 0.8 of its
// slots taken (a file's are known before they are put in: the table grows
// once a file); false, s as it was, when memory runs out.
bool roomInTable(Shelf& s, int n, std::size_t more)
{
    std::size_t need = s.distinct + more;
    if (need * 5 <= s.slotCount * 4 && s.slotCount)
        return true;
    std::size_t count = need + need / 4 + 16;
    auto* tags = static_cast<unsigned char*>(std::calloc(count, 1));
    auto* places = static_cast<std::uint32_t*>(std::malloc(count * sizeof(std::uint32_t)));
    if (!tags || !places) {
        std::free(tags);
        std::free(places);
        return false;
    }
    for (std::size_t i = 0; i < s.slotCount; ++i) {
        if (!s.tags[i])
            continue;
        std::size_t p = homeOf(hashAt(s, n, s.places[i]), count);
        while (tags[p])
            p = p + 1 == count ? 0 : p + 1;
        tags[p] = s.tags[i];
        places[p] = s.places[i];
    }
    std::free(s.tags);
    std::free(s.places);
    s.tags = tags;
    s.places = places;
    s.slotCount = count;
    return true;
}

// Puts the entry at pos (size bytes, n letters) in the table, unless its
// text is there already: then true, a repeat.
bool insert(Shelf& s, int n, std::size_t pos, std::size_t size, std::uint32_t& mask)
{
    alignas(8) unsigned char key[keyRoom] = {};
    const char* t = s.text + pos;
    mask = keyOf(t, size, key);
    std::uint64_t hash = hashKey(key, n);
    unsigned char tag = tagOf(hash);
    std::string_view text(t, size);
    for (std::size_t p = homeOf(hash, s.slotCount);; p = p + 1 == s.slotCount ? 0 : p + 1) {
        if (!s.tags[p]) {
            s.tags[p] = tag;
            s.places[p] = static_cast<std::uint32_t>(pos);
            ++s.distinct;
            return false;
        }
        if (s.tags[p] == tag && sameText<false>(s.text + s.places[p], text))
            return true;
    }
}

// Reads the file (size bytes at data) onto the end of s's text; false, s's
// text as it was, when memory runs out.
bool readOnto(Shelf& s, const unsigned char* data, std::size_t size, int n)
{
    zvdb_decoder* d = nullptr;
    if (zvdb_decoder_new(&d, n) != ZVDB_OK)
        return false;
    constexpr std::size_t piece = 1 << 16;
    std::size_t used = s.textSize, capacity = 0;
    char* text = s.text;
    bool ok = true;
    for (std::size_t at = 0;; at += piece) {
        bool last = at >= size;
        std::size_t k = last ? 0 : size - at < piece ? size - at : piece;
        std::size_t need = used + textBound(k, n);
        if (need > capacity) {
            std::size_t grown = capacity ? capacity : used + textBound(piece, n);
            while (grown < need)
                grown *= 2;
            auto* more = static_cast<char*>(std::realloc(text, grown));
            if (!more) {
                ok = false;
                break;
            }
            text = more;
            capacity = grown;
        }
        auto* out = reinterpret_cast<unsigned char*>(text + used);
        unsigned char* end = last ? decodeEnd(*d, out) : decode(*d, data + at, data + at + k, out);
        used += static_cast<std::size_t>(end - out);
        if (last)
            break;
    }
    zvdb_decoder_free(d);
    // The text alone is kept, and its slack (a failed realloc leaves the
    // block as it was).
    if (text && capacity != used + textSlack)
        if (auto* fitted = static_cast<char*>(std::realloc(text, used + textSlack))) {
            text = fitted;
            capacity = used + textSlack;
        }
    s.text = text;
    ok = ok && capacity >= used + textSlack;
    if (ok)
        std::memset(text + used, 0, textSlack);
    if (!ok || used > maxTextSize)
        return false;
    s.textSize = used;
    return true;
}

zvdb_status addFile(Shelf& s, const unsigned char* data, std::size_t size, int n)
{
    std::size_t oldText = s.textSize;
    if (!readOnto(s, data, size, n))
        return ZVDB_NO_MEMORY;
    std::size_t more = 0;
    if (s.textSize > oldText)
        for (const char* t = s.text + oldText; (t = static_cast<const char*>(std::memchr(t, '\n', s.textSize - (t - s.text))));
             ++t)
            ++more;
    std::size_t count = s.count + more;
    auto* info = static_cast<std::uint32_t*>(std::realloc(s.info, (count ? count : 1) * sizeof(std::uint32_t)));
    if (info)
        s.info = info;
    std::size_t markCount = (count + markEvery - 1) / markEvery;
    auto* marks = info ? static_cast<Mark*>(std::realloc(s.marks, (markCount ? markCount : 1) * sizeof(Mark))) : nullptr;
    if (marks)
        s.marks = marks;
    if (!info || !marks || !roomInTable(s, n, more)) {
        s.textSize = oldText;
        return ZVDB_NO_MEMORY;
    }
    std::size_t pos = oldText;
    for (std::size_t i = s.count; i < count; ++i) {
        const char* t = s.text + pos;
        // Most entries are their letters alone.
        std::size_t size = t[n] == '\n' ? static_cast<std::size_t>(n)
                                        : static_cast<std::size_t>(static_cast<const char*>(std::memchr(t + n, '\n', s.textSize - pos - n)) - t);
        std::size_t extra = size - static_cast<std::size_t>(n);
        Mark& mark = s.marks[i / markEvery];
        if (i % markEvery == 0)
            mark = Mark{pos, 0, true};
        std::uint32_t mask = 0;
        bool repeat = insert(s, n, pos, size, mask);
        mark.repeats |= std::uint64_t{repeat} << (i % markEvery);
        mark.plain = mark.plain && extra == 0;
        s.info[i] = mask | (repeat ? repeatBit : 0) |
                    (extra < extraMore ? static_cast<std::uint32_t>(extra) : extraMore) << extraShift;
        pos += size + 1;
    }
    s.count = count;
    return ZVDB_OK;
}

// What a question reports to: counts, and calls found until it says stop.
struct Report {
    zvdb_found found;
    void* context;
    std::size_t count = 0;
    bool stopped = false;

    void operator()(const char* t, std::size_t size)
    {
        ++count;
        if (found && !found(context, t, size))
            stopped = true;
    }
};

// A word of ASCII letters alone, 1 to 40 of them (what a player most
// often types), is its own fold: its text as it is, its key the letters
// lower case, put at key (zeroed to keyRoom before). False for any other
// word, which the fold takes.
bool asciiWord(const char* word, std::size_t size, unsigned char* key)
{
    if (size < 1 || size > std::size_t{maxWordLength})
        return false;
    unsigned char other = 0;
    for (std::size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(word[i]);
        unsigned char lower = lowerChar(c);
        other |= static_cast<unsigned char>(lower < 'a' || lower > 'z');
        key[i] = lower;
    }
    return !other;
}

// Whether s holds the entry of the key (n letters lower case, 0 past them
// to keyRoom) under match: its text exactly, case aside, or its letters
// alone. Slots whose hash differs are passed over without their text.
int lookUp(const Shelf& s, const unsigned char* key, int n, std::string_view text, int match)
{
    if (s.distinct == 0)
        return 0;
    std::uint64_t hash = hashKey(key, n);
    unsigned char tag = tagOf(hash);
    for (std::size_t p = homeOf(hash, s.slotCount);; p = p + 1 == s.slotCount ? 0 : p + 1) {
        unsigned char slot = s.tags[p];
        if (!slot)
            return 0;
        if (slot != tag)
            continue;
        const char* t = s.text + s.places[p];
        if (match == ZVDB_EXACT ? sameText<false>(t, text)
            : match == ZVDB_ANY_CASE ? sameText<true>(t, text)
                                     : sameLetters(t, key, n))
            return 1;
    }
}

// Bit j for each info word j of a run (up to 64) that passes: a byte each
// first (a loop the compiler makes wide), then 8 bytes of 0 or 1 at a time
// gathered into 8 bits by one multiplication: byte i's bit lands at
// 56 + i, and no other product reaches those bits.
template <class Passes>
std::uint64_t runPasses(const std::uint32_t* info, std::size_t runSize, Passes passes)
{
    alignas(8) unsigned char ok[markEvery] = {};
    for (std::size_t j = 0; j < runSize; ++j)
        ok[j] = passes(info[j]) ? 1 : 0;
    std::uint64_t pass = 0;
    for (std::size_t k = 0; k < markEvery; k += 8)
        pass |= (loadWord(ok + k) * 0x0102040810204080u >> 56) << k;
    return pass;
}

// Calls each(t, size) for every entry of s that no earlier entry repeats
// and whose info word passes, in file order, while the report goes on: a
// run of 64 entries at a time, their tests first as bits (runPasses), and
// the text of an entry found only for those that pass.
template <class Passes, class Each>
void forEachPassing(const Shelf& s, int n, const Report& report, Passes passes, Each each)
{
    std::size_t step = static_cast<std::size_t>(n) + 1;
    for (std::size_t first = 0; first < s.count && !report.stopped; first += markEvery) {
        const Mark& mark = s.marks[first / markEvery];
        std::size_t runSize = std::min(markEvery, s.count - first);
        std::uint64_t pass = runPasses(s.info + first, runSize, passes) & ~mark.repeats;
        // The places of the run's entries: every n + 1 bytes where all are
        // their letters alone, else stepped through up to each that passes.
        std::size_t i = first, pos = mark.place;
        for (; pass && !report.stopped; pass &= pass - 1) {
            std::size_t j = static_cast<std::size_t>(std::countr_zero(pass));
            if (mark.plain) {
                each(s.text + mark.place + j * step, static_cast<std::size_t>(n));
                continue;
            }
            for (; i < first + j; ++i)
                pos += entrySize(s, n, i, pos) + 1;
            each(s.text + pos, entrySize(s, n, i, pos));
        }
    }
}

// Whether x has at most b bits set (b from 0): a bit count the portable
// build has no instruction for.
constexpr bool atMostBits(std::uint32_t x, int b)
{
    for (int i = 0; i < b && x; ++i)
        x &= x - 1;
    return x == 0;
}

// The letters a question may take: a count for each of a to z at
// [0, 26), none at [26, 32), where a '?' of an entry falls (a place no
// byte filled, which only a blank fills). Counts above 255 are 255: no
// entry has more letters.
struct Have {
    unsigned char count[32];
};

// Whether the letters of the text t (size bytes) can be taken from have
// with at most blanks others.
bool takenFrom(const char* t, std::size_t size, const Have& have, int blanks)
{
    Have left = have;
    for (std::size_t i = 0; i < size; ++i) {
        auto c = static_cast<unsigned char>(t[i]);
        if (!isLetterChar(c))
            continue;
        unsigned k = (lowerChar(c) - unsigned{'a'}) & 31;
        if (left.count[k])
            --left.count[k];
        else if (--blanks < 0)
            return false;
    }
    return true;
}

void freeShelf(Shelf* s)
{
    if (!s)
        return;
    std::free(s->text);
    std::free(s->info);
    std::free(s->marks);
    std::free(s->tags);
    std::free(s->places);
    s->~Shelf();
    std::free(s);
}

// The number of entries the size bytes of a file of length n hold, by the
// reading rule (format.h) without reading them: the cursor moves by each
// byte's offset and by one for each letter, and an entry is complete each
// time it reaches n before a byte's code is taken (the last byte's letter,
// if it is one, moves it after the last such test), and at the end.
std::size_t entriesOf(const unsigned char* data, std::size_t size, int n)
{
    if (size == 0)
        return 0;
    std::uint64_t moves = 0;
    for (std::size_t i = 0; i < size; ++i)
        moves += static_cast<unsigned>(byteOffset(data[i])) + (isModifierByte(data[i]) ? 0u : 1u);
    moves -= isModifierByte(data[size - 1]) ? 0u : 1u;
    return static_cast<std::size_t>(moves / static_cast<unsigned>(n)) + 1;
}

// A file given and not yet read into its length's index: its bytes, the
// set's own.
struct Piece {
    unsigned char* bytes;
    std::size_t size;
};

// One length of a set. Its files are kept as they were given until a
// question first needs the length: then one shelf is built of them all and
// published in built, and the files are freed. Threads that ask a length
// not yet built at once each build a shelf, the first published is kept
// and the others freed; readers counts the threads reading pieces, so
// that the last of them frees them once a shelf is there.
struct Length {
    std::size_t pieceCount = 0;
    std::size_t count = 0;  // entries, of the shelf and the pieces alike
    std::atomic<Shelf*> built{nullptr};
    std::atomic<unsigned> readers{0};
    std::atomic<Piece*> freed{nullptr};  // pieces, until the last reader takes them
};

void freePieces(Piece* pieces, std::size_t count)
{
    for (std::size_t i = 0; pieces && i < count; ++i)
        std::free(pieces[i].bytes);
    std::free(pieces);
}

// A new shelf of the pieces, null when memory runs out.
Shelf* buildShelf(const Piece* pieces, std::size_t count, int n)
{
    void* block = std::malloc(sizeof(Shelf));
    if (!block)
        return nullptr;
    Shelf* s = new (block) Shelf;
    for (std::size_t i = 0; i < count; ++i)
        if (addFile(*s, pieces[i].bytes, pieces[i].size, n) != ZVDB_OK) {
            freeShelf(s);
            return nullptr;
        }
    return s;
}

// The shelf of length n, built when first asked; null when memory runs out
// (a question then finds nothing in the length).
const Shelf* shelfFor(Length& l, int n)
{
    if (Shelf* s = l.built.load(std::memory_order_acquire))
        return s;
    l.readers.fetch_add(1);
    Shelf* s = l.built.load();
    Piece* pieces = l.freed.load();
    if (!s && pieces) {
        Shelf* mine = buildShelf(pieces, l.pieceCount, n);
        if (mine && !l.built.compare_exchange_strong(s, mine))
            freeShelf(mine);  // another thread's came first: s
        else
            s = mine;
    }
    // Built before the last reader leaves: then no thread reads the
    // pieces again, and the one that takes them frees them.
    bool done = l.built.load() != nullptr;
    if (l.readers.fetch_sub(1) == 1 && done)
        freePieces(l.freed.exchange(nullptr), l.pieceCount);
    return s;
}

const Shelf emptyShelf{};

}  // namespace

}  // namespace zv

struct zvdb_words {
    zv::Length lengths[zv::maxWordLength];
};

namespace zv {
namespace {

// The shelf a question of length n reads (empty where it has none).
const Shelf& shelfOf(const zvdb_words* words, int n)
{
    Length& l = const_cast<zvdb_words*>(words)->lengths[n - 1];
    if (l.count == 0)
        return emptyShelf;
    const Shelf* s = shelfFor(l, n);
    return s ? *s : emptyShelf;
}

// Adds a file's bytes to length n: into its shelf where one is built (the
// set is one thread's while it is filled), else kept for later, owned is
// then the set's (or freed). ZVDB_NO_MEMORY leaves the length as it was.
zvdb_status addBytes(Length& l, unsigned char* owned, const unsigned char* data, std::size_t size, int n)
{
    if (size == 0) {
        std::free(owned);
        return ZVDB_OK;
    }
    if (Shelf* s = l.built.load(std::memory_order_relaxed)) {
        std::size_t before = s->count;
        zvdb_status status = addFile(*s, data, size, n);
        std::free(owned);
        l.count += s->count - before;
        return status;
    }
    if (!owned) {
        owned = static_cast<unsigned char*>(std::malloc(size));
        if (!owned)
            return ZVDB_NO_MEMORY;
        std::memcpy(owned, data, size);
    }
    auto* pieces = static_cast<Piece*>(std::realloc(l.freed.load(std::memory_order_relaxed),
                                                    (l.pieceCount + 1) * sizeof(Piece)));
    if (!pieces) {
        std::free(owned);
        return ZVDB_NO_MEMORY;
    }
    pieces[l.pieceCount++] = Piece{owned, size};
    l.freed.store(pieces, std::memory_order_relaxed);
    l.count += entriesOf(owned, size, n);
    return ZVDB_OK;
}

}  // namespace
}  // namespace zv

extern "C" {

zvdb_status zvdb_words_new(zvdb_words** words)
{
    void* block = std::malloc(sizeof(zvdb_words));
    *words = block ? new (block) zvdb_words : nullptr;
    return block ? ZVDB_OK : ZVDB_NO_MEMORY;
}

zvdb_status zvdb_words_add_file(zvdb_words* words, const void* data, size_t size, int length)
{
    if (length < 1 || length > zv::maxWordLength)
        return ZVDB_BAD_LENGTH;
    return zv::addBytes(words->lengths[length - 1], nullptr, static_cast<const unsigned char*>(data), size, length);
}

zvdb_status zvdb_words_open(zvdb_words** words, const char* folder)
{
    return zvdb_words_open_lengths(words, folder, ZVDB_ALL_LENGTHS);
}

zvdb_status zvdb_words_open_lengths(zvdb_words** words, const char* folder, unsigned long long lengths)
{
    if (zv::isArchivePath(folder))
        return zv::openArchive(words, folder, lengths);
    *words = nullptr;
    // The folder first: one that is not there is an error, not an empty set.
    zv::PathKind kind;
    if (zv::pathKind(folder && *folder ? folder : ".", kind) != 0)
        return ZVDB_READ_ERROR;
    if (kind != zv::PathKind::folder) {
        errno = ENOTDIR;
        return ZVDB_READ_ERROR;
    }
    zvdb_words* w = nullptr;
    if (zvdb_words_new(&w) != ZVDB_OK)
        return ZVDB_NO_MEMORY;
    std::size_t folderSize = folder ? std::strlen(folder) : 0;
    char* path = static_cast<char*>(std::malloc(folderSize + sizeof(zv::FileName) + 1));
    if (!path) {
        zvdb_words_free(w);
        return ZVDB_NO_MEMORY;
    }
    if (folderSize)
        std::memcpy(path, folder, folderSize);
    // A folder's name may end in its separator already.
    if (folderSize && folder[folderSize - 1] != '/' && folder[folderSize - 1] != '\\')
        path[folderSize++] = '/';
    zvdb_status status = ZVDB_OK;
    for (int n = 1; n <= zv::maxWordLength && status == ZVDB_OK; ++n) {
        if (!(lengths >> (n - 1) & 1))
            continue;
        zv::FileName name = zv::fileName(n);
        std::memcpy(path + folderSize, name.data(), std::strlen(name.data()) + 1);
        unsigned char* bytes = nullptr;
        std::size_t size = 0;
        status = zv::readRegular(path, bytes, size);
        if (status == ZVDB_READ_ERROR && errno == ENOENT) {
            status = ZVDB_OK;  // a length the database lacks
            continue;
        }
        if (status == ZVDB_OK)
            status = zv::addBytes(w->lengths[n - 1], bytes, bytes, size, n);
        else
            std::free(bytes);
    }
    int e = errno;
    std::free(path);
    if (status != ZVDB_OK) {
        zvdb_words_free(w);
        errno = e;
        return status;
    }
    *words = w;
    return ZVDB_OK;
}

size_t zvdb_words_count(const zvdb_words* words, int length)
{
    if (length == 0) {
        std::size_t all = 0;
        for (const zv::Length& l : words->lengths)
            all += l.count;
        return all;
    }
    return length >= 1 && length <= zv::maxWordLength ? words->lengths[length - 1].count : 0;
}

int zvdb_words_get(const zvdb_words* words, int length, size_t index, const char** text, size_t* size)
{
    if (length < 1 || length > zv::maxWordLength)
        return 0;
    const zv::Shelf& s = zv::shelfOf(words, length);
    if (index >= s.count)
        return 0;
    std::size_t i = index / zv::markEvery * zv::markEvery;
    std::size_t pos = s.marks[index / zv::markEvery].place;
    for (; i < index; ++i)
        pos += zv::entrySize(s, length, i, pos) + 1;
    *text = s.text + pos;
    *size = zv::entrySize(s, length, index, pos);
    return 1;
}

int zvdb_words_contains(const zvdb_words* words, const char* word, size_t size, int match)
{
    if (match != ZVDB_EXACT && match != ZVDB_ANY_CASE && match != ZVDB_LETTERS)
        return 0;
    alignas(8) unsigned char key[zv::keyRoom] = {};
    if (zv::asciiWord(word, size, key)) {
        int n = static_cast<int>(size);
        return zv::lookUp(zv::shelfOf(words, n), key, n, std::string_view(word, size), match);
    }
    zv::Folded f;
    if (zv::foldChecked(std::string_view(size ? word : "", size), f) != ZVDB_OK)
        return 0;
    int n = f.wordlength;
    char folded[zv::maxFoldedText];
    std::string_view text;
    if (match != ZVDB_LETTERS)
        text = std::string_view(folded, zv::foldedText(f, folded));
    // The letters of the fold are the key already: lower case, 0 past them.
    return zv::lookUp(zv::shelfOf(words, n), f.letters.data(), n, text, match);
}

size_t zvdb_words_match(const zvdb_words* words, const char* pattern, zvdb_found found, void* context)
{
    return zvdb_words_match_n(words, pattern, std::strlen(pattern), found, context);
}

size_t zvdb_words_match_n(const zvdb_words* words, const char* pattern, size_t size, zvdb_found found,
                          void* context)
{
    // The squares lower case, and the letters they name.
    if (size > std::size_t{zv::maxWordLength})
        return 0;
    char squares[zv::maxWordLength];
    int n = 0;
    std::uint32_t mask = 0;
    for (; n < static_cast<int>(size); ++n) {
        auto c = static_cast<unsigned char>(pattern[n]);
        if (c != '?' && !(zv::lowerChar(c) >= 'a' && zv::lowerChar(c) <= 'z'))
            return 0;
        squares[n] = static_cast<char>(c == '?' ? c : zv::lowerChar(c));
        if (c != '?')
            mask |= std::uint32_t{1} << (squares[n] - 'a');
    }
    if (n == 0)
        return 0;
    // The squares a word of 8 at a time, in memory order (loads.h): the
    // letters wanted, and the places that are letters (0 for '?' and past
    // the last square).
    std::uint64_t want[zv::keyRoom / 8] = {}, care[zv::keyRoom / 8] = {};
    for (int i = 0; i < n; ++i)
        if (squares[i] != '?') {
            want[i / 8] |= std::uint64_t{static_cast<unsigned char>(squares[i])} << (8 * (i % 8));
            care[i / 8] |= std::uint64_t{0xFF} << (8 * (i % 8));
        }
    int words8 = (n + 7) / 8;
    auto fitsWords = [&](const char* t) {
        std::uint64_t differ = 0;
        for (int w = 0; w < words8; ++w)
            differ |= ((zv::loadWord(t + 8 * w) | 0x2020202020202020u) & care[w]) ^ want[w];
        return differ == 0;
    };
    // A '?' of an entry is a place no byte filled: only a '?' fits it.
    auto fitsText = [&](const char* t, std::size_t size) {
        int k = 0;
        for (std::size_t i = 0; i < size; ++i) {
            auto c = static_cast<unsigned char>(t[i]);
            if (!zv::isLetterChar(c))
                continue;
            if (squares[k] != '?' && squares[k] != zv::lowerChar(c))
                return false;
            ++k;
        }
        return true;
    };
    // A run of entries all their letters alone (the most) is read from the
    // text alone, a word of 8 letters at a time, lower case (its letters,
    // and '?', with 0x20 set), reading into the next entry or the slack.
    // The others step by their info, and read the text of an entry only
    // when it has the pattern's letters: a word at a time too when it is
    // its letters alone.
    const zv::Shelf& s = zv::shelfOf(words, n);
    zv::Report report{found, context};
    std::size_t step = static_cast<std::size_t>(n) + 1;
    bool dense = std::popcount(mask) < 2;
    for (std::size_t first = 0; first < s.count && !report.stopped; first += zv::markEvery) {
        const zv::Mark& mark = s.marks[first / zv::markEvery];
        std::size_t last = std::min(first + zv::markEvery, s.count);
        const char* t = s.text + mark.place;
        if (mark.plain) {
            // The run's fits as bits first, with no branch on each.
            std::uint64_t fit = 0;
            for (std::size_t j = 0; j < last - first; ++j)
                fit |= std::uint64_t{fitsWords(t + j * step)} << j;
            for (fit &= ~mark.repeats; fit && !report.stopped; fit &= fit - 1)
                report(t + static_cast<std::size_t>(std::countr_zero(fit)) * step, static_cast<std::size_t>(n));
            continue;
        }
        // The others: where most entries have the pattern's letters (a
        // pattern of few), every entry's place is needed anyway, and they
        // are stepped through in one loop; else (as the run before showed)
        // those that have them are found first, by their info, and stepped
        // to from one to the next.
        auto fits = [&](std::size_t pos, std::size_t size) {
            return size == static_cast<std::size_t>(n) ? fitsWords(s.text + pos) : fitsText(s.text + pos, size);
        };
        std::size_t i = first, pos = mark.place;
        if (dense) {
            std::size_t lettered = 0;
            for (; i < last && !report.stopped; ++i) {
                std::uint32_t info = s.info[i];
                std::size_t size = zv::entrySize(s, n, i, pos);
                bool has = (mask & ~info) == 0;
                lettered += has;
                if (has && !(info & zv::repeatBit) && fits(pos, size))
                    report(s.text + pos, size);
                pos += size + 1;
            }
            dense = lettered > zv::markEvery / 8;
            continue;
        }
        std::uint64_t pass = zv::runPasses(s.info + first, last - first, [&](std::uint32_t info) {
            return (mask & ~info) == 0;
        });
        dense = std::popcount(pass) > static_cast<int>(zv::markEvery / 8);
        pass &= ~mark.repeats;
        for (; pass && !report.stopped; pass &= pass - 1) {
            for (std::size_t j = first + static_cast<std::size_t>(std::countr_zero(pass)); i < j; ++i)
                pos += zv::entrySize(s, n, i, pos) + 1;
            std::size_t size = zv::entrySize(s, n, i, pos);
            if (fits(pos, size))
                report(s.text + pos, size);
        }
    }
    return report.count;
}

size_t zvdb_words_anagrams(const zvdb_words* words, const char* letters, int blanks, int whole, zvdb_found found,
                           void* context)
{
    return zvdb_words_anagrams_n(words, letters, std::strlen(letters), blanks, whole, found, context);
}

size_t zvdb_words_anagrams_n(const zvdb_words* words, const char* letters, size_t size, int blanks, int whole,
                             zvdb_found found, void* context)
{
    if (blanks < 0 || size > std::size_t{zv::maxLineLength})
        return 0;
    zv::Folded f;
    zv::foldEach(std::string_view(size ? letters : "", size), f);
    zv::Have have = {};
    std::uint32_t mask = 0;
    for (int i = 0; i < f.wordlength; ++i) {
        unsigned char& k = have.count[f.letters[i] - 'a'];
        k = static_cast<unsigned char>(k + (k < 255));
        mask |= std::uint32_t{1} << (f.letters[i] - 'a');
    }
    // The lengths asked, the longest first: the letters and blanks may make
    // more than the longest entry (blanks up to INT_MAX), which a rack then
    // reads as enough for every length, and whole anagrams as none.
    bool beyond = f.wordlength > zv::maxWordLength || blanks > zv::maxWordLength - f.wordlength;
    int longest = beyond ? zv::maxWordLength : f.wordlength + blanks;
    int shortest = whole ? longest : 1;
    if (longest < 1 || (whole && beyond))
        return 0;
    // An entry's letters that the letters lack need a blank each; whole
    // anagrams have every one of the letters too. Those tests on its info
    // word alone, before its text is read.
    std::uint32_t outside = zv::letterBits & ~mask, needed = whole ? mask : 0;
    zv::Report report{found, context};
    auto each = [&](const char* t, std::size_t tsize) {
        if (zv::takenFrom(t, tsize, have, blanks))
            report(t, tsize);
    };
    for (int n = longest; n >= shortest && !report.stopped; --n) {
        const zv::Shelf& s = zv::shelfOf(words, n);
        if (blanks == 0)
            zv::forEachPassing(s, n, report, [&](std::uint32_t info) {
                return ((info & outside) | (needed & ~info)) == 0;
            }, each);
        else if (blanks == 1)
            zv::forEachPassing(s, n, report, [&](std::uint32_t info) {
                std::uint32_t x = info & outside;
                return ((x & (x - 1)) | (needed & ~info)) == 0;
            }, each);
        else
            zv::forEachPassing(s, n, report, [&](std::uint32_t info) {
                return (needed & ~info) == 0 && zv::atMostBits(info & outside, blanks);
            }, each);
    }
    return report.count;
}

void zvdb_words_free(zvdb_words* words)
{
    if (!words)
        return;
    for (zv::Length& l : words->lengths) {
        zv::freeShelf(l.built.load());
        zv::freePieces(l.freed.load(), l.pieceCount);
    }
    words->~zvdb_words();
    std::free(words);
}

}  // extern "C"
