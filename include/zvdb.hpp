/*
 * zvdb.hpp: the word database in C++ (C++17 and later), header-only over
 * the C interface of zvdb.h; zvdb(3) documents both.
 *
 *   for (std::string_view entry : zvdb::Reader("words.5"))
 *       std::cout << entry << '\n';
 *
 *   zvdb::Writer writer(5);
 *   writer.add("apple");
 *   writer.finish();
 *   auto bytes = writer.bytes();   // bytes.data(), bytes.size(): words.5
 *
 * Failures throw zvdb::Error, whose status() is the zvdb_status (and
 * error_number() errno's value for ZVDB_READ_ERROR). Readers and writers
 * own their C objects and move, but do not copy; a writer moved from
 * throws on add() and finish().
 */
#ifndef ZVDB_HPP
#define ZVDB_HPP

#include "zvdb.h"

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

namespace zvdb {

// A failure of the library: what() is zvdb_status_text's line, with the
// file's name and errno's reason for a file that could not be read;
// error_number() is that errno (ENOENT, EACCES, EISDIR ...) for
// ZVDB_READ_ERROR, and 0 for every other status.
class Error : public std::runtime_error {
public:
    explicit Error(zvdb_status status) : std::runtime_error(zvdb_status_text(status)), status_(status) {}
    Error(zvdb_status status, const std::string& what, int error_number = 0)
        : std::runtime_error(what), status_(status), error_number_(error_number)
    {
    }
    zvdb_status status() const noexcept { return status_; }
    int error_number() const noexcept { return error_number_; }

private:
    zvdb_status status_;
    int error_number_ = 0;
};

inline const char* version() noexcept { return zvdb_version(); }
// The number of letters the entry folds to, as zvpack counts them.
inline int letters(std::string_view entry) noexcept
{
    return zvdb_letters(entry.data() ? entry.data() : "", entry.size());
}
// The word length a database file's name gives: 1..40, or 0. The name is
// the view's bytes alone (up to a null byte among them, as in C), not
// what follows them in memory.
inline int length_from_name(std::string_view name)
{
    return zvdb_length_from_name(std::string(name).c_str());
}

namespace detail {
inline void check(zvdb_status status)
{
    if (status != ZVDB_OK)
        throw Error(status);
}
}  // namespace detail

// The entries of one database file, in order. An entry's text stays valid
// until the reader moves on.
class Reader {
public:
    // A reader of the size bytes at data, which must outlive the reader
    // (they are not copied), a file of word length length.
    Reader(const void* data, std::size_t size, int length) { detail::check(zvdb_reader_new(&reader_, data, size, length)); }
    // A reader of the file at path, read whole; the word length comes from
    // its name (words.N).
    explicit Reader(const char* path)
    {
        zvdb_status status = zvdb_reader_open(&reader_, path);
        if (status == ZVDB_READ_ERROR) {
            int e = errno;
            throw Error(status, std::string(path) + ": " + std::strerror(e), e);
        }
        if (status != ZVDB_OK)
            throw Error(status, std::string(path) + ": " + zvdb_status_text(status));
    }
    explicit Reader(const std::string& path) : Reader(path.c_str()) {}

