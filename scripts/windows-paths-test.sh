#!/usr/bin/env bash
# Driver paths as users type them on Windows, run with Prowl32.exe under
# Wine: forward slashes, a relative path, "..", and paths at the
# 260-character limit of the full path. Each case is checked for its exit
# code and its "Driver Scan Path = " line, and (where the two builds see the
# same path) against the POSIX build's console output.
# Usage: scripts/windows-paths-test.sh POSIX_BUILD_DIR WIN_BUILD_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 POSIX_BUILD_DIR WIN_BUILD_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
sample="$here/../examples/sample/\$OEM\$"
posix_prowl=$(cd "$1" && pwd)/Prowl32
win_prowl=$(cd "$2" && pwd)/Prowl32.exe
. "$here/wine-env.sh"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"; wine_env_stop' EXIT
cp -r "$sample" "$scratch/"
mkdir -p "$scratch/\$OEM\$/Drivers/NetCard/deeper"
root=$(printf '%s' "$scratch" | tr / '\\')  # the scratch directory, Windows form
drivers="$root\\\$OEM\$\\Drivers"

failures=0
fail() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# check NAME CWD EXPECTED_EXIT EXPECTED_SCAN_PATH COMPARE ARGS...: runs both
# builds in CWD; an empty EXPECTED_SCAN_PATH means no such line is printed.
check() {
  local name=$1 cwd=$2 want_exit=$3 want_path=$4 compare=$5
  shift 5
  local win_exit=0 posix_exit=0 win_out posix_out
  # Each run starts from a tree without driver information files.
  find "$scratch" -name DrvInfo.ini -delete
  win_out=$(cd "$cwd" && "$WINE" "$win_prowl" "$@" /V:3 2>&1 | tr -d '\r'; exit "${PIPESTATUS[0]}") ||
    win_exit=$?
  find "$scratch" -name DrvInfo.ini -delete
  posix_out=$(cd "$cwd" && "$posix_prowl" "$@" /V:3 2>&1) || posix_exit=$?
  local line
  line=$(printf '%s\n' "$win_out" | grep -a '^Driver Scan Path = ' || true)
  if [ "$win_exit" -ne "$want_exit" ]; then
    fail "$name: exit $win_exit, expected $want_exit"
  elif [ -n "$want_path" ] && [ "$line" != "Driver Scan Path = $want_path" ]; then
    fail "$name: '$line', expected 'Driver Scan Path = $want_path'"
  elif [ -z "$want_path" ] && [ -n "$line" ]; then
    fail "$name: unexpected '$line'"
  elif [ "$compare" = yes ] &&
       [ "$(printf '%s' "$win_out" | sed 's/Z:\\/\\/g')" != "$posix_out" ]; then
    fail "$name: console output differs from the POSIX build"
    diff <(printf '%s\n' "$win_out" | sed 's/Z:\\/\\/g') <(printf '%s\n' "$posix_out") || true
  elif [ "$compare" = yes ] && [ "$posix_exit" -ne "$win_exit" ]; then
    fail "$name: POSIX build exit $posix_exit, Windows build exit $win_exit"
  else
    echo "ok   $name"
  fi
  LAST_OUT=$win_out
}

check "forward slashes" / 0 "Z:$drivers" yes "$scratch/\$OEM\$/Drivers" /S
check "forward slashes with a drive" / 0 "Z:$drivers" no \
  "Z:$scratch/\$OEM\$/Drivers" /S
check "relative path" "$scratch" 0 "Z:$drivers" yes '$OEM$\Drivers' /S
check "relative path with forward slashes" "$scratch" 0 "Z:$drivers" yes \
  '$OEM$/Drivers' /S
check "dot-dot components" "$scratch/\$OEM\$/Drivers/NetCard/deeper" 0 \
  "Z:$drivers" yes '..\..\..\Drivers' /S
check "dot-dot at the root stays at the root" "$scratch" 0 "Z:$drivers" no \
  "Z:\\..\\..$root\\\$OEM\$\\.\\Drivers" /S

# The full path of a missing directory below the scratch directory, with
# "a" repeated until the full path holds exactly the given length.
long_name() {
  local full_len=$1
  local prefix_len=$((${#root} + 3))  # "Z:" + root + "\"
  printf 'a%.0s' $(seq 1 $((full_len - prefix_len)))
}
name259=$(long_name 259)
check "full path of 259 characters" "$scratch" 5 "Z:$root\\$name259" no "$name259" /S
grep -aqxF "No drivers found in Z:$root\\$name259" <<< "$LAST_OUT" ||
  fail "259 characters: no 'No drivers found in' line"
name260=$(long_name 260)
check "full path of 260 characters" "$scratch" 4 "" no "$name260" /S
grep -aqxF "Directory Path Not Found" <<< "$LAST_OUT" ||
  fail "260 characters: no 'Directory Path Not Found' line"
long=$(printf 'b%.0s' $(seq 1 300))
check "path of 300 characters" "$scratch" 4 "" yes "$long" /S
grep -aqxF "Directory Path Not Found" <<< "$LAST_OUT" ||
  fail "300 characters: no 'Directory Path Not Found' line"

if [ "$failures" -ne 0 ]; then
  echo "$failures path case(s) failed"
  exit 1
fi
echo "all path cases passed"
