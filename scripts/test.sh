#!/bin/sh
# Installs what is missing, builds, and runs every test: once in a plain build, and once more
# built with AddressSanitizer and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh build
ctest --test-dir build --output-on-failure -j "$jobs"
scripts/build.sh build-asan -DTANDRO_SANITIZE=ON -DTANDRO_BENCH=OFF
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
# A short run of every fuzzer; scripts/fuzz.sh with a longer time is the long run.
if command -v clang++ >/dev/null 2>&1; then scripts/fuzz.sh 10; fi
