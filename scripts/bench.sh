#!/usr/bin/env bash
# Runs the benchmarks of a release build and prints two tables: the library
# beside its baselines (medians and ratios, from one run of the benchmark
# program), and the peak memory of the large conversions against the picture.
#   scripts/bench.sh BUILD_DIR [benchmark options...]
set -euo pipefail

build=${1:?usage: scripts/bench.sh BUILD_DIR [benchmark options...]}
shift
bench="$build/bench/photoutil_bench"
driver="$build/bench/photoutil_peak_memory"
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}

echo "Machine: $(nproc) cores (nproc), $(uname -srm)"
echo
"$bench" "$@"

# The peak resident memory of one run of the driver, in kilobytes.
peak_kb() {
  local report
  report=$(/usr/bin/time -v "$driver" "$@" 2>&1 >/dev/null) || {
    echo "$report" >&2
    return 1
  }
  sed -n 's/.*Maximum resident set size (kbytes): *//p' <<<"$report"
}

echo
echo "Peak memory (/usr/bin/time -v around $driver; the peak is reset once the input is"
echo "built, so 'above the input' is what the conversion needed at its height, frame included)."
echo
echo "| case | picture | peak, input only | peak, input and conversion | above the input | in pictures | goal | result |"
echo "|---|---:|---:|---:|---:|---:|---|---|"
picture_kb=$((6000 * 4000 * 4 / 1024))
for case in ImageToFrame ReadNativeBitmap ImageToFrame-premultiplied; do
  input=$(peak_kb "$case" --setup-only)
  total=$(peak_kb "$case")
  above=$((total - input))
  pictures=$(awk -v a="$above" -v p="$picture_kb" 'BEGIN { printf "%.2f", a / p }')
  # Every case, the premultiplied one included (Qt converts it band by band into the
  # frame), needs one frame and no picture beside it.
  goal="<= 1.05 (one frame)"
  result=$(awk -v r="$pictures" 'BEGIN { print (r <= 1.05) ? "met" : "MISSED" }')
  echo "| $case | $((picture_kb / 1024)) MiB | $((input / 1024)) MiB | $((total / 1024)) MiB | $((above / 1024)) MiB | $pictures | $goal | $result |"
done
