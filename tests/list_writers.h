// A list coded by the library's list reader into a writer of every
// length, for tests that hold the programs against the library (link
// zvdb or zvdb_objects).
#ifndef ZV_TEST_LIST_WRITERS_H
#define ZV_TEST_LIST_WRITERS_H

#include "zvdb.h"

#include <array>
#include <map>
#include <string>

namespace zvtest {

class ListWriters {
public:
    // The writers of list, read whole (zvdb_list_* with flags), each
    // finished.
    explicit ListWriters(const std::string& list, int flags = 0);
    ~ListWriters();
    ListWriters(const ListWriters&) = delete;
    ListWriters& operator=(const ListWriters&) = delete;

    zvdb_writer* const* writers() const { return w_.data(); }
    // The bytes of each length that took an entry: the files zvpack writes.
    const std::map<int, std::string>& files() const { return files_; }

private:
    std::array<zvdb_writer*, ZVDB_MAX_LENGTH> w_{};
    std::map<int, std::string> files_;
};

}  // namespace zvtest

#endif