    Reader(Reader&& other) noexcept : reader_(std::exchange(other.reader_, nullptr)) {}
    Reader& operator=(Reader&& other) noexcept
    {
        std::swap(reader_, other.reader_);
        return *this;
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    ~Reader() { zvdb_reader_free(reader_); }

    // The next entry in entry: false when there is no more.
    bool next(std::string_view& entry) noexcept
    {
        const char* text;
        std::size_t size;
        if (!reader_ || !zvdb_reader_next(reader_, &text, &size))
            return false;
        entry = std::string_view(text, size);
        return true;
    }

    // An input iterator over the entries that are left; each step reads
    // the next one.
    class iterator {
    public:
        using iterator_category = std::input_iterator_tag;
        using value_type = std::string_view;
        using difference_type = std::ptrdiff_t;
        using pointer = const std::string_view*;
        using reference = const std::string_view&;

        iterator() noexcept = default;
        reference operator*() const noexcept { return entry_; }
        pointer operator->() const noexcept { return &entry_; }
        iterator& operator++() noexcept
        {
            if (!reader_->next(entry_))
                reader_ = nullptr;
            return *this;
        }
        void operator++(int) noexcept { ++*this; }
        // Iterators are equal at the end, and not before it.
        friend bool operator==(const iterator& a, const iterator& b) noexcept { return a.reader_ == b.reader_; }
        friend bool operator!=(const iterator& a, const iterator& b) noexcept { return !(a == b); }

    private:
        friend class Reader;
        explicit iterator(Reader* reader) noexcept : reader_(reader) { ++*this; }
        Reader* reader_ = nullptr;
        std::string_view entry_;
    };

    iterator begin() noexcept { return iterator(this); }
    iterator end() noexcept { return iterator(); }

    zvdb_reader* get() const noexcept { return reader_; }

private:
    zvdb_reader* reader_ = nullptr;
};

// A contiguous run of bytes that the writer holds: valid until the writer
// is next changed.
struct Bytes {
    const unsigned char* data_ = nullptr;
    std::size_t size_ = 0;

    const unsigned char* data() const noexcept { return data_; }
    std::size_t size() const noexcept { return size_; }
    bool empty() const noexcept { return size_ == 0; }
    const unsigned char* begin() const noexcept { return data_; }
    const unsigned char* end() const noexcept { return data_ + size_; }
    unsigned char operator[](std::size_t i) const noexcept { return data_[i]; }
};

// The bytes of one database file, coded from its entries as zvpack codes
// the lines of a list.
class Writer {
public:
    explicit Writer(int length) { detail::check(zvdb_writer_new(&writer_, length)); }

    // A writer moved from holds no C object: add() and finish() throw
    // ZVDB_FINISHED, bytes() is empty, clear() does nothing.
    Writer(Writer&& other) noexcept : writer_(std::exchange(other.writer_, nullptr)) {}
    Writer& operator=(Writer&& other) noexcept
    {
        if (this != &other) {
            zvdb_writer_free(writer_);
            writer_ = std::exchange(other.writer_, nullptr);
        }
        return *this;
    }
    Writer(const Writer&) = delete;
    Writer& operator=(const Writer&) = delete;
    ~Writer() { zvdb_writer_free(writer_); }

    // Codes an entry (a line without its line end). Throws ZVDB_TOO_LONG,
    // ZVDB_NO_LETTERS, ZVDB_BAD_LENGTH (letters other than the writer's
    // length) or ZVDB_FINISHED; a rejected entry writes nothing, and the
    // writer goes on.
    void add(std::string_view entry)
    {
        detail::check(zvdb_writer_add(live(), entry.data() ? entry.data() : "", entry.size()));
    }
    // Writes the closing byte, where one is due; then the writer takes no
    // more entries.
    void finish() { detail::check(zvdb_writer_finish(live())); }
    // The bytes written and not yet cleared.
    Bytes bytes() const noexcept
    {
        Bytes b;
        if (writer_)
            b.data_ = zvdb_writer_bytes(writer_, &b.size_);
        return b;
    }
    // Forgets the bytes written so far (once they are stored); the coding
    // goes on. zvdb_writer_empty.
    void clear() noexcept
    {
        if (writer_)
            zvdb_writer_empty(writer_);
    }
    // clear() by its name of 1.2.0, which reads as a question (as
    // Bytes::empty() is one).
    [[deprecated("zvdb::Writer::empty() clears: call clear()")]] void empty() noexcept { clear(); }

    zvdb_writer* get() const noexcept { return writer_; }

private:
    zvdb_writer* live() const
    {
        if (!writer_)
            throw Error(ZVDB_FINISHED, "zvdb::Writer moved from: it takes no more entries");
        return writer_;
    }

    zvdb_writer* writer_ = nullptr;
};

}  // namespace zvdb

#endif
