"""The module against the programs: what zvunpack prints, the files zvpack
writes, what zvfind finds, on the sample and on every Debian word list
installed."""
import os
import subprocess
import threading
from pathlib import Path

import pytest
import zvdb
from conftest import SAMPLE, debian_lists, program, zvfind, zvpack, zvunpack

# ZV_LISTS=sample (a sanitized build's): the sample alone.
SAMPLE_ONLY = os.environ.get("ZV_LISTS") == "sample"
LISTS = [SAMPLE] + ([] if SAMPLE_ONLY else debian_lists())
ENGLISH = [path for path in ("/usr/share/dict/american-english",) if os.path.exists(path) and not SAMPLE_ONLY]


@pytest.mark.parametrize("word_list", LISTS, ids=os.path.basename)
def test_decode_and_write_as_the_programs(word_list, tmp_path):
    files = zvpack(word_list, tmp_path)
    assert files or word_list != SAMPLE  # (a Cyrillic list has no entry)
    data = Path(word_list).read_bytes()
    assert zvdb.pack(data) == files
    archive = zvdb.pack_zip(memoryview(data))
    assert zvdb.read_zip(archive) == files
    subprocess.run([program("zvpack"), "--zip", str(tmp_path / "db.zip"), str(word_list)], check=True,
                   stderr=subprocess.DEVNULL)
    assert (tmp_path / "db.zip").read_bytes() == archive
    for length, data in files.items():
        text = zvunpack(tmp_path / f"words.{length}")
        assert zvdb.decode_bytes(data, length) == text
        assert zvdb.decode_text(memoryview(data), length) == text.decode("ascii")
        entries = zvdb.decode(data, length)
        assert entries == text.decode("ascii").splitlines()
        assert sum(1 for _ in zvdb.Reader(bytearray(data), length)) == len(entries)
        # What is read back packs to the same file.
        w = zvdb.Writer(length)
        for entry in entries:
            w.add(entry)
        w.finish()
        assert w.bytes() == data, f"words.{length}"


SPELT = [SAMPLE] + [path for path in ("/usr/share/dict/ngerman",) if os.path.exists(path) and not SAMPLE_ONLY]


@pytest.mark.parametrize("word_list", SPELT, ids=os.path.basename)
def test_pack_spelt_out_as_zvpack(word_list, tmp_path):
    files = zvpack(word_list, tmp_path, "--spell-out")
    assert zvdb.pack(Path(word_list).read_bytes(), spell_out=True) == files


@pytest.mark.parametrize("word_list", [SAMPLE] + ENGLISH, ids=os.path.basename)
def test_archive_as_zvpack_and_zvfind(word_list, tmp_path):
    archive = zvdb.pack_zip(Path(word_list).read_bytes())
    subprocess.run([program("zvpack"), "--zip", str(tmp_path / "db.zip"), str(word_list)], check=True,
                   stderr=subprocess.DEVNULL)
    assert (tmp_path / "db.zip").read_bytes() == archive
    for length, data in zvdb.read_zip(archive).items():
        printed = subprocess.run([program("zvunpack"), f"--zip={tmp_path / 'db.zip'}", f"words.{length}"],
                                 check=True, stdout=subprocess.PIPE).stdout
        assert zvdb.decode_bytes(data, length) == printed
    # The set of the archive answers as zvfind over its files, and over it.
    folder = tmp_path / "db"
    folder.mkdir()
    for length, data in zvdb.read_zip(archive).items():
        (folder / f"words.{length}").write_bytes(data)
    words = zvdb.Words(tmp_path / "db.zip")
    for args in find_cases():
        found, status = zvfind(*args, str(folder))
        assert ask(words, args) == found, args
        assert status == (0 if found else 1)
        assert zvfind(*args, str(tmp_path / "db.zip")) == (found, status), args


def find_cases():
    # Patterns, letters and racks that find something in the sample and in
    # an English list, and some that find nothing.
    return [
        ("a?p?e",), ("??a?e",), ("r??kn?o?l",), ("?????",), ("Z??",), ("q?????z",),
        ("--letters", "lppae"), ("--letters", "listen"), ("--letters", "ab"), ("--letters", "a?c?"),
        ("--rack", "aeinrst?"), ("--rack", "zebras"), ("--rack", "qqq"),
    ]


def ask(words, args):
    if args[0] == "--letters":
        return words.anagrams(args[1])
    if args[0] == "--rack":
        return words.anagrams(args[1], whole=False)
    return words.match(args[0])




@pytest.mark.parametrize("word_list", [SAMPLE] + ENGLISH, ids=os.path.basename)
def test_words_as_zvfind(word_list, tmp_path):
    files = zvpack(word_list, tmp_path)
    words = zvdb.Words(tmp_path)
    for args in find_cases():
        found, status = zvfind(*args, str(tmp_path))
        assert ask(words, args) == found, args
        assert status == (0 if found else 1)
    counts, _ = zvfind("--count", str(tmp_path))
    assert counts[-1] == f"all {len(words)}"
    assert [f"{n} {words.count(n)}" for n in words.lengths()] == counts[:-1]
    # The set of the dict of files is the folder's.
    again = zvdb.Words(files)
    assert [again.count(n) for n in range(41)] == [words.count(n) for n in range(41)]
    for word in ("apple", "APPLE", "Crème", "creme", "rock 'n' roll", "rocknroll", "zzzzz", "Apple", "don’t"):
        _, status = zvfind("--is", word, str(tmp_path))
        assert (word in words) == (status == 0), word
    for n in words.lengths():
        lines = zvunpack(tmp_path / f"words.{n}").decode("ascii").splitlines()
        assert [words.get(n, i) for i in range(words.count(n))] == lines


def test_threads_ask_one_set(tmp_path):
    word_list = ENGLISH[0] if ENGLISH else SAMPLE
    words = zvdb.Words(zvpack(word_list, tmp_path))
    questions = [("m", p) for p in ("??a?e", "a?p?e", "?????", "s????s")] + \
                [("a", "listen"), ("r", "aeinrst"), ("c", "apple"), ("c", "zzzz")]

    def answer(kind, arg):
        if kind == "m":
            return words.match(arg)
        if kind == "a":
            return words.anagrams(arg)
        if kind == "r":
            return words.anagrams(arg, whole=False)
        return arg in words

    want = [answer(*q) for q in questions]
    errors = []

    def run(offset):
        try:
            for i in range(40):
                q = (i + offset) % len(questions)
                if answer(*questions[q]) != want[q]:
                    errors.append(questions[q])
        except Exception as e:  # reported below, not lost in the thread
            errors.append(e)

    threads = [threading.Thread(target=run, args=(k,)) for k in range(8)]
    for t in threads:
        t.start()
    # A close meanwhile leaves the set to the questions running.
    for t in threads:
        t.join()
    assert errors == []
    closer = [threading.Thread(target=run, args=(k,)) for k in range(4)]
    for t in closer:
        t.start()
    words.close()
    for t in closer:
        t.join()
    assert all(isinstance(e, zvdb.ZvdbError) and e.status == "FINISHED" for e in errors)
