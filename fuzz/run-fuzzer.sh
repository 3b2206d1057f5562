#!/usr/bin/env bash
# Runs one fuzz target for a bounded time: its seeds and a fresh working corpus
# in, a crash, leak, sanitizer report, timeout or failed check out as a failure.
# usage: run-fuzzer.sh TARGET SEEDS WORKDIR SECONDS [libFuzzer option...]
set -euo pipefail

if [ $# -lt 4 ]; then
  echo "usage: $0 TARGET SEEDS WORKDIR SECONDS [libFuzzer option...]" >&2
  exit 2
fi
target=$1
seeds=$2
work=$3
seconds=$4
shift 4

if [ ! -x "$target" ]; then
  echo "no fuzz target at $target" >&2
  exit 1
fi
if [ ! -d "$seeds" ] || [ -z "$(ls -A "$seeds")" ]; then
  echo "no seeds in $seeds" >&2
  exit 1
fi

rm -rf "$work"
mkdir -p "$work/corpus" "$work/artifacts"

# New inputs go to the first folder; the seeds stay as generated.
status=0
"$target" \
  -max_total_time="$seconds" \
  -timeout=25 \
  -rss_limit_mb=4096 \
  -print_final_stats=1 \
  -artifact_prefix="$work/artifacts/" \
  "$@" \
  "$work/corpus" "$seeds" || status=$?

if [ "$status" -ne 0 ]; then
  for found in "$work"/artifacts/*; do
    [ -e "$found" ] && echo "reproduce with: $target $found" >&2
  done
fi
exit "$status"
