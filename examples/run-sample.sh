#!/bin/sh
# Runs Prowl32 on a scratch copy of the bundled sample driver tree: a full
# scan of every driver, then the textmode build into $OEM$/textmode.
# Usage: examples/run-sample.sh BUILD_DIR
set -eu

if [ $# -ne 1 ]; then
  echo "usage: $0 BUILD_DIR" >&2
  exit 2
fi
build_dir=$(cd "$1" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
prowl="$build_dir/Prowl32"
[ -x "$prowl" ] || prowl="$build_dir/Prowl32.exe"

scratch=$(mktemp -d)
cp -r "$here/sample/\$OEM\$" "$scratch/"
oem="$scratch/\$OEM\$"

status=0
"$prowl" "$oem/Drivers" || status=$?

# Text files are written with CR LF line ends; show them with plain ones.
show() {
  echo
  echo "==> $1"
  if [ -f "$1" ]; then tr -d '\r' < "$1"; else echo "(not written)"; fi
}

show "$oem/Drivers/RaidCtl/DrvInfo.ini"
echo
echo "==> $oem/textmode"
ls -1 "$oem/textmode" || true
show "$oem/textmode/TxtSetup.oem"
show "$oem/textmode/DrvInfo.ini"
echo
echo "Prowl32 exit code: $status (scratch copy left in $scratch)"
exit "$status"
