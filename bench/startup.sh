#!/usr/bin/env bash
# Whole-run benchmark of the release program against the least a process
# can do for the same job (../shared/bench/limit.c, built static) and, where
# it is installed, the dbview package's `dbview -i -e -o`. All cases run
# side by side in one run of bench/runtimes.c, taking turns, many runs each;
# it prints the medians, the ratios against the goals, the peak resident
# memory, and the list of one run's system calls.
#
# Usage: bench/startup.sh [RUNS]   (from the project folder; default 400 runs)
# Environment: BUILD (default build/release, built with the release preset
# when missing), SHARED (default ../shared). The program and the probe are
# timed both as the linker wrote them and from copies as installed (see
# below).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-400}
build=${BUILD:-build/release}
shared=${SHARED:-../shared}
program=$build/struvu

if [ ! -x "$program" ]; then
  cmake --workflow --preset release >/dev/null
fi
for tool in cc strace; do
  command -v "$tool" >/dev/null || { echo "startup.sh needs $tool (apt-get install $tool)" >&2; exit 1; }
done

work=$(mktemp -d /tmp/startupXXXXXX)
trap 'rm -rf "$work"' EXIT

# The probe as its first line says to build it; the timer static, so that
# the memory run it forks starts from its few pages (see runtimes.c).
cc -O2 -static -o "$work/limit-probe" "$shared/bench/limit.c"
cc -O2 -static -o "$work/runtimes" bench/runtimes.c -lutil 2>/dev/null
cc -O2 -static -o "$work/replay" bench/replay.c

# A file the linker wrote piece by piece sits in the page cache in small
# pieces, which the kernel maps page by page, and a copy written whole (as
# install, cp or dpkg write it, and so dbview's) in large ones: the same
# bytes start apart (the probe about 33 us faster as a copy). So the program
# and the probe are both timed both ways, side by side: as the linker wrote
# them, and from copies as installed. A goal counts as met when it is met
# both ways.
cp "$program" "$work/struvu-installed"
installed=$work/struvu-installed
cp "$work/limit-probe" "$work/probe-installed"

# The tables. The size cases sit in one folder, so that the folder walks
# are the same for each: a 5-field table, the same header over a sparse
# 2 GB file (its record count made to fit the size), and the 2046-field
# table of the shared tables.
cp samples/customer.dbf "$work/five.dbf"
cp samples/customer.dbf "$work/sparse.dbf"
truncate -s 2G "$work/sparse.dbf"
records=$(( (2147483648 - 193) / 87 ))  # header 193 bytes, records 87 bytes
printf "$(printf '\\x%02x\\x%02x\\x%02x\\x%02x' $((records & 255)) $((records >> 8 & 255)) \
  $((records >> 16 & 255)) $((records >> 24 & 255)))" |
  dd of="$work/sparse.dbf" bs=1 seek=4 conv=notrunc status=none
