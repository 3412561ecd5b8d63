#!/bin/bash
# Runs a Windows program under Wine with a file size limit, a stand-in for
# a full disk:
#   under_size_limit.sh WINE WINESERVER KIB PROGRAM [ARG...]
# The Wine server, which cannot work under the limit, starts first outside
# it (unless one runs already) and ends a few seconds after its last
# program.
wine=$1 server=$2 kib=$3
shift 3
"$server" -p5 2>/dev/null
trap '' XFSZ
ulimit -f "$kib" || exit 1
exec "$wine" "$@"
