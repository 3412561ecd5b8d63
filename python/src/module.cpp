// zvdb._zvdb: libzvdb as a CPython extension module, through its C
// interface (zvdb.h) alone. The package zvdb (zvdb/__init__.py) gives
// these names to its users.
//
// Every status of the library is raised as zvdb.ZvdbError, whose status is
// the status's name without ZVDB_ ("BAD_LENGTH"); an argument of the wrong
// type is a TypeError, one of a wrong value that the library has no status
// for (an unknown match, negative blanks) a ValueError. A bytes-like
// argument is read in place through the buffer protocol; a str is read as
// its UTF-8, which CPython keeps beside the string. The long calls (a
// whole file decoded, a set built, a search) run without the GIL; a built
// set is read-only, so that any number of threads may ask it at once.
//
// The module is compiled without exceptions or RTTI, as the library is,
// and needs nothing but the C library and Python at run time.
#define PY_SSIZE_T_CLEAN
#include <Python.h>

#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "zvdb.h"

namespace zvpy {

// One strong reference for the whole process, created in PyInit__zvdb before the types are added
// and not dropped afterwards. raiseStatus depends on it, so nothing may raise a library status
// before the module's init has set it.
PyObject* zvdbError;  // zvdb.ZvdbError

// The name a status is raised with.
const char* statusName(zvdb_status status)
{
    // These strings are what Python callers compare .status with, so they are part of the module's
    // interface. A status added to the library needs its own case here; until then it is raised as
    // UNKNOWN.
    switch (status) {
    case ZVDB_OK: return "OK";
    case ZVDB_BAD_LENGTH: return "BAD_LENGTH";
    case ZVDB_NO_ROOM: return "NO_ROOM";
    case ZVDB_NO_MEMORY: return "NO_MEMORY";
    case ZVDB_NO_LETTERS: return "NO_LETTERS";
    case ZVDB_TOO_LONG: return "TOO_LONG";
    case ZVDB_READ_ERROR: return "READ_ERROR";
    case ZVDB_FINISHED: return "FINISHED";
    case ZVDB_BAD_FILE: return "BAD_FILE";
    case ZVDB_WIDE_TEXT: return "WIDE_TEXT";
    }
    return "UNKNOWN";
}

// Raises ZvdbError(message) with .status, and where a file could not be
// read, .errno and .filename beside it. Returns null, for the caller to
// return.
PyObject* raiseStatus(zvdb_status status, int error = 0, const char* filename = nullptr, const char* detail = nullptr)
{
    // Three forms of message, chosen in this order: a read error with an errno gets the system's
    // text and the file's name, a non-empty detail is appended to the status text, and anything
    // else is the status text alone. A read error with error 0 therefore falls through to the
    // later forms.
    PyObject* message;
    if (status == ZVDB_READ_ERROR && error != 0)
        message = PyUnicode_FromFormat("%s: %s%s%s", zvdb_status_text(status), strerror(error),
                                       filename ? ": " : "", filename ? filename : "");
    else if (detail && *detail)
        message = PyUnicode_FromFormat("%s: %s", zvdb_status_text(status), detail);
    else
        message = PyUnicode_FromString(zvdb_status_text(status));
    if (!message)
        return nullptr;
    // The exception object is built by hand, not left to PyErr_SetObject, because the attributes
    // have to be on it before it is raised.
    PyObject* exc = PyObject_CallOneArg(zvdbError, message);
    Py_DECREF(message);
    if (!exc)
        return nullptr;
    PyObject* name = PyUnicode_FromString(statusName(status));
    // failed gathers the outcome of the steps below. Where one of them fails, Python has already
    // set an error of its own (such as MemoryError), and that one is left standing in place of the
    // ZvdbError. The caller gets null with an exception set in both cases.
    int failed = !name || PyObject_SetAttrString(exc, "status", name) < 0;
    Py_XDECREF(name);
    if (!failed && status == ZVDB_READ_ERROR) {
        PyObject* code = PyLong_FromLong(error);
        failed = !code || PyObject_SetAttrString(exc, "errno", code) < 0;
        Py_XDECREF(code);
        // The name came out of PyUnicode_FSConverter as bytes of the file system's encoding, so it
        // is decoded by the inverse of that, which also brings back names that are not valid text.
        // Without a name the attribute is None, not missing.
        PyObject* file = filename ? PyUnicode_DecodeFSDefault(filename) : Py_NewRef(Py_None);
        failed = failed || !file || PyObject_SetAttrString(exc, "filename", file) < 0;
        Py_XDECREF(file);
    }
    if (!failed)
        PyErr_SetObject(zvdbError, exc);
    Py_DECREF(exc);
    return nullptr;
}

// An argument's bytes: a str's UTF-8 (where text is allowed) or a
// bytes-like object's buffer, read in place. Release with release().
struct Bytes {
    // Filled and meaningful only while viewed is true. For a str there is no view: data points
    // into memory that belongs to the str object, so it lasts only as long as the caller's
    // reference to that object.
    Py_buffer view;
    bool viewed = false;
    const char* data = nullptr;
    size_t size = 0;
};

// May be called again on the same Bytes, or on one that never had a view, since viewed is cleared
// with the first release. Reader needs this: readerNext releases at the end of the file and
// readerDealloc does so once more.
void release(Bytes& b)
{
    if (b.viewed) {
        PyBuffer_Release(&b.view);
        b.viewed = false;
    }
}

// 1 with b filled, 0 with a TypeError (or the str's encoding error).
int getBytes(PyObject* obj, Bytes& b, bool text, const char* what)
{
    // The str case comes first because a str has no buffer interface; without it the check further
    // down would refuse every str. With text false a str is refused by name, so that decoded text
    // is not mistaken for the bytes of a database file or an archive.
    if (PyUnicode_Check(obj)) {
        if (!text) {
            PyErr_Format(PyExc_TypeError, "%s must be a bytes-like object, not str", what);
            return 0;
        }
        // An ASCII str is its own UTF-8 (the common case, and a player's
        // word asked of a set is short: no call).
        if (PyUnicode_IS_COMPACT_ASCII(obj)) {
            b.data = static_cast<const char*>(PyUnicode_DATA(obj));
            b.size = size_t(PyUnicode_GET_LENGTH(obj));
            return 1;
        }
        Py_ssize_t size;
        // The first call encodes the str and stores the result in the object; later calls reuse
        // it. A str with a lone surrogate has no UTF-8, and the UnicodeEncodeError set here is
        // what the caller sees.
        b.data = PyUnicode_AsUTF8AndSize(obj, &size);
        if (!b.data)
            return 0;
        b.size = size_t(size);
        return 1;
    }
    if (!PyObject_CheckBuffer(obj)) {
        PyErr_Format(PyExc_TypeError, text ? "%s must be str or a bytes-like object, not %.200s"
                                           : "%s must be a bytes-like object, not %.200s",
                     what, Py_TYPE(obj)->tp_name);
        return 0;
    }
    // PyBUF_SIMPLE asks for one contiguous run of bytes, so an object that cannot give that fails
    // here with its own error. While the view is held, a bytearray refuses to be resized, which
    // keeps data valid even when the GIL is given up.
    if (PyObject_GetBuffer(obj, &b.view, PyBUF_SIMPLE) < 0)
        return 0;
    b.viewed = true;
    b.data = static_cast<const char*>(b.view.buf);
    b.size = size_t(b.view.len);
    return 1;
}

// A word length: any int; one outside 1..40 (also beyond an int) goes to
// the library as 0, which it answers as any length out of range.
int toLength(PyObject* obj, void* out)
{
    // The signature is that of an "O&" converter for PyArg_ParseTupleAndKeywords (1 for success, 0
    // with an exception set), which is why out is a void pointer. It is also called directly,
    // always with the address of an int.
    if (!PyLong_Check(obj)) {
        PyErr_Format(PyExc_TypeError, "a length must be an int, not %.200s", Py_TYPE(obj)->tp_name);
        return 0;
    }
    int overflow;
    // An int too large for a long sets overflow and raises nothing, so 2**70 ends as 0 just as 41
    // and -3 do, while 40 stays 40. The value -1 alone is ambiguous, hence the check for a pending
    // exception.
    long value = PyLong_AsLongAndOverflow(obj, &overflow);
    if (value == -1 && PyErr_Occurred())
        return 0;
    *static_cast<int*>(out) = overflow || value < 1 || value > ZVDB_MAX_LENGTH ? 0 : int(value);
    return 1;
}

// An ASCII text the library gave (an entry read back is always ASCII).
PyObject* asciiString(const char* text, size_t size)
{
    // A maximum character of 127 makes a compact ASCII str, with one byte per character and its
    // terminator already in place, so the text can be copied straight in. A byte above 127 would
    // break the str's own invariant. Null is returned with MemoryError set.
    PyObject* s = PyUnicode_New(Py_ssize_t(size), 127);
    if (s)
        memcpy(PyUnicode_DATA(s), text, size);
    return s;
}

// Texts found by a search, gathered without the GIL and made into a list
// of str once it is taken again.
struct Found {
    // The texts lie end to end in text without separators, and ends holds the offset just after
    // each one. After "cat" and "cow", text is "catcow", used is 6, ends is 3, 6 and count is 2.
    // capacity and slots are the room in text and in ends, counted in their own elements.
    char* text = nullptr;
    size_t used = 0, capacity = 0;
    size_t* ends = nullptr;
    size_t count = 0, slots = 0;
    bool failed = false;
};

// Makes room for need elements of unit bytes by doubling from 256: with nothing allocated yet, a
// need of 700 goes 256, 512, 1024. Doubling keeps the copying in proportion to the final size,
// however many texts are added.
bool grow(void** data, size_t* capacity, size_t need, size_t unit)
{
    if (need <= *capacity)
        return true;
    size_t next = *capacity ? *capacity * 2 : 256;
    while (next < need)
        next *= 2;
    // The result goes to a separate pointer because a failed realloc leaves the old block
    // allocated. *data still points to it then, so foundList can free it.
    void* moved = realloc(*data, next * unit);
    if (!moved)
        return false;
    *data = moved;
    *capacity = next;
    return true;
}

// The callback handed to the library's searches. It runs without the GIL, so it may use plain C
// memory only and must not touch a Python object or raise; a failure is noted in failed, and
// foundList turns it into an exception later. The text is copied, so nothing here depends on the
// library's pointer after the return.
int collect(void* context, const char* text, size_t size)
{
    Found& f = *static_cast<Found*>(context);
    if (!grow(reinterpret_cast<void**>(&f.text), &f.capacity, f.used + size, 1)
        || !grow(reinterpret_cast<void**>(&f.ends), &f.slots, f.count + 1, sizeof(size_t))) {
        f.failed = true;
        return 0;
    }
    memcpy(f.text + f.used, text, size);
    f.used += size;
    f.ends[f.count++] = f.used;
    return 1;
}

// Needs the GIL. It uses up what f holds: both arrays are freed on every path, including the
// failed one, so it must be called exactly once for a Found and f must not be read afterwards.
PyObject* foundList(Found& f)
{
    PyObject* list = f.failed ? raiseStatus(ZVDB_NO_MEMORY) : PyList_New(Py_ssize_t(f.count));
    // start is the end of the text before, so the pieces are cut as 0..3, 3..6 and so on.
    // PyList_SET_ITEM takes over the reference to s. When a str cannot be made, the half-filled
    // list is dropped (its empty slots are null, which a list's destruction allows) and the loop
    // stops on the null list.
    for (size_t i = 0, start = 0; list && i < f.count; start = f.ends[i++]) {
        PyObject* s = asciiString(f.text + start, f.ends[i] - start);
        if (!s)
            Py_CLEAR(list);
        else
            PyList_SET_ITEM(list, Py_ssize_t(i), s);
    }
    free(f.text);
    free(f.ends);
    return list;
}

// ---------------------------------------------------------------------
// The functions of one entry or one file.

PyObject* fold(PyObject*, PyObject* entry)
{
    Bytes b;
    if (!getBytes(entry, b, true, "entry"))
        return nullptr;
    // An entry the fold takes has at most ZVDB_MAX_LINE bytes, and its text
    // at most ZVDB_MAX_LENGTH more; a longer one is TOO_LONG.
    char text[ZVDB_MAX_LINE + ZVDB_MAX_LENGTH];
    size_t size;
    zvdb_status status = zvdb_fold(b.data, b.size, text, sizeof text, &size);
    release(b);
    return status == ZVDB_OK ? asciiString(text, size) : raiseStatus(status);
}

// The count is returned as the library gives it, so an entry with no letters or with too many is
// no error here, unlike in fold(). Only an argument that getBytes refuses raises.
PyObject* letters(PyObject*, PyObject* entry)
{
    Bytes b;
    if (!getBytes(entry, b, true, "entry"))
        return nullptr;
    int n = zvdb_letters(b.data, b.size);
    release(b);
    return PyLong_FromLong(n);
}

// Writes into a bytes object of twice the input's size and cuts it down afterwards. Twice is the
// most a letter can need: ß is one byte in ISO 8859-1 and becomes the two bytes of ss, while its
// UTF-8 form has two bytes already.
PyObject* spellOut(PyObject*, PyObject* entry)
{
    Bytes b;
    if (!getBytes(entry, b, true, "entry"))
        return nullptr;
    bool text = PyUnicode_Check(entry);
    // Keeps 2 * b.size within Py_ssize_t. Without this check the doubled size could turn negative
    // in the conversion below.
    if (b.size > size_t(PY_SSIZE_T_MAX) / 2) {
        release(b);
        return raiseStatus(ZVDB_NO_MEMORY);
    }
    PyObject* out = PyBytes_FromStringAndSize(nullptr, Py_ssize_t(2 * b.size));
    size_t size = 0;
    zvdb_status status = out ? zvdb_spell_out(b.data, b.size, PyBytes_AS_STRING(out), 2 * b.size, &size)
                             : ZVDB_NO_MEMORY;
    // The input is released before the checks, so that the returns below need not do it. From here
    // on only out and size are used.
    release(b);
    if (!out)
        return nullptr;
    if (status != ZVDB_OK) {
        Py_DECREF(out);
        return raiseStatus(status);
    }
    if (text) {
        // A str's UTF-8 is spelt as UTF-8, and stays UTF-8.
        PyObject* s = PyUnicode_DecodeUTF8(PyBytes_AS_STRING(out), Py_ssize_t(size), "strict");
        Py_DECREF(out);
        return s;
    }
    // On failure _PyBytes_Resize frees the object, sets out to null and leaves MemoryError set, so
    // there is nothing more to release.
    if (_PyBytes_Resize(&out, Py_ssize_t(size)) < 0)
        return nullptr;
    return out;
}

// PyUnicode_FSConverter takes str, bytes and os.PathLike and gives a new bytes object, which has
// to be released here. It refuses a name with a null byte in it, so the library's C string is the
// whole name. "words.5" gives 5; a name without a usable number gives 0 and no exception.
PyObject* lengthFromName(PyObject*, PyObject* name)
{
    PyObject* path = nullptr;
    if (!PyUnicode_FSConverter(name, &path))
        return nullptr;
    int n = zvdb_length_from_name(PyBytes_AS_STRING(path));
    Py_DECREF(path);
    return PyLong_FromLong(n);
}

// The arguments (file, length) of the decoding calls: the file's buffer,
// and a length in 1..40 (else BAD_LENGTH, raised).
int fileArguments(PyObject* const* args, Py_ssize_t nargs, const char* name, Bytes& file, int& length)
{
    // These functions are METH_FASTCALL, so Python passes the bare argument array and the count
    // has to be checked before args[0] and args[1] are read.
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "%s() takes 2 arguments (file, length), %zd given", name, nargs);
        return 0;
    }
    // The length is converted first because it holds no resource: if it fails there is no buffer
    // to give back. Once the function returns 1, the caller owns the view in file and must release
    // it on all its paths.
    if (!toLength(args[1], &length) || !getBytes(args[0], file, false, "file"))
        return 0;
    // toLength turned a length such as 41 into 0. It is tested only after the file's type, so a
    // call with both arguments wrong reports the TypeError of the file.
    if (length == 0) {
        release(file);
        raiseStatus(ZVDB_BAD_LENGTH);
        return 0;
    }
    return 1;
}

