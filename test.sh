#!/usr/bin/env bash
# Runs the whole test suite: the unit, end-to-end and server tests of the
# build made by setup.sh, then the same tests under AddressSanitizer and
# UndefinedBehaviorSanitizer, then short fuzz runs.
#   ZV_QUICK=1 ./test.sh   only the first part
set -euo pipefail
cd "$(dirname "$0")"
jobs=$(nproc)

ctest --test-dir build --output-on-failure -j"$jobs"

if [[ "${ZV_QUICK:-0}" == 1 ]]; then exit 0; fi

# Sanitizer build of the test programs.
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZV_SANITIZE=ON -DZV_BENCH=OFF -DZV_PHP=OFF >/dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --test-dir build-asan --output-on-failure -j"$jobs" -LE "slow|server"

# Short coverage-guided fuzz runs of the decoders, seeded from the recorded
# answers (fuzz/run_long.sh runs them for minutes each).
if [[ -d fuzz ]]; then
  cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
    -DCMAKE_CXX_COMPILER=clang++-14 -DZV_FUZZ=ON -DZV_BENCH=OFF -DZV_PHP=OFF >/dev/null
  cmake --build build-fuzz -j"$jobs" --target zv_fuzzers
  fuzz/seeds.sh build-fuzz/seeds build-fuzz few
  export ASAN_OPTIONS=halt_on_error=1:detect_leaks=1
  ubsan="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan.supp"
  # Targets named in ZV_FUZZ_NO_HALT (blank-separated; default none) go on
  # after an undefined-behaviour report (still printed).
  no_halt="${ZV_FUZZ_NO_HALT-}"
  for f in build-fuzz/fuzz/*_fuzz; do
    name="$(basename "$f")"
    echo "fuzzing $name"
    export UBSAN_OPTIONS="$ubsan"
    [[ " $no_halt " == *" $name "* ]] && export UBSAN_OPTIONS="${ubsan/halt_on_error=1/halt_on_error=0}"
    args=()
    [[ -d "build-fuzz/seeds/$name" ]] && args+=("build-fuzz/seeds/$name")
    [[ -f "build-fuzz/seeds/$name.dict" ]] && args+=("-dict=build-fuzz/seeds/$name.dict")
    mkdir -p "build-fuzz/ci-corpus/$name"
    "$f" "build-fuzz/ci-corpus/$name" "${args[@]}" -max_total_time="${ZV_FUZZ_SECONDS:-10}" -max_len=65536 \
      -rss_limit_mb=2048 -print_final_stats=0 -artifact_prefix="build-fuzz/" 2>&1 | tail -n 3
  done
fi
