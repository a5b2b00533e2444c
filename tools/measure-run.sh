#!/usr/bin/env bash
# Whole-process figures of one program on a table: wall time (median and
# lowest of many runs, timed by bench/runtimes.c), peak resident memory,
# page faults, and heap use (valgrind, where it is installed).
# Usage: tools/measure-run.sh [BINARY] [TABLE]   (run from the project folder)
# bench/startup.sh sets the program beside the least a process can do and
# the peer, with the goals.
set -euo pipefail
binary=${1:-build/release/struvu}
table=${2:-samples/flds128.dbf}
runs=200

[ -x "$binary" ] || { echo "no program at $binary: cmake --workflow --preset release" >&2; exit 1; }

work=$(mktemp -d /tmp/measureXXXXXX)
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/runtimes" bench/runtimes.c -lutil 2>/dev/null
read -r _ median lowest _ peak faults failed < <("$work/runtimes" "$runs" run pipe "$binary" "$table")
echo "table:           $table"
echo "wall time:       ${median} us median, ${lowest} us lowest ($runs runs, output to a pipe)"
echo "peak memory:     ${peak} KiB resident"
echo "page faults:     ${faults} (median)"
[ "$failed" = 0 ] || echo "runs that failed: $failed"

# valgrind sees the heap through the C library's shared object: a static
# program (the release build) hides it, so its debug build is looked at.
heap_binary=$binary
if file -b "$binary" | grep -q 'static'; then
  heap_binary=build/dev/struvu
fi
if command -v valgrind >/dev/null && [ -x "$heap_binary" ]; then
  heap=$(valgrind "$heap_binary" "$table" </dev/null 2>&1 >/dev/null | sed -n 's/.*total heap usage: //p')
  echo "heap (valgrind): ${heap} ($heap_binary)"
fi
