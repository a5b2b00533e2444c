#!/usr/bin/env bash
# Whole-process figures of one run of the built program on a table: wall
# time (best of several runs), peak resident memory, and heap use (valgrind,
# where it is installed).
# Usage: tools/measure-run.sh [BINARY] [TABLE]   (run from the project folder)
set -euo pipefail
binary=${1:-build/release/struvu}
table=${2:-samples/flds128.dbf}
runs=20

[ -x "$binary" ] || { echo "no program at $binary: cmake --workflow --preset release" >&2; exit 1; }

best=""
for _ in $(seq "$runs"); do
  start=$(date +%s%N)
  "$binary" "$table" </dev/null >/dev/null
  end=$(date +%s%N)
  took=$(( (end - start) / 1000 ))
  if [ -z "$best" ] || [ "$took" -lt "$best" ]; then best=$took; fi
done
echo "table:           $table"
echo "wall time:       ${best} us (best of $runs)"

if [ -x /usr/bin/time ]; then
  peak=$(/usr/bin/time -f '%M' "$binary" "$table" </dev/null 2>&1 >/dev/null | tail -n 1)
  echo "peak memory:     ${peak} KiB resident"
fi

if command -v valgrind >/dev/null; then
  heap=$(valgrind "$binary" "$table" </dev/null 2>&1 >/dev/null | sed -n 's/.*total heap usage: //p')
  echo "heap (valgrind): ${heap}"
fi
