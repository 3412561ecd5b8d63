// What a database file and a word list mean, worked out the plain way: a
// reader and a folder that share nothing with the programs' code, for the
// fuzz targets to hold the real code against. Speed does not matter here;
// being obviously right does.
#ifndef ZV_FUZZ_REFERENCE_H
#define ZV_FUZZ_REFERENCE_H

#include "utf8_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zvref {

inline constexpr int longestEntry = 40;   // letters
inline constexpr int longestLine = 1022;  // characters before the line end
// The most modifiers an entry the builder writes can carry (one per
// character of its line); a reader drops any beyond.
inline constexpr std::size_t mostModifiers = longestLine;

// The lines a database file of word length n prints. A position no byte
// has filled prints '?', and stays '?' under a capital; an empty file
// prints nothing.
inline std::string readEntries(std::string_view file, int n)
{
    if (file.empty())
        return "";
    std::array<char, longestEntry> frame;
    frame.fill('?');
    // For each position, the characters its modifiers print and whether
    // one of them is a capital.
    std::array<std::string, longestEntry> before;
    std::array<bool, longestEntry> capital{};
    std::size_t modifiers = 0;
    std::string text;
    auto complete = [&] {
        for (std::size_t j = 0; j < static_cast<std::size_t>(n); ++j) {
            text += before[j];
            text += capital[j] && frame[j] != '?' ? static_cast<char>(frame[j] - 'a' + 'A') : frame[j];
            before[j].clear();
            capital[j] = false;
        }
        text += '\n';
        modifiers = 0;
    };
    int cursor = 0;
    for (unsigned char byte : file) {
        cursor += byte % 8;
        while (cursor >= n) {
            complete();
            cursor -= n;
        }
        int code = byte / 8;
        if (code >= 26) {
            if (modifiers++ >= mostModifiers)
                continue;
            auto at = static_cast<std::size_t>(cursor);
            if (code == 26)
                before[at] += '\'';
            else if (code == 27)
                capital[at] = true;
            else if (code == 28)
                before[at] += '-';
            else if (code == 29)
                before[at] += ' ';
        } else {
            frame[static_cast<std::size_t>(cursor)] = static_cast<char>('a' + code);
            ++cursor;
        }
    }
    complete();
    return text;
}

// The base letter of a byte of ISO 8859-1 (with the three letters that
// Windows-1252 adds), or 0.
inline char baseLetter(unsigned char c)
{
    static constexpr std::string_view accented =
        "\x8a\x9a\x9f"
        "\xc0\xc1\xc2\xc3\xc4\xc5\xc7\xc8\xc9\xca\xcb\xcc\xcd\xce\xcf"
        "\xd0\xd1\xd2\xd3\xd4\xd5\xd6\xd8\xd9\xda\xdb\xdc\xdd"
        "\xe0\xe1\xe2\xe3\xe4\xe5\xe7\xe8\xe9\xea\xeb\xec\xed\xee\xef"
        "\xf0\xf1\xf2\xf3\xf4\xf5\xf6\xf8\xf9\xfa\xfb\xfc\xfd\xff";
    static constexpr std::string_view bases =
        "SsY"
        "AAAAAACEEEEIIII"
        "DNOOOOOOUUUUY"
        "aaaaaaceeeeiiii"
        "dnoooooouuuuyy";
    static_assert(accented.size() == bases.size());
    if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'))
        return static_cast<char>(c);
    std::size_t at = accented.find(static_cast<char>(c));
    return at == std::string_view::npos ? 0 : bases[at];
}

// When line is valid UTF-8 and holds a character of two bytes or more:
// true, with the ISO 8859-1 spelling of its characters in spelled. Each
// character is decoded here the plain way; its spelling is the table's
// (utf8_table.h, which the tests hold against iconv).
inline bool utf8Spelling(std::string_view line, std::string& spelled)
{
    spelled.clear();
    bool wide = false;
    for (std::size_t i = 0; i < line.size();) {
        auto c = static_cast<unsigned char>(line[i]);
        if (c < 0x80) {
            spelled += static_cast<char>(c);
            ++i;
            continue;
        }
        std::size_t length;
        char32_t code, least;
        if ((c & 0xE0) == 0xC0) {
            length = 2, code = c & 0x1Fu, least = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3, code = c & 0x0Fu, least = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4, code = c & 0x07u, least = 0x10000;
        } else {
            return false;
        }
        if (line.size() - i < length)
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            auto d = static_cast<unsigned char>(line[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            code = code << 6 | (d & 0x3Fu);
        }
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        for (std::uint32_t s = zv::utf8Spellings[256 * std::size_t{zv::utf8Pages[code >> 8]} + (code & 0xFF)]; s;
             s >>= 8)
            spelled += static_cast<char>(s & 0xFF);
        wide = true;
        i += length;
    }
    return wide;
}

// What packing a word list gives: the lines each length's file prints,
// and the messages on the error stream.
struct Packed {
    std::array<std::string, longestEntry + 1> entries;  // by length; [0] unused
    std::string messages;
};

inline Packed packedList(std::string_view list)
{
    // A DOS text stream: Ctrl-Z ends it, carriage returns are not there.
    list = list.substr(0, list.find('\x1a'));
    std::string text;
    for (char c : list)
        if (c != '\r')
            text += c;

    Packed packed;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string_view line = std::string_view(text).substr(start, stop - start);
        start = stop + 1;
        if (line.size() > longestLine) {
            packed.messages += "Skipping long entry\n";
            continue;
        }
        // A UTF-8 line is read as its ISO 8859-1 spelling.
        std::string spelled;
        std::string_view read = utf8Spelling(line, spelled) ? std::string_view(spelled) : line;
        // Spaces, apostrophes and hyphens are kept only before a letter.
        std::string entry, waiting;
        int letters = 0;
        for (char c : read) {
            if (char base = baseLetter(static_cast<unsigned char>(c))) {
                entry += waiting + base;
                waiting.clear();
                ++letters;
            } else if (c == ' ' || c == '\'' || c == '-') {
                waiting += c;
            }
        }
        if (letters > longestEntry)
            packed.messages += "Skipping long entry '" + std::string(line) + "'\n";
        else if (letters > 0)
            packed.entries[static_cast<std::size_t>(letters)] += entry + '\n';
    }
    return packed;
}

}  // namespace zvref

#endif
