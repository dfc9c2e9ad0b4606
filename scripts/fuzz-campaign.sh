#!/usr/bin/env bash
# The long fuzzing campaign. Keeps a persistent corpus per target in a
# directory outside the repository, so that campaign runs add up; fuzzes
# with a build that has coverage instrumentation only (several times faster
# than with the sanitizers), then replays the whole corpus under ASan+UBSan.
#
#   scripts/fuzz-campaign.sh [run|replay|table|speed|minimize] [target...]
#
#   run     build both forms, fuzz every target (in parallel) for
#           CAMPAIGN_SECONDS, replay, print the table  (default)
#   replay  replay every corpus under the sanitizers, print the table
#   table   print the table of what the campaign reached so far
#   speed   build the coverage-only form and measure each target alone,
#           one after the other, from its seeds and then from the seeds and
#           the campaign's corpus: executions per second of CPU time (user +
#           system), so that a busy machine does not hide a slow target
#   minimize  build the coverage-only form and cut each corpus down to the
#           inputs that libFuzzer's merge keeps (every feature the whole
#           corpus reaches, in fewer and smaller inputs), so that fork jobs
#           and speed runs do not spend their start re-running inputs that
#           add nothing; the corpus as it was is kept beside it as
#           corpus/<target>.before-minimize until the next minimize. Not
#           while a run fuzzes the same corpus.
#
# Environment:
#   CAMPAIGN_DIR      campaign directory (default /work/fuzzruns); must lie
#                     outside the repository
#   CAMPAIGN_SECONDS  fuzzing time per target and run (default 3600)
#   CAMPAIGN_FORKS    libFuzzer -fork jobs per target (default 1);
#                     CAMPAIGN_FORKS_<target> overrides it for one target
#   CAMPAIGN_GOAL     executions after which a target is no longer fuzzed
#                     by "run" (default 0: no goal)
#   CAMPAIGN_NICE     niceness of the fuzzing processes (default 19)
#   CAMPAIGN_SPEED_SECONDS  time per target for "speed" (default 20)
#   CAMPAIGN_SOURCE   source tree to build and take seeds from (default this
#                     repository; a snapshot lets the campaign run while the
#                     repository changes)
#   CAMPAIGN_BUILDS   where build-plain/ and build-asan/ go (default the
#                     campaign directory); two campaigns on one corpus from
#                     different sources each need their own
#
# Layout of the campaign directory: build-plain/, build-asan/ (the two
# builds), corpus/<target>/ (grows from the seeds in fuzz/corpus/<target>/),
# artifacts/ (inputs that crashed, hung or ran out of memory), logs/, and
# totals/<target> (executions summed over every run). An input that found a
# defect belongs in fuzz/corpus/<target>/ once the defect is fixed.
set -euo pipefail
ROOT=$(cd "${CAMPAIGN_SOURCE:-$(dirname "$0")/..}" && pwd)
DIR=${CAMPAIGN_DIR:-/work/fuzzruns}
SECONDS_EACH=${CAMPAIGN_SECONDS:-3600}
FORKS=${CAMPAIGN_FORKS:-1}
GOAL=${CAMPAIGN_GOAL:-0}
NICE=${CAMPAIGN_NICE:-19}
MODE=${1:-run}
[ $# -gt 0 ] && shift

mkdir -p "$DIR"
DIR=$(cd "$DIR" && pwd)
case "$DIR/" in
  "$ROOT"/*) echo "CAMPAIGN_DIR must lie outside the repository" >&2; exit 2 ;;
esac
mkdir -p "$DIR/corpus" "$DIR/artifacts" "$DIR/logs" "$DIR/totals"
BUILDS=${CAMPAIGN_BUILDS:-$DIR}

if [ $# -gt 0 ]; then
  TARGETS="$*"
else
  TARGETS=$(cd "$ROOT/fuzz" && ls fuzz_*.cpp | sed 's/\.cpp$//')
fi
GENERATOR=""
if command -v ninja > /dev/null; then GENERATOR="-G Ninja"; fi
JOBS=$(nproc)
[ "$JOBS" -gt 4 ] && JOBS=4

# build <dir> <sanitize ON|OFF>
build() {
  CC=clang CXX=clang++ cmake -S "$ROOT" -B "$1" $GENERATOR \
    -DCMAKE_BUILD_TYPE=RelWithDebInfo -DPROWL_FUZZ=ON \
    -DPROWL_FUZZ_SANITIZE="$2" \
    -DPROWL_BUILD_TESTS=OFF -DPROWL_BUILD_BENCH=OFF >/dev/null
  cmake --build "$1" -j"$JOBS" --target fuzzers >/dev/null
}

# The last progress line of a fork-mode log:
# "#N: cov: C ft: F corp: K exec/s E oom/timeout/crash: a/b/c time: Ts ...".
last_progress() { grep -a '^#[0-9]*: cov:' "$1" 2>/dev/null | tail -1; }

# The target's own libFuzzer options (fuzz/<target>.options), if any.
target_options() { cat "$ROOT/fuzz/$1.options" 2>/dev/null || true; }

# The -fork jobs of target t.
forks_of() {
  local v="CAMPAIGN_FORKS_$1"
  echo "${!v:-$FORKS}"
}

fuzz_target() {
  local t=$1 exe="$BUILDS/build-plain/fuzz/$1" corpus="$DIR/corpus/$1"
  local log="$DIR/logs/$t.fuzz.log" forks
  forks=$(forks_of "$t")
  mkdir -p "$corpus" "$ROOT/fuzz/corpus/$t"
  if [ "$GOAL" -gt 0 ] && [ "$(cat "$DIR/totals/$t" 2>/dev/null || echo 0)" -ge "$GOAL" ]; then
    echo "-- $t has reached $GOAL executions"
    return
  fi
  local start=$SECONDS
  nice -n "$NICE" "$exe" -fork="$forks" -ignore_crashes=1 -ignore_timeouts=1 \
    -ignore_ooms=1 -max_total_time="$SECONDS_EACH" -timeout=10 \
    -rss_limit_mb=2048 -max_len=8192 $(target_options "$t") \
    -artifact_prefix="$DIR/artifacts/$t-" \
    "$corpus" "$ROOT/fuzz/corpus/$t" >"$log" 2>&1 || true
  local line execs
  line=$(last_progress "$log")
  execs=$(sed -n 's/^#\([0-9]*\):.*/\1/p' <<<"$line")
  local total
  total=$(( $(cat "$DIR/totals/$t" 2>/dev/null || echo 0) + ${execs:-0} ))
  echo "$total" >"$DIR/totals/$t"
  # Executions per second of one process: the run's executions over its
  # wall time and the number of jobs.
  echo "$(( ${execs:-0} / ( (SECONDS - start + 1) * forks ) ))" >"$DIR/logs/$t.speed"
}

