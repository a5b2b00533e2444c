#!/usr/bin/env bash
# The Windows program under Wine against Wine's own start-up: a listing by
# struvu.exe (the windows preset's build) beside an empty console program
# (main returns 0, built static by the same cross compiler), to a pipe and
# on an 80 x 25 pseudo-terminal (where the console monitor draws), all cases
# taking turns in one run of bench/runtimes.c. The Wine server is kept
# running for the whole benchmark, as it is between a user's runs, so that
# every case pays only its own start-up. Prints the medians and the ratio of
# each listing to the empty program (goal <= 1.5).
#
# Usage: bench/wine_startup.sh [RUNS]   (from the project folder; default 60 runs)
# Environment: BUILD (default build/windows, built with the windows preset
# when missing).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-60}
build=${BUILD:-build/windows}
program=$build/struvu.exe
if [ ! -f "$program" ]; then
  cmake --workflow --preset windows >/dev/null
fi
for tool in cc wine wineserver x86_64-w64-mingw32-gcc-posix; do
  command -v "$tool" >/dev/null || { echo "wine_startup.sh needs $tool" >&2; exit 1; }
done

work=$(mktemp -d /tmp/wine-startupXXXXXX)
export WINEPREFIX=$PWD/$build/wineprefix WINEDEBUG=-all
trap 'wineserver -k 2>/dev/null || true; rm -rf "$work"' EXIT
if [ ! -f "$WINEPREFIX/system.reg" ]; then cmake/wine-run.sh "$WINEPREFIX" "$program" --version >/dev/null; fi
wineserver -p  # kept up until the end (killed by the trap)

printf 'int main(void) { return 0; }\n' >"$work/empty.c"
x86_64-w64-mingw32-gcc-posix -O2 -static -o "$work/empty.exe" "$work/empty.c"
cc -O2 -static -o "$work/runtimes" bench/runtimes.c -lutil 2>/dev/null

wine=$(command -v wine)
wine_env=(WINEPREFIX="$WINEPREFIX" WINEDEBUG=-all TERM=xterm-256color LC_ALL=C.UTF-8)
five=samples/customer.dbf
wide=samples/flds128.dbf
cases=(
  empty pipe "${wine_env[@]}" "$wine" "$work/empty.exe" --
  five pipe "${wine_env[@]}" "$wine" "$program" "$five" --
  wide pipe "${wine_env[@]}" "$wine" "$program" "$wide" --
  empty-pty pty "${wine_env[@]}" "$wine" "$work/empty.exe" --
  five-pty pty "${wine_env[@]}" "$wine" "$program" "$five"
)

echo "struvu.exe under Wine: $runs runs a case, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program: $program ($(file -b "$program" | cut -d, -f1-2)), $(wine --version)"
results=$("$work/runtimes" "$runs" "${cases[@]}")
echo
printf '%-12s %10s %10s %10s %7s\n' case median_us min_us p90_us failed
while read -r label median min p90 _rss _faults failed; do
  printf '%-12s %10s %10s %10s %7s\n' "$label" "$median" "$min" "$p90" "$failed"
done <<<"$results"

# median_of, rss_of and ratio
source bench/medians.sh
echo
echo "ratios of medians:"
ratio "5 fields to a pipe / the empty program" five empty 1.5
ratio "128 fields (4 pages) to a pipe / the empty program" wide empty 1.5
ratio "5 fields on a terminal / the empty program there" five-pty empty-pty 1.5
