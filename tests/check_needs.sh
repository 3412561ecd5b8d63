#!/bin/sh
# Checks that a program needs no shared library but the C library: the
# C++ library (and libm and libgcc_s with it) would be loaded at every
# start, which costs more than all the rest of a small run.
#   check_needs.sh OBJDUMP PROGRAM
needs=$("$1" -p "$2" | sed -n 's/^[[:space:]]*NEEDED[[:space:]]*//p') || exit 1
[ -n "$needs" ] || { echo "$2: needs no library: not the dynamic program expected" >&2; exit 1; }
status=0
for lib in $needs; do
  case $lib in
    libc.so.*) echo "$2: $lib" ;;
    *) echo "$2: needs $lib beyond the C library" >&2; status=1 ;;
  esac
done
exit $status
