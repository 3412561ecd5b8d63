// The calls the npm package's WebAssembly modules export beside zvdb.h's
// own (js/wasm.cmake lists what each module exports): a word set's
// searches gathered into one block.
// The package's JavaScript (js/src/) calls these and zvdb.h's calls, and
// nothing else of the library.
//
// A module imports nothing: the library needs of the C library only
// malloc, free and the string calls, which wasi-libc has without any call
// to the system, and these calls read no file.
#include "zvdb.h"

#include <algorithm>
#include <cstdint>
#include <cstddef>
#include <cstdlib>
#include <cstring>

// Exported where a module's list in js/wasm.cmake names it: a module
// links only what its exports reach.
#define ZVJS_EXPORT(name) extern "C" ZVDB_API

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

// The pattern and the letters are the size bytes at pattern and letters.
ZVJS_EXPORT(zvjs_words_match) zvdb_status zvjs_words_match(const zvdb_words* words, const char* pattern,
                                                           std::size_t patternSize, char** text, std::size_t* size)
{
    Found f;
    zvdb_words_match_n(words, pattern, patternSize, gather, &f);
    return foundBlock(f, text, size);
}

ZVJS_EXPORT(zvjs_words_anagrams) zvdb_status zvjs_words_anagrams(const zvdb_words* words, const char* letters,
                                                                 std::size_t lettersSize, int blanks, int whole,
                                                                 char** text, std::size_t* size)
{
    Found f;
    zvdb_words_anagrams_n(words, letters, lettersSize, blanks, whole, gather, &f);
    return foundBlock(f, text, size);
}
