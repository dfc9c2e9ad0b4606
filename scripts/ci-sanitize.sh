#!/usr/bin/env bash
# Builds the whole tree with AddressSanitizer and UndefinedBehaviorSanitizer
# (PROWL_SANITIZE=ON) and runs every test suite. Any sanitizer report ends
# the process that made it, so the test that ran it fails, and so does this
# script.
#
# Environment: SANITIZE_BUILD_DIR (default build-asan), CXX/CC as usual.
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${SANITIZE_BUILD_DIR:-$ROOT/build-asan}
JOBS=$(nproc)

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1
export UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1

# Ninja when the machine has it, else the default generator.
GENERATOR=""
if command -v ninja > /dev/null; then GENERATOR="-G Ninja"; fi
echo "-- configuring sanitizer build in $BUILD"
cmake -S "$ROOT" -B "$BUILD" $GENERATOR -DCMAKE_BUILD_TYPE=Debug \
  -DPROWL_SANITIZE=ON -DPROWL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS"
ctest --test-dir "$BUILD" --output-on-failure -j"$JOBS"
