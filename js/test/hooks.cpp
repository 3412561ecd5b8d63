// The calls only the package's tests' modules export (zvdb-test.wasm,
// js/wasm.cmake): the reader's paths (decoder.h) one by one, so that the
// tests hold each path this module runs against the plain one.
#include "decoder.h"
#include "zvdb.h"

#include <cstddef>

#define ZVJS_EXPORT(name) extern "C" ZVDB_API

// A bit for each path this module runs, its name, and a whole file read
// by one of them.
ZVJS_EXPORT(zvjs_decode_paths) unsigned zvjs_decode_paths(void)
{
    unsigned bits = 0;
    for (zv::DecodePath path : zv::decodePaths)
        if (zv::available(path))
            bits |= 1u << static_cast<unsigned>(path);
    return bits;
}

ZVJS_EXPORT(zvjs_decode_path_name) const char* zvjs_decode_path_name(unsigned path)
{
    return path < zv::decodePaths.size() ? zv::name(zv::decodePaths[path]) : "";
}

// The text of the size bytes at data, a file of length 1 to 40, read by
// path (available), at text with room for zvdb_text_bound(size, length);
// returns its size.
ZVJS_EXPORT(zvjs_decode_with) std::size_t zvjs_decode_with(unsigned path, const void* data, std::size_t size,
                                                           int length, unsigned char* text)
{
    zvdb_decoder* d = nullptr;
    if (zvdb_decoder_new(&d, length) != ZVDB_OK)
        return 0;
    zv::start(*d, length, zv::decodePaths[path]);
    const auto* q = static_cast<const unsigned char*>(data);
    unsigned char* end = zv::decodeEnd(*d, zv::decode(*d, q, q + size, text));
    zvdb_decoder_free(d);
    return static_cast<std::size_t>(end - text);
}
