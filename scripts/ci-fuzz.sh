#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, replays each seed corpus, then
# fuzzes every target for a bounded time. Fails when any input crashes,
# leaks, hangs or breaks a checked property; the failing input is kept under
# the artifact directory so that it can be added to fuzz/corpus/<target>/.
#
# Environment: FUZZ_SECONDS (default 30) per target, FUZZ_BUILD_DIR (default
# build-fuzz), FUZZ_ARTIFACTS (default <build>/fuzz-artifacts).
set -euo pipefail
ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${FUZZ_BUILD_DIR:-$ROOT/build-fuzz}
SECONDS_EACH=${FUZZ_SECONDS:-30}
ARTIFACTS=${FUZZ_ARTIFACTS:-$BUILD/fuzz-artifacts}
JOBS=$(nproc)

# Five frames of the stack of each allocation and deallocation are kept for
# the reports (30 by default): taking them is a good part of the cost of an
# allocation under the sanitizer, and a finding is replayed from its kept
# input with full stacks anyway. What is detected stays the same.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1:malloc_context_size=5}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-halt_on_error=1:print_stacktrace=1}
# Every target runs on the in-memory backend: none opens a real file for an
# input, so no scratch directory is needed.

# Ninja when the machine has it, else the default generator.
GENERATOR=""
if command -v ninja > /dev/null; then GENERATOR="-G Ninja"; fi
echo "-- configuring fuzz build in $BUILD"
CC=clang CXX=clang++ cmake -S "$ROOT" -B "$BUILD" $GENERATOR \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROWL_FUZZ=ON \
  -DPROWL_BUILD_TESTS=OFF -DPROWL_BUILD_BENCH=OFF >/dev/null
cmake --build "$BUILD" -j"$JOBS" --target fuzzers

rm -rf "$ARTIFACTS"
mkdir -p "$ARTIFACTS"
TARGETS=$(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')

# The target's own libFuzzer options (fuzz/<target>.options, one or more
# words), if it has any.
target_options() { cat "$ROOT/fuzz/$1.options" 2>/dev/null || true; }

# One target: replay its seeds, then fuzz into a scratch corpus (the seeds in
# the repository are read, never written).
run_target() {
  local t=$1 exe="$BUILD/fuzz/$1" seeds="$ROOT/fuzz/corpus/$1"
  local log="$ARTIFACTS/$t.log" work="$ARTIFACTS/$t.corpus"
  mkdir -p "$work" "$seeds"
  if ! "$exe" -runs=0 "$seeds" >"$ARTIFACTS/$t.replay.log" 2>&1; then
    echo "FAIL replay" >"$ARTIFACTS/$t.status"
    return
  fi
  # shellcheck disable=SC2046
  if "$exe" -max_total_time="$SECONDS_EACH" -timeout=10 -rss_limit_mb=2048 \
       -max_len=8192 -print_final_stats=1 $(target_options "$t") \
       -artifact_prefix="$ARTIFACTS/$t-" "$work" "$seeds" >"$log" 2>&1; then
    echo "ok" >"$ARTIFACTS/$t.status"
  else
    echo "FAIL fuzz" >"$ARTIFACTS/$t.status"
  fi
}

echo "-- fuzzing each target for ${SECONDS_EACH}s"
for t in $TARGETS; do run_target "$t" & done
wait

failed=0
printf '%-22s %-12s %10s %10s %8s %8s\n' target status execs exec/s cov ft
for t in $TARGETS; do
  status=$(cat "$ARTIFACTS/$t.status" 2>/dev/null || echo "FAIL none")
  log="$ARTIFACTS/$t.log"
  execs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" 2>/dev/null | grep -o '[0-9]*$' | tail -1)
  cov=$(grep -o 'cov: [0-9]*' "$log" 2>/dev/null | tail -1 | grep -o '[0-9]*')
  ft=$(grep -o 'ft: [0-9]*' "$log" 2>/dev/null | tail -1 | grep -o '[0-9]*')
  printf '%-22s %-12s %10s %10s %8s %8s\n' "$t" "$status" "${execs:--}" "${speed:--}" "${cov:--}" "${ft:--}"
  if [ "$status" != ok ]; then
    failed=1
    echo "---- $t: last lines of its log"
    tail -n 40 "$ARTIFACTS/$t.replay.log" "$log" 2>/dev/null || true
    ls "$ARTIFACTS" | grep "^$t-" | sed 's/^/     input kept: /' || true
  fi
done
if [ "$failed" != 0 ]; then
  echo "fuzzing FAILED (inputs kept in $ARTIFACTS)"
  exit 1
fi
echo "fuzzing passed"