// zvunpack's text of a whole file, decoded without the GIL into the
// buffer of a new str (kind) or bytes, then cut to its size.
PyObject* decodeInto(PyObject* const* args, Py_ssize_t nargs, const char* name, bool text)
{
    Bytes file;
    int length;
    if (!fileArguments(args, nargs, name, file, length))
        return nullptr;
    size_t bound = zvdb_text_bound(file.size, length);
    // The bound is the largest text the file could give, worked out before decoding, so one
    // allocation is enough. The 1 kept free is for the terminating null that a str or a bytes
    // object adds to its size.
    if (bound > size_t(PY_SSIZE_T_MAX) - 1) {
        release(file);
        return raiseStatus(ZVDB_NO_MEMORY);
    }
    // The new object is filled in place, which saves a copy of the whole text. That is allowed
    // only because no other code has a reference to it yet, which also makes it possible to write
    // to it below without the GIL.
    PyObject* out = text ? PyUnicode_New(Py_ssize_t(bound), 127) : PyBytes_FromStringAndSize(nullptr, Py_ssize_t(bound));
    if (!out) {
        release(file);
        return nullptr;
    }
    char* at = text ? static_cast<char*>(PyUnicode_DATA(out)) : PyBytes_AS_STRING(out);
    size_t size = 0;
    zvdb_status status;
    // The macro opens a block that the matching END closes, so size and status are declared
    // outside it and nothing may return from inside. Between the two no Python call is allowed;
    // file.data stays valid through the view that is still held.
    Py_BEGIN_ALLOW_THREADS
    status = zvdb_decode(file.data, file.size, length, at, bound, &size);
    Py_END_ALLOW_THREADS
    release(file);
    if (status != ZVDB_OK) {
        Py_DECREF(out);
        return raiseStatus(status);
    }
    if (text) {
        at[size] = 0;  // a str's terminator, where a shorter one ends
        if (PyUnicode_Resize(&out, Py_ssize_t(size)) < 0)
            return nullptr;
    } else if (_PyBytes_Resize(&out, Py_ssize_t(size)) < 0) {
        return nullptr;
    }
    return out;
}

