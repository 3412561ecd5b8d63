// Fuzz target: zvunpack's decoder on arbitrary bytes, read as a database
// file of every word length from 1 to 40, by every path it can read by
// (plain, and the chunk kernels this processor runs). It must not crash or
// touch memory outside its buffers, must print only printable ASCII and
// line ends, and must print exactly the entries the reading rule gives,
// with '?' where no byte has filled a frame position.
#include "decoder.h"
#include "memfile.h"
#include "reference.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace {

int input = -1;   // the database file
int printed = -1; // what decode prints
zv::PrintStream out;

constexpr zv::DecodePath paths[] = {zv::DecodePath::plain, zv::DecodePath::portable, zv::DecodePath::sse2,
                                    zv::DecodePath::avx2};

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    input = zvfuzz::memFile("words.n");
    printed = zvfuzz::memFile("stdout");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view file(reinterpret_cast<const char*>(data), size);
    zvfuzz::setContents(input, file);
    for (int n = 1; n <= zvref::longestEntry; ++n) {
        std::string expected = zvref::readEntries(file, n);
        for (zv::DecodePath path : paths) {
            if (!zv::available(path))
                continue;
            if (lseek(input, 0, SEEK_SET) != 0)
                zvfuzz::die("lseek");
            zvfuzz::setContents(printed, "");
            out.fd = printed;
            out.used = 0;
            if (zv::decode(input, n, out, path) != zv::DecodeStatus::ok)
                zvfuzz::die("decode failed on a readable file");
            std::string text = zvfuzz::contents(printed);
            for (char c : text)
                if (c != '\n' && (c < 0x20 || c > 0x7E))
                    zvfuzz::die("decode printed a character that is not text");
            if (text != expected) {
                std::fprintf(stderr, "length %d, path %d: decode printed other entries than the reading rule\n", n,
                             static_cast<int>(path));
                std::abort();
            }
        }
    }
    return 0;
}
