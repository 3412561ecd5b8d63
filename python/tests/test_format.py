"""The format's bytes, every status, and arguments of the wrong type or
value, through the module alone."""
import io
import os
import pathlib
import random
import subprocess
import sys
import warnings

import zipfile

import pytest
import zvdb

# The examples of zvdb(5): entries of one length, and the file they make.
VECTORS = [
    (5, ["apple", "apply", "ample", "Apple"], "00 78 78 58 20 c4 61 22 d8 79"),
    (4, ["can't"], "10 00 68 d0 98"),
    (8, ["Jean-Paul"], "d8 48 20 00 68 e0 d8 78 00 a0 58"),
    (2, ["ab"] * 5, "00 08 0f"),
    (2, ["ab"] * 6, "00 08 0f 00"),
    (2, ["ab"] * 3, "00 08 02"),
    (1, ["a"] * 3, "00 01"),
    (6, ["polish", "Polish"], "78 70 58 40 90 38 d8 78"),
]


@pytest.mark.parametrize("length, entries, file", VECTORS)
def test_vectors(length, entries, file):
    data = bytes.fromhex(file)
    with zvdb.Writer(length) as w:
        for entry in entries:
            w.add(entry)
    assert w.bytes() == data
    assert zvdb.decode(data, length) == entries
    assert list(zvdb.Reader(data, length)) == entries
    text = "".join(e + "\n" for e in entries)
    assert zvdb.decode_text(data, length) == text
    assert zvdb.decode_bytes(data, length) == text.encode()
    # Every bytes-like object is read as its bytes.
    for like in (bytearray(data), memoryview(data), memoryview(b"xx" + data)[2:]):
        assert zvdb.decode(like, length) == entries
    assert zvdb.decode(b"", length) == [] and zvdb.decode_text(b"", length) == ""


def test_pack_of_the_vectors():
    for length, entries, file in VECTORS:
        text = "".join(e + "\n" for e in entries)
        assert zvdb.pack(text) == {length: bytes.fromhex(file)}
        assert zvdb.pack(text.encode()) == zvdb.pack(memoryview(text.encode("latin-1")))
    assert zvdb.pack("apple\r\napply\nAPPLE\x1acafe\n") == {5: zvdb.pack("apple\napply\nAPPLE\n")[5]}
    assert zvdb.pack("a" * 41 + "\n" + "b" * 1023 + "\n123\n\n") == {}
    assert zvdb.pack("Straße", spell_out=True) == zvdb.pack("Strasse")
    assert zvdb.pack("Straße") == zvdb.pack("Strae")


def test_archives():
    text = "apple\napply\nample\nApple\ncan't\nab\n"
    files, archive = zvdb.pack(text), zvdb.pack_zip(text)
    assert zvdb.read_zip(archive) == files and zvdb.read_zip(memoryview(archive)) == files
    # Python's zipfile reads it: each words.N stored, in increasing length.
    with zipfile.ZipFile(io.BytesIO(archive)) as z:
        assert z.testzip() is None
        assert [(i.filename, i.compress_type) for i in z.infolist()] == \
            [("words.2", 0), ("words.4", 0), ("words.5", 0)]
        assert {int(i.filename[6:]): z.read(i) for i in z.infolist()} == files
    assert zvdb.pack_zip(text, spell_out=True) == archive and zvdb.pack_zip("") == zvdb.pack_zip("123\n")
    assert zvdb.read_zip(zvdb.pack_zip("")) == {}
    words = zvdb.Words(archive)
    assert words.match("a??le") == ["apple", "ample", "Apple"] and len(words) == len(zvdb.Words(files))


def damaged_archives():
    good = zvdb.pack_zip("apple\napply\nab\n")
    flipped = bytearray(good)
    flipped[40] ^= 1  # a byte of words.2's
    compressed = io.BytesIO()
    with zipfile.ZipFile(compressed, "w", zipfile.ZIP_DEFLATED) as z:
        z.writestr("words.5", zvdb.pack("apple\n")[5])
    misnamed = io.BytesIO()
    with zipfile.ZipFile(misnamed, "w") as z:
        z.writestr("words.41", b"\0")
    twice = io.BytesIO()
    with zipfile.ZipFile(twice, "w") as z, warnings.catch_warnings():
        warnings.simplefilter("ignore")  # zipfile's: "Duplicate name"
        z.writestr("words.1", b"\0")
        z.writestr("words.1", b"\0")
    return {"empty": b"", "html": b"<!doctype html><html></html>\n", "random": random.Random(7).randbytes(300),
            "cut short": good[:-1], "flipped": bytes(flipped), "compressed": compressed.getvalue(),
            "misnamed": misnamed.getvalue(), "duplicate": twice.getvalue()}


@pytest.mark.parametrize("kind", damaged_archives())
def test_damaged_archives(kind, tmp_path):
    data = damaged_archives()[kind]
    for read in (zvdb.read_zip, zvdb.Words):
        with pytest.raises(zvdb.ZvdbError) as raised:
            read(data)
        assert raised.value.status == "BAD_FILE" and str(raised.value).startswith("not a database archive")
    # A file by its path: an archive by its content, whatever its name.
    (tmp_path / "words.5").write_bytes(data)
    with pytest.raises(zvdb.ZvdbError) as raised:
        zvdb.Words(tmp_path / "words.5")
    assert raised.value.status == "BAD_FILE"