PyObject* decodeText(PyObject*, PyObject* const* args, Py_ssize_t nargs)
{
    return decodeInto(args, nargs, "decode_text", true);
}

PyObject* decodeBytes(PyObject*, PyObject* const* args, Py_ssize_t nargs)
{
    return decodeInto(args, nargs, "decode_bytes", false);
}

// Unlike decode_text and decode_bytes, this keeps the GIL throughout, since it makes a Python str
// for each entry as it goes.
PyObject* decode(PyObject*, PyObject* const* args, Py_ssize_t nargs)
{
    Bytes file;
    int length;
    if (!fileArguments(args, nargs, "decode", file, length))
        return nullptr;
    zvdb_reader* reader;
    zvdb_status status = zvdb_reader_new(&reader, file.data, file.size, length);
    if (status != ZVDB_OK) {
        release(file);
        return raiseStatus(status);
    }
    PyObject* list = PyList_New(0);
    const char* text;
    size_t size;
    // text is only borrowed from the reader, so it is copied into a str before the next step. When
    // a str or an append fails, the list is dropped, the loop ends on the null list, and the null
    // is returned with Python's error after the clean-up below.
    while (list && zvdb_reader_next(reader, &text, &size)) {
        PyObject* s = asciiString(text, size);
        if (!s || PyList_Append(list, s) < 0)
            Py_CLEAR(list);
        // PyList_Append takes a reference of its own, so this one is dropped on success and on
        // failure alike.
        Py_XDECREF(s);
    }
    // The reader reads the file in place, so it goes first and the buffer after it.
    zvdb_reader_free(reader);
    release(file);
    return list;
}

// A context manager's __enter__.
PyObject* returnSelf(PyObject* self, PyObject*)
{
    // The with statement owns what __enter__ gives it, hence a new reference and not the borrowed
    // self.
    return Py_NewRef(self);
}

// ---------------------------------------------------------------------
// Lists packed, and archives.

// What an archive that failed its check lacks, for the message: the
// library's line of English.
const char* zipDetail(const void* archive, size_t size)
{
    // Reads the archive again only for the text: zvdb_words_add_zip, which has just refused it,
    // takes no detail argument. The caller must still hold the archive's buffer. data and sizes
    // are there because the call fills them, and are then thrown away.
    const unsigned char* data[ZVDB_MAX_LENGTH];
    size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = nullptr;
    zvdb_zip_read(archive, size, data, sizes, &detail);
    return detail;
}

// A writer of every length, and what the library's list reader coded
// into each: zvpack's reading of a list, once, in lib/.
struct Packed {
    // Index n - 1 belongs to word length n in both arrays. The slots start as null, so when
    // packList stops early the destructor finds either a writer or null in each one.
    zvdb_writer* writers[ZVDB_MAX_LENGTH] = {};
    size_t entries[ZVDB_MAX_LENGTH] = {};
    // Owns the writers: pack and packZip keep a Packed on the stack, so every return from them
    // frees all 40, whatever went wrong. What zvdb_writer_bytes points to must therefore be copied
    // before the Packed goes out of scope.
    ~Packed()
    {
        for (zvdb_writer* w : writers)
            zvdb_writer_free(w);
    }
};

// The arguments (list, *, spell_out=False) read, and the list packed into
// finished writers without the GIL: 1, or 0 with the error raised.
int packList(PyObject* args, PyObject* kwargs, const char* format, Packed& packed)
{
    // The format comes from the caller because the function's name after the colon appears in
    // Python's error messages. In "O|$p" the $ makes spell_out a keyword-only argument, and p
    // takes any object by its truth. An argument left out leaves its variable alone, so spell has
    // to start as 0.
    static const char* keywords[] = {"list", "spell_out", nullptr};
    PyObject* list;
    int spell = 0;
    Bytes b;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, format, const_cast<char**>(keywords), &list, &spell)
        || !getBytes(list, b, true, "list"))
        return 0;
    zvdb_status status = ZVDB_OK;
    // All 40 writers exist before the list is read, since an entry of any length may come next.
    // The status carries the first failure through the steps below, each of which runs only while
    // it is still ZVDB_OK.
    for (int n = 1; n <= ZVDB_MAX_LENGTH && status == ZVDB_OK; n++)
        status = zvdb_writer_new(&packed.writers[n - 1], n);
    zvdb_list* reader = nullptr;
    if (status == ZVDB_OK)
        status = zvdb_list_new(&reader, packed.writers, spell ? ZVDB_SPELL_OUT : 0, nullptr);
    if (status == ZVDB_OK) {
        // The order matters: the whole list is fed, then the list is finished, then the entries
        // are counted while the reader still exists, and then the writers are finished. The input
        // stays alive without the GIL because the caller's arguments hold the object.
        Py_BEGIN_ALLOW_THREADS
        status = zvdb_list_feed(reader, b.data, b.size);
        if (status == ZVDB_OK)
            status = zvdb_list_finish(reader);
        for (int n = 1; n <= ZVDB_MAX_LENGTH && status == ZVDB_OK; n++) {
            packed.entries[n - 1] = zvdb_list_entries(reader, n);
            status = zvdb_writer_finish(packed.writers[n - 1]);
        }
        Py_END_ALLOW_THREADS
    }
    // Reached on success and failure alike, so that the reader and the buffer are given back in
    // one place before an exception is raised.
    zvdb_list_free(reader);
    release(b);
    if (status != ZVDB_OK) {
        raiseStatus(status);
        return 0;
    }
    return 1;
}

