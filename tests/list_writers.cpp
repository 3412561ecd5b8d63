/*
 * Feeds a list through the library into one writer per length, then copies out the finished bytes
 * for tests to compare.
 */
#include "list_writers.h"

#include <gtest/gtest.h>

namespace zvtest {

ListWriters::ListWriters(const std::string& list, int flags)
{
    // The writer for length n sits at index n - 1.
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n)
        EXPECT_EQ(zvdb_writer_new(&w_[n - 1], n), ZVDB_OK);
    zvdb_list* l = nullptr;
    EXPECT_EQ(zvdb_list_new(&l, w_.data(), flags, nullptr), ZVDB_OK);
    EXPECT_EQ(zvdb_list_feed(l, list.data(), list.size()), ZVDB_OK);
    EXPECT_EQ(zvdb_list_finish(l), ZVDB_OK);
    for (int n = 1; n <= ZVDB_MAX_LENGTH; ++n) {
        zvdb_writer_finish(w_[n - 1]);
        std::size_t size = 0;
        const unsigned char* bytes = zvdb_writer_bytes(w_[n - 1], &size);
        // A length without entries gets no key in files_.
        if (zvdb_list_entries(l, n) != 0)
            files_[n] = std::string(reinterpret_cast<const char*>(bytes), size);
    }
    zvdb_list_free(l);
}

ListWriters::~ListWriters()
{
    // The writers outlive the list reader because writers() hands them out.
    for (zvdb_writer* w : w_)
        zvdb_writer_free(w);
}

}  // namespace zvtest
