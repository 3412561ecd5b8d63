"""The module as a user installs it: scripts/wheel's wheel in a fresh venv,
and `pip install ./python` from a copy of the clone, both offline."""
import os
import shutil
import subprocess
import sys

import pytest
from conftest import SOURCE

pytestmark = pytest.mark.skipif(os.environ.get("ZV_INSTALL_TESTS") == "0",
                                reason="the install is tested in the build of the default options")

CHECK = """
import sys, zvdb
assert zvdb.__file__.startswith(sys.prefix), zvdb.__file__
w = zvdb.Writer(5)
for e in ['apple', 'apply', 'ample', 'Apple']:
    w.add(e)
w.finish()
assert w.bytes().hex() == '00787858' '20c46122d879'
words = zvdb.Words({5: w.bytes()})
assert words.match('a??le') == ['apple', 'ample', 'Apple']
print(zvdb.__version__, zvdb.__file__)
"""


def run(*args, **kwargs):
    return subprocess.run(args, check=True, stdout=subprocess.PIPE, stderr=subprocess.STDOUT, text=True, **kwargs)


def venv(path, *options):
    run(sys.executable, "-m", "venv", *options, str(path))
    return path / "bin" / "python"


def needed_libraries(module):
    if not shutil.which("readelf"):
        return None
    dynamic = run("readelf", "-d", str(module)).stdout
    return sorted(line.split("[")[1].rstrip("]") for line in dynamic.splitlines() if "(NEEDED)" in line)


def test_wheel_in_a_fresh_venv(tmp_path):
    lines = run(str(SOURCE / "scripts" / "wheel"), str(tmp_path / "out")).stdout.splitlines()
    wheel = lines[-1]
    assert os.path.dirname(wheel) == str(tmp_path / "out") and wheel.endswith(".whl")
    # A venv of its own, without pip (the quick one): this pip installs into it.
    python = venv(tmp_path / "venv", "--without-pip")
    run(sys.executable, "-m", "pip", "--python", str(python), "install", "--no-index", "--disable-pip-version-check",
        "-q", wheel)
    out = run(str(python), "-I", "-c", CHECK, cwd=tmp_path).stdout
    assert str(tmp_path / "venv") in out
    installed = run(str(python), "-I", "-c", "import zvdb._zvdb as m; print(m.__file__)").stdout.strip()
    package = os.path.dirname(installed)
    assert {"py.typed", "__init__.pyi", "__init__.py"} <= set(os.listdir(package))
    # The library is compiled in: the module needs the C library alone.
    assert needed_libraries(installed) in (None, ["libc.so.6"])


def test_pip_install_from_a_clone(tmp_path):
    clone = tmp_path / "clone"
    clone.mkdir()
    for part in ("CMakeLists.txt", "include", "lib", "python"):
        source = SOURCE / part
        if source.is_dir():
            shutil.copytree(source, clone / part,
                            ignore=shutil.ignore_patterns("build", "zvdb.egg-info", "__pycache__"))
        else:
            shutil.copy(source, clone / part)
    python = venv(tmp_path / "venv", "--system-site-packages")
    run(str(python), "-m", "pip", "install", "--no-build-isolation", "--no-index", "--disable-pip-version-check",
        "-q", "./python", cwd=clone)
    out = run(str(python), "-I", "-c", CHECK, cwd=tmp_path).stdout
    assert str(tmp_path / "venv") in out