PyObject* pack(PyObject*, PyObject* args, PyObject* kwargs)
{
    Packed packed;
    if (!packList(args, kwargs, "O|$p:pack", packed))
        return nullptr;
    // A file for each length that took an entry, as zvpack writes them.
    PyObject* files = PyDict_New();
    for (int n = 1; files && n <= ZVDB_MAX_LENGTH; n++) {
        // Every length has a finished writer, so the count of entries decides which ones become
        // files. A list of cat, dog and horse gives a dict with the keys 3 and 5 only.
        if (!packed.entries[n - 1])
            continue;
        size_t size;
        const unsigned char* data = zvdb_writer_bytes(packed.writers[n - 1], &size);
        PyObject* key = PyLong_FromLong(n);
        PyObject* value = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data), Py_ssize_t(size));
        // PyDict_SetItem takes references of its own, so key and value are dropped below in both
        // cases. After a failure files is null, which ends the loop and is returned with Python's
        // error set.
        if (!key || !value || PyDict_SetItem(files, key, value) < 0)
            Py_CLEAR(files);
        Py_XDECREF(key);
        Py_XDECREF(value);
    }
    return files;
}

PyObject* packZip(PyObject*, PyObject* args, PyObject* kwargs)
{
    Packed packed;
    if (!packList(args, kwargs, "O|$p:pack_zip", packed))
        return nullptr;
    // The exact size is asked for first, so that the archive can be written straight into the
    // bytes object that is returned, without the GIL and without a second copy.
    size_t size = zvdb_zip_size(packed.writers);
    if (size > size_t(PY_SSIZE_T_MAX))
        return raiseStatus(ZVDB_NO_MEMORY);
    PyObject* archive = PyBytes_FromStringAndSize(nullptr, Py_ssize_t(size));
    if (!archive)
        return nullptr;
    zvdb_status status;
    Py_BEGIN_ALLOW_THREADS
    status = zvdb_zip_write(packed.writers, reinterpret_cast<unsigned char*>(PyBytes_AS_STRING(archive)), size, &size);
    Py_END_ALLOW_THREADS
    if (status != ZVDB_OK) {
        Py_DECREF(archive);
        return raiseStatus(status);
    }
    return archive;
}

PyObject* readZip(PyObject*, PyObject* archive)
{
    Bytes b;
    if (!getBytes(archive, b, false, "an archive"))
        return nullptr;
    // On success data[n - 1] points to the file of length n, or is null where the archive has
    // none. Nothing here frees these pointers, and they are copied into bytes objects before the
    // archive's buffer is released, so the release has to stay last.
    const unsigned char* data[ZVDB_MAX_LENGTH];
    size_t sizes[ZVDB_MAX_LENGTH];
    const char* detail = nullptr;
    zvdb_status status;
    Py_BEGIN_ALLOW_THREADS
    status = zvdb_zip_read(b.data, b.size, data, sizes, &detail);
    Py_END_ALLOW_THREADS
    PyObject* files = status == ZVDB_OK ? PyDict_New() : raiseStatus(status, 0, nullptr, detail);
    for (int n = 1; files && n <= ZVDB_MAX_LENGTH; n++) {
        // The pointer is tested and not the size, so a file that is present but empty would still
        // get its key.
        if (!data[n - 1])
            continue;
        PyObject* key = PyLong_FromLong(n);
        PyObject* value = PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data[n - 1]), Py_ssize_t(sizes[n - 1]));
        if (!key || !value || PyDict_SetItem(files, key, value) < 0)
            Py_CLEAR(files);
        Py_XDECREF(key);
        Py_XDECREF(value);
    }
    release(b);
    return files;
}

// ---------------------------------------------------------------------
// Reader: the entries of a file, one str at a time.

struct Reader {
    // Has to be the first member: the object pointers Python passes around are cast to Reader and
    // back. reader is null before it is opened and again once the last entry has been given.
    PyObject_HEAD
    zvdb_reader* reader;
    Bytes file;  // the file's buffer, held while the reader reads it in place
};

PyObject* readerNew(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"file", "length", nullptr};
    PyObject* file;
    int length;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "OO&:Reader", const_cast<char**>(keywords), &file,
                                     toLength, &length))
        return nullptr;
    Reader* self = reinterpret_cast<Reader*>(type->tp_alloc(type, 0));
    if (!self)
        return nullptr;
    // tp_alloc gave zeroed memory: no reader, no view.
    if (!getBytes(file, self->file, false, "file")) {
        Py_DECREF(self);
        return nullptr;
    }
    // A length out of range arrives here as 0 and is refused by the library, so BAD_LENGTH comes
    // from this status and not from the parsing of the arguments.
    zvdb_status status = zvdb_reader_new(&self->reader, self->file.data, self->file.size, length);
    if (status != ZVDB_OK) {
        Py_DECREF(self);
        return raiseStatus(status);
    }
    return reinterpret_cast<PyObject*>(self);
}

// The reader goes before the buffer it reads. The type is fetched first because obj is gone after
// tp_free; it is released last because an instance of a type made by PyType_FromSpec owns a
// reference to its type.
void readerDealloc(PyObject* obj)
{
    Reader* self = reinterpret_cast<Reader*>(obj);
    PyTypeObject* type = Py_TYPE(obj);
    zvdb_reader_free(self->reader);
    release(self->file);
    type->tp_free(obj);
    Py_DECREF(type);
}

// Returning null with no exception set is how an iterator tells Python that it is finished. The
// null reader remembers this, so further calls end at once as well. A null from asciiString is
// different: it comes with MemoryError set.
PyObject* readerNext(PyObject* obj)
{
    Reader* self = reinterpret_cast<Reader*>(obj);
    const char* text;
    size_t size;
    if (!self->reader || !zvdb_reader_next(self->reader, &text, &size)) {
        // Done: the file's buffer is given back at once.
        zvdb_reader_free(self->reader);
        self->reader = nullptr;
        release(self->file);
        return nullptr;
    }
    return asciiString(text, size);
}

// The first line of the text, closed by "--" and an empty line, is read by CPython as the
// signature for help() and inspect, and is left out of __doc__. It has to match the keywords in
// readerNew. The entry with 0 ends the table.
PyType_Slot readerSlots[] = {
    {Py_tp_doc, const_cast<char*>(
        "Reader(file, length)\n--\n\n"
        "The entries of a database file (bytes-like) of word length length, one\n"
        "str at a time, as an iterator: zvunpack's lines without their line end.\n"
        "The file is read in place, and held until the last entry is given.")},
    {Py_tp_new, reinterpret_cast<void*>(readerNew)},
    {Py_tp_dealloc, reinterpret_cast<void*>(readerDealloc)},
    {Py_tp_iter, reinterpret_cast<void*>(PyObject_SelfIter)},
    {Py_tp_iternext, reinterpret_cast<void*>(readerNext)},
    {0, nullptr},
};

