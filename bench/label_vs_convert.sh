#!/usr/bin/env bash
# Times ImageMagick's convert against the label conversions on the same
# 4 x 6 inch label at 203 dpi (812 x 1218 pixels), in GIF and PNG:
#   turn 90 degrees to PNG, re-encode as PNG, place on a 4 x 6 inch PDF page.
#
#   bench/label_vs_convert.sh            uses build/ (override with BUILD=dir)
#   RUNS=20 bench/label_vs_convert.sh    convert runs per conversion (default 10)
#
# ImageMagick is needed only here; the script installs it when missing and
# it runs as root (apt-get install -y imagemagick), and otherwise says so.
# convert's times include starting the process, as a caller shelling out to
# it would pay; ours are per call inside the process (Google Benchmark).
set -euo pipefail
cd "$(dirname "$0")/.."
BUILD=${BUILD:-build}
RUNS=${RUNS:-10}

# The real ImageMagick 6 program, not whatever else is called convert.
find_convert() {
  for c in convert-im6.q16 /usr/bin/convert-im6.q16 /usr/bin/convert; do
    if command -v "$c" >/dev/null 2>&1 && "$c" -version 2>/dev/null | grep -q ImageMagick; then
      command -v "$c"
      return 0
    fi
  done
  return 1
}
if ! CONVERT=$(find_convert); then
  if [[ $(id -u) -eq 0 ]]; then
    echo "installing imagemagick (for this benchmark only)..." >&2
    DEBIAN_FRONTEND=noninteractive apt-get install -y -qq imagemagick >/dev/null ||
      { apt-get update -qq && DEBIAN_FRONTEND=noninteractive apt-get install -y -qq imagemagick >/dev/null; }
    CONVERT=$(find_convert) || { echo "ImageMagick's convert still not found" >&2; exit 1; }
  else
    echo "ImageMagick is not installed: run 'sudo apt-get install -y imagemagick' and try again" >&2
    exit 1
  fi
fi

BENCH="$BUILD/bench/label_bench"
if [[ ! -x "$BENCH" ]]; then
  cmake -S . -B "$BUILD" -DZV_BENCH=ON >/dev/null
  cmake --build "$BUILD" -j"$(nproc)" --target label_bench
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$BENCH" --write_inputs="$work"

# Mean wall time of RUNS convert calls, in milliseconds; "n/a" when the
# conversion is refused.
time_convert() {
  local out=$1
  shift
  if ! "$CONVERT" "$@" "$out" 2>"$work/err"; then
    echo "n/a"
    return
  fi
  local start end
  start=$(date +%s%N)
  for ((i = 0; i < RUNS; i++)); do "$CONVERT" "$@" "$out"; done
  end=$(date +%s%N)
  awk -v ns=$((end - start)) -v n="$RUNS" 'BEGIN { printf "%.2f", ns / n / 1e6 }'
}

# Our times (ms per call) by benchmark name.
"$BENCH" --benchmark_filter='^(Rotate90|ConvertToPng)/(gif|png)$|^ImageTo4x6PDF/gif$' \
  --benchmark_format=csv 2>/dev/null >"$work/ours.csv"
ours() { awk -F, -v name="\"$1\"" '$1 == name { printf "%.2f", $3 }' "$work/ours.csv"; }

printf '%-28s %12s %12s %8s\n' "conversion" "convert ms" "ours ms" "ratio"
row() {
  local label=$1 name=$2 theirs=$3
  local mine
  mine=$(ours "$name")
  local ratio="n/a"
  if [[ "$theirs" != "n/a" && -n "$mine" ]]; then
    ratio=$(awk -v a="$theirs" -v b="$mine" 'BEGIN { printf "%.1fx", a / b }')
  fi
  printf '%-28s %12s %12s %8s\n' "$label" "$theirs" "${mine:-n/a}" "$ratio"
}
for f in gif png; do
  in="$work/label.$f"
  row "rotate 90 to PNG ($f)" "Rotate90/$f" "$(time_convert "$work/out.png" "$in" -rotate 90)"
  row "to PNG ($f)" "ConvertToPng/$f" "$(time_convert "$work/out.png" "$in")"
done
# A 4 x 6 inch page: the label at 200 dots per inch.
pdf=$(time_convert "$work/out.pdf" "$work/label.gif" -units PixelsPerInch -density 200)
row "4 x 6 PDF (gif)" "ImageTo4x6PDF/gif" "$pdf"
if [[ "$pdf" == "n/a" ]]; then
  echo "convert refused the PDF: $(head -n 1 "$work/err")"
  echo "  (Debian's /etc/ImageMagick-6/policy.xml forbids its PDF coder; to time it, set rights=\"write\""
  echo "  on that file's PDF line. This script leaves the system's security policy as it is.)"
fi
echo "ratio: convert time / our time (above 1: ours is faster); $RUNS convert runs each"
