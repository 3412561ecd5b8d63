#!/bin/sh
# Checks that a Windows program imports no DLL beyond Windows' own: the
# kernel (KERNEL32), the C runtime msvcrt, or the API sets of the UCRT
# (api-ms-win-*). A DLL of the compiler's (libstdc++, libgcc, libwinpthread)
# means the program was not linked statically.
#   check_imports.sh OBJDUMP PROGRAM.exe
dlls=$("$1" -p "$2" | sed -n 's/^[[:space:]]*DLL Name: //p') || exit 1
[ -n "$dlls" ] || { echo "$2: no imports found" >&2; exit 1; }
status=0
for dll in $dlls; do
  case $(printf '%s' "$dll" | tr '[:upper:]' '[:lower:]') in
    kernel32.dll | msvcrt.dll | api-ms-win-*.dll) echo "$2: $dll" ;;
    *) echo "$2: imports $dll, which Windows does not ship" >&2; status=1 ;;
  esac
done
exit $status
