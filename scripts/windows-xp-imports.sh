#!/usr/bin/env bash
# Checks that Windows executables start on Windows XP SP2 and Server 2003:
# every DLL they import is KERNEL32.dll or msvcrt.dll, every KERNEL32 name
# is one that the MinGW headers declare for that system (_WIN32_WINNT
# 0x0501), and every msvcrt name is on the list of that system's C runtime
# exports in scripts/windows-xp-msvcrt.txt. Prints each offending import as
# "EXE: DLL!name" and fails when there is one.
# Usage: scripts/windows-xp-imports.sh EXE...
set -euo pipefail
if [ $# -lt 1 ]; then
  echo "usage: $0 EXE..." >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
objdump=${OBJDUMP:-i686-w64-mingw32-objdump}
cc=${XP_CHECK_CC:-i686-w64-mingw32-gcc}
msvcrt_list=$here/windows-xp-msvcrt.txt
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The imports of one executable, one "dll name" pair a line (DLL in lower
# case). Imports by ordinal have no name and are reported as "#ordinal".
imports() {
  "$objdump" -p "$1" | awk '
    /^[ \t]*DLL Name:/ { dll = tolower($3); next }
    /^[ \t]*$/ { dll = ""; next }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && NF >= 3 { print dll, $3 }
    dll != "" && $1 ~ /^[0-9a-f]+$/ && NF == 2 { print dll, "#" $2 }'
}

# KERNEL32 names that the XP headers do not declare, one a line.
undeclared_kernel32() {
  local names=$1 src=$work/probe.c
  {
    echo '#define _WIN32_WINNT 0x0501'
    echo '#define WINVER 0x0501'
    echo '#include <windows.h>'
    local n
    while read -r n; do
      echo "void *probe_$n(void) { return (void *)&$n; }"
    done <<< "$names"
  } > "$src"
  if "$cc" -fsyntax-only -Werror=implicit-function-declaration "$src" \
       2> "$work/probe.err"; then
    return 0
  fi
  # The compiler names each undeclared identifier; anything else it says is
  # a failure of the check itself.
  local found
  found=$(sed -n "s/.*error: .\([A-Za-z_][A-Za-z0-9_]*\). undeclared.*/\1/p" \
            "$work/probe.err" | sort -u)
  if [ -z "$found" ]; then
    cat "$work/probe.err" >&2
    echo "import check: the probe did not compile" >&2
    exit 2
  fi
  echo "$found"
}

[ -r "$msvcrt_list" ] || { echo "missing $msvcrt_list" >&2; exit 2; }
allowed_msvcrt=$(grep -v '^[[:space:]]*\(#\|$\)' "$msvcrt_list" | tr -d '\r' | sort -u)

bad=0
for exe in "$@"; do
  [ -r "$exe" ] || { echo "$exe: cannot read" >&2; exit 2; }
  list=$(imports "$exe")
  if [ -z "$list" ]; then
    echo "$exe: no imports found" >&2
    exit 2
  fi
  offending=$(
    awk '$1 != "kernel32.dll" && $1 != "msvcrt.dll" { print $1 "!" $2 }' <<< "$list"
    kernel=$(awk '$1 == "kernel32.dll" { print $2 }' <<< "$list" | sort -u)
    if grep -q '^#' <<< "$kernel"; then
      grep '^#' <<< "$kernel" | sed 's/^/kernel32.dll!/'
    fi
    kernel=$(grep -v '^#' <<< "$kernel" || true)
    if [ -n "$kernel" ]; then
      undeclared_kernel32 "$kernel" | sed '/^$/d; s/^/kernel32.dll!/'
    fi
    awk '$1 == "msvcrt.dll" { print $2 }' <<< "$list" | sort -u |
      comm -23 - <(echo "$allowed_msvcrt") | sed 's/^/msvcrt.dll!/'
  )
  if [ -n "$offending" ]; then
    sed "s|^|$exe: |" <<< "$offending"
    bad=1
  else
    echo "$exe: $(wc -l <<< "$list") imports, all present on Windows XP SP2"
  fi
done
exit $bad
