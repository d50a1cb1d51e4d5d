#!/usr/bin/env bash
# Runs every fuzz target of a fuzz build for a number of seconds each, a few
# at a time: fuzz.sh BUILD SECONDS JOBS. Each target starts from its seed
# corpus (fuzz/corpus/NAME, read only) and keeps what it finds in
# BUILD/corpus/NAME; a finding (crash, sanitizer report, failed check, hang)
# is kept in BUILD/findings/NAME/ and fails the run. The last lines of each
# target's log give its figures.
set -uo pipefail
build=${1:?build folder}
seconds=${2:-60}
jobs=${3:-1}
root=$(cd "$(dirname "$0")/.." && pwd)

run_one() {
  local exe=$1 name=${1##*/fuzz_}
  mkdir -p "$build/corpus/$name" "$build/findings/$name"
  local log="$build/findings/$name.log"
  if "$exe" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
      -artifact_prefix="$build/findings/$name/" "$build/corpus/$name" "$root/fuzz/corpus/$name" >"$log" 2>&1; then
    echo "fuzz $name: $(grep -E '^stat::number_of_executed_units' "$log" | awk '{print $2}') runs, no finding"
  else
    echo "fuzz $name: FINDING (see $log and $build/findings/$name/)"
    return 1
  fi
}
export -f run_one
export build seconds root

targets=$(find "$build" -maxdepth 1 -type f -name 'fuzz_*' -perm -u+x | sort)
[ -n "$targets" ] || { echo "no fuzz targets in $build"; exit 1; }
printf '%s\n' $targets | xargs -P "$jobs" -I{} bash -c 'run_one {}'
