#!/usr/bin/env bash
# Whole-run benchmark of the release program against what the same job
# costs without it: the least a process can do for it (the probe,
# ../shared/bench/limit.c, built static), the output alone (bench/replay.c
# writing again what a run wrote, in the run's own writes), and where they
# are installed the dbview and shapelib packages' readers of a table's
# structure (`dbview -i -e -o`, `dbfinfo`). It prints the medians, the
# goals, the peak resident memory, one run's system calls and the
# hardening.
#
# How it measures, so that the numbers tell the truth:
# - every program timed is a copy written whole, as install, cp and dpkg
#   write a file (and so dbview's and dbfinfo's): the same bytes start 10 to
#   13% slower from the file as the linker wrote it, which the page cache
#   holds in small pieces;
# - the cases of a set take turns in rounds, each round in an order of its
#   own (bench/runtimes.c), so that no case always follows the same one;
# - the pipe cases and the terminal cases are separate sets: a terminal
#   run's cost is mostly the terminal's, and is compared only with the
#   replay of its own bytes on a terminal;
# - the runs take place in a folder of the build's own (not under /tmp),
#   their working directory, with the tables in it, so that no run's walk of
#   its folders depends on what another program left somewhere: a run reads
#   each folder from / down to it once (the program's DOS form of its
#   working directory), as many as the checkout lies deep, and no other.
#
# Usage: bench/startup.sh [RUNS]   (from the project folder; default 400 runs)
# Environment: BUILD (default build/release, built with the release preset
# when missing), SHARED (default ../shared, for the probe's source).
set -euo pipefail
cd "$(dirname "$0")/.."

runs=${1:-400}
build=${BUILD:-build/release}
shared=${SHARED:-../shared}

if [ ! -x "$build/struvu" ]; then
  cmake --workflow --preset release >/dev/null
fi
for tool in cc strace script setsid; do
  command -v "$tool" >/dev/null || { echo "startup.sh needs $tool (apt-get install $tool)" >&2; exit 1; }
done

work=$(realpath build)/startup-bench
rm -rf "$work"
mkdir -p "$work"
trap 'rm -rf "$work"' EXIT

# The programs, each built aside and then copied whole into the folder
# that is timed: the probe as its first line says to build it; the timer
# static, so that the memory run it forks starts from its few pages (see
# runtimes.c); the replay static too.
mkdir -p "$work/built"
cc -O2 -static -o "$work/built/limit-probe" "$shared/bench/limit.c"
cc -O2 -static -o "$work/built/runtimes" bench/runtimes.c -lutil 2>/dev/null
cc -O2 -static -o "$work/built/replay" bench/replay.c
for file in "$build/struvu" "$work/built/limit-probe" "$work/built/runtimes" "$work/built/replay"; do
  cp "$file" "$work/$(basename "$file")"
done
# The tables: the 128-field sample and the 2046 fields of the longest
# header (a table GDAL wrote, tests/fixtures/writers).
# (flds128.dbt: the sample's memo file, so that the table is whole.)
cp samples/flds128.dbf samples/flds128.dbt tests/fixtures/writers/w2046.dbf "$work/"
project=$PWD
cd "$work"
program=./struvu
wide=flds128.dbf
longest=w2046.dbf

