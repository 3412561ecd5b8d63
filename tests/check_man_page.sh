#!/bin/sh
# Checks one man page with groff's warnings on: the page must format with
# no warning and no error, both for a UTF-8 terminal and for an ASCII one
# (what man uses in the C locale, where a character it cannot show is a
# warning). Exits 77 (skipped) when groff is not installed.
#   check_man_page.sh PAGE
command -v groff >/dev/null 2>&1 || { echo "groff is not installed"; exit 77; }
for device in utf8 ascii; do
  out=$(LC_ALL=C.UTF-8 groff -man -ww -z -T"$device" "$1" 2>&1)
  status=$?
  if [ "$status" -ne 0 ] || [ -n "$out" ]; then
    printf '%s\n' "$out"
    echo "groff -man -ww -z -T$device $1: status $status" >&2
    exit 1
  fi
done