def test_words_of_the_vectors():
    words = zvdb.Words({5: bytes.fromhex(VECTORS[0][2]), 4: bytes.fromhex(VECTORS[1][2])})
    assert (len(words), words.count(), words.count(5), words.count(4), words.count(3)) == (5, 5, 4, 1, 0)
    assert [words.get(5, i) for i in range(4)] == VECTORS[0][1]
    assert words.lengths() == [4, 5]
    assert "APPLE" in words and "Apple" in words and b"apply" in words and "pears" not in words
    assert words.contains("APPLE", match="exact") is False
    assert words.contains("Apple", match="exact") is True
    assert words.contains("cant", match="letters") and not words.contains("cant")
    assert words.match("a??le") == ["apple", "ample", "Apple"]
    assert words.match(b"A??LE") == ["apple", "ample", "Apple"]
    assert words.anagrams("lppa", blanks=1) == ["apple", "apply", "Apple"]
    assert words.anagrams("lppa?") == ["apple", "apply", "Apple"]
    assert words.anagrams("pelpactn", whole=False) == ["apple", "Apple", "can't"]
    with pytest.raises(IndexError):
        words.get(5, 4)
    with pytest.raises(IndexError):
        words.get(5, -1)
    with words:
        pass
    with pytest.raises(zvdb.ZvdbError) as raised:
        words.match("a??le")
    assert raised.value.status == "FINISHED"
    words.close()


def test_entries():
    assert zvdb.fold("Crème") == "Creme" and zvdb.fold("don’t") == "don't"
    assert zvdb.fold("Crème".encode("latin-1")) == "Creme"
    assert zvdb.spell_out("Straße") == "Strasse"
    assert zvdb.spell_out("Ærø".encode("latin-1")) == "AErø".encode("latin-1")
    assert zvdb.spell_out("Þór".encode()) == "THór".encode()
    assert zvdb.letters("rock 'n' roll") == 9 and zvdb.letters("1234") == 0 and zvdb.letters("a" * 41) == 41
    assert zvdb.length_from_name("words.11") == 11
    assert zvdb.length_from_name(pathlib.Path("db/words.40")) == 40
    assert zvdb.length_from_name(b"words.41") == 0 and zvdb.length_from_name("words") == 0
    assert zvdb.__version__.count(".") == 2 and zvdb.MAX_LENGTH == 40


def status_of(call):
    with pytest.raises(zvdb.ZvdbError) as raised:
        call()
    return raised.value.status


def finished_twice():
    w = zvdb.Writer(3)
    w.finish()
    w.finish()


def added_after_finish():
    w = zvdb.Writer(3)
    w.finish()
    w.add("cat")


# Every status of the library that the module can meet, raised.
STATUSES = [
    ("BAD_LENGTH", lambda: zvdb.Writer(0)),
    ("BAD_LENGTH", lambda: zvdb.Writer(41)),
    ("BAD_LENGTH", lambda: zvdb.Writer(2**70)),
    ("BAD_LENGTH", lambda: zvdb.Writer(5).add("cat")),
    ("BAD_LENGTH", lambda: zvdb.decode(b"\0", 0)),
    ("BAD_LENGTH", lambda: zvdb.decode_text(b"\0", -1)),
    ("BAD_LENGTH", lambda: zvdb.decode_bytes(b"\0", 41)),
    ("BAD_LENGTH", lambda: zvdb.Reader(b"", 0)),
    ("BAD_LENGTH", lambda: zvdb.Words({0: b"\0"})),
    ("NO_LETTERS", lambda: zvdb.Writer(3).add("123")),
    ("NO_LETTERS", lambda: zvdb.fold("--")),
    ("TOO_LONG", lambda: zvdb.Writer(3).add("a" * 41)),
    ("TOO_LONG", lambda: zvdb.fold("a" * 41)),
    ("TOO_LONG", lambda: zvdb.fold("a" + " " * 1022)),
    ("FINISHED", finished_twice),
    ("FINISHED", added_after_finish),
    ("BAD_FILE", lambda: zvdb.read_zip(b"PK")),
    ("BAD_FILE", lambda: zvdb.Words(b"words.5")),
    ("WIDE_TEXT", lambda: zvdb.pack("\ufeffapple\n".encode("utf-16-le"))),
    ("WIDE_TEXT", lambda: zvdb.pack_zip("\ufeffapple\n".encode("utf-32"))),
]


@pytest.mark.parametrize("status, call", STATUSES)
def test_statuses(status, call):
    assert status_of(call) == status


def test_read_error(tmp_path):
    (tmp_path / "words.5").mkdir()  # a file that cannot be read
    with pytest.raises(zvdb.ZvdbError) as raised:
        zvdb.Words(tmp_path)
    assert raised.value.status == "READ_ERROR" and raised.value.errno == 21  # EISDIR
    assert raised.value.filename == str(tmp_path)
    assert isinstance(raised.value, Exception) and "could not" in str(raised.value)


