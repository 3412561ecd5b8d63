// Fuzz target: libzvdb's archive reader on any bytes. Nothing may crash or
// read outside the input; the reader in memory (zvdb_zip_read) and the one
// through a callback (zvdb_zip_check) must agree on the status, the detail
// and every entry; a refused archive gives no entry, and the word set adds
// nothing of it; an accepted one gives entries that lie within the input
// apart from each other, the word set holds their entries, and the
// archive the writer makes of them is read back to the same entries.
#include "zvdb.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void check(bool ok, const char* what)
{
    if (!ok) {
        std::fprintf(stderr, "fuzz_zip: %s\n", what);
        std::abort();
    }
}

struct Input {
    const std::uint8_t* data;
    std::size_t size;
};

int readAt(void* context, unsigned long long offset, void* buffer, std::size_t size)
{
    const Input* in = static_cast<const Input*>(context);
    check(offset <= in->size && size <= in->size - offset, "read past the archive");
    std::memcpy(buffer, in->data + offset, size);
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const unsigned char* entries[ZVDB_MAX_LENGTH];
    std::size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = nullptr;
    zvdb_status status = zvdb_zip_read(data, size, entries, sizes, &detail);
    check(status == ZVDB_OK || status == ZVDB_BAD_FILE, "a status other than OK or BAD_FILE");
    check(detail && (status == ZVDB_OK) == (*detail == '\0'), "a detail for OK, or none for BAD_FILE");

    Input in{data, size};
    unsigned long long offsets[ZVDB_MAX_LENGTH], lengths[ZVDB_MAX_LENGTH];
    const char* checked = nullptr;
    check(zvdb_zip_check(readAt, &in, size, offsets, lengths, &checked) == status, "the two readers disagree");
    check(std::strcmp(checked, detail) == 0, "the two readers' details differ");

    std::size_t end = 0;  // the entries, in the order they lie, do not overlap
    for (int n = 0; n < ZVDB_MAX_LENGTH; ++n) {
        if (!entries[n]) {
            check(sizes[n] == 0 && offsets[n] == 0 && lengths[n] == 0, "an absent entry with a place");
            continue;
        }
        check(status == ZVDB_OK, "an entry of a refused archive");
        std::size_t at = static_cast<std::size_t>(entries[n] - data);
        check(at > 0 && at <= size && sizes[n] <= size - at, "an entry outside the archive");
        check(offsets[n] == at && lengths[n] == sizes[n], "the two readers place an entry apart");
        for (int m = 0; m < n; ++m) {
            if (!entries[m])
                continue;
            std::size_t other = static_cast<std::size_t>(entries[m] - data);
            check(at + sizes[n] <= other || other + sizes[m] <= at || !sizes[n] || !sizes[m], "entries overlap");
        }
        end = at + sizes[n] > end ? at + sizes[n] : end;
    }
    check(end <= size, "an entry past the end");

    zvdb_words* words = nullptr;
    check(zvdb_words_new(&words) == ZVDB_OK, "no set");
    zvdb_status added = zvdb_words_add_zip(words, data, size);
    check(added == status, "the word set's check differs");
    if (status != ZVDB_OK) {
        check(zvdb_words_count(words, 0) == 0, "the set holds entries of a refused archive");
        zvdb_words_free(words);
        return 0;
    }
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        zvdb_reader* reader = nullptr;
        check(zvdb_reader_new(&reader, entries[n - 1], sizes[n - 1], n) == ZVDB_OK, "no reader");
        std::size_t count = 0;
        const char* text;
        std::size_t textSize;
        while (zvdb_reader_next(reader, &text, &textSize))
            ++count;
        zvdb_reader_free(reader);
        check(zvdb_words_count(words, n) == count, "the set's entries are not the reader's");
    }
    zvdb_words_free(words);

    // Written again, as a stream: the same entries come back.
    zvdb_zip_writer* zip = nullptr;
    check(zvdb_zip_writer_new(&zip) == ZVDB_OK, "no writer");
    std::string archive;
    const unsigned char* bytes;
    std::size_t bytesSize;
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        if (!entries[n - 1])
            continue;
        check(zvdb_zip_writer_entry(zip, n, sizes[n - 1], zvdb_crc32(0, entries[n - 1], sizes[n - 1]), &bytes,
                                    &bytesSize) == ZVDB_OK,
              "an entry refused by the writer");
        archive.append(reinterpret_cast<const char*>(bytes), bytesSize);
        archive.append(reinterpret_cast<const char*>(entries[n - 1]), sizes[n - 1]);
    }
    check(zvdb_zip_writer_finish(zip, &bytes, &bytesSize) == ZVDB_OK, "no finish");
    archive.append(reinterpret_cast<const char*>(bytes), bytesSize);
    zvdb_zip_writer_free(zip);
    const unsigned char* again[ZVDB_MAX_LENGTH];
    std::size_t againSizes[ZVDB_MAX_LENGTH];
    check(zvdb_zip_read(archive.data(), archive.size(), again, againSizes, nullptr) == ZVDB_OK,
          "the written archive is refused");
    for (int n = 0; n < ZVDB_MAX_LENGTH; ++n)
        check((again[n] != nullptr) == (entries[n] != nullptr) && againSizes[n] == sizes[n] &&
                  (!sizes[n] || std::memcmp(again[n], entries[n], sizes[n]) == 0),
              "the written archive's entries differ");
    return 0;
}
