"""zvdb: the word database of zvpack and zvunpack (zvtools), read and
written in Python: libzvdb compiled into the module, with the same bytes,
the same fold of accents and case, and the same statuses as the C library.

A database is one file per word length N, words.N, holding the entries of
N letters (a to z, accents taken off), their capitals, and the spaces,
apostrophes and hyphens between them.

    import zvdb
    w = zvdb.Writer(5)
    w.add('apple'); w.finish()
    w.bytes()                      # b'\\x00xxX ' (zvpack's words.5)
    zvdb.decode(w.bytes(), 5)      # ['apple']
    zvdb.fold('Crème')             # 'Creme'
    words = zvdb.Words('db')       # a word set over the folder db/
    'CAFÉ' in words                # folded, case aside
    words.match('a??le')           # ['apple', 'ample', 'Apple']

help(zvdb.Words) and the other names' help say the rest; a status of the
library is raised as ZvdbError, whose status is its name ('BAD_LENGTH').
"""
from ._zvdb import (
    MAX_LENGTH,
    Reader,
    Words,
    Writer,
    ZvdbError,
    __version__,
    decode,
    decode_bytes,
    decode_text,
    fold,
    length_from_name,
    letters,
    pack,
    pack_zip,
    read_zip,
    spell_out,
)

__all__ = [
    "MAX_LENGTH",
    "Reader",
    "Words",
    "Writer",
    "ZvdbError",
    "__version__",
    "decode",
    "decode_bytes",
    "decode_text",
    "fold",
    "length_from_name",
    "letters",
    "pack",
    "pack_zip",
    "read_zip",
    "spell_out",
]
