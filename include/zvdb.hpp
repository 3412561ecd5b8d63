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
 *   zvdb::Words words = zvdb::Words::open("db");   // a folder, or db.zip
 *   words.contains(zvdb::fold("Crème"));      // as zvunpack prints it: "Creme"
 *   for (const std::string& entry : words.match("a?p?e"))
 *       std::cout << entry << '\n';
 *
 *   zvdb::Zip zip(bytes, size);     // an archive in memory, checked
 *   zip.entry(5);                   // words.5's bytes, a view into it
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
#include <exception>
#include <iterator>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
// ZVDB_READ_ERROR of the file or folder name: error is errno's value, read
// by the caller before anything else can change it.
[[noreturn]] inline void throwReadError(const std::string& name, int error)
{
    throw Error(ZVDB_READ_ERROR, name + ": " + std::strerror(error), error);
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
            detail::throwReadError(path, e);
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
    // goes on. zvdb_writer_clear.
    void clear() noexcept
    {
        if (writer_)
            zvdb_writer_clear(writer_);
    }
    // clear() by its name of 1.2.0, which reads as a question (as
    // Bytes::empty() is one).
    ZVDB_DEPRECATED("zvdb::Writer::empty() clears: call clear()") void empty() noexcept { clear(); }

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

// A word list read into the writers of every length as zvpack reads it
// (zvdb_list_*): feed() its bytes in pieces of any size, then finish().
// The writers (ZVDB_MAX_LENGTH pointers, Writer::get() of each) must stay
// until the list is gone; calls, where given, is copied. A status that
// stops the list throws, there and at every later call; a list moved
// from throws ZVDB_FINISHED.
class List {
public:
    explicit List(zvdb_writer* const writers[ZVDB_MAX_LENGTH], int flags = 0, const zvdb_list_calls* calls = nullptr)
    {
        detail::check(zvdb_list_new(&list_, writers, flags, calls));
    }
    List(List&& other) noexcept : list_(std::exchange(other.list_, nullptr)) {}
    List& operator=(List&& other) noexcept
    {
        std::swap(list_, other.list_);
        return *this;
    }
    List(const List&) = delete;
    List& operator=(const List&) = delete;
    ~List() { zvdb_list_free(list_); }

    void feed(const void* data, std::size_t size) { detail::check(zvdb_list_feed(live(), data, size)); }
    void feed(std::string_view bytes) { feed(bytes.data(), bytes.size()); }
    // The last line, where it has no line end; the writers stay unfinished.
    void finish() { detail::check(zvdb_list_finish(live())); }
    std::size_t entries(int length) const noexcept { return list_ ? zvdb_list_entries(list_, length) : 0; }
    std::size_t lines() const noexcept { return list_ ? zvdb_list_lines(list_) : 0; }
    // No more of the list is read (a Ctrl-Z, finish, or a stop).
    bool ended() const noexcept { return !list_ || zvdb_list_ended(list_) != 0; }
    // 16 or 32 once refused as UTF-16 or UTF-32 (ZVDB_WIDE_TEXT), else 0.
    int wide() const noexcept { return list_ ? zvdb_list_wide(list_) : 0; }

    zvdb_list* get() const noexcept { return list_; }

private:
    zvdb_list* live() const
    {
        if (!list_)
            throw Error(ZVDB_FINISHED, "zvdb::List moved from: it reads no more");
        return list_;
    }

    zvdb_list* list_ = nullptr;
};

// The text an entry reads back as (zvdb_fold): "Crème" as "Creme". Throws
// ZVDB_TOO_LONG or ZVDB_NO_LETTERS.
inline std::string fold(std::string_view entry)
{
    std::string text(entry.size() + ZVDB_MAX_LENGTH, '\0');
    std::size_t size = 0;
    detail::check(zvdb_fold(entry.data(), entry.size(), &text[0], text.size(), &size));
    text.resize(size);
    return text;
}

// The entry with ß, Æ, æ, Þ and þ spelt out (zvdb_spell_out), in its own
// encoding.
inline std::string spell_out(std::string_view entry)
{
    std::string spelt(2 * entry.size(), '\0');
    std::size_t size = 0;
    detail::check(zvdb_spell_out(entry.data(), entry.size(), spelt.empty() ? nullptr : &spelt[0], spelt.size(), &size));
    spelt.resize(size);
    return spelt;
}

// A word set: the entries of a database in memory, for a game's questions
// (zvdb_words_*). Read-only once filled: threads may ask one set at once.
// Owns its C object; moves, does not copy. A set moved from holds no C
// object: add_file(), add_zip(), match() and anagrams() throw ZVDB_FINISHED, as a
// moved-from Writer's add() does; count() is 0, get() empty and
// contains() false.
class Words {
public:
    // An empty set, to fill with add_file.
    Words() { detail::check(zvdb_words_new(&words_)); }
    // Every words.1 ... words.40 in folder ("" the current folder), or those
    // of the lengths given (ZVDB_LENGTH_BIT(n) for words.n); a missing
    // length is empty, a folder that is not there throws. folder may be a
    // database archive instead (a file): ZVDB_BAD_FILE, with its name, for
    // one that is not.
    static Words open(const std::string& folder, unsigned long long lengths = ZVDB_ALL_LENGTHS)
    {
        zvdb_words* words = nullptr;
        zvdb_status status = zvdb_words_open_lengths(&words, folder.c_str(), lengths);
        if (status == ZVDB_READ_ERROR) {
            int e = errno;
            detail::throwReadError(folder, e);
        }
        if (status == ZVDB_BAD_FILE)
            throw Error(status, folder + ": " + zvdb_status_text(status));
        detail::check(status);
        return Words(words);
    }

    Words(Words&& other) noexcept : words_(std::exchange(other.words_, nullptr)) {}
    Words& operator=(Words&& other) noexcept
    {
        if (this != &other) {
            zvdb_words_free(words_);
            words_ = std::exchange(other.words_, nullptr);
        }
        return *this;
    }
    Words(const Words&) = delete;
    Words& operator=(const Words&) = delete;
    ~Words() { zvdb_words_free(words_); }

    // One file's entries (copied), after those of its length.
    void add_file(const void* data, std::size_t size, int length)
    {
        detail::check(zvdb_words_add_file(live(), data, size, length));
    }
    // A database archive's entries (copied), after those of their
    // lengths; throws ZVDB_BAD_FILE, adding nothing, for a bad archive.
    void add_zip(const void* data, std::size_t size) { detail::check(zvdb_words_add_zip(live(), data, size)); }
    // The entries of that length, duplicates too; length 0: of all.
    std::size_t count(int length = 0) const noexcept { return words_ ? zvdb_words_count(words_, length) : 0; }
    // The entry at index of that length, in file order, valid until the
    // set changes; an empty view past the end (no entry is empty).
    std::string_view get(int length, std::size_t index) const noexcept
    {
        const char* text = nullptr;
        std::size_t size = 0;
        return words_ && zvdb_words_get(words_, length, index, &text, &size) ? std::string_view(text, size)
                                                                             : std::string_view();
    }
    // Whether the word, folded, is an entry under match (ZVDB_EXACT,
    // ZVDB_ANY_CASE, ZVDB_LETTERS).
    bool contains(std::string_view word, int match = ZVDB_ANY_CASE) const noexcept
    {
        return words_ && zvdb_words_contains(words_, word.data() ? word.data() : "", word.size(), match) != 0;
    }

    // The distinct entries that fit pattern (zvdb_words_match_n: every byte
    // of the view is a square, a null byte too, which no entry fits).
    std::vector<std::string> match(std::string_view pattern) const
    {
        std::vector<std::string> found;
        match(pattern, [&found](std::string_view text) { found.emplace_back(text); });
        return found;
    }
    // Calls f(std::string_view) with each; f may return a bool, false to
    // stop. Returns how many were reported. What f throws comes out here.
    template <class F>
    std::size_t match(std::string_view pattern, F&& f) const
    {
        Call<F> call{f};
        std::size_t n = zvdb_words_match_n(live(), pattern.data(), pattern.size(), &Call<F>::found, &call);
        call.rethrow();
        return n;
    }

    // The distinct anagrams of letters with blanks (whole), or the entries
    // made from some of them (a rack, the longest first): every byte of the
    // view, a null byte left out as any other that is not a letter
    // (zvdb_words_anagrams_n).
    std::vector<std::string> anagrams(std::string_view letters, int blanks = 0, bool whole = true) const
    {
        std::vector<std::string> found;
        anagrams(letters, blanks, whole, [&found](std::string_view text) { found.emplace_back(text); });
        return found;
    }
    template <class F>
    std::size_t anagrams(std::string_view letters, int blanks, bool whole, F&& f) const
    {
        Call<F> call{f};
        std::size_t n =
            zvdb_words_anagrams_n(live(), letters.data(), letters.size(), blanks, whole, &Call<F>::found, &call);
        call.rethrow();
        return n;
    }

    zvdb_words* get() const noexcept { return words_; }

private:
    explicit Words(zvdb_words* words) noexcept : words_(words) {}

    zvdb_words* live() const
    {
        if (!words_)
            throw Error(ZVDB_FINISHED, "zvdb::Words moved from: it holds no set");
        return words_;
    }

    // The callable behind a zvdb_found: what it throws is kept, the search
    // stopped, and thrown again once the library has returned.
    template <class F>
    struct Call {
        F& f;
        std::exception_ptr thrown{};

        static int found(void* context, const char* text, std::size_t size)
        {
            auto* call = static_cast<Call*>(context);
            try {
                if constexpr (std::is_void_v<std::invoke_result_t<F&, std::string_view>>) {
                    call->f(std::string_view(text, size));
                    return 1;
                } else {
                    return call->f(std::string_view(text, size)) ? 1 : 0;
                }
            } catch (...) {
                call->thrown = std::current_exception();
                return 0;
            }
        }
        void rethrow() const
        {
            if (thrown)
                std::rethrow_exception(thrown);
        }
    };

    zvdb_words* words_ = nullptr;
};

// A database archive held in memory, verified (zvdb_zip_read): the bytes
// are not copied, and must outlive it. A bad archive throws ZVDB_BAD_FILE,
// what() saying what was wrong.
class Zip {
public:
    Zip(const void* data, std::size_t size)
    {
        const char* why = "";
        zvdb_status status = zvdb_zip_read(data, size, data_, sizes_, &why);
        if (status == ZVDB_BAD_FILE)
            throw Error(status, std::string(zvdb_status_text(status)) + ": " + why);
        detail::check(status);
    }
    // Whether the archive has words.length.
    bool has(int length) const noexcept { return length >= 1 && length <= ZVDB_MAX_LENGTH && data_[length - 1]; }
    // words.length's bytes, empty where there is none; a view into the
    // archive.
    std::string_view entry(int length) const noexcept
    {
        return has(length) ? std::string_view(reinterpret_cast<const char*>(data_[length - 1]), sizes_[length - 1])
                           : std::string_view();
    }
    // A reader of words.length's entries (none where it is missing).
    Reader reader(int length) const
    {
        std::string_view e = entry(length);
        return Reader(e.data(), e.size(), length);
    }

    // The archive of writers (zvdb_zip_write): writers[n - 1], where there
    // is one, is a finished writer of length n (one moved from counts as
    // none); at most ZVDB_MAX_LENGTH of them.
    static std::vector<unsigned char> write(const std::vector<Writer>& writers)
    {
        if (writers.size() > ZVDB_MAX_LENGTH)
            throw Error(ZVDB_BAD_LENGTH);
        zvdb_writer* w[ZVDB_MAX_LENGTH] = {};
        for (std::size_t i = 0; i < writers.size(); ++i)
            w[i] = writers[i].get();
        std::vector<unsigned char> out(zvdb_zip_size(w));
        std::size_t size = 0;
        detail::check(zvdb_zip_write(w, out.data(), out.size(), &size));
        out.resize(size);
        return out;
    }

private:
    const unsigned char* data_[ZVDB_MAX_LENGTH] = {};
    std::size_t sizes_[ZVDB_MAX_LENGTH] = {};
};

}  // namespace zvdb

#endif