// Without Py_TPFLAGS_BASETYPE the class cannot be subclassed from Python. This holds for Writer
// and Words too, whose specs have the same flags.
PyType_Spec readerSpec = {"zvdb.Reader", sizeof(Reader), 0, Py_TPFLAGS_DEFAULT, readerSlots};

// ---------------------------------------------------------------------
// Writer: one file, an entry at a time.

struct Writer {
    PyObject_HEAD
    zvdb_writer* writer;
};

// Follows the pattern of readerNew: the object is allocated first, so on a failed zvdb_writer_new
// the release of self runs writerDealloc on the null writer.
PyObject* writerNew(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"length", nullptr};
    int length;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O&:Writer", const_cast<char**>(keywords), toLength, &length))
        return nullptr;
    Writer* self = reinterpret_cast<Writer*>(type->tp_alloc(type, 0));
    if (!self)
        return nullptr;
    zvdb_status status = zvdb_writer_new(&self->writer, length);
    if (status != ZVDB_OK) {
        Py_DECREF(self);
        return raiseStatus(status);
    }
    return reinterpret_cast<PyObject*>(self);
}

void writerDealloc(PyObject* obj)
{
    PyTypeObject* type = Py_TYPE(obj);
    zvdb_writer_free(reinterpret_cast<Writer*>(obj)->writer);
    type->tp_free(obj);
    Py_DECREF(type);
}

// A refused entry raises the library's status and leaves the object usable, so a caller may catch
// the error and go on with the next entry. The input's buffer is held only for the call.
PyObject* writerAdd(PyObject* obj, PyObject* entry)
{
    Bytes b;
    if (!getBytes(entry, b, true, "entry"))
        return nullptr;
    zvdb_status status = zvdb_writer_add(reinterpret_cast<Writer*>(obj)->writer, b.data, b.size);
    release(b);
    return status == ZVDB_OK ? Py_NewRef(Py_None) : raiseStatus(status);
}

PyObject* writerFinish(PyObject* obj, PyObject*)
{
    zvdb_status status = zvdb_writer_finish(reinterpret_cast<Writer*>(obj)->writer);
    return status == ZVDB_OK ? Py_NewRef(Py_None) : raiseStatus(status);
}

// Copies the bytes into a new object, so a result taken early does not change when more entries
// are added. It may be called before finish(), which then gives the file as far as it has been
// written.
PyObject* writerBytes(PyObject* obj, PyObject*)
{
    size_t size;
    const unsigned char* data = zvdb_writer_bytes(reinterpret_cast<Writer*>(obj)->writer, &size);
    return PyBytes_FromStringAndSize(reinterpret_cast<const char*>(data), Py_ssize_t(size));
}

PyObject* writerExit(PyObject* obj, PyObject* const* args, Py_ssize_t nargs)
{
    // A block that ended without an exception finishes the file, unless
    // it was finished within; one that raised leaves it as it is.
    if (nargs >= 1 && args[0] == Py_None) {
        zvdb_status status = zvdb_writer_finish(reinterpret_cast<Writer*>(obj)->writer);
        if (status != ZVDB_OK && status != ZVDB_FINISHED)
            return raiseStatus(status);
    }
    // False tells Python not to swallow an exception that the block raised.
    Py_RETURN_FALSE;
}

// A METH_FASTCALL or keyword function has another signature than PyCFunction. The cast goes
// through void (*)(void) to keep compilers from warning of mismatched function types, and Python
// casts it back according to the flags. The flags must therefore agree with the function's real
// parameters.
PyMethodDef writerMethods[] = {
    {"add", writerAdd, METH_O,
     "add($self, entry, /)\n--\n\n"
     "Codes entry (str, taken as its UTF-8, or bytes-like, UTF-8 or ISO 8859-1;\n"
     "a line without its line end) as the next entry, as zvpack does. ZvdbError:\n"
     "FINISHED after finish(), TOO_LONG (more than 40 letters or 1022 bytes),\n"
     "NO_LETTERS, BAD_LENGTH (another number of letters than the writer's);\n"
     "a rejected entry writes nothing, and the writer goes on."},
    {"finish", writerFinish, METH_NOARGS,
     "finish($self, /)\n--\n\n"
     "Writes the closing byte where one is due; then the writer takes no more\n"
     "entries (ZvdbError FINISHED for a second finish)."},
    {"bytes", writerBytes, METH_NOARGS,
     "bytes($self, /)\n--\n\n"
     "The file written so far, as bytes: after finish(), zvpack's words.N."},
    {"__enter__", returnSelf, METH_NOARGS,
     "The writer itself."},
    {"__exit__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(writerExit)), METH_FASTCALL,
     "Finishes the file when the block ends without an exception (and was not\nfinished within)."},
    {nullptr, nullptr, 0, nullptr},
};

PyType_Slot writerSlots[] = {
    {Py_tp_doc, const_cast<char*>(
        "Writer(length)\n--\n\n"
        "A database file of word length length (1 to 40, else ZvdbError\n"
        "BAD_LENGTH), an entry at a time: add(entry) codes an entry as zvpack\n"
        "does, finish() writes the closing byte where one is due, bytes() gives\n"
        "the file. As a context manager, the end of the block finishes it.")},
    {Py_tp_new, reinterpret_cast<void*>(writerNew)},
    {Py_tp_dealloc, reinterpret_cast<void*>(writerDealloc)},
    {Py_tp_methods, writerMethods},
    {0, nullptr},
};

PyType_Spec writerSpec = {"zvdb.Writer", sizeof(Writer), 0, Py_TPFLAGS_DEFAULT, writerSlots};

// ---------------------------------------------------------------------
// Words: a word set over a database, for a game's questions.
//
// Questions that run without the GIL count themselves in busy (under the
// GIL), so that a close() meanwhile leaves the set to the last of them to
// free.

struct Words {
    PyObject_HEAD
    zvdb_words* words;
    // The number of calls now using words without the GIL. busy and closed are read and changed
    // only with the GIL held, so they need no lock. The set is freed when closed is true and busy
    // falls to 0, and words is null from then on.
    int busy;
    bool closed;
};

zvdb_words* openWords(Words* self)
{
    // closed is tested and not words, because a closed set may still be there for a search in
    // another thread. New questions are refused from the moment of close() on, even while the old
    // ones run.
    if (self->closed) {
        raiseStatus(ZVDB_FINISHED);
        return nullptr;
    }
    return self->words;
}

void leave(Words* self)
{
    // Needs the GIL. With one search running, busy is 1; close() raises it to 2 and its own leave
    // brings it to 1, so nothing is freed. The search's leave then reaches 0 with closed true and
    // frees the set.
    if (--self->busy == 0 && self->closed) {
        zvdb_words_free(self->words);
        self->words = nullptr;
    }
}

// The set's files from a dict of length to file bytes.
zvdb_status addFiles(zvdb_words* words, PyObject* files)
{
    PyObject *key, *value;
    Py_ssize_t at = 0;
    while (PyDict_Next(files, &at, &key, &value)) {
        int length;
        Bytes file;
        // No buffer is held when either call fails: getBytes leaves none behind. Since ZVDB_OK is
        // also returned here, the caller has to look at PyErr_Occurred() before it believes the
        // status.
        if (!toLength(key, &length) || !getBytes(value, file, false, "a file"))
            return ZVDB_OK;  // with the Python error set
        // Kept alive through the call: the dict's values are held by it, and
        // the buffer by the view.
        Py_INCREF(value);
        zvdb_status status;
        Py_BEGIN_ALLOW_THREADS
        status = zvdb_words_add_file(words, file.data, file.size, length);
        Py_END_ALLOW_THREADS
        release(file);
        Py_DECREF(value);
        if (status != ZVDB_OK)
            return status;
    }
    return ZVDB_OK;
}

