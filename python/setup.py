"""Builds zvdb._zvdb from python/src/module.cpp and libzvdb's sources
(lib/), compiled in, so that the module needs nothing installed beside it.

The library's sources and its version are read from where the CMake build
keeps them (CMakeLists.txt's ZVDB_SOURCES, include/zvdb.h), never listed
twice. The flags are the library's own: C++20, no exceptions, no RTTI,
hidden symbols; the processor-specific kernels carry their own target
attributes and are chosen at run time, as in the shared library.
"""
import os
import re
from concurrent.futures import ThreadPoolExecutor

from setuptools import Extension, setup
from setuptools.command.build_ext import build_ext

here = os.path.dirname(os.path.abspath(__file__))
root = os.path.dirname(here)


def read(path):
    with open(os.path.join(root, path), encoding="utf-8") as f:
        return f.read()


def library_sources():
    found = re.search(r"set\(ZVDB_SOURCES\s([^)]*)\)", read("CMakeLists.txt"))
    if not found or "$" in found.group(1):
        raise SystemExit("setup.py: CMakeLists.txt has no plain set(ZVDB_SOURCES ...) to read")
    return [os.path.join(root, name) for name in found.group(1).split()]


def version():
    header = read("include/zvdb.h")
    parts = [re.search(rf"#define ZVDB_VERSION_{p} (\d+)", header).group(1) for p in ("MAJOR", "MINOR", "PATCH")]
    return ".".join(parts)


def compile_in_parallel(compiler):
    """The compiler's compile(), one file per thread (at most 6 at once):
    setuptools compiles one extension's files one after the other."""
    def compile(sources, output_dir=None, macros=None, include_dirs=None, debug=0, extra_preargs=None,
                extra_postargs=None, depends=None):
        macros, objects, extra_postargs, pp_opts, build = compiler._setup_compile(
            output_dir, macros, include_dirs, sources, depends, extra_postargs)
        cc_args = compiler._get_cc_args(pp_opts, debug, extra_preargs)

        def one(obj):
            source, ext = build[obj]
            compiler._compile(obj, source, ext, cc_args, extra_postargs, pp_opts)

        with ThreadPoolExecutor(min(os.cpu_count() or 1, 6)) as pool:
            list(pool.map(one, objects))
        return objects

    compiler.compile = compile


class BuildExt(build_ext):
    """The library's flags for C++, and its files compiled side by side."""

    def build_extensions(self):
        # Python's own C flags that C++ does not take.
        self.compiler.compiler_so = [f for f in self.compiler.compiler_so if f != "-Wstrict-prototypes"]
        compile_in_parallel(self.compiler)
        # Given here, not to setup(), which takes paths below this folder
        # alone: the library lies beside it.
        # (and taken back after, for the steps that list the sources).
        own = [ext.sources for ext in self.extensions]
        for ext in self.extensions:
            ext.sources = ext.sources + library_sources()
        try:
            super().build_extensions()
        finally:
            for ext, sources in zip(self.extensions, own):
                ext.sources = sources


module = Extension(
    "zvdb._zvdb",
    sources=["src/module.cpp"],
    include_dirs=[os.path.join(root, "include"), os.path.join(root, "lib")],
    language="c++",
    extra_compile_args=["-std=c++20", "-O3", "-g0", "-fno-exceptions", "-fno-rtti", "-fno-threadsafe-statics",
                        "-fvisibility=hidden", "-fvisibility-inlines-hidden", "-Wall", "-Wextra",
                        "-D_FILE_OFFSET_BITS=64"],
    # The compiler's helpers linked in, as in the programs: the C library alone.
    extra_link_args=["-g0", "-static-libgcc"],
)

setup(version=version(), ext_modules=[module], cmdclass={"build_ext": BuildExt})
