// zvdb.h (and zvdb.hpp, where the tree has it) compiled as C++17 with
// -pedantic, and each C function called from C++ through the static
// library: the format's polish, Polish example written and read back.
// The deprecated calls too, without their warning.
#define ZVDB_NO_DEPRECATION_WARNINGS
#include "zvdb.h"
#if __has_include("zvdb.hpp")
#include "zvdb.hpp"
#endif

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

int main()
{
    int failures = 0;
    // Captures by reference, so each failure reaches the count that decides the exit status.
    auto check = [&](bool ok, const char* what) {
        if (!ok) {
            std::fprintf(stderr, "zvdb_cxx17: %s\n", what);
            ++failures;
        }
    };
    // The view makes this a comparison of characters; two plain char pointers would compare
    // addresses.
    check(std::string_view(zvdb_version()) == ZVDB_VERSION_STRING, "zvdb_version");
    check(std::string_view(ZVDB_VERSION_STRING) == ZV_PROJECT_VERSION, "ZVDB_VERSION_STRING");
    check(zvdb_status_text(ZVDB_FINISHED) != nullptr, "zvdb_status_text");
    // The full stop in the folder's name must not be taken for the one before the length.
    check(zvdb_length_from_name("dir.x/words.6") == 6, "zvdb_length_from_name");
    check(zvdb_letters("Polish", 6) == 6, "zvdb_letters");

    zvdb_writer* w = nullptr;
    check(zvdb_writer_new(&w, 6) == ZVDB_OK, "zvdb_writer_new");
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    // Slot 5 is for length 6. The array and w name the same writer, so the two entries added below
    // land in one file.
    writers[5] = w;
    int letters = 0;
    check(zvdb_writers_add(writers, "polish", 6, &letters) == ZVDB_OK && letters == 6, "zvdb_writers_add");
    check(zvdb_writer_add(w, "Polish", 6) == ZVDB_OK, "zvdb_writer_add");
    check(zvdb_writer_finish(w) == ZVDB_OK, "zvdb_writer_finish");
    std::size_t size = 0;
    const unsigned char* bytes = zvdb_writer_bytes(w, &size);
    // Copied with its size while the writer still holds the bytes, as the writer is cleared and
    // freed below and file is read to the end of main.
    const std::string file(reinterpret_cast<const char*>(bytes), size);
    check(file == "\x78\x70\x58\x40\x90\x38\xd8\x78", "zvdb_writer_bytes");
    zvdb_writer_clear(w);
    zvdb_writer_empty(w);
    zvdb_writer_free(w);

    zvdb_reader* r = nullptr;
    check(zvdb_reader_new(&r, file.data(), file.size(), 6) == ZVDB_OK, "zvdb_reader_new");
    std::string text;
    const char* entry;
    // Each entry is appended by its size, so nothing here relies on a terminating zero. The line
    // feeds make the text comparable with the decoders' output.
    while (zvdb_reader_next(r, &entry, &size))
        text.append(entry, size) += '\n';
    zvdb_reader_free(r);
    check(text == "polish\nPolish\n", "zvdb_reader_next");

    // Sized by the bound, which may exceed the text; hence the comparisons take only the first
    // size characters.
    std::string decoded(zvdb_text_bound(file.size(), 6), '\0');
    check(zvdb_decode(file.data(), file.size(), 6, decoded.data(), decoded.size(), &size) == ZVDB_OK &&
              decoded.substr(0, size) == text,
          "zvdb_decode");
    zvdb_decoder* d = nullptr;
    check(zvdb_decoder_new(&d, 6) == ZVDB_OK, "zvdb_decoder_new");
    zvdb_decoder_update(d, file.data(), file.size(), decoded.data(), &size);
    std::size_t last = 0;
    // Continues where update stopped; last is kept apart from size because both are needed for the
    // total.
    zvdb_decoder_finish(d, decoded.data() + size, &last);
    zvdb_decoder_free(d);
    check(decoded.substr(0, size + last) == text, "zvdb_decoder");
    // Freeing a null pointer is allowed for readers and writers.
    zvdb_reader_free(nullptr);
    zvdb_writer_free(nullptr);
#if __has_include("zvdb.hpp")
    // The word set in C++ of the same file.
    check(zvdb::fold("Cr\xC3\xA8me") == "Creme" && zvdb::spell_out("Stra\xC3\x9F" "e") == "Strasse", "zvdb::fold");
    zvdb::Words words;
    words.add_file(file.data(), file.size(), 6);
    // Index 2 is one past the last of the two entries and gives an empty result.
    check(words.count() == 2 && words.get(6, 1) == "Polish" && words.get(6, 2).empty(), "zvdb::Words::get");
    // Without a mode, case is ignored; ZVDB_EXACT finds nothing, since no entry is all capitals.
    check(words.contains("POLISH") && !words.contains("POLISH", ZVDB_EXACT), "zvdb::Words::contains");
    check(words.match("p?l?sh") == std::vector<std::string>{"polish", "Polish"}, "zvdb::Words::match");
    std::size_t calls = 0;
    // The callback returns false on its first call (1 < 1), which stops the search: the result is
    // 1 although polish and Polish are both anagrams.
    check(words.anagrams("hsilop", 0, true, [&calls](std::string_view) { return ++calls < 1; }) == 1 && calls == 1,
          "zvdb::Words::anagrams");
#endif
    return failures ? EXIT_FAILURE : EXIT_SUCCESS;
}