PyObject* wordsNew(PyTypeObject* type, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"source", nullptr};
    PyObject* source;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O:Words", const_cast<char**>(keywords), &source))
        return nullptr;
    zvdb_words* words = nullptr;
    zvdb_status status;
    // The kind of source decides, in this order: a dict, then a path, then a buffer. A bytes
    // object is always taken as the archive's content and never as a path, although
    // PyUnicode_FSConverter would accept it. __fspath__ is looked up on the type, as os.fspath()
    // does.
    if (PyDict_Check(source)) {
        status = zvdb_words_new(&words);
        if (status == ZVDB_OK) {
            status = addFiles(words, source);
            // Tested before the status because addFiles reports a Python error with ZVDB_OK.
            // Without it a half-filled set would be returned with an exception pending.
            if (PyErr_Occurred()) {
                zvdb_words_free(words);
                return nullptr;
            }
        }
    } else if (PyUnicode_Check(source) || PyObject_HasAttrString(reinterpret_cast<PyObject*>(Py_TYPE(source)), "__fspath__")) {
        PyObject* path = nullptr;
        if (!PyUnicode_FSConverter(source, &path))
            return nullptr;
        int error = 0;
        Py_BEGIN_ALLOW_THREADS
        status = zvdb_words_open(&words, PyBytes_AS_STRING(path));
        // Saved straight after the call and before the GIL is taken again, so that nothing run in
        // between can change it. It is only used when the status is a failure.
        error = errno;
        Py_END_ALLOW_THREADS
        if (status != ZVDB_OK) {
            // The path is released after this call, since raiseStatus reads the file's name from
            // it.
            raiseStatus(status, error, PyBytes_AS_STRING(path));
            Py_DECREF(path);
            return nullptr;
        }
        Py_DECREF(path);
    } else if (PyObject_CheckBuffer(source)) {
        Bytes archive;
        if (!getBytes(source, archive, false, "an archive"))
            return nullptr;
        status = zvdb_words_new(&words);
        if (status == ZVDB_OK) {
            Py_BEGIN_ALLOW_THREADS
            status = zvdb_words_add_zip(words, archive.data, archive.size);
            Py_END_ALLOW_THREADS
        }
        // BAD_FILE is handled apart from the other failures because its message needs the archive
        // once more: zipDetail has to run before the buffer is released.
        if (status == ZVDB_BAD_FILE) {
            zvdb_words_free(words);
            raiseStatus(status, 0, nullptr, zipDetail(archive.data, archive.size));
            release(archive);
            return nullptr;
        }
        release(archive);
    } else {
        PyErr_Format(PyExc_TypeError,
                     "Words() takes a folder's or an archive's path, an archive's bytes or a dict of length to "
                     "file bytes, not %.200s",
                     Py_TYPE(source)->tp_name);
        return nullptr;
    }
    if (status != ZVDB_OK) {
        zvdb_words_free(words);
        return raiseStatus(status);
    }
    // The Python object is made last, when the set is complete, so no half-built Words ever
    // exists. The price is that a failure here has to free the set by hand.
    Words* self = reinterpret_cast<Words*>(type->tp_alloc(type, 0));
    if (!self) {
        zvdb_words_free(words);
        return nullptr;
    }
    self->words = words;
    self->busy = 0;
    self->closed = false;
    return reinterpret_cast<PyObject*>(self);
}

// No search can be running at this point, as the caller of one holds a reference to the object.
// After a close() words is null already.
void wordsDealloc(PyObject* obj)
{
    PyTypeObject* type = Py_TYPE(obj);
    zvdb_words_free(reinterpret_cast<Words*>(obj)->words);
    type->tp_free(obj);
    Py_DECREF(type);
}

PyObject* wordsClose(PyObject* obj, PyObject*)
{
    Words* self = reinterpret_cast<Words*>(obj);
    // A second close() does nothing. The first one counts itself as a question and leaves at once,
    // so that leave is the only place to decide: with no search running, busy goes from 0 to 1 and
    // back, and the set is freed now.
    if (!self->closed) {
        self->closed = true;
        self->busy++;
        leave(self);
    }
    Py_RETURN_NONE;
}

PyObject* wordsExit(PyObject* obj, PyObject* const*, Py_ssize_t)
{
    wordsClose(obj, nullptr);
    Py_RETURN_FALSE;
}

// Python calls this for len() and also for the truth of the object, so a set without entries is
// false. The -1 for a closed set comes with the exception that openWords raised.
Py_ssize_t wordsLen(PyObject* obj)
{
    zvdb_words* words = openWords(reinterpret_cast<Words*>(obj));
    return words ? Py_ssize_t(zvdb_words_count(words, 0)) : -1;
}

PyObject* wordsCount(PyObject* obj, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"length", nullptr};
    PyObject* given = nullptr;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "|O:count", const_cast<char**>(keywords), &given))
        return nullptr;
    // Length 0 (or none given) counts every length; one outside 0..40 has
    // no entry, also beyond an int.
    long length = 0;
    // toLength cannot be used here: it turns a length out of range into 0, which for this function
    // means all lengths, so count(41) would give the total. Such a length becomes -1 instead and
    // is answered with 0 below.
    if (given) {
        if (!PyLong_Check(given)) {
            PyErr_Format(PyExc_TypeError, "a length must be an int, not %.200s", Py_TYPE(given)->tp_name);
            return nullptr;
        }
        int overflow;
        length = PyLong_AsLongAndOverflow(given, &overflow);
        if (length == -1 && PyErr_Occurred())
            return nullptr;
        if (overflow || length < 0 || length > ZVDB_MAX_LENGTH)
            length = -1;
    }
    // Asked even when the answer is 0 whatever the set holds, so that a closed set raises FINISHED
    // for every length.
    zvdb_words* words = openWords(reinterpret_cast<Words*>(obj));
    if (!words)
        return nullptr;
    return PyLong_FromSize_t(length < 0 ? 0 : zvdb_words_count(words, int(length)));
}

PyObject* wordsGet(PyObject* obj, PyObject* const* args, Py_ssize_t nargs)
{
    int length;
    if (nargs != 2) {
        PyErr_Format(PyExc_TypeError, "get() takes 2 arguments (length, index), %zd given", nargs);
        return nullptr;
    }
    if (!toLength(args[0], &length))
        return nullptr;
    if (!PyLong_Check(args[1])) {
        PyErr_Format(PyExc_TypeError, "an index must be an int, not %.200s", Py_TYPE(args[1])->tp_name);
        return nullptr;
    }
    int overflow;
    long long index = PyLong_AsLongLongAndOverflow(args[1], &overflow);
    if (index == -1 && PyErr_Occurred())
        return nullptr;
    zvdb_words* words = openWords(reinterpret_cast<Words*>(obj));
    if (!words)
        return nullptr;
    const char* text;
    size_t size;
    // A negative index does not count from the end as in a list: get(5, -1) is an IndexError. The
    // tests stand before the library's call because size_t(index) would turn -1 into a huge
    // number. An index beyond a long long raises nothing while it is read and ends here as well.
    if (overflow || index < 0 || length == 0 || !zvdb_words_get(words, length, size_t(index), &text, &size)) {
        PyErr_SetString(PyExc_IndexError, "no entry of that length at that index");
        return nullptr;
    }
    return asciiString(text, size);
}

// 1, 0, or -1 with an error.
int containsWith(PyObject* obj, PyObject* word, int match)
{
    zvdb_words* words = openWords(reinterpret_cast<Words*>(obj));
    if (!words)
        return -1;
    Bytes b;
    if (!getBytes(word, b, true, "word"))
        return -1;
    // Called with the GIL held, so a close() in another thread cannot come in during this call and
    // busy is not counted, unlike in search.
    int found = zvdb_words_contains(words, b.data, b.size, match);
    release(b);
    return found;
}

