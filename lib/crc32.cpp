// The CRC-32, plain (crc32.h): slice-by-8, and the public zvdb_crc32.
//
// A byte at a time, the register r takes a byte b as
//     r = table[0][(r ^ b) & 0xFF] ^ (r >> 8),
// table[0][i] being i's eight steps of the bitwise rule (shift right, xor
// the polynomial when a one falls out). Eight bytes at a time, the eight
// such steps are unrolled into one lookup per byte: table[k][i] is
// table[0][i] carried through k more zero bytes, so that the register's
// four bytes xored with the first four and the next four bytes are each
// looked up in the table of how far they are from the end.
#include "crc32.h"

#include "loads.h"
#include "zvdb.h"

#include <array>

namespace zv {

namespace {

using Crc32Tables = std::array<std::array<std::uint32_t, 256>, 8>;

constexpr Crc32Tables makeTables()
{
    Crc32Tables t{};
    for (std::uint32_t i = 0; i < 256; ++i) {
        std::uint32_t r = i;
        for (int bit = 0; bit < 8; ++bit)
            r = (r >> 1) ^ ((r & 1) ? 0xEDB88320u : 0);
        t[0][i] = r;
    }
    for (int k = 1; k < 8; ++k)
        for (std::uint32_t i = 0; i < 256; ++i)
            t[k][i] = t[0][t[k - 1][i] & 0xFF] ^ (t[k - 1][i] >> 8);
    return t;
}

constexpr Crc32Tables tables = makeTables();
// The check value of the CRC-32: "123456789" gives 0xCBF43926.
static_assert(tables[0][1] == 0x77073096u && tables[0][255] == 0x2D02EF8Du);

}  // namespace

std::uint32_t crc32Plain(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    for (; size >= 8; size -= 8, data += 8) {
        std::uint32_t low = crc ^ loadHalf(data);
        std::uint32_t high = loadHalf(data + 4);
        crc = tables[7][low & 0xFF] ^ tables[6][(low >> 8) & 0xFF] ^ tables[5][(low >> 16) & 0xFF] ^
              tables[4][low >> 24] ^ tables[3][high & 0xFF] ^ tables[2][(high >> 8) & 0xFF] ^
              tables[1][(high >> 16) & 0xFF] ^ tables[0][high >> 24];
    }
    for (; size; --size, ++data)
        crc = tables[0][(crc ^ *data) & 0xFF] ^ (crc >> 8);
    return crc;
}

}  // namespace zv

extern "C" unsigned long zvdb_crc32(unsigned long crc, const void* data, size_t size)
{
    zv::Crc32Kernel kernel = zv::crc32Plain;
    for (const zv::Crc32Path& path : zv::crc32Paths)
        if (zv::crc32Available(path))
            kernel = path.kernel;
    std::uint32_t r = ~static_cast<std::uint32_t>(crc & 0xFFFFFFFFu);
    if (size)
        r = kernel(r, static_cast<const unsigned char*>(data), size);
    return ~r;
}