replay_target() {
  local t=$1 exe="$BUILDS/build-asan/fuzz/$1" corpus="$DIR/corpus/$1"
  mkdir -p "$corpus"
  if ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 \
     UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
     "$exe" -runs=0 -timeout=30 -rss_limit_mb=2048 "$corpus" \
       "$ROOT/fuzz/corpus/$t" >"$DIR/logs/$t.replay.log" 2>&1; then
    echo ok >"$DIR/logs/$t.replay"
  else
    echo FAIL >"$DIR/logs/$t.replay"
  fi
}

table() {
  printf '%-22s %12s %9s %7s %7s %8s %8s %7s\n' \
    target execs exec/s cov ft corpus crashes replay
  for t in $TARGETS; do
    local line cov ft crashes
    line=$(last_progress "$DIR/logs/$t.fuzz.log")
    cov=$(sed -n 's/.* cov: \([0-9]*\).*/\1/p' <<<"$line")
    ft=$(sed -n 's/.* ft: \([0-9]*\).*/\1/p' <<<"$line")
    crashes=$(sed -n 's/.*oom\/timeout\/crash: \([0-9\/]*\).*/\1/p' <<<"$line")
    printf '%-22s %12s %9s %7s %7s %8s %8s %7s\n' "$t" \
      "$(cat "$DIR/totals/$t" 2>/dev/null || echo 0)" \
      "$(cat "$DIR/logs/$t.speed" 2>/dev/null || echo -)" \
      "${cov:--}" "${ft:--}" \
      "$(ls "$DIR/corpus/$t" 2>/dev/null | wc -l)" "${crashes:--}" \
      "$(cat "$DIR/logs/$t.replay" 2>/dev/null || echo -)"
  done
  local kept
  kept=$(ls "$DIR/artifacts" | wc -l)
  echo "inputs kept in $DIR/artifacts: $kept (oom/timeout/crash counts as a/b/c)"
}

