// The calls the npm package's WebAssembly modules export beside zvdb.h's
// own (js/wasm.cmake lists what each module exports): a word list packed
// as zvpack packs it, and a word set's searches gathered into one block.
// The package's JavaScript (js/src/) calls these and zvdb.h's calls, and
// nothing else of the library.
//
// A module imports nothing: the library needs of the C library only
// malloc, free and the string calls, which wasi-libc has without any call
// to the system, and these calls read no file.
#include "format.h"
#include "zvdb.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>

// Exported where a module's list in js/wasm.cmake names it: a module
// links only what its exports reach.
#define ZVJS_EXPORT(name) extern "C" ZVDB_API

namespace {

// The writers of every length that a list is packed into, and how many
// entries each took: zvpack writes a file for a length that took one.
struct Packer {
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> writers{};
    std::array<unsigned, ZVDB_MAX_LENGTH> entries{};
};

void freePacker(Packer* p)
{
    for (zvdb_writer* w : p->writers)
        zvdb_writer_free(w);
    std::free(p);
}

}  // namespace

ZVJS_EXPORT(zvjs_pack_new) Packer* zvjs_pack_new(void)
{
    auto* p = static_cast<Packer*>(std::malloc(sizeof(Packer)));
    if (!p)
        return nullptr;
    new (p) Packer;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
        if (zvdb_writer_new(&p->writers[static_cast<std::size_t>(n - 1)], n) != ZVDB_OK) {
            freePacker(p);
            return nullptr;
        }
    return p;
}

// Packs the lines of the size bytes at list, followed by at least
// ZVDB_ENTRY_PADDING bytes that are read and may be changed, as zvpack
// reads a list: every carriage return dropped before the lines are split,
// a line of more than 1022 bytes skipped, as is an entry of more than 40
// letters or none; a last line without a line end is a line. The caller
// ends the list at its first Ctrl-Z, and cuts a list into pieces only
// after a line end. ZVDB_NO_MEMORY or ZVDB_OK.
ZVJS_EXPORT(zvjs_pack_add) zvdb_status zvjs_pack_add(Packer* p, unsigned char* list, std::size_t size)
{
    if (auto* cr = static_cast<unsigned char*>(std::memchr(list, '\r', size))) {
        unsigned char* out = cr;
        for (unsigned char* q = cr; q < list + size; ++q)
            if (*q != '\r')
                *out++ = *q;
        size = static_cast<std::size_t>(out - list);
    }
    const unsigned char* end = list + size;
    for (const unsigned char* line = list; line < end;) {
        const auto* nl = static_cast<const unsigned char*>(std::memchr(line, '\n', static_cast<std::size_t>(end - line)));
        const unsigned char* lineEnd = nl ? nl : end;
        auto n = static_cast<std::size_t>(lineEnd - line);
        if (n <= static_cast<std::size_t>(zv::maxLineLength)) {
            int letters = 0;
            zvdb_status s = zvdb_writers_add_padded(p->writers.data(), reinterpret_cast<const char*>(line), n, &letters);
            if (s == ZVDB_NO_MEMORY)
                return s;
            if (s == ZVDB_OK)
                ++p->entries[static_cast<std::size_t>(letters - 1)];
        }
        line = lineEnd + 1;
    }
    return ZVDB_OK;
}

// After the whole list: the writer of length n, finished, where it took an
// entry; else null.
ZVJS_EXPORT(zvjs_pack_writer) zvdb_writer* zvjs_pack_writer(Packer* p, int n)
{
    if (n < 1 || n > ZVDB_MAX_LENGTH || p->entries[static_cast<std::size_t>(n - 1)] == 0)
        return nullptr;
    zvdb_writer* w = p->writers[static_cast<std::size_t>(n - 1)];
    zvdb_writer_finish(w);
    return w;
}

ZVJS_EXPORT(zvjs_pack_free) void zvjs_pack_free(Packer* p)
{
    if (p)
        freePacker(p);
}

// A word set's search (zvdb_words_match, zvdb_words_anagrams) gives its
// entries to a callback, which JavaScript cannot be: these gather the texts
// found into one block of malloc, each followed by '\n' (no entry holds
// one), for the package to copy out once and split.
namespace {

struct Found {
    char* text = nullptr;
    std::size_t size = 0;
    std::size_t room = 0;
    bool failed = false;
};

int gather(void* context, const char* text, std::size_t size)
{
    auto* f = static_cast<Found*>(context);
    if (f->room - f->size <= size) {
        std::size_t need = f->size + size + 1;
        std::size_t room = std::max({need, f->room <= SIZE_MAX / 2 ? f->room * 2 : SIZE_MAX, std::size_t{4096}});
        auto* grown = need <= f->size ? nullptr : static_cast<char*>(std::realloc(f->text, room));
        if (!grown) {
            f->failed = true;
            return 0;
        }
        f->text = grown;
        f->room = room;
    }
    std::memcpy(f->text + f->size, text, size);
    f->text[f->size + size] = '\n';
    f->size += size + 1;
    return 1;
}

// The block in *text (null when none was found; the caller frees it) and
// its size in *size; ZVDB_NO_MEMORY (nothing in *text) when it could not
// grow.
zvdb_status foundBlock(Found& f, char** text, std::size_t* size)
{
    if (f.failed) {
        std::free(f.text);
        *text = nullptr;
        *size = 0;
        return ZVDB_NO_MEMORY;
    }
    *text = f.text;
    *size = f.size;
    return ZVDB_OK;
}

}  // namespace

ZVJS_EXPORT(zvjs_words_match) zvdb_status zvjs_words_match(const zvdb_words* words, const char* pattern, char** text,
                                                           std::size_t* size)
{
    Found f;
    zvdb_words_match(words, pattern, gather, &f);
    return foundBlock(f, text, size);
}

ZVJS_EXPORT(zvjs_words_anagrams) zvdb_status zvjs_words_anagrams(const zvdb_words* words, const char* letters, int blanks,
                                                                 int whole, char** text, std::size_t* size)
{
    Found f;
    zvdb_words_anagrams(words, letters, blanks, whole, gather, &f);
    return foundBlock(f, text, size);
}