// The in operator. A value that is neither str nor bytes-like raises TypeError, where a list or a
// dict would answer False.
int wordsIn(PyObject* obj, PyObject* word)
{
    return containsWith(obj, word, ZVDB_ANY_CASE);
}

PyObject* wordsContains(PyObject* obj, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"word", "match", nullptr};
    PyObject* word;
    const char* match = "case";
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|s:contains", const_cast<char**>(keywords), &word, &match))
        return nullptr;
    int how;
    // The names are compared exactly, so "Case" is refused. how is set on each path that goes on;
    // the last branch returns.
    if (!strcmp(match, "exact"))
        how = ZVDB_EXACT;
    else if (!strcmp(match, "case"))
        how = ZVDB_ANY_CASE;
    else if (!strcmp(match, "letters"))
        how = ZVDB_LETTERS;
    else {
        PyErr_Format(PyExc_ValueError, "match must be 'exact', 'case' or 'letters', not '%s'", match);
        return nullptr;
    }
    int found = containsWith(obj, word, how);
    return found < 0 ? nullptr : PyBool_FromLong(found);
}

// A search of the set run without the GIL: ask(found) makes the library's
// call with collect, on the argument's bytes (held until it returns).
template <class Ask>
PyObject* search(Words* self, Bytes& argument, Ask ask)
{
    Found found;
    // Counted while the GIL is still held, so there is no moment in which a close() could free the
    // set between this and the search. Each busy++ needs its leave once the GIL is back.
    self->busy++;
    Py_BEGIN_ALLOW_THREADS
    ask(found);
    Py_END_ALLOW_THREADS
    leave(self);
    // By now leave may have freed the set, which does no harm: found holds copies of the texts.
    // The list is made last because it needs the GIL and nothing else.
    release(argument);
    return foundList(found);
}

PyObject* wordsMatch(PyObject* obj, PyObject* pattern)
{
    Words* self = reinterpret_cast<Words*>(obj);
    zvdb_words* words = openWords(self);
    Bytes b;
    // words is tested first, so that a closed set keeps its FINISHED error and no buffer is taken
    // that would have to be released.
    if (!words || !getBytes(pattern, b, true, "pattern"))
        return nullptr;
    return search(self, b, [&](Found& found) { zvdb_words_match_n(words, b.data, b.size, collect, &found); });
}

PyObject* wordsAnagrams(PyObject* obj, PyObject* args, PyObject* kwargs)
{
    static const char* keywords[] = {"letters", "blanks", "whole", nullptr};
    PyObject* letters;
    int blanks = 0, whole = 1;
    if (!PyArg_ParseTupleAndKeywords(args, kwargs, "O|ip:anagrams", const_cast<char**>(keywords), &letters, &blanks,
                                     &whole))
        return nullptr;
    if (blanks < 0) {
        PyErr_SetString(PyExc_ValueError, "blanks must be 0 or more");
        return nullptr;
    }
    Words* self = reinterpret_cast<Words*>(obj);
    zvdb_words* words = openWords(self);
    Bytes b;
    if (!words || !getBytes(letters, b, true, "letters"))
        return nullptr;
    // A '?' among the letters is one more blank, as zvfind takes it (the
    // set leaves it out with every other character that is not a letter).
    for (size_t i = 0; i < b.size; ++i)
        blanks += b.data[i] == '?' && blanks < INT_MAX;
    return search(self, b, [&](Found& found) {
        zvdb_words_anagrams_n(words, b.data, b.size, blanks, whole, collect, &found);
    });
}

PyObject* wordsLengths(PyObject* obj, PyObject*)
{
    zvdb_words* words = openWords(reinterpret_cast<Words*>(obj));
    if (!words)
        return nullptr;
    PyObject* list = PyList_New(0);
    for (int n = 1; list && n <= ZVDB_MAX_LENGTH; n++) {
        // Asks for the count of each length in turn, so the result is in increasing order. A set
        // without entries gives an empty list and no error.
        if (!zvdb_words_count(words, n))
            continue;
        PyObject* value = PyLong_FromLong(n);
        if (!value || PyList_Append(list, value) < 0)
            Py_CLEAR(list);
        Py_XDECREF(value);
    }
    return list;
}

PyMethodDef wordsMethods[] = {
    {"count", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wordsCount)),
     METH_VARARGS | METH_KEYWORDS,
     "count($self, /, length=0)\n--\n\n"
     "The entries of that length, duplicates too; count() (or length 0): of\n"
     "all lengths; 0 for a length outside 1 to 40."},
    {"get", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wordsGet)), METH_FASTCALL,
     "get($self, length, index, /)\n--\n\n"
     "The entry at index (from 0) of that length in file order: zvunpack's line\n"
     "index + 1. IndexError past the end, or for a length without entries."},
    {"contains", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wordsContains)),
     METH_VARARGS | METH_KEYWORDS,
     "contains($self, /, word, match='case')\n--\n\n"
     "Whether word (str or bytes-like), folded as fold() folds it, is an entry:\n"
     "match 'exact' (case and modifiers as the entry's), 'case' (the default,\n"
     "case aside) or 'letters' (the letters alone: case, spaces, apostrophes\n"
     "and hyphens aside). `word in words` is contains(word)."},
    {"match", wordsMatch, METH_O,
     "match($self, pattern, /)\n--\n\n"
     "The entries that fit a crossword pattern, a letter or ? (any letter) a\n"
     "square, case aside; an entry's spaces, apostrophes and hyphens take no\n"
     "square, so \"rock 'n' roll\" fits 'r??kn?o?l'. A pattern of anything\n"
     "else, or of more than 40 squares, fits nothing. Each distinct text once,\n"
     "in file order."},
    {"anagrams", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wordsAnagrams)),
     METH_VARARGS | METH_KEYWORDS,
     "anagrams($self, /, letters, blanks=0, whole=True)\n--\n\n"
     "The entries of exactly those letters (case and accents aside, anything\n"
     "else left out; a ? is one more blank) and blanks more that any letter\n"
     "fills. With whole=False, a rack: the entries made from some of them, the\n"
     "longest first. Each distinct text once, length by length, in file order\n"
     "within a length."},
    {"lengths", wordsLengths, METH_NOARGS,
     "lengths($self, /)\n--\n\nThe word lengths that have entries, in increasing order."},
    {"close", wordsClose, METH_NOARGS,
     "close($self, /)\n--\n\n"
     "Frees the set now (else when it is collected); a question after it is\n"
     "ZvdbError FINISHED. Questions running in other threads finish first."},
    {"__enter__", returnSelf, METH_NOARGS,
     "The set itself."},
    {"__exit__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(wordsExit)), METH_FASTCALL,
     "Closes the set."},
    {nullptr, nullptr, 0, nullptr},
};

