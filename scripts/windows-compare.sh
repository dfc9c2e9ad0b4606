#!/usr/bin/env bash
# Runs the bundled sample driver tree through the POSIX build and through
# the Windows build under Wine, and checks that both give the same files:
# every DrvInfo.ini, the whole textmode directory and the combined
# information file (whose "Path" item holds the absolute root, which Wine
# shows with a drive letter), the answer file of a textmode rebuild with
# /A:, and the same console output.
# Usage: scripts/windows-compare.sh POSIX_BUILD_DIR WIN_BUILD_DIR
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
# Both runs use the same absolute root, one after the other, so that the
# outputs differ in nothing but the drive letter.
run="$scratch/run"

# run_build NAME COMMAND...: a fresh copy of the sample, the scan with the
# textmode build, the combine, then a textmode rebuild that fills in an
# answer file; results kept in $scratch/NAME.
run_build() {
  local name=$1
  shift
  rm -rf "$run"
  mkdir -p "$run"
  cp -r "$sample" "$run/"
  local drivers="$run/\$OEM\$/Drivers"
  local status=0
  (cd "$run" && "$@" "$drivers") > "$scratch/$name.scan.out" 2>&1 || status=$?
  echo "scan exit $status" >> "$scratch/$name.scan.out"
  status=0
  (cd "$run" && "$@" "$drivers" /O:Combined.ini) > "$scratch/$name.combine.out" 2>&1 ||
    status=$?
  echo "combine exit $status" >> "$scratch/$name.combine.out"
  mkdir -p "$run/I386"
  printf '%s\r\n' '[Data]' 'MsDosInitiated="0"' '' '[MassStorageDrivers]' \
    '"IDE CD-ROM (ATAPI 1.2)/PCI IDE Controller" = "RETAIL"' '"Old" = "OEM"' \
    > "$run/I386/WINNT.SIF"
  status=0
  (cd "$run" && "$@" "$drivers" /T '/A:I386\WINNT.SIF') > "$scratch/$name.answer.out" 2>&1 ||
    status=$?
  echo "answer exit $status" >> "$scratch/$name.answer.out"
  mv "$run" "$scratch/$name"
}

run_build posix "$posix_prowl"
run_build win "$WINE" "$win_prowl"

failures=0
report() {
  echo "FAIL $1"
  failures=$((failures + 1))
}

# The trees: driver directories with their DrvInfo.ini files, and textmode.
if ! diff -r "$scratch/posix/\$OEM\$" "$scratch/win/\$OEM\$"; then
  report "driver tree and textmode directory differ"
fi
[ -f "$scratch/posix/\$OEM\$/textmode/TxtSetup.oem" ] ||
  report "the POSIX run wrote no textmode/TxtSetup.oem"
ls "$scratch/posix/\$OEM\$/Drivers/"*/DrvInfo.ini > /dev/null 2>&1 ||
  report "the POSIX run wrote no DrvInfo.ini"

# The combined file: equal but for the drive letter of the "Path" item.
root_posix=$(printf '%s' "$run/\$OEM\$/Drivers" | tr / '\\')
posix_combined="$scratch/posix/Combined.ini"
win_combined="$scratch/win/Combined.ini"
if [ ! -f "$posix_combined" ] || [ ! -f "$win_combined" ]; then
  report "a combined file is missing"
else
  grep -aqF "Path = $root_posix"$'\r' "$posix_combined" ||
    report "POSIX combined file lacks Path = $root_posix"
  grep -aqF "Path = Z:$root_posix"$'\r' "$win_combined" ||
    report "Windows combined file lacks Path = Z:$root_posix"
  if ! diff <(sed "s/^Path = Z:/Path = /" "$win_combined") "$posix_combined"; then
    report "combined files differ"
  fi
fi

# The answer file, byte for byte.
if [ ! -f "$scratch/posix/I386/WINNT.SIF" ] ||
   ! grep -aqF '"Sample SATA Link Host Adapter" = "OEM"' "$scratch/posix/I386/WINNT.SIF"; then
  report "the POSIX run filled in no answer file"
elif ! cmp -s "$scratch/posix/I386/WINNT.SIF" "$scratch/win/I386/WINNT.SIF"; then
  diff "$scratch/posix/I386/WINNT.SIF" "$scratch/win/I386/WINNT.SIF" || true
  report "answer files differ"
fi

# Console output, after CR LF and the drive letter are taken out.
for step in scan combine answer; do
  if ! diff <(tr -d '\r' < "$scratch/win.$step.out" | sed 's/Z:\\/\\/g') \
            "$scratch/posix.$step.out"; then
    report "console output of the $step differs"
  fi
done

if [ "$failures" -ne 0 ]; then
  echo "$failures comparison(s) failed"
  exit 1
fi
echo "POSIX and Windows builds agree on the sample tree"
