#!/usr/bin/env bash
# A longer fuzzing campaign, run by hand: `make fuzz-long MINUTES=30`.
# The minutes are shared out among the fuzz targets, which run one after the
# other, each on JOBS processes (libFuzzer's fork mode), going on after a finding.
# Corpora are kept under BUILD/fuzz-campaign, so each campaign starts where the
# last one ended; the seeds are read every time.
# usage: campaign.sh BUILD MINUTES [JOBS [TARGET...]]   (no target named: all of them)
set -euo pipefail

if [ $# -lt 2 ]; then
  echo "usage: $0 BUILD MINUTES [JOBS [TARGET...]]" >&2
  exit 2
fi
build=$(cd "$1" && pwd)
minutes=$2
jobs=${3:-$(nproc)}
shift $(($# < 3 ? $# : 3))
wanted=" $* "
tree=$build/sanitize/fuzz
out=$build/fuzz-campaign
source_dir=$(cd "$(dirname "$0")/.." && pwd)

if [ ! -d "$tree/seeds" ]; then
  echo "no sanitizer tree with fuzz targets under $build (configure with -DPHOTOUTIL_SANITIZE=ON and build)" >&2
  exit 1
fi

targets=()
for seeds in "$tree"/seeds/*/; do
  name=$(basename "$seeds")
  if [ "$wanted" != "  " ] && [[ "$wanted" != *" $name "* ]]; then
    continue
  fi
  if [ -x "$tree/$name" ]; then
    targets+=("$name")
  fi
done
if [ ${#targets[@]} -eq 0 ]; then
  echo "no fuzz targets in $tree" >&2
  exit 1
fi

seconds=$((minutes * 60 / ${#targets[@]}))
if [ "$seconds" -lt 10 ]; then
  seconds=10
fi

export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:strict_string_checks=1:detect_stack_use_after_return=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1:report_error_type=1}
export LSAN_OPTIONS=${LSAN_OPTIONS:-suppressions=$source_dir/fuzz/lsan.supp:print_suppressions=0}

stamp=$(mktemp)
trap 'rm -f "$stamp"' EXIT

summary=()
findings=0
for name in "${targets[@]}"; do
  dir=$out/$name
  mkdir -p "$dir/corpus" "$dir/artifacts"
  log=$dir/log-$(date +%Y%m%d-%H%M%S).txt
  before=$(find "$dir/artifacts" -type f | wc -l)
  echo "== $name: $seconds s on $jobs process(es), log $log"
  fork=()
  if [ "$jobs" -gt 1 ]; then
    fork=(-fork="$jobs" -ignore_crashes=1)
  fi
  status=0
  "$tree/$name" \
    -max_total_time="$seconds" -timeout=25 -rss_limit_mb=4096 -print_final_stats=1 \
    -max_len="$(cat "$tree/$name.max_len" 2>/dev/null || echo 4096)" "${fork[@]}" \
    -artifact_prefix="$dir/artifacts/" \
    "$dir/corpus" "$tree/seeds/$name" >"$log" 2>&1 || status=$?

  # The last status line of libFuzzer: "#N ... cov: C ft: F corp: K ...".
  last=$(grep -aE '^#[0-9]+' "$log" | tail -n 1 || true)
  runs=$(grep -aoE 'stat::number_of_executed_units: [0-9]+' "$log" | tail -n 1 | awk '{print $2}' || true)
  if [ -z "$runs" ]; then
    runs=$(echo "$last" | sed -nE 's/^#([0-9]+).*/\1/p')
  fi
  cov=$(echo "$last" | sed -nE 's/.*cov: ([0-9]+).*/\1/p')
  ft=$(echo "$last" | sed -nE 's/.*ft: ([0-9]+).*/\1/p')
  corpus=$(find "$dir/corpus" -type f | wc -l)
  after=$(find "$dir/artifacts" -type f | wc -l)
  new=$((after - before))
  findings=$((findings + new))
  summary+=("$(printf '%-22s %8ss %12s %8s %8s %8s %8s %6s' "$name" "$seconds" "${runs:-?}" "${cov:-?}" "${ft:-?}" \
    "$corpus" "$new" "$status")")
done

echo
printf '%-22s %9s %12s %8s %8s %8s %8s %6s\n' target time executions cov ft corpus findings exit
for line in "${summary[@]}"; do
  echo "$line"
done
if [ "$findings" -gt 0 ]; then
  echo
  echo "findings (reproduce with: $tree/<target> <file>):"
  find "$out" -path '*/artifacts/*' -type f -newer "$stamp" -print 2>/dev/null || true
  exit 1
fi
