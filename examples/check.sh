#!/usr/bin/env bash
# Runs the examples on data/sample.txt and on Debian's American English
# list (where installed), packed by zvpack:
#   - read prints every file as zvunpack does;
#   - write, given the whole list, writes each words.N as zvpack does and
#     prints it back as zvunpack does;
#   - crossword prints the entries that fit a pattern: a table of patterns
#     with the sample's answers, and patterns on both lists checked against
#     a plain filter of zvunpack's output.
#   check.sh ZVPACK ZVUNPACK READ CROSSWORD WRITE SAMPLE
set -euo pipefail
zvpack=$1 zvunpack=$2 read=$3 crossword=$4 write=$5 sample=$6
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "examples: $*" >&2; exit 1; }

# Programs built for another processor run through its emulator,
# $ZV_EMULATOR, as in the suite's own runs (.ci/arm64).
if [ -n "${ZV_EMULATOR:-}" ]; then
  for program in zvpack zvunpack read crossword write; do
    printf '#!/bin/sh\nexec "$ZV_EMULATOR" %q "$@"\n' "${!program}" >"$tmp/$program.sh"
    chmod +x "$tmp/$program.sh"
    printf -v "$program" %s "$tmp/$program.sh"
  done
fi

lists=(sample)
cp "$sample" "$tmp/sample.list"
if [ -f /usr/share/dict/american-english ]; then
  # -c leaves out what ISO 8859-1 cannot hold, and then exits with status 1.
  iconv -f UTF-8 -t ISO-8859-1 -c /usr/share/dict/american-english >"$tmp/american.list" || true
  lists+=(american)
fi

for name in "${lists[@]}"; do
  db=$tmp/$name
  mkdir "$db" "$db.write"
  (cd "$db" && "$zvpack" ../"$name".list 2>/dev/null)
  files=0
  for f in "$db"/words.*; do
    n=${f##*.}
    "$zvunpack" "$f" >"$tmp/want"
    "$read" "$f" >"$tmp/got" || fail "$name: read words.$n: status $?"
    cmp -s "$tmp/want" "$tmp/got" || fail "$name: read prints words.$n otherwise than zvunpack"
    (cd "$db.write" && "$write" "words.$n" <../"$name".list >"$tmp/got" 2>/dev/null) \
      || fail "$name: write words.$n: status $?"
    cmp -s "$f" "$db.write/words.$n" || fail "$name: write's words.$n differs from zvpack's"
    cmp -s "$tmp/want" "$tmp/got" || fail "$name: write prints words.$n otherwise than zvunpack"
    files=$((files + 1))
  done
  [ "$files" -gt 0 ] || fail "$name packed to nothing"
  echo "examples: $name: read and write agree with zvunpack and zvpack on $files files"
done

# crossword PATTERN on the sample: status and lines printed.
db=$tmp/sample
while IFS='|' read -r pattern status want; do
  got=$("$crossword" "$pattern" "$db" 2>/dev/null) && s=0 || s=$?
  [ "$s" = "$status" ] || fail "crossword '$pattern': status $s, not $status"
  [ "$(printf '%s' "$got" | tr '\n' ,)" = "$want" ] || fail "crossword '$pattern' prints '$got', not '$want'"
done <<'CASES'
apple|0|apple,Apple
APP??|0|apple,apply,Apple
r??kn?o?l|0|rock 'n' roll
ne?york|0|New York,New York
r?sume|0|resume
zzzzz|1|
?????????????????????????????????????|1|
appl!|2|
|2|
CASES
"$crossword" a "$tmp/missing" 2>/dev/null && s=0 || s=$?
[ "$s" = 1 ] || fail "crossword on a folder without words.1: status $s, not 1"

# Patterns on both lists against a filter of zvunpack's output: the
# entry's letters, in lower case, matched by the pattern with '?' as '.'.
for name in "${lists[@]}"; do
  for pattern in '?????' 'a????' '??e??' 'Q?' 's?????e' '?a?a?a?' 'x'; do
    f=$tmp/$name/words.${#pattern}
    [ -f "$f" ] || continue
    regex=^$(printf '%s' "$pattern" | tr 'A-Z?' 'a-z.')\$
    "$zvunpack" "$f" | LC_ALL=C awk -v re="$regex" '{ l = $0; gsub(/[^A-Za-z]/, "", l); if (tolower(l) ~ re) print }' \
      >"$tmp/want"
    "$crossword" "$pattern" "$tmp/$name" >"$tmp/got" && s=0 || s=$?
    [ "$s" = "$([ -s "$tmp/want" ] && echo 0 || echo 1)" ] || fail "$name: crossword '$pattern': status $s"
    cmp -s "$tmp/want" "$tmp/got" || fail "$name: crossword '$pattern' prints otherwise than the filter"
  done
done
echo "examples: crossword prints what fits"