# The output alone: what the 2046-field run writes to a pipe, written again
# in the same writes, with the same room asked of the pipe, by a process
# that does nothing else. The plan of writes comes from strace's record of
# one run.
# (Each run here and below in a session of its own, as the timed runs are:
# with no keys on standard input the program takes them from the
# controlling terminal, which a user's shell, or script(1), gives it.)
setsid -w strace -o f2046.trace -e trace=write,fcntl "$program" "$longest" </dev/null | cat >f2046.out
awk '/^write\(1,/ { sub(/.*= /, ""); print "write", $1 }
     /^fcntl\(1, F_SETPIPE_SZ/ && !/= -1/ { sub(/.*= /, ""); print "room", $1 }' \
  f2046.trace >f2046.plan
# The same for the 128-field run on a terminal: its bytes and writes (strace
# inside script(1), which gives it a terminal of 80 x 25), replayed on a
# pseudo-terminal. Every byte shows in the record as \xHH. Drawn in colour,
# 24-bit, UTF-8.
colour_env=(TERM=xterm-256color COLORTERM=truecolor LC_ALL=C.UTF-8)
env "${colour_env[@]}" script -qc "stty rows 25 cols 80; setsid -w strace -o pty.trace -xx -s 1000000 -e trace=write $program $wide </dev/null" /dev/null >/dev/null
: >pty.out
: >pty.plan
while IFS= read -r line; do
  hex=${line#write(1, \"}
  hex=${hex%%\", *}
  printf '%b' "$hex" >>pty.out
  echo "write $((${#hex} / 4))" >>pty.plan
done < <(grep '^write(1, "' pty.trace)

pipe_cases=(
  program pipe "$program" "$wide" --
  probe pipe ./limit-probe "$wide" --
  fields-2046 pipe "$program" "$longest" --
  output-2046 pipe ./replay f2046.out f2046.plan
)
have_dbview=0
have_dbfinfo=0
if [ -x /usr/bin/dbview ]; then
  have_dbview=1
  pipe_cases+=(-- dbview pipe /usr/bin/dbview -i -e -o "$wide")
fi
if [ -x /usr/bin/dbfinfo ]; then
  have_dbfinfo=1
  pipe_cases+=(-- dbfinfo pipe /usr/bin/dbfinfo "$wide")
fi
pty_cases=(
  program-pty pty "${colour_env[@]}" "$program" "$wide" --
  output-pty pty ./replay pty.out pty.plan
)

echo "struvu start-up benchmark: $runs rounds a set, $(date -u '+%Y-%m-%d %H:%M UTC'), $(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "program: $build/struvu ($(file -b "$program" | cut -d, -f1-2,4)), timed as a copy"
pipe_results=$(./runtimes "$runs" "${pipe_cases[@]}")
pty_results=$(./runtimes "$runs" "${pty_cases[@]}")
results="$pipe_results
$pty_results"
describe() {
  case $1 in
    program) echo "128 fields (4 pages) to a pipe" ;;
    probe) echo "the probe, 128 fields" ;;
    fields-2046) echo "2046 fields (64 pages) to a pipe" ;;
    output-2046) echo "the 2046-field run's output alone, same writes" ;;
    dbview) echo "dbview -i -e -o, 128 fields" ;;
    dbfinfo) echo "dbfinfo, 128 fields" ;;
    program-pty) echo "128 fields on an 80 x 25 terminal, 24-bit colour" ;;
    output-pty) echo "the terminal run's bytes alone, same writes" ;;
  esac
}
echo
printf '%-12s %10s %10s %10s %10s %8s %7s\n' case median_us min_us p90_us peak_kb faults failed
while read -r label median min p90 rss faults failed; do
  printf '%-12s %10s %10s %10s %10s %8s %7s   %s\n' "$label" "$median" "$min" "$p90" "$rss" "$faults" "$failed" "$(describe "$label")"
done <<<"$results"

# median_of, rss_of and ratio
source "$project/bench/medians.sh"
echo
echo "goals (ratios of medians):"
if [ "$have_dbview" = 1 ]; then
  ratio "128 fields to a pipe / dbview" program dbview 0.85
fi
if [ "$have_dbfinfo" = 1 ]; then
  ratio "128 fields to a pipe / dbfinfo" program dbfinfo 0.85
fi
ratio "128 fields to a pipe / the probe" program probe 1.30
ratio "2046 fields / its output alone" fields-2046 output-2046 1.30
ratio "128 fields on a terminal / its bytes alone there" program-pty output-pty 1.20
peak=0
for label in program fields-2046 program-pty; do
  r=$(rss_of "$label")
  if [ "$r" -gt "$peak" ]; then peak=$r; fi
done
awk -v p="$peak" 'BEGIN { printf "%-52s %5d KB  (goal <= 1024 KB) %s\n", "peak resident memory, the program, any case", p, p <= 1024 ? "met" : "NOT MET" }'
failed=$(awk '$7 != 0' <<<"$results")
if [ -n "$failed" ]; then
  echo "runs that did not end with status 0 (the 7th column): the timings above do not count" >&2
fi

