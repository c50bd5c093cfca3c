#!/bin/sh
# Installs what is missing, builds, and runs every test in three builds, each with warnings as
# errors: GCC at -O3 (Release, with the benchmarks), clang (Debug), and GCC with AddressSanitizer
# and UndefinedBehaviorSanitizer.
set -eu
cd "$(dirname "$0")/.."
scripts/setup.sh
jobs=$(nproc)
scripts/build.sh build -DCMAKE_BUILD_TYPE=Release -DTANDRO_WERROR=ON
ctest --test-dir build --output-on-failure -j "$jobs"
CC=clang CXX=clang++ scripts/build.sh build-clang -DCMAKE_BUILD_TYPE=Debug -DTANDRO_WERROR=ON -DTANDRO_BENCH=OFF
ctest --test-dir build-clang --output-on-failure -j "$jobs"
scripts/build.sh build-asan -DTANDRO_SANITIZE=ON -DTANDRO_BENCH=OFF -DTANDRO_WERROR=ON
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"
# A short run of every fuzzer; scripts/fuzz.sh with a longer time is the long run.
if command -v clang++ >/dev/null 2>&1; then scripts/fuzz.sh 10; fi
