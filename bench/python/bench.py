#!/usr/bin/env python3
"""The Python module beside what a Python user writes by hand, on Debian's
wamerican-insane: the four comparisons below, each in alternating rounds
(A, B, A, B, ...), the ratio A/B taken pair by pair and its median
printed with the medians of A and B. Run by hand, never by a test:

    cmake --build build && PYTHONPATH=build/python python3 bench/python/bench.py [ROUNDS]

  Words(folder)      vs reading the list and building a set of its entries
                        folded by hand (NFD, combining marks dropped, lower
                        case)                                 target <= 0.05
  word in words      vs that fold and a lookup in the set     target <= 0.25
  match('??a?e')     vs a compiled regular expression over the folded
                        entries of five letters               target <= 0.05
  decode_text(words.11) vs gzip.decompress of its text (level 6) and
                        .decode('latin-1')                    target <= 0.5
"""
import gzip
import os
import re
import statistics
import sys
import tempfile
import time
import unicodedata

import zvdb

LIST = "/usr/share/dict/american-english-insane"


def fold_by_hand(word):
    return "".join(c for c in unicodedata.normalize("NFD", word) if not unicodedata.combining(c)).lower()


def set_by_hand(path):
    with open(path, encoding="utf-8") as f:
        return {fold_by_hand(line.rstrip("\n")) for line in f}


def timed(call):
    start = time.perf_counter()
    call()
    return time.perf_counter() - start


def compare(name, target, a, b, rounds, per=1):
    times_a, times_b, ratios = [], [], []
    for _ in range(rounds):
        ta, tb = timed(a), timed(b)
        times_a.append(ta / per)
        times_b.append(tb / per)
        ratios.append(ta / tb)
    ma, mb, r = statistics.median(times_a), statistics.median(times_b), statistics.median(ratios)
    unit, scale = ("µs", 1e6) if mb < 1e-3 else ("ms", 1e3)
    print(f"| {name} | {ma * scale:.3g} {unit} | {mb * scale:.3g} {unit} | {r:.3f} | {target} | "
          f"{'met' if r <= target else 'NOT met'} |")
    return r


def main():
    rounds = int(sys.argv[1]) if len(sys.argv) > 1 else 7
    if not os.path.exists(LIST):
        sys.exit(f"bench: {LIST} is missing (Debian: wamerican-insane)")
    data = open(LIST, "rb").read()
    with tempfile.TemporaryDirectory() as folder:
        files = zvdb.pack(data)
        for length, file in files.items():
            with open(os.path.join(folder, f"words.{length}"), "wb") as f:
                f.write(file)
        words = zvdb.Words(folder)
        by_hand = set_by_hand(LIST)
        print(f"{LIST}: {len(words)} entries, {len(data)} bytes; zvdb {zvdb.__version__}, "
              f"Python {sys.version.split()[0]}, {rounds} rounds")
        print("| comparison | zvdb (A) | by hand (B) | A/B (median) | target | |")
        print("| --- | --- | --- | --- | --- | --- |")
        compare("`Words(folder)` vs list read, NFD-folded set built", 0.05,
                lambda: zvdb.Words(folder), lambda: set_by_hand(LIST), rounds)

        # Words of the list as a player types them: its own lines, every
        # tenth in capitals, and some that are no entry.
        lines = data.decode("utf-8").splitlines()
        asked = [w.upper() if i % 10 == 0 else w for i, w in enumerate(lines[::7])] + ["zzyzzyva", "Crèmes"] * 100

        def in_words():
            for w in asked:
                w in words

        def in_set():
            for w in asked:
                fold_by_hand(w) in by_hand

        compare("`word in words` vs fold + set lookup (per word)", 0.25, in_words, in_set, rounds, per=len(asked))
        # What bounds it beside the library's own lookup: Python's loop over
        # the words, each looked up in an empty set.
        empty = set()

        def in_empty():
            for w in asked:
                w in empty

        floor = statistics.median(timed(in_empty) for _ in range(rounds)) / len(asked)

        five = [w for w in by_hand if len(w) == 5]
        pattern = re.compile("..a.e")
        compare("`match('??a?e')` vs compiled regex over the 5-letter entries", 0.05,
                lambda: words.match("??a?e"), lambda: [w for w in five if pattern.fullmatch(w)], rounds)

        file11 = files[11]
        text = zvdb.decode_bytes(file11, 11)
        packed = gzip.compress(text, 6)
        compare("`decode_text(words.11)` vs `gzip.decompress` + `.decode('latin-1')`", 0.5,
                lambda: zvdb.decode_text(file11, 11), lambda: gzip.decompress(packed).decode("latin-1"), rounds)
        print(f"words.11: {len(file11)} bytes, {len(text)} bytes of text, {len(packed)} gzipped; "
              f"word in words: Python's loop with a lookup in an empty set takes {floor * 1e9:.0f} ns a word")


if __name__ == "__main__":
    main()
