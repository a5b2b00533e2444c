#!/usr/bin/env bash
# A table in a folder of 10,001 entries whose names share their first six
# letters (Customers_2024.dbf and 10,000 others), named three ways: its long
# name, the same in other case, its 8.3 alias (CUSTOM~1.DBF). Each run
# against the host's own read of that folder (bench/folder_read.c, built
# static: open, getdents64 to the end, close). The cases run side by side
# in one run of bench/runtimes.c, taking turns; the program as a copy, as
# installed. Goal: each spelling at most 1.25 times the folder's read, and
# at most 1 MB resident.
#
# Usage: bench/folder_names.sh [RUNS]   (from the project folder; default 400)
# Environment: BUILD (default build/release, built with the release preset
# when missing); BEFORE, another build of the program to time beside it in
# the same rounds (its cases marked -before).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-400}
build=${BUILD:-build/release}
if [ ! -x "$build/struvu" ]; then
  cmake --workflow --preset release >/dev/null
fi
command -v cc >/dev/null || { echo "folder_names.sh needs cc" >&2; exit 1; }

# Its own name an upper-case 8.3 name, so that the run needs no listing of
# /tmp and costs the same whatever /tmp holds.
work=/tmp/FN$(printf '%06d' $(( $$ % 1000000 )))
rm -rf "$work"
mkdir "$work"
trap 'rm -rf "$work"' EXIT
cc -O2 -static -o "$work/runtimes" bench/runtimes.c -lutil 2>/dev/null
cc -O2 -static -o "$work/folder_read" bench/folder_read.c
cp "$build/struvu" "$work/struvu"
if [ -n "${BEFORE:-}" ]; then cp "$BEFORE" "$work/struvu-before"; fi

mkdir "$work/LARGE" "$work/SMALL"
for folder in LARGE SMALL; do cp samples/customer.dbf "$work/$folder/Customers_2024.dbf"; done
(cd "$work/LARGE" && seq -f 'Customers_x%05g.dbf' 0 9999 | xargs touch)
(cd "$work/SMALL" && seq -f 'Customers_x%05g.dbf' 0 5 | xargs touch)

cd "$work"
cases=(
  long pipe ./struvu LARGE/Customers_2024.dbf --
  other-case pipe ./struvu LARGE/CUSTOMERS_2024.DBF --
  alias pipe ./struvu 'LARGE/CUSTOM~1.DBF' --
  read pipe ./folder_read LARGE --
  small pipe ./struvu SMALL/Customers_2024.dbf --
  small-read pipe ./folder_read SMALL
)
if [ -n "${BEFORE:-}" ]; then
  cases+=(
    -- long-before pipe ./struvu-before LARGE/Customers_2024.dbf --
    other-case-before pipe ./struvu-before LARGE/CUSTOMERS_2024.DBF --
    alias-before pipe ./struvu-before 'LARGE/CUSTOM~1.DBF' --
    small-before pipe ./struvu-before SMALL/Customers_2024.dbf
  )
fi
echo "struvu folder-names benchmark: $runs runs a case, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
results=$(./runtimes "$runs" "${cases[@]}")
echo
printf '%-12s %10s %10s %10s %10s %8s %7s\n' case median_us min_us p90_us peak_kb faults failed
while read -r label median min p90 rss faults failed; do
  printf '%-12s %10s %10s %10s %10s %8s %7s\n' "$label" "$median" "$min" "$p90" "$rss" "$faults" "$failed"
done <<<"$results"

cd - >/dev/null
source bench/medians.sh
echo
ratio "long name / the folder's read" long read 1.25
ratio "other case / the folder's read" other-case read 1.25
ratio "8.3 alias / the folder's read" alias read 1.25
peak=0
for label in long other-case alias; do
  r=$(rss_of "$label")
  if [ "$r" -gt "$peak" ]; then peak=$r; fi
done
awk -v p="$peak" 'BEGIN { printf "%-52s %5d KB (goal <= 1024 KB) %s\n", "peak resident memory", p, p <= 1024 ? "met" : "NOT MET" }'