# One timed run: speed_run <target> <log> <corpus dir...>; prints the
# executions, the CPU seconds and the executions per CPU second.
speed_run() {
  local t=$1 log=$2 exe="$BUILDS/build-plain/fuzz/$1" work cpu execs
  shift 2
  work=$(mktemp -d)
  TIMEFORMAT='%U %S'
  { time "$exe" -max_total_time="${CAMPAIGN_SPEED_SECONDS:-20}" -max_len=8192 $(target_options "$t") \
      -print_final_stats=1 "$work" "$@" >"$log" 2>&1 ; } 2>"$work.cpu" || true
  cpu=$(awk '{ printf "%d", ($1 + $2) * 1000 }' "$work.cpu")
  execs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  printf ' %12s %8s %12s' "${execs:-0}" "$((cpu / 1000))" \
    "$(( ${execs:-0} * 1000 / (cpu > 0 ? cpu : 1) ))"
  rm -rf "$work" "$work.cpu"
}

# A target from its seeds alone, then also from the campaign's corpus (read,
# not written) when it has one: the speed of a campaign under way rather
# than of its first minutes.
speed_target() {
  local t=$1
  printf '%-22s' "$t"
  speed_run "$t" "$DIR/logs/$t.speed.log" "$ROOT/fuzz/corpus/$t"
  if [ -d "$DIR/corpus/$t" ]; then
    speed_run "$t" "$DIR/logs/$t.speed-corpus.log" "$ROOT/fuzz/corpus/$t" "$DIR/corpus/$t"
  fi
  echo
}

# Cuts the corpus of t down to what a merge into an empty directory keeps.
# Whole inputs, as the replay takes them: no target options.
minimize_target() {
  local t=$1 exe="$BUILDS/build-plain/fuzz/$1" corpus="$DIR/corpus/$1"
  [ -d "$corpus" ] || return 0
  local kept="$corpus.minimized"
  rm -rf "$kept" "$corpus.before-minimize"
  mkdir -p "$kept"
  if "$exe" -merge=1 -timeout=10 -rss_limit_mb=2048 -max_len=8192 \
       "$kept" "$corpus" >"$DIR/logs/$t.minimize.log" 2>&1; then
    mv "$corpus" "$corpus.before-minimize"
    mv "$kept" "$corpus"
    echo "-- $t: $(ls "$corpus.before-minimize" | wc -l) inputs -> $(ls "$corpus" | wc -l)"
  else
    rm -rf "$kept"
    echo "-- $t: merge failed, corpus left as it was (see $DIR/logs/$t.minimize.log)"
  fi
}

case "$MODE" in
  minimize)
    build "$BUILDS/build-plain" OFF
    for t in $TARGETS; do minimize_target "$t"; done
    exit 0
    ;;
  speed)
    build "$BUILDS/build-plain" OFF
    printf '%-22s %12s %8s %12s %12s %8s %12s\n' target "seeds: execs" cpu-s \
      exec/cpu-s "corpus: execs" cpu-s exec/cpu-s
    for t in $TARGETS; do speed_target "$t"; done
    exit 0
    ;;
  run)
    echo "-- building in $DIR"
    build "$BUILDS/build-plain" OFF
    build "$BUILDS/build-asan" ON
    echo "-- fuzzing each target for ${SECONDS_EACH}s"
    for t in $TARGETS; do fuzz_target "$t" & done
    wait
    echo "-- replaying the corpus under ASan+UBSan"
    for t in $TARGETS; do replay_target "$t" & done
    wait
    table
    ;;
  replay)
    build "$BUILDS/build-asan" ON
    for t in $TARGETS; do replay_target "$t" & done
    wait
    table
    ;;
  table) table ;;
  *) echo "usage: $0 [run|replay|table|speed|minimize] [target...]" >&2; exit 2 ;;
esac
! grep -qx FAIL "$DIR"/logs/*.replay 2>/dev/null
