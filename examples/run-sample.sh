#!/bin/sh
# Runs Prowl32 on a scratch copy of the bundled sample driver tree: a full
# scan of every driver, then the textmode build into $OEM$/textmode. Then
# Quillet32 fills in one item of a driver's DrvInfo.ini and reads another
# back into a batch file, as an installation script would. The copy is
# removed at the end.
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
quillet="$build_dir/Quillet32"
[ -x "$quillet" ] || quillet="$build_dir/Quillet32.exe"

# The scratch copy lives in a new directory below $TMPDIR (else /tmp) and is
# removed when the script ends, however it ends.
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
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
echo "Prowl32 exit code: $status"

net="$oem/Drivers/NetCard/DrvInfo.ini"
echo
echo "==> Quillet32: set an item, then read one into a batch file"
quillet_status=0
"$quillet" "$net" /S:Driver Information /I:Parameters /V:/quiet /norestart \
  || quillet_status=$?
"$quillet" "$net" /S:Driver Information /I:Installation Mode /E:NETMODE \
  "/B:$scratch/NetMode.bat" || quillet_status=$?
show "$net"
show "$scratch/NetMode.bat"
echo
echo "Quillet32 exit code: $quillet_status (scratch copy $scratch removed)"
[ "$status" -ne 0 ] && exit "$status"
exit "$quillet_status"