cp "$shared/tables/ps_f2046.dbf" "$work/f2046.dbf"
wide=samples/flds128.dbf
# The output alone: what the 2046-field and the 5-field runs write to a
# pipe, written again in the same writes, with the same room asked of the
# pipe, by a process that does nothing else (bench/replay.c). The plan of
# writes comes from strace's record of one run.
record_output() {  # TABLE NAME
  strace -o "$work/$2.trace" -e trace=write,fcntl "$program" "$1" </dev/null | cat >"$work/$2.out"
  awk '/^write\(1,/ { sub(/.*= /, ""); print "write", $1 }
       /^fcntl\(1, F_SETPIPE_SZ/ && !/= -1/ { sub(/.*= /, ""); print "room", $1 }' \
    "$work/$2.trace" >"$work/$2.plan"
}
record_output "$work/f2046.dbf" f2046
record_output "$work/five.dbf" five
# The same for the 128-field run on a terminal: its bytes and writes (strace
# inside script(1), which gives it a terminal of 80 x 25), replayed on a
# pseudo-terminal. Every byte shows in the record as \xHH.
record_pty_output() {
  env "${colour_env[@]}" script -qc "stty rows 25 cols 80; strace -o $work/pty.trace -xx -s 1000000 -e trace=write $program $wide </dev/null" /dev/null >/dev/null
  : >"$work/pty.out"
  : >"$work/pty.plan"
  local line hex
  while IFS= read -r line; do
    hex=${line#write(1, \"}
    hex=${hex%%\", *}
    printf '%b' "$hex" >>"$work/pty.out"
    echo "write $((${#hex} / 4))" >>"$work/pty.plan"
  done < <(grep '^write(1, "' "$work/pty.trace")
}

# Drawn on a terminal: colour, 24-bit, UTF-8, the terminal 80 x 25.
colour_env=(TERM=xterm-256color COLORTERM=truecolor LC_ALL=C.UTF-8)
record_pty_output

cases=(
  program pipe "$program" "$wide" --
  probe pipe "$work/limit-probe" "$wide" --
  program-inst pipe "$installed" "$wide" --
  probe-inst pipe "$work/probe-installed" "$wide" --
  program-pty pty "${colour_env[@]}" "$program" "$wide" --
  pty-inst pty "${colour_env[@]}" "$installed" "$wide" --
  five pipe "$program" "$work/five.dbf" --
  sparse-2gb pipe "$program" "$work/sparse.dbf" --
  fields-2046 pipe "$program" "$work/f2046.dbf" --
  output-2046 pipe "$work/replay" "$work/f2046.out" "$work/f2046.plan" --
  output-five pipe "$work/replay" "$work/five.out" "$work/five.plan" --
  output-pty pty "$work/replay" "$work/pty.out" "$work/pty.plan"
)
have_dbview=0
if [ -x /usr/bin/dbview ]; then
  have_dbview=1
  cases+=(-- dbview pipe /usr/bin/dbview -i -e -o "$wide")
fi

echo "struvu start-up benchmark: $runs runs a case, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program: $program ($(file -b "$program" | cut -d, -f1-2,4)); -inst: the same bytes as installed"
results=$("$work/runtimes" "$runs" "${cases[@]}")
echo
printf '%-12s %10s %10s %10s %10s %8s %7s\n' case median_us min_us p90_us peak_kb faults failed
while read -r label median min p90 rss faults failed; do
  printf '%-12s %10s %10s %10s %10s %8s %7s\n' "$label" "$median" "$min" "$p90" "$rss" "$faults" "$failed"
done <<<"$results"

# median_of, rss_of and ratio
source bench/medians.sh
echo
echo "ratios of medians:"
if [ "$have_dbview" = 1 ]; then
  ratio "128 fields to a pipe / dbview" program dbview 0.85
  ratio "  the same, as installed / dbview" program-inst dbview 0.85
fi
ratio "128 fields to a pipe / the probe" program probe 1.25
ratio "  the same, both as installed" program-inst probe-inst 1.25
ratio "128 fields on a terminal / the probe (pipe)" program-pty probe 1.30
ratio "  the same, both as installed" pty-inst probe-inst 1.30
ratio "2 GB sparse table / 5 fields" sparse-2gb five 1.05
ratio "2046 fields / 5 fields" fields-2046 five 1.10
awk -v run="$(median_of fields-2046)" -v out="$(median_of output-2046)" -v five="$(median_of five)" \
  -v out5="$(median_of output-five)" -v bytes="$(wc -c <"$work/f2046.out")" \
  -v writes="$(grep -c '^write' "$work/f2046.plan")" 'BEGIN {
  printf "%-52s %5.0f us of %.0f us (%.0f%%)\n", "2046 fields: the output alone (" bytes " bytes, " writes " writes)", out, run, 100 * out / run
  share = run > five ? 100 * (out - out5) / (run - five) : 0
  printf "%-52s %5.0f us of %.0f us (%.0f%%)\n", "  of what 2046 fields take beyond 5 fields", out - out5, run - five, share
  printf "%-52s %5.2f\n", "  least ratio the output leaves (5 fields + it) / 5", (five + out - out5) / five
}'
awk -v out="$(median_of output-pty)" -v probe="$(median_of probe)" -v bytes="$(wc -c <"$work/pty.out")" \
  -v writes="$(grep -c '^write' "$work/pty.plan")" 'BEGIN {
  printf "%-52s %5.0f us, / the probe (pipe) %.2f\n", "128 fields on a terminal: the output alone (" bytes " bytes, " writes " writes)", out, out / probe
}'
peak=0
for label in program program-inst program-pty pty-inst five sparse-2gb fields-2046; do
  r=$(rss_of "$label")
  if [ "$r" -gt "$peak" ]; then peak=$r; fi
done
awk -v p="$peak" 'BEGIN { printf "%-44s %5d KB (goal <= 1229 KB) %s\n", "peak resident memory, the program", p, p <= 1229 ? "met" : "NOT MET" }'

# ---- One run's system calls ------------------------------------------------
# The 128-field table to a pipe, standard input at its end. What each call
# is for, in the order they come:
#   execve                  the run itself.
#   brk, arch_prctl, set_tid_address, set_robust_list, rseq, prlimit64,
#   readlink /proc/self/exe, getrandom, brk x3, mprotect
#                           the C library's start in a static program: the
#                           thread area (brk), the thread pointer, the
#                           thread's futex and restartable-sequence areas,
#                           the stack limit, the program's own path and the
#                           heap's random key for its loader support (which
#                           allocates with brk), and the read-only remap of
#                           the relocated data (full RELRO). The probe makes
#                           the same calls.
#   poll(0, 1, 2)           is each standard stream open (one call for the
#                           three, a timeout of 0): a closed one gets
#                           /dev/null, so that no file the program opens
#                           takes its number.
#   getcwd                  the working directory, C:'s current directory
#                           (asked once: the command line takes it too).
#   openat, getdents64 x2, close of each folder from / down
#                           the DOS form of the working directory and of the
#                           argument: each folder's names, for the 8.3
#                           aliases, each folder once (/, /work, /work/main
#                           for the working directory, then samples/ for
#                           the argument). The second
#                           getdents64 finds the end: a file system may
#                           hand a folder over in parts, and a listing seen
#                           in part would give other aliases. The open of
#                           the table's DOS path reads no folder again and
#                           looks up no entry: the listings answer.
#   ioctl(1, TCGETS)        is standard output a terminal (the monitor).
#   newfstatat(0), ioctl(0, TCGETS)
#                           what standard input is (the keyboard): a
#                           device, and not a terminal (/dev/null), so it
#                           gives no keys and is never read.
#   newfstatat(1), newfstatat(2)
#                           are standard output and error the same file (as
#                           after 2>&1): else the messages go to both.
#   rt_sigaction SIGINT, SIGPIPE
#                           the break outside key reads; a reader gone away
#                           is a failed write, not an end.
#   newfstatat, openat, newfstatat (the table, by its host path)
#                           only a regular file is opened (a FIFO or a
#                           device never is, so that nothing blocks or acts
#                           on the open), and the one opened is checked to
#                           be a regular file still (it may have been
#                           swapped since).
#   read x2                 the header and descriptors, 4096 bytes at a time
#                           (the second read finds the rest, or the end).
#                           At page 1's prompt no key can come, so nobody
#                           can answer: the key read answers so at once
#                           and the pager goes on to the last page, its
#                           pages gathered. (From a pipe at its end, a
#                           poll with a timeout of 0 and a read(0) find
#                           that end first.)
#   close                   the table.
#   write                   the 4 pages in one write, the last the screen as
#                           the run leaves it. (With a key still to come,
#                           each page goes out at its prompt. A long listing
#                           writes 32 KiB at a time, and before the first of
#                           them fcntl F_GETPIPE_SZ / F_SETPIPE_SZ give the
#                           pipe room for all of it, where the system
#                           allows.)
#   exit_group              the end: nothing is put back that the process
#                           end does not undo itself.
echo
echo "system calls of one run (128 fields to a pipe, $wide):"
strace -o "$work/trace" "$program" "$wide" </dev/null >/dev/null
sed -e 's/^\([a-z_0-9]*(.\{0,70\}\).*/  \1.../' "$work/trace" | grep -v '^+++' | cut -c1-96
echo "  $(grep -c '^[a-z]' "$work/trace") calls; the probe: $(strace -o "$work/probe-trace" "$work/limit-probe" "$wide" >/dev/null; grep -c '^[a-z]' "$work/probe-trace")"

# ---- Hardening -------------------------------------------------------------
# hardening-check finds the stack protector and the fortified functions by
# the symbols a program imports from the shared C library; a static program
# imports none, so it cannot see the stack protector (it is asked not to
# require it) and calls the fortified functions "unknown". Both are counted
# in the code instead. Control-flow protection is not asked for: Debian's
# C library archive is built without it (as Debian's own programs are), so
# no static program can carry it. Position independence shows as the ELF
# type DYN without a program interpreter (static-pie).
echo
if command -v hardening-check >/dev/null; then
  strip -o "$work/struvu-stripped" "$program"
  verdict=passes
  hardening-check --nocfprotection --nostackprotector "$work/struvu-stripped" >"$work/hardening" || verdict=FAILS
  echo "hardening-check --nocfprotection --nostackprotector (stripped, as installed): $verdict"
  tail -n +2 "$work/hardening"
fi
objdump -d --no-show-raw-insn "$program" >"$work/disassembly"
has() { if grep -q "$1"; then echo yes; else echo no; fi; }
echo "  ELF type $(readelf -h "$program" | awk '/Type:/ { print $2 }')," \
  "program interpreter: $(readelf -lW "$program" | has INTERP)," \
  "GNU_RELRO: $(readelf -lW "$program" | has GNU_RELRO), BIND_NOW: $(readelf -dW "$program" | has BIND_NOW)"
echo "  calls of __stack_chk_fail: $(grep -c 'call.*<__stack_chk_fail' "$work/disassembly")," \
  "of fortified functions (__*_chk): $(grep -c 'call.*<__[a-z0-9_]*_chk>' "$work/disassembly")"
