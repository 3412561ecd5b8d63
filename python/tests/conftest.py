"""What the tests of the module zvdb share: the programs they are held
against (zvpack, zvunpack, zvfind: $ZVPACK, $ZVUNPACK, $ZVFIND, as ctest
gives them, else those of build/), the sample and Debian's word lists."""
import glob
import os
import subprocess
from pathlib import Path

import pytest

SOURCE = Path(os.environ.get("ZV_SOURCE_DIR", Path(__file__).resolve().parents[2]))
SAMPLE = SOURCE / "data" / "sample.txt"


def program(name):
    path = os.environ.get(name.upper(), str(SOURCE / "build" / name))
    if not os.access(path, os.X_OK):
        pytest.skip(f"{name} not built ({path})")
    return path


def debian_lists():
    """Every word list of Debian's installed, once each (the links in
    /usr/share/dict name some twice)."""
    seen, lists = set(), []
    for path in sorted(glob.glob("/usr/share/dict/*")):
        real = os.path.realpath(path)
        if os.path.isfile(real) and not path.endswith((".txt", "README.select-wordlist")) and real not in seen:
            seen.add(real)
            lists.append(real)
    return lists


def zvpack(list_path, folder, *options):
    """zvpack's files for a list, packed into folder: a dict of length to
    bytes."""
    os.makedirs(folder, exist_ok=True)
    subprocess.run([program("zvpack"), *options, str(list_path)], cwd=folder, check=True,
                   stderr=subprocess.DEVNULL)
    return {int(name.rsplit(".", 1)[1]): Path(folder, name).read_bytes()
            for name in os.listdir(folder) if name.startswith("words.")}


def zvunpack(path):
    return subprocess.run([program("zvunpack"), str(path)], check=True, stdout=subprocess.PIPE).stdout


def zvfind(*args):
    """zvfind's lines and its status."""
    done = subprocess.run([program("zvfind"), *args], stdout=subprocess.PIPE)
    return done.stdout.decode("ascii").splitlines(), done.returncode


@pytest.fixture(scope="session")
def sample_db(tmp_path_factory):
    folder = tmp_path_factory.mktemp("sample")
    return folder, zvpack(SAMPLE, folder)
