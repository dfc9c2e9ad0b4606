#!/usr/bin/env bash
# Cross builds both programs and every test suite for 32-bit Windows with
# MinGW-w64. The .exe files land in BUILD_DIR (programs) and BUILD_DIR/tests
# (test suites); "ctest --test-dir BUILD_DIR" runs the suites under Wine.
# Usage: scripts/windows-build.sh [BUILD_DIR]   (default build-win32;
# JOBS limits the parallel jobs)
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build-win32}
cmake -S . -B "$build_dir" -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-i686.cmake \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build "$build_dir" -j"${JOBS:-$(nproc)}"
