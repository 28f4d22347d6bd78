#!/usr/bin/env bash
# shellcheck source-path=SCRIPTDIR
# Sets the machine up, builds everything and runs the benchmark of qbvnFLAC.dll against
# libFLAC (and libswresample) used directly, under Wine. The report is written to a file
# in the build folder (never through a pipe that the wineserver could hold open) and
# shown when the run ends.
# Usage: scripts/bench.sh [--pieces] [--runs N] [--seconds S]
#   --pieces  times the pipeline layer by layer (qbvnflac_bench_pieces) instead
set -euo pipefail

here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
top="$(dirname "$here")"

name=qbvnflac_bench
if [ "${1:-}" = --pieces ]; then
  name=qbvnflac_bench_pieces
  shift
fi

# shellcheck source=build.sh
source "$here/build.sh"

program="$(sed -n "s/^$name=//p" "$build/bench-programs.txt")"
if [ -z "$program" ] || [ ! -f "$program" ]; then
  echo "bench.sh: the build made no $name" >&2
  exit 1
fi

wine_start "$build/wine-start.log"

report="$build/$name-report.txt"
echo "bench.sh: running $name (under a minute); its report goes to $report"
rc=0
without_locks wine "$program" "$@" >"$report" 2>&1 || rc=$?
cat "$report"
exit "$rc"
