// Fuzz target: arbitrary bytes read as a database file of every word length
// from 1 to 40 through libzvdb: its reader, zvdb_decode, the streaming
// decoder fed in pieces, the streaming decoder given a capacity
// (zvdb_decoder_feed), and the decoder by each of its paths (plain, and
// each chunk kernel this processor runs). None may crash or touch memory
// outside buffers of exactly the bound zvdb_text_bound gives, or of
// exactly the capacity given; each gives exactly the entries the plain
// reading rule gives (printable ASCII and line ends only), with '?' where
// no byte has filled a frame position.
//
// The first byte of an input sets the size of the pieces the streaming
// decoder is fed (1 to 256 bytes), the second the capacity it is given
// (0 to 2040 bytes); the whole input is the file. zvdb_decoder_update,
// deprecated, is read as well, without its warning.
#define ZVDB_NO_DEPRECATION_WARNINGS
#include "decoder.h"
#include "reference.h"
#include "zvdb.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>

namespace {

void check(bool ok, int n, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "length %d: %s gives other entries than the reading rule\n", n, what);
        std::abort();
    }
}

// A buffer of exactly size bytes, so that a write past it is an overrun.
std::unique_ptr<unsigned char[]> exactly(std::size_t size)
{
    return std::unique_ptr<unsigned char[]>(new unsigned char[size]);
}

std::string asText(const unsigned char* p, std::size_t size)
{
    return {reinterpret_cast<const char*>(p), size};
}

std::string byReader(std::string_view file, int n)
{
    zvdb_reader* r = nullptr;
    if (zvdb_reader_new(&r, file.data(), file.size(), n) != ZVDB_OK)
        std::abort();
    std::string text;
    const char* entry;
    std::size_t size;
    while (zvdb_reader_next(r, &entry, &size))
        text.append(entry, size) += '\n';
    zvdb_reader_free(r);
    return text;
}

std::string byDecode(std::string_view file, int n)
{
    std::size_t bound = zvdb_text_bound(file.size(), n), size = 0;
    auto text = exactly(bound);
    if (zvdb_decode(file.data(), file.size(), n, reinterpret_cast<char*>(text.get()), bound, &size) != ZVDB_OK)
        std::abort();
    return asText(text.get(), size);
}

// text and the last entry's text that the decoder d of length n gives at
// the end of its file; frees d.
std::string finished(zvdb_decoder* d, int n, std::string text)
{
    std::size_t size = 0;
    auto out = exactly(zvdb_text_bound(0, n));
    zvdb_decoder_finish(d, reinterpret_cast<char*>(out.get()), &size);
    text += asText(out.get(), size);
    zvdb_decoder_free(d);
    return text;
}

std::string byStream(std::string_view file, int n, std::size_t piece)
{
    zvdb_decoder* d = nullptr;
    if (zvdb_decoder_new(&d, n) != ZVDB_OK)
        std::abort();
    std::string text;
    auto whole = exactly(zvdb_text_bound(piece, n));  // for each whole piece
    for (std::size_t pos = 0; pos < file.size(); pos += piece) {
        std::size_t k = file.size() - pos < piece ? file.size() - pos : piece, size = 0;
        auto part = k < piece ? exactly(zvdb_text_bound(k, n)) : nullptr;
        unsigned char* out = part ? part.get() : whole.get();
        zvdb_decoder_update(d, file.data() + pos, k, reinterpret_cast<char*>(out), &size);
        text += asText(out, size);
    }
    return finished(d, n, text);
}

// zvdb_decoder_feed with capacity bytes each call; where not even one
// byte's text fits (ZVDB_NO_ROOM, nothing read or written), that byte
// with zvdb_text_bound(1, n), which always suffices.
std::string byFeed(std::string_view file, int n, std::size_t capacity)
{
    zvdb_decoder* d = nullptr;
    if (zvdb_decoder_new(&d, n) != ZVDB_OK)
        std::abort();
    std::string text;
    auto room = exactly(capacity), one = exactly(zvdb_text_bound(1, n));
    for (std::size_t pos = 0; pos < file.size();) {
        std::size_t used = 0, size = 0;
        zvdb_status status =
            zvdb_decoder_feed(d, file.data() + pos, file.size() - pos, &used, reinterpret_cast<char*>(room.get()), capacity, &size);
        if (status == ZVDB_OK && used > 0 && size <= capacity) {
            text += asText(room.get(), size);
        } else if (status == ZVDB_NO_ROOM && used == 0 && size == 0 &&
                   zvdb_decoder_feed(d, file.data() + pos, 1, &used, reinterpret_cast<char*>(one.get()),
                                     zvdb_text_bound(1, n), &size) == ZVDB_OK &&
                   used == 1 && size > capacity) {
            text += asText(one.get(), size);
        } else {
            std::fprintf(stderr, "length %d: zvdb_decoder_feed at byte %zu of %zu: status %d, %zu read, %zu written\n",
                         n, pos, file.size(), static_cast<int>(status), used, size);
            std::abort();
        }
        pos += used;
    }
    return finished(d, n, text);
}

std::string byPath(std::string_view file, int n, zv::DecodePath path)
{
    static zvdb_decoder d;
    zv::start(d, n, path);
    const auto* q = reinterpret_cast<const unsigned char*>(file.data());
    auto body = exactly(zv::textBound(file.size(), n));
    std::string text = asText(body.get(), static_cast<std::size_t>(zv::decode(d, q, q + file.size(), body.get()) - body.get()));
    auto last = exactly(zv::textBound(0, n));
    return text + asText(last.get(), static_cast<std::size_t>(zv::decodeEnd(d, last.get()) - last.get()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view file(reinterpret_cast<const char*>(data), size);
    std::size_t piece = size ? std::size_t{data[0]} + 1 : 1;
    std::size_t capacity = size > 1 ? std::size_t{data[1]} * 8 : 64;
    for (int n = 1; n <= zvref::longestEntry; ++n) {
        std::string expected = zvref::readEntries(file, n);
        check(byReader(file, n) == expected, n, "zvdb_reader");
        check(byDecode(file, n) == expected, n, "zvdb_decode");
        check(byStream(file, n, piece) == expected, n, "zvdb_decoder in pieces");
        check(byFeed(file, n, capacity) == expected, n, "zvdb_decoder_feed");
        for (zv::DecodePath path : zv::decodePaths)
            if (zv::available(path))
                check(byPath(file, n, path) == expected, n, zv::name(path));
    }
    return 0;
}
