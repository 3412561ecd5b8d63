#!/bin/sh
# The public headers as a program that includes them sees them: a call
# that zvdb.h marks deprecated warns, naming its replacement, in strict C99
# and in C++17 (zvdb.hpp's own deprecated call too); with
# ZVDB_NO_DEPRECATION_WARNINGS defined the same program compiles with no
# warning at all.
#   check_header.sh CC CXX INCLUDE-DIR
set -eu
cc=$1 cxx=$2 include=$3
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fail() { echo "check_header: $*" >&2; exit 1; }

cat >"$tmp/old.c" <<'C'
#include <zvdb.h>
int main(void)
{
    zvdb_decoder *d = NULL;
    zvdb_writer *w = NULL;
    char text[1];
    size_t size = 0;
    if (zvdb_decoder_new(&d, 5) == ZVDB_OK)
        zvdb_decoder_update(d, "", 0, text, &size);
    if (zvdb_writer_new(&w, 5) == ZVDB_OK)
        zvdb_writer_empty(w);
    zvdb_decoder_free(d);
    zvdb_writer_free(w);
    return 0;
}
C
cat >"$tmp/old.cpp" <<'C'
#include <zvdb.hpp>
int main()
{
    zvdb::Writer w(5);
    w.empty();
    zvdb_writer *c = nullptr;
    if (zvdb_writer_new(&c, 5) == ZVDB_OK)
        zvdb_writer_empty(c);
    zvdb_writer_free(c);
}
C

# compile WHAT COMPILER FLAGS...: the compiler's messages in $tmp/said.
compile() {
  what=$1; shift
  "$@" -fsyntax-only -I"$include" >"$tmp/said" 2>&1 || { cat "$tmp/said"; fail "$what does not compile"; }
}
compile "C99" "$cc" -std=c99 -pedantic -Wall -Wextra "$tmp/old.c"
for call in zvdb_decoder_update zvdb_writer_empty; do
  grep -q "$call.*deprecated\|deprecated.*$call" "$tmp/said" || { cat "$tmp/said"; fail "C99: no deprecation warning for $call"; }
done
grep -q "call zvdb_decoder_feed" "$tmp/said" || fail "C99: the warning does not name zvdb_decoder_feed"
grep -q "call zvdb_writer_clear" "$tmp/said" || fail "C99: the warning does not name zvdb_writer_clear"
compile "C++17" "$cxx" -std=c++17 -pedantic -Wall -Wextra "$tmp/old.cpp"
grep -q "call clear()" "$tmp/said" || { cat "$tmp/said"; fail "C++17: no deprecation warning for Writer::empty()"; }
grep -q "call zvdb_writer_clear" "$tmp/said" || { cat "$tmp/said"; fail "C++17: no deprecation warning for zvdb_writer_empty"; }

compile "C99 with ZVDB_NO_DEPRECATION_WARNINGS" "$cc" -std=c99 -pedantic -Wall -Wextra -DZVDB_NO_DEPRECATION_WARNINGS "$tmp/old.c"
[ ! -s "$tmp/said" ] || { cat "$tmp/said"; fail "C99 warns with ZVDB_NO_DEPRECATION_WARNINGS"; }
compile "C++17 with ZVDB_NO_DEPRECATION_WARNINGS" "$cxx" -std=c++17 -pedantic -Wall -Wextra -DZVDB_NO_DEPRECATION_WARNINGS "$tmp/old.cpp"
[ ! -s "$tmp/said" ] || { cat "$tmp/said"; fail "C++17 warns with ZVDB_NO_DEPRECATION_WARNINGS"; }
echo "check_header: the deprecated calls warn in C99 and C++17, and not with ZVDB_NO_DEPRECATION_WARNINGS"
