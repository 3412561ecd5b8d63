// What a database file and a word list mean, worked out the plain way: a
// reader, a writer and a folder that share nothing with the library's
// code, for the fuzz targets to hold the real code against; the fold of
// each line is the tests' own (tests/fold_reference.h). Speed does not
// matter here; being obviously right does.
#ifndef ZV_FUZZ_REFERENCE_H
#define ZV_FUZZ_REFERENCE_H

#include "fold_reference.h"
#include "utf8_table.h"

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zvref {

inline constexpr int longestEntry = 40;   // letters
inline constexpr int longestLine = 1022;  // characters before the line end
// The most modifiers an entry the builder writes can carry (one per
// character of its line, and one more for each of its capitals that a
// UTF-8 character spells as several letters); a reader drops any beyond.
inline constexpr std::size_t mostModifiers = longestLine + longestEntry;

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

// The plain writing rule, one file: the frame, the pending count carried
// from entry to entry, and the closing byte.
class Writer {
public:
    explicit Writer(int n) : n_(n) { frame_.fill(-1); }

    // Writes an entry given as codes: 0 to 25 a letter, 26 to 29 the
    // modifier before the next letter.
    void add(const std::string& codes)
    {
        int cursor = 0;
        for (char c : codes) {
            int code = static_cast<unsigned char>(c);
            if (code >= 26) {
                if (cursor < n_)
                    put(code);
                continue;
            }
            auto at = static_cast<std::size_t>(cursor++);
            if (frame_[at] == code && pending_ < 7) {
                ++pending_;
            } else {
                put(code);
                frame_[at] = code;
            }
        }
    }

    // The file, with the closing byte where the pending count has reached
    // the length: the frame's first letter, covering what is pending.
    std::string file() const
    {
        std::string bytes = bytes_;
        if (pending_ >= n_)
            bytes += static_cast<char>(frame_[0] * 8 + pending_ - n_);
        return bytes;
    }

private:
    void put(int code)
    {
        bytes_ += static_cast<char>(code * 8 + pending_);
        pending_ = 0;
    }

    int n_;
    int pending_ = 0;
    std::array<int, longestEntry> frame_;
    std::string bytes_;
};

// What packing a word list gives: each line of it with its letters, the
// files and the lines each length's file prints, and the messages on the
// error stream.
struct Packed {
    struct Line {
        std::string text;  // without its line end
        int letters;
    };
    std::vector<Line> lines;
    std::array<std::string, longestEntry + 1> files;    // by length; [0] unused
    std::array<std::string, longestEntry + 1> entries;  // by length; [0] unused
    std::string messages;
    int wide = 0;  // 16 or 32: the list is UTF-16 or UTF-32, which zvpack refuses whole
};

// A list that begins with a UTF-16 or UTF-32 byte-order mark, in either
// byte order, is not a list of lines: 16 or 32, else 0.
inline int wideList(std::string_view list)
{
    using namespace std::literals;
    auto begins = [list](std::string_view mark) { return list.substr(0, mark.size()) == mark; };
    if (begins("\xFF\xFE\0\0"sv) || begins("\0\0\xFE\xFF"sv))
        return 32;
    return begins("\xFF\xFE"sv) || begins("\xFE\xFF"sv) ? 16 : 0;
}

// The files the plain rule writes of the list's lines, its entries and the
// messages of the lines skipped (wide says whether zvpack reads the list at
// all).
inline Packed packedList(std::string_view list)
{
    // A DOS text stream: Ctrl-Z ends it, carriage returns are not there.
    list = list.substr(0, list.find('\x1a'));
    std::string text;
    for (char c : list)
        if (c != '\r')
            text += c;

    Packed packed;
    packed.wide = wideList(list);
    std::vector<Writer> writers;
    for (int n = 1; n <= longestEntry; ++n)
        writers.emplace_back(n);
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t stop = text.find('\n', start);
        if (stop == std::string::npos)
            stop = text.size();
        std::string_view line = std::string_view(text).substr(start, stop - start);
        start = stop + 1;
        // A UTF-8 line is read as its ISO 8859-1 spelling.
        std::string spelled;
        std::string_view read = utf8Spelling(line, spelled) ? std::string_view(spelled) : line;
        Folded folded = fold(read);
        int letters = folded.letters;
        packed.lines.push_back({std::string(line), letters});
        if (line.size() > longestLine) {
            packed.messages += "Skipping long entry\n";
        } else if (letters > longestEntry) {
            packed.messages += "Skipping long entry '" + std::string(line) + "'\n";
        } else if (letters > 0) {
            packed.entries[static_cast<std::size_t>(letters)] += folded.text + '\n';
            writers[static_cast<std::size_t>(letters - 1)].add(folded.codes);
        }
    }
    for (int n = 1; n <= longestEntry; ++n)
        packed.files[static_cast<std::size_t>(n)] = writers[static_cast<std::size_t>(n - 1)].file();
    return packed;
}

}  // namespace zvref

#endif