def test_no_memory():
    # Under a real limit on the address space, a set that cannot copy its
    # file: the library's NO_MEMORY, raised.
    code = """
import resource, zvdb
data = bytes(64 << 20)
used = int(open('/proc/self/statm').read().split()[0]) * resource.getpagesize()
resource.setrlimit(resource.RLIMIT_AS, (used + (16 << 20), resource.RLIM_INFINITY))
try:
    zvdb.Words({40: data})
except zvdb.ZvdbError as e:
    print(e.status)
"""
    done = subprocess.run([sys.executable, "-c", code], stdout=subprocess.PIPE, check=True)
    assert done.stdout.decode().split() == ["NO_MEMORY"]


WORDS = zvdb.Words({5: bytes.fromhex(VECTORS[0][2])})

# Arguments of the wrong type (TypeError) or value (ValueError).
WRONG = [
    (TypeError, lambda: zvdb.decode("text", 5)),
    (TypeError, lambda: zvdb.decode(None, 5)),
    (TypeError, lambda: zvdb.decode(b"", "5")),
    (TypeError, lambda: zvdb.decode(b"", 5.0)),
    (TypeError, lambda: zvdb.decode(b"")),
    (TypeError, lambda: zvdb.decode_text([], 5)),
    (TypeError, lambda: zvdb.Reader("text", 5)),
    (TypeError, lambda: zvdb.Writer("5")),
    (TypeError, lambda: zvdb.Writer(5).add(5)),
    (TypeError, lambda: zvdb.fold(None)),
    (TypeError, lambda: zvdb.letters(3)),
    (TypeError, lambda: zvdb.spell_out(["a"])),
    (TypeError, lambda: zvdb.length_from_name(5)),
    (TypeError, lambda: zvdb.Words(5)),
    (TypeError, lambda: zvdb.Words({"5": b""})),
    (TypeError, lambda: zvdb.Words({5: "text"})),
    (TypeError, lambda: 5 in WORDS),
    (TypeError, lambda: WORDS.contains(None)),
    (TypeError, lambda: WORDS.contains("a", match=1)),
    (TypeError, lambda: WORDS.count("5")),
    (TypeError, lambda: WORDS.get("5", 0)),
    (TypeError, lambda: WORDS.get(5, "0")),
    (TypeError, lambda: WORDS.match(None)),
    (TypeError, lambda: WORDS.anagrams(5)),
    (TypeError, lambda: WORDS.anagrams("a", blanks="1")),
    (ValueError, lambda: WORDS.contains("a", match="any")),
    (ValueError, lambda: WORDS.anagrams("a", blanks=-1)),
    (TypeError, lambda: zvdb.pack(5)),
    (TypeError, lambda: zvdb.pack("apple", True)),
    (TypeError, lambda: zvdb.pack_zip(None)),
    (TypeError, lambda: zvdb.read_zip("PK")),
    (TypeError, lambda: zvdb.Words([b""])),
    (ValueError, lambda: zvdb.length_from_name("words\0.5")),
    (ValueError, lambda: zvdb.Words("db\0")),
    (ValueError, lambda: zvdb.fold("\udc80")),  # a lone surrogate has no UTF-8
]


@pytest.mark.parametrize("error, call", WRONG)
def test_wrong_arguments(error, call):
    with pytest.raises(error):
        call()


def test_answers_as_the_library_gives_them():
    assert WORDS.count(0) == 4 and WORDS.count(41) == 0 and WORDS.count(-1) == 0 and WORDS.count(2**70) == 0
    assert WORDS.match("") == [] and WORDS.match("a??l") == [] and WORDS.match("a?1le") == []
    assert WORDS.match("?" * 41) == [] and WORDS.anagrams("x" * 1023) == []
    assert WORDS.match("a?\0le") == [] and WORDS.anagrams(b"ap\0ple") == ["apple", "Apple"]
    with pytest.raises(IndexError):
        WORDS.get(41, 0)


def test_folder_as_path_like(sample_db):
    folder, files = sample_db
    for source in (str(folder), folder, os.fsencode(folder).decode()):
        assert len(zvdb.Words(source)) == len(zvdb.Words(files))


def test_stubs_name_what_the_module_has():
    import ast
    stubs = ast.parse(open(os.path.join(os.path.dirname(zvdb.__file__), "__init__.pyi")).read())
    names = {n.name for n in stubs.body if isinstance(n, (ast.FunctionDef, ast.ClassDef))}
    names |= {n.target.id for n in stubs.body if isinstance(n, ast.AnnAssign)}
    assert names == set(zvdb.__all__)
    for cls in (n for n in stubs.body if isinstance(n, ast.ClassDef)):
        methods = {m.name for m in cls.body if isinstance(m, ast.FunctionDef)} - {"__init__"}
        assert methods <= set(dir(getattr(zvdb, cls.name))), cls.name
