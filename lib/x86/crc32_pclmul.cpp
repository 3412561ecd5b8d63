// The CRC-32 with the carry-less multiply (PCLMULQDQ, SSE4.1), x86-64:
// the same register as crc32Plain (crc32.h) for the same bytes.
//
// The CRC of a message is the message, as a polynomial over GF(2) with the
// register xored into its first 32 bits, reduced modulo the polynomial P
// (bit-reflected: a byte's first bit is its lowest). Four 128-bit lanes
// run over 64 bytes at a time: each lane is "folded" forward by 512 bits,
// its two halves multiplied by x^(512+64) mod P and x^512 mod P (R2, R1)
// and xored with the next 64 bytes' lane, which leaves the remainder
// unchanged. The four lanes then fold into one (R4, R3: 128 bits), and
// what remains of 16 bytes folds the same way; the 128 bits reduce to 64
// (R4), to 32 (R5), and Barrett's reduction (the quotient by mu, the
// floor of x^64 / P, and a multiply by P) leaves the register. Fewer than
// 64 bytes, and the last size % 16 bytes, go the plain way.
//
// Chosen at run time where the processor has PCLMULQDQ and SSE4.1
// (cpuPclmul); the tests hold it against crc32Plain on every size up to a
// few hundred bytes at every alignment, and on large buffers.
#include "crc32.h"

#if ZV_X86_INTRINSICS

#include <immintrin.h>

namespace zv {

namespace {

#define ZV_CRC32_TARGET __attribute__((target("pclmul,sse4.1")))

ZV_CRC32_TARGET inline __m128i load(const unsigned char* p)
{
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

// x folded forward over the bits k's constants stand for, xored with next.
ZV_CRC32_TARGET inline __m128i fold(__m128i x, __m128i k, __m128i next)
{
    __m128i low = _mm_clmulepi64_si128(x, k, 0x00);
    __m128i high = _mm_clmulepi64_si128(x, k, 0x11);
    return _mm_xor_si128(_mm_xor_si128(low, high), next);
}

}  // namespace

ZV_CRC32_TARGET std::uint32_t crc32Pclmul(std::uint32_t crc, const unsigned char* data, std::size_t size)
{
    if (size < 64)
        return crc32Plain(crc, data, size);
    const __m128i r2r1 = _mm_set_epi64x(0x1c6e41596, 0x154442bd4);
    const __m128i r4r3 = _mm_set_epi64x(0x0ccaa009e, 0x1751997d0);
    const __m128i r5 = _mm_set_epi64x(0, 0x163cd6124);
    const __m128i mupoly = _mm_set_epi64x(0x1f7011641, 0x1db710641);
    const __m128i mask32 = _mm_set_epi32(0, 0, 0, -1);

    __m128i x1 = _mm_xor_si128(load(data), _mm_cvtsi32_si128(static_cast<int>(crc)));
    __m128i x2 = load(data + 16);
    __m128i x3 = load(data + 32);
    __m128i x4 = load(data + 48);
    data += 64;
    size -= 64;
    for (; size >= 64; size -= 64, data += 64) {
        x1 = fold(x1, r2r1, load(data));
        x2 = fold(x2, r2r1, load(data + 16));
        x3 = fold(x3, r2r1, load(data + 32));
        x4 = fold(x4, r2r1, load(data + 48));
    }
    x1 = fold(x1, r4r3, x2);
    x1 = fold(x1, r4r3, x3);
    x1 = fold(x1, r4r3, x4);
    for (; size >= 16; size -= 16, data += 16)
        x1 = fold(x1, r4r3, load(data));

    // 128 bits to 64: the low half times x^64's constant, the high half
    // moved down.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(x1, r4r3, 0x10), _mm_srli_si128(x1, 8));
    // 64 bits to 32.
    x1 = _mm_xor_si128(_mm_clmulepi64_si128(_mm_and_si128(x1, mask32), r5, 0x00), _mm_srli_si128(x1, 4));
    // Barrett: the quotient's low 32 bits times P, taken off.
    __m128i q = _mm_clmulepi64_si128(_mm_and_si128(x1, mask32), mupoly, 0x10);
    q = _mm_clmulepi64_si128(_mm_and_si128(q, mask32), mupoly, 0x00);
    x1 = _mm_xor_si128(x1, q);
    crc = static_cast<std::uint32_t>(_mm_extract_epi32(x1, 1));
    return crc32Plain(crc, data, size);
}

}  // namespace zv

#endif
