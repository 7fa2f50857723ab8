#!/usr/bin/env bash
# Runs every fuzz target for a given time with AddressSanitizer and
# UndefinedBehaviorSanitizer (halting on the first report), seeded from the
# project's recorded answers, and prints executions and findings per target.
#   fuzz/run_long.sh [SECONDS per target, default 600] [PARALLEL, default 4]
# ZV_FUZZ_TARGETS="answer_fuzz soap_fuzz" runs only those.
# Builds build-fuzz (clang-14) first. Findings stay in build-fuzz/findings/<target>/.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-600}"
parallel="${2:-4}"
jobs="${ZV_FUZZ_JOBS:-6}"

cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_C_COMPILER=clang-14 \
  -DCMAKE_CXX_COMPILER=clang++-14 -DZV_FUZZ=ON -DZV_BENCH=OFF -DZV_PHP=OFF >/dev/null
cmake --build build-fuzz -j"$jobs" --target zv_fuzzers >/dev/null
fuzz/seeds.sh build-fuzz/seeds build-fuzz

export ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1:suppressions=$PWD/fuzz/ubsan.supp"

# Targets named in ZV_FUZZ_NO_HALT (blank-separated; default none) go on
# after an undefined-behaviour report; each distinct report still counts as
# a finding.
no_halt="${ZV_FUZZ_NO_HALT-}"
run_one() {
  local f="$1" name dir corpus
  name="$(basename "$f")"
  local ubsan="$UBSAN_OPTIONS"
  [[ " $no_halt " == *" $name "* ]] && ubsan="${ubsan/halt_on_error=1/halt_on_error=0}"
  dir="build-fuzz/findings/$name"
  corpus="build-fuzz/corpus/$name"
  mkdir -p "$dir" "$corpus"
  local seeds=()
  [[ -d "build-fuzz/seeds/$name" ]] && seeds+=("build-fuzz/seeds/$name")
  local dict=()
  [[ -f "build-fuzz/seeds/$name.dict" ]] && dict+=("-dict=build-fuzz/seeds/$name.dict")
  UBSAN_OPTIONS="$ubsan" nice "$f" "$corpus" "${seeds[@]}" "${dict[@]}" -max_total_time="$seconds" -rss_limit_mb=2048 \
    -max_len=65536 -timeout=60 -artifact_prefix="$dir/" -print_final_stats=1 >"$dir/log.txt" 2>&1 || true
}

targets=()
for f in build-fuzz/fuzz/*_fuzz; do
  [[ -z "${ZV_FUZZ_TARGETS:-}" || " $ZV_FUZZ_TARGETS " == *" $(basename "$f") "* ]] && targets+=("$f")
done

for f in "${targets[@]}"; do
  run_one "$f" &
    while (($(jobs -rp | wc -l) >= parallel)); do wait -n || true; done
done
wait

status=0
printf '%-16s %14s %10s  %s\n' target executions findings result
for f in "${targets[@]}"; do
  name="$(basename "$f")"
  dir="build-fuzz/findings/$name"
  execs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$dir/log.txt" | grep -o '[0-9]*$' | tail -n 1 || true)"
  [[ -n "$execs" ]] || execs="$(grep -o '^#[0-9]*' "$dir/log.txt" | tail -n 1 | tr -d '#' || true)"
  findings="$(find "$dir" -maxdepth 1 \( -name 'crash-*' -o -name 'leak-*' -o -name 'timeout-*' -o -name 'oom-*' \) | wc -l)"
  # Undefined behaviour reported without halting: one finding per place.
  places="$(grep -oE '[^ ]+:[0-9]+(:[0-9]+)?: runtime error' "$dir/log.txt" | grep -oE '^[^:]+:[0-9]+' |
    sort -u | wc -l || true)"
  findings=$((findings + places))
  result="clean"
  if ((findings > 0)); then
    result="$(grep -m1 -E 'fuzz rule broken|runtime error|^SUMMARY|ERROR: libFuzzer' "$dir/log.txt" || true)"
    status=1
  fi
  printf '%-16s %14s %10s  %s\n' "$name" "${execs:-0}" "$findings" "$result"
done
exit "$status"
