#!/bin/sh
# Builds the libFuzzer targets with clang in build-fuzz/ and runs each in turn for SECONDS (default
# 10), starting from the seeds in fuzz/corpus/: scripts/fuzz.sh [SECONDS [TARGET...]], targets
# among plist-xml, plist-binary, plist-text and scenario (default: all). A crash, a leak, an input
# over the time limit or an allocation over 64 MiB stops the run and fails the script, leaving the
# input in build-fuzz/fuzz-artifacts/. Each run starts from the seeds alone, so a short run stays
# short; what it finds is left in build-fuzz/fuzz-corpus/ until the next run.
#
# The 64 MiB bound is -malloc_limit_mb: a limit on what an input may ask for at once. The limit on
# the whole process (-rss_limit_mb) is larger because AddressSanitizer's shadow memory and
# quarantine alone take more than 64 MiB; it still stops an input whose memory keeps growing.
set -eu
cd "$(dirname "$0")/.."
seconds=${1:-10}
[ $# -gt 0 ] && shift
targets=${*:-plist-xml plist-binary plist-text scenario}

CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DTANDRO_FUZZ=ON -DTANDRO_BENCH=OFF >/dev/null
build_args=""
for t in $targets; do build_args="$build_args --target fuzz-$t"; done
# shellcheck disable=SC2086
cmake --build build-fuzz $build_args

# Each scenario copies a device root and syncs the files it writes: in memory, when the machine has
# a memory file system, that costs far less. The fuzzer makes its private folder below TMPDIR.
if [ -z "${TMPDIR:-}" ] && [ -d /dev/shm ] && [ -w /dev/shm ]; then
  export TMPDIR=/dev/shm
fi
mkdir -p build-fuzz/fuzz-artifacts build-fuzz/fuzz-logs
for t in $targets; do
  case $t in
    scenario) max_len=4096 timeout=60 ;;
    *) max_len=16384 timeout=10 ;;
  esac
  rm -rf "build-fuzz/fuzz-corpus/$t"
  mkdir -p "build-fuzz/fuzz-corpus/$t"
  log=build-fuzz/fuzz-logs/$t.log
  if ! LSAN_OPTIONS=suppressions=fuzz/lsan.supp "build-fuzz/fuzz/fuzz-$t" -max_total_time="$seconds" -malloc_limit_mb=64 -rss_limit_mb=2048 \
      -timeout="$timeout" -max_len="$max_len" -print_final_stats=1 \
      -artifact_prefix="build-fuzz/fuzz-artifacts/$t-" \
      "build-fuzz/fuzz-corpus/$t" "fuzz/corpus/$t" >"$log" 2>&1; then
    tail -n 60 "$log"
    echo "fuzz-$t: FAILED (log: $log)"
    exit 1
  fi
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
  echo "fuzz-$t: $runs inputs in ${seconds}s, no crash"
done
