#!/usr/bin/env bash
# Checks the user package: its contents, then examples\build.cmd run from
# the unpacked package through cmd.exe under Wine on a copy of the sample
# media, its drivers in $OEM$\$1\Drivers together with a scsi driver whose
# description a service name follows and a PnP driver in a subdirectory.
# The WINNT.SIF it fills in is read back through the Windows INF parser
# (setupapi) and GetPrivateProfileString by tests/windows/SifCheck.exe,
# OemPnPDriversPath included. Also: the check refuses the answer file as it
# was before, a media path holding "&", parentheses and "!" with its drivers
# in $OEM$\Drivers works, a media tree without drivers and a read-only
# answer file give build.cmd's and Prowl32.exe's exit codes.
# Usage: scripts/windows-example-test.sh PACKAGE_ZIP WIN_BUILD_DIR
set -euo pipefail
if [ $# -ne 2 ]; then
  echo "usage: $0 PACKAGE_ZIP WIN_BUILD_DIR" >&2
  exit 2
fi
here=$(cd "$(dirname "$0")" && pwd)
package=$(cd "$(dirname "$1")" && pwd)/$(basename "$1")
sifcheck=$(cd "$2" && pwd)/tests/windows/SifCheck.exe
. "$here/wine-env.sh"
scratch=$(mktemp -d)
trap 'wine_env_stop; rm -rf "$scratch"' EXIT

failures=0
fail() { echo "FAIL $*"; failures=$((failures + 1)); }
# The Windows form of a path under Wine's Z: drive.
win() { printf 'Z:%s' "${1//\//\\}"; }

# --- contents -------------------------------------------------------------------
top=ProwlToolkit-1.07
expected="$top/
$top/Prowl32.exe
$top/Quillet32.exe
$top/README.txt
$top/examples/
$top/examples/build.cmd"
listing=$(cmake -E tar tf "$package" | sort)
[ "$listing" = "$(sort <<< "$expected")" ] ||
  fail "package contents: $(tr '\n' ' ' <<< "$listing")"
(cd "$scratch" && cmake -E tar xf "$package")
pkg=$scratch/$top
for exe in Prowl32.exe Quillet32.exe; do
  if i686-w64-mingw32-objdump -h "$pkg/$exe" | grep -q '\.debug'; then
    fail "$exe is not stripped"
  fi
done
"$here/windows-xp-imports.sh" "$pkg/Prowl32.exe" "$pkg/Quillet32.exe" ||
  fail "packaged programs import what Windows XP lacks"
for text in README.txt examples/build.cmd; do
  # Every line ends with CR LF: as many lines end in CR as there are line
  # feeds, and the file ends with one.
  lf=$(tr -cd '\n' < "$pkg/$text" | wc -c)
  crlf=$(LC_ALL=C grep -c $'\r$' "$pkg/$text" || true)
  if [ "$lf" -ne "$crlf" ] || [ -n "$(tail -c1 "$pkg/$text" | tr -d '\n')" ]; then
    fail "$text has a line without CR LF"
  fi
done

# --- build.cmd on the sample media ----------------------------------------------
media=$scratch/media
mkdir -p "$media/I386" "$media/\$OEM\$/\$1"
cp -r "$here/../examples/sample/\$OEM\$/Drivers" "$media/\$OEM\$/\$1/"
drivers=$media/\$OEM\$/\$1/Drivers
mkdir -p "$drivers/AcmeRaid" "$drivers/AcmeVideo/Win2k"
printf '%s\r\n' \
  '; Acme RAID controller (made up for the example test)' \
  '[Disks]' \
  'd1 = "Acme RAID Driver Disk", \acmeraid.sys, \' \
  '[scsi]' \
  'ACMERAID = "Acme RAID Controller, Model 5 (x=2) for Windows 2000", acmeraid' \
  '[Files.scsi.ACMERAID]' \
  'driver = d1, acmeraid.sys, acmeraid' \
  '[HardwareIds.scsi.ACMERAID]' \
  'id = "PCI\VEN_1D0D&DEV_0500", "acmeraid"' > "$drivers/AcmeRaid/txtsetup.oem"
printf 'acme raid driver' > "$drivers/AcmeRaid/acmeraid.sys"
printf '%s\r\n' \
  '; Acme display adapter (Plug and Play, made up for the example test)' \
  '[Version]' \
  'Signature = "$Windows NT$"' \
  'Class = Display' > "$drivers/AcmeVideo/Win2k/acmevid.inf"
printf 'acme video driver' > "$drivers/AcmeVideo/Win2k/acmevid.sys"
sif=$media/I386/WINNT.SIF
printf '%s\r\n' \
  '; unattended answer file of the sample media' \
  '[Data]' \
  'MsDosInitiated="0"' \
  'UnattendedInstall="Yes"' \
  '' \
  '[Unattended]' \
  'UnattendMode=FullUnattended' \
  'OemPreinstall=No' \
  'OemPnPDriversPath=Drivers\Older' \
  '' \
  '[MassStorageDrivers]' \
  '"IDE CD-ROM (ATAPI 1.2)/PCI IDE Controller" = "RETAIL"' \
  '"Driver Of An Older Build" = "OEM"' \
  '"Acme RAID Controller, Model 5 (x=2) for Windows 2000", acmeraid" = "OEM"' \
  '' \
  '[OEMBootFiles]' \
  'older.sys' \
  '' \
  '[GuiUnattended]' \
  'TimeZone=85' > "$sif"
cp "$sif" "$scratch/WINNT.before"
retail='IDE CD-ROM (ATAPI 1.2)/PCI IDE Controller'
pnp='/pnp:Drivers\AcmeVideo\Win2k;Drivers\NetCard'

run_build() {  # media [answer file]; prints the exit code
  local status=0
  (cd "$scratch" && "$WINE" cmd /c "$(win "$pkg/examples/build.cmd")" "$@" \
     > "$scratch/build.out" 2>&1) || status=$?
  echo "$status"
}

status=$(run_build "$(win "$media")")
if [ "$status" != 0 ]; then
  fail "build.cmd exit $status"
  cat "$scratch/build.out"
fi
"$WINE" "$sifcheck" "$(win "$sif")" "$(win "$media/\$OEM\$/textmode")" "$pnp" "$retail" ||
  fail "WINNT.SIF after build.cmd"
grep -qxF '"Acme RAID Controller, Model 5 (x=2) for Windows 2000" = "OEM"'$'\r' "$sif" ||
  fail "WINNT.SIF lacks the OEM line of the description with a service name"
for line in '; unattended answer file of the sample media' 'MsDosInitiated="0"' \
            'UnattendedInstall="Yes"' 'UnattendMode=FullUnattended' 'TimeZone=85'; do
  grep -qxF "$line"$'\r' "$sif" || fail "WINNT.SIF lost the line: $line"
done
# The check is not satisfied by any file: the answer file before the build
# fails it.
if "$WINE" "$sifcheck" "$(win "$scratch/WINNT.before")" \
     "$(win "$media/\$OEM\$/textmode")" "$pnp" "$retail" > /dev/null; then
  fail "SifCheck passed the answer file as it was before the build"
fi

# A media path with characters that cmd.exe acts upon.
odd="$scratch/Media & (x86) !1!"
mkdir -p "$odd/I386"
cp -r "$here/../examples/sample/\$OEM\$" "$odd/"
status=$(run_build "$(win "$odd")")
[ "$status" = 0 ] || { fail "build.cmd on \"$odd\": exit $status"; cat "$scratch/build.out"; }
"$WINE" "$sifcheck" "$(win "$odd/I386/WINNT.SIF")" "$(win "$odd/\$OEM\$/textmode")" /pnp: ||
  fail "WINNT.SIF made for \"$odd\""

# --- failures reach the caller ----------------------------------------------------
mkdir -p "$scratch/empty"
status=$(run_build "$(win "$scratch/empty")")
[ "$status" = 9 ] || fail "build.cmd on media without drivers: exit $status, not 9"
cp "$scratch/WINNT.before" "$scratch/ro.sif"
chmod a-w "$scratch/ro.sif"
status=$(run_build "$(win "$media")" "$(win "$scratch/ro.sif")")
[ "$status" = 2 ] || fail "build.cmd with a read-only answer file: exit $status, not 2"
cmp -s "$scratch/ro.sif" "$scratch/WINNT.before" || fail "read-only answer file changed"

if [ "$failures" -ne 0 ]; then
  echo "$failures example check(s) failed"
  exit 1
fi
echo "package and examples\\build.cmd checked"