# ---- One run's system calls ------------------------------------------------
# The 128-field table to a pipe, standard input /dev/null, no controlling
# terminal. What each call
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
#   getcwd                  the working directory, C:'s current directory.
#   openat, getdents64, close of each folder from / down
#                           the DOS form of the working directory and of the
#                           argument: each folder's names, for the 8.3
#                           aliases, each folder once.
#   ioctl(1, TCGETS)        is standard output a terminal (the monitor).
#   newfstatat(0), ioctl(0, TCGETS)
#                           what standard input is (the keyboard): a
#                           device, and not a terminal (/dev/null), so it
#                           gives no keys and is never read.
#                           (newfstatat(1), newfstatat(2) come only before
#                           a run's first message, such as a report: are
#                           standard output and error the same file, as
#                           after 2>&1? Else the message goes to both.)
#   rt_sigaction SIGINT, SIGPIPE
#                           the break outside key reads; a reader gone away
#                           is a failed write, not an end.
#   getresuid, getresgid    the colours are read (and saved) as the real
#                           user and group.
#   readlink /proc/self/exe the program file's path: a file under /usr,
#                           /opt and the like is shared, and the colours are
#                           then the user's own file (an openat under
#                           $XDG_CONFIG_HOME or ~/.config instead of what
#                           follows).
#   newfstatat <the path>, getuid
#                           its owner: a file of another user's is shared
#                           too. (The path as the kernel gave it names the
#                           running program; one removed or replaced since
#                           is asked about as /proc/self/exe.)
#   newfstatat .<name>.new  the program file is the user's own: the copy a
#                           save cut short may have left beside it.
#   newfstatat x2, openat, fstat (the table, by its host path)
#                           whether the name is a folder (the name's
#                           completion), then only a regular file is opened
#                           (a FIFO or a device never is, so that nothing
#                           blocks or acts on the open), and the one opened
#                           is checked to be a regular file still.
#   read                    the header and descriptors (4 KiB, then the rest).
#   newfstatat(3), newfstatat (the .dbt)
#                           the table's checks: its size, and its memo file
#                           where a memo field is listed.
#                           At page 1's prompt no key can come, so nobody
#                           can answer: the key read answers so at once
#                           and the pager goes on to the last page, its
#                           pages gathered. (From a pipe at its end, a
#                           poll with a timeout of 0 and a read(0) find
#                           that end first.)
#   close                   the table.
#   write                   the pages gathered (a long listing 32 KiB at a
#                           time, the pipe given room for all of it first
#                           with fcntl F_GETPIPE_SZ / F_SETPIPE_SZ, where
#                           the system allows).
#   exit_group              the end.
echo
echo "system calls of one run (128 fields to a pipe):"
setsid -w strace -o trace "$program" "$wide" </dev/null >/dev/null
sed -e 's/^\([a-z_0-9]*(.\{0,70\}\).*/  \1.../' trace | grep -v '^+++' | cut -c1-96
echo "  $(grep -c '^[a-z]' trace) calls; the probe: $(strace -o probe-trace ./limit-probe "$wide" >/dev/null; grep -c '^[a-z]' probe-trace)"

# ---- Hardening -------------------------------------------------------------
# hardening-check finds the stack protector by the __stack_chk_fail that a
# program imports from the shared C library; a static program imports
# nothing, so the symbol it looks for is not there to find: it is asked not
# to require it (--nostackprotector), and the protector's calls are counted
# in the code instead. Control-flow protection (--nocfprotection): the
# program's own code is compiled with it (endbr64 at each function's
# entry), but Debian's C library archive carries no marks of it (its
# objects have no GNU property note), so the linked program is not marked,
# and marking it anyway would claim what the C library's code does not do.
# Position independence shows as the ELF type DYN without a program
# interpreter (static-pie).
echo
if command -v hardening-check >/dev/null; then
  strip -o "$work/struvu-stripped" "$program"
  verdict=passes
  hardening-check --nostackprotector --nocfprotection "$work/struvu-stripped" >"$work/hardening" || verdict=FAILS
  echo "hardening-check --nostackprotector --nocfprotection (stripped, as installed): $verdict"
  tail -n +2 "$work/hardening"
fi
objdump -d --no-show-raw-insn "$program" >"$work/disassembly"
has() { if grep -q "$1"; then echo yes; else echo no; fi; }
echo "  ELF type $(readelf -h "$program" | awk '/Type:/ { print $2 }')," \
  "program interpreter: $(readelf -lW "$program" | has INTERP)," \
  "GNU_RELRO: $(readelf -lW "$program" | has GNU_RELRO), BIND_NOW: $(readelf -dW "$program" | has BIND_NOW)"
echo "  calls of __stack_chk_fail (the stack protector): $(grep -c 'call.*<__stack_chk_fail' "$work/disassembly")," \
  "of fortified functions (__*_chk): $(grep -c 'call.*<__[a-z0-9_]*_chk>' "$work/disassembly")," \
  "endbr64: $(grep -c 'endbr64' "$work/disassembly")"
