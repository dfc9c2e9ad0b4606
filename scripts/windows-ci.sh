#!/usr/bin/env bash
# The Windows part of CI: installs the cross compiler and Wine when they are
# missing, cross builds everything for 32-bit Windows, checks that both
# programs import nothing that Windows XP SP2 lacks, runs every test suite
# under Wine in a fresh prefix, then the Windows-only checks (batch file
# through cmd.exe, driver path forms, the sample tree against the POSIX
# build) and builds and checks the zip package.
# Usage: scripts/windows-ci.sh POSIX_BUILD_DIR [WIN_BUILD_DIR]
set -euo pipefail
cd "$(dirname "$0")/.."
if [ $# -lt 1 ]; then
  echo "usage: $0 POSIX_BUILD_DIR [WIN_BUILD_DIR]" >&2
  exit 2
fi
posix_build=$1
win_build=${2:-build-win32}
jobs=${JOBS:-$(nproc)}   # JOBS limits the parallel jobs

# --- tools ---------------------------------------------------------------------
sudo=
[ "$(id -u)" -eq 0 ] || sudo=sudo
updated=
# Each step is tried up to three times, so that a passing hiccup of the
# package mirror does not fail the run.
retry() {
  local attempt
  for attempt in 1 2 3; do
    "$@" && return 0
    echo "retrying ($attempt): $*" >&2
    sleep $((attempt * 10))
  done
  return 1
}
apt_install() {
  if [ -z "$updated" ]; then
    retry $sudo apt-get update
    updated=yes
  fi
  retry $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y "$@"
}
if ! command -v i686-w64-mingw32-g++-posix > /dev/null; then
  apt_install mingw-w64
fi
if [ ! -d /usr/src/googletest ]; then
  apt_install googletest
fi
# 32-bit Windows programs need Wine's 32-bit half (wine32, i386).
if [ ! -x /usr/lib/wine/wine ] && ! { command -v wine > /dev/null &&
                                     [ -x /usr/lib/wine/wineserver32 ]; }; then
  if ! dpkg --print-foreign-architectures | grep -qx i386; then
    $sudo dpkg --add-architecture i386
    updated=
  fi
  apt_install wine wine32
fi

# --- build and test suites -------------------------------------------------------
scripts/windows-build.sh "$win_build"

# --- Windows XP SP2 / Server 2003 imports ----------------------------------------
# The check must refuse a program that imports Vista services, and pass both
# shipped programs.
probe=$win_build/tests/windows/VistaImportsProbe.exe
if probe_report=$(scripts/windows-xp-imports.sh "$probe"); then
  echo "import check passed $probe, which imports Vista services" >&2
  exit 1
fi
for name in GetFinalPathNameByHandleA GetTickCount64; do
  grep -qx "$probe: kernel32.dll!$name" <<< "$probe_report" ||
    { echo "import check did not name $name in $probe" >&2; exit 1; }
done
scripts/windows-xp-imports.sh "$win_build/Prowl32.exe" "$win_build/Quillet32.exe"

. scripts/wine-env.sh   # a fresh prefix and one wineserver for everything below
trap wine_env_stop EXIT
ctest --test-dir "$win_build" --output-on-failure -j"$jobs"

# --- Windows-only checks ---------------------------------------------------------
[ -x "$posix_build/Prowl32" ] || cmake --build "$posix_build" -j"$jobs" --target Prowl32
scripts/windows-batch-test.sh "$win_build"
scripts/windows-paths-test.sh "$posix_build" "$win_build"
scripts/windows-compare.sh "$posix_build" "$win_build"

# --- package -----------------------------------------------------------------------
# The user package: its contents, the stripped programs' imports and
# examples\build.cmd on the sample media, with the answer file read back
# through setupapi.
rm -f "$win_build"/*.zip
(cd "$win_build" && cpack -G ZIP > /dev/null)
package=$(ls "$win_build"/*.zip)
scripts/windows-example-test.sh "$package" "$win_build"
echo "package: $package"