// len() and in come from the two sequence slots at the end. There is no slot for iteration or
// indexing, so a loop over a Words raises TypeError; entries are reached with get().
PyType_Slot wordsSlots[] = {
    {Py_tp_doc, const_cast<char*>(
        "Words(source)\n--\n\n"
        "A word set over a database, indexed once, for the questions a game asks.\n"
        "source: a folder's path (str or os.PathLike) holding words.1 ... words.40\n"
        "(a missing length is empty), an archive's path or bytes (pack_zip(),\n"
        "zvpack --zip; verified: ZvdbError BAD_FILE), or a dict of length to the\n"
        "bytes of words.N, as pack() gives it. The set holds each file's text once.\n\n"
        "- len(words), count(length=0): the entries of that length, duplicates\n"
        "  too; of all lengths without one.\n"
        "- get(length, index): the entry at index (from 0) in file order,\n"
        "  zvunpack's line index + 1.\n"
        "- word in words, contains(word, match='case'): whether the word, folded\n"
        "  as fold() folds it, is an entry: 'exact' (case and modifiers as the\n"
        "  entry's), 'case' (case aside) or 'letters' (the letters alone: case,\n"
        "  spaces, apostrophes and hyphens aside).\n"
        "- match(pattern): the entries that fit a crossword pattern, a letter or\n"
        "  ? (any letter) a square, case aside; spaces, apostrophes and hyphens\n"
        "  take no square, so \"rock 'n' roll\" fits 'r??kn?o?l'.\n"
        "- anagrams(letters, blanks=0, whole=True): the entries of exactly those\n"
        "  letters (case and accents aside) and blanks more; whole=False, a rack:\n"
        "  the entries made from some of them, the longest first.\n"
        "- match and anagrams give each distinct text once, length by length, in\n"
        "  file order within a length, as a list of str.\n"
        "- lengths(): the lengths that have entries.\n\n"
        "A context manager: the end of the block closes it (close()). Once built,\n"
        "any number of threads may ask it at once; match and anagrams run without\n"
        "the GIL.")},
    {Py_tp_new, reinterpret_cast<void*>(wordsNew)},
    {Py_tp_dealloc, reinterpret_cast<void*>(wordsDealloc)},
    {Py_tp_methods, wordsMethods},
    {Py_sq_length, reinterpret_cast<void*>(wordsLen)},
    {Py_sq_contains, reinterpret_cast<void*>(wordsIn)},
    {0, nullptr},
};

PyType_Spec wordsSpec = {"zvdb.Words", sizeof(Words), 0, Py_TPFLAGS_DEFAULT, wordsSlots};

// ---------------------------------------------------------------------

PyMethodDef functions[] = {
    {"pack", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(pack)), METH_VARARGS | METH_KEYWORDS,
     "pack(list, *, spell_out=False)\n--\n\n"
     "zvpack's files for a word list (a str, taken as its UTF-8, or bytes-like,\n"
     "UTF-8 or ISO 8859-1): a dict of length to the bytes of words.N, for each\n"
     "length with an entry. The list is read as zvpack reads it: carriage\n"
     "returns dropped, a Ctrl-Z ends it, lines of more than 1022 bytes and\n"
     "entries of more than 40 letters left out, and lines without a letter;\n"
     "spell_out=True spells out as zvpack --spell-out. ZvdbError WIDE_TEXT for\n"
     "a list in UTF-16 or UTF-32."},
    {"pack_zip", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(packZip)),
     METH_VARARGS | METH_KEYWORDS,
     "pack_zip(list, *, spell_out=False)\n--\n\n"
     "pack()'s files as one database archive (a zip of words.N, each stored as\n"
     "it is): the bytes zvpack --zip writes."},
    {"read_zip", readZip, METH_O,
     "read_zip(archive, /)\n--\n\n"
     "The files of a database archive (bytes-like), verified (its structure,\n"
     "each entry's name, method, sizes and CRC-32): a dict of length to the\n"
     "bytes of words.N. ZvdbError BAD_FILE, saying what was wrong, for anything\n"
     "else."},
    {"fold", fold, METH_O,
     "fold(entry, /)\n--\n\n"
     "The text entry (str, or bytes-like in UTF-8 or ISO 8859-1) reads back as\n"
     "once packed: 'Crème' as 'Creme', 'don’t' as \"don't\"; the form in which to\n"
     "ask for a player's input. ZvdbError TOO_LONG (more than 40 letters or\n"
     "1022 bytes), NO_LETTERS."},
    {"letters", letters, METH_O,
     "letters(entry, /)\n--\n\n"
     "The number of letters zvpack counts in entry: the word length of the file\n"
     "it belongs in; 0 for none, above 40 for a long entry."},
    {"spell_out", spellOut, METH_O,
     "spell_out(entry, /)\n--\n\n"
     "entry with the letters that have no base letter spelt out, which the fold\n"
     "would drop: ß as ss, Æ æ as AE ae, Þ þ as TH th. A str gives a str; bytes\n"
     "give bytes, spelt as ISO 8859-1 or as UTF-8 as the library tells the two\n"
     "apart (the whole text at once)."},
    {"length_from_name", lengthFromName, METH_O,
     "length_from_name(name, /)\n--\n\n"
     "The word length a file's name (str, bytes or os.PathLike) gives, as\n"
     "zvunpack takes it: the number after the last full stop, 1 to 40; else 0."},
    {"decode", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(decode)), METH_FASTCALL,
     "decode(file, length, /)\n--\n\n"
     "The entries of a database file (bytes-like) of word length length, as a\n"
     "list of str: zvunpack's lines without their line end."},
    {"decode_text", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(decodeText)), METH_FASTCALL,
     "decode_text(file, length, /)\n--\n\n"
     "Every entry of a database file, each followed by '\\n': zvunpack's output,\n"
     "as one str."},
    {"decode_bytes", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)(void)>(decodeBytes)), METH_FASTCALL,
     "decode_bytes(file, length, /)\n--\n\n"
     "decode_text()'s text as bytes (ASCII), the fastest, for writing out."},
    {nullptr, nullptr, 0, nullptr},
};

// The size of -1 says that the module keeps its state in global variables, here zvdbError, and so
// cannot be set up separately for each subinterpreter.
PyModuleDef moduleDef = {
    PyModuleDef_HEAD_INIT, "zvdb._zvdb",
    "libzvdb, the word database of zvpack and zvunpack, for Python (see the package zvdb).", -1, functions,
    nullptr, nullptr, nullptr, nullptr,
};

int addType(PyObject* module, PyType_Spec* spec, const char* name)
{
    // PyModule_AddObjectRef takes its own reference whether or not the type is needed elsewhere,
    // so the one from PyType_FromSpec is dropped on success and on failure.
    PyObject* type = PyType_FromSpec(spec);
    if (!type)
        return -1;
    int rc = PyModule_AddObjectRef(module, name, type);
    Py_DECREF(type);
    return rc;
}

} // namespace zvpy

// The name is fixed: Python looks for PyInit_ followed by the last part of the module's name,
// _zvdb, which gives the two underscores.
PyMODINIT_FUNC PyInit__zvdb(void)
{
    using namespace zvpy;
    PyObject* module = PyModule_Create(&moduleDef);
    if (!module)
        return nullptr;
    zvdbError = PyErr_NewExceptionWithDoc(
        "zvdb.ZvdbError",
        "A status of the library: .status is its name without ZVDB_ ('BAD_LENGTH',\n"
        "'NO_LETTERS', 'TOO_LONG', 'FINISHED', 'NO_MEMORY', 'READ_ERROR',\n"
        "'BAD_FILE', 'WIDE_TEXT'),\n"
        "the message its line of English. A READ_ERROR has .errno and .filename.",
        nullptr, nullptr);
    // A chain of steps that stops at the first failure, each leaving a Python exception set. The
    // module is then dropped and null returned, which makes the import raise that exception. The
    // exception class comes first, as the methods of the types raise it.
    if (!zvdbError || PyModule_AddObjectRef(module, "ZvdbError", zvdbError) < 0
        || PyModule_AddStringConstant(module, "__version__", zvdb_version()) < 0
        || PyModule_AddIntConstant(module, "MAX_LENGTH", ZVDB_MAX_LENGTH) < 0
        || addType(module, &readerSpec, "Reader") < 0 || addType(module, &writerSpec, "Writer") < 0
        || addType(module, &wordsSpec, "Words") < 0) {
        Py_DECREF(module);
        return nullptr;
    }
    return module;
}
