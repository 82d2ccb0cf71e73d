#!/usr/bin/env bash
# Builds everything from scratch and runs every test: a normal build, then the
# same tests under AddressSanitizer and UndefinedBehaviorSanitizer, then a short run of each
# fuzz target (when clang is there; deps.sh installs it).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DSKORNA_WERROR=ON
cmake --build build -j"$jobs"
ctest --test-dir build --output-on-failure -j"$jobs"

cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DSKORNA_SANITIZE=ON -DSKORNA_BENCH=OFF -DSKORNA_WERROR=ON
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 ctest --test-dir build-asan --output-on-failure -j"$jobs"

if command -v clang++ >/dev/null; then
  for target in scheme fragments table filter; do
    # A fixed seed keeps the short runs repeatable; the long runs are made by hand with fuzz/run.sh.
    FUZZ_BUILD_JOBS=$jobs fuzz/run.sh "$target" "${FUZZ_SECONDS:-30}" -seed=1
  done
else
  echo "clang++ not found: fuzz runs skipped"
fi
