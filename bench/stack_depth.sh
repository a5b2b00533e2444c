#!/usr/bin/env bash
# How deep one run of the release program goes on the stack, and along
# which calls: each page of stack a run reaches is a page fault, so that no
# start-up path should hold a whole path (4 KiB) below another. Not a test:
# it measures one build.
#
# Usage: bench/stack_depth.sh [TABLE] [LIMIT]   (from the project folder;
# default samples/flds128.dbf, 4096 bytes). Needs valgrind. Environment:
# BUILD (default build/release).
#
# The program is linked again as the build links it, with GCC's stack use
# of every function (-fcallgraph-info=su); the calls the run made come from
# callgrind. Prints the deepest chain of frames below main and every chain
# that passes LIMIT bytes, each frame with its own size. A chain is made of
# calls the run made, so it is the most the run can have gone, within a few
# hundred bytes.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
table=${1:-samples/flds128.dbf}
limit=${2:-4096}
source bench/relink.sh
needs stack_depth.sh valgrind python3
scratch stack

relink_release "$build" "$work/struvu" -fcallgraph-info=su -dumpdir "$work/"
valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/cg" "$work/struvu" "$table" \
  </dev/null >/dev/null 2>&1

python3 - "$work" "$limit" <<'PY'
import collections, glob, re, sys
work, limit = sys.argv[1], int(sys.argv[2])

# Each function's frame, by its assembler name, from the call graph files.
frame = {}
for ci in glob.glob(work + '/*.ci'):
    for line in open(ci):
        m = re.match(r'node: \{ title: "(?:[^"]*\.o:)?([^"]+)" label: "([^\\]*)\\n[^\\]*\\n(\d+) bytes', line)
        if m:
            frame[m.group(1)] = (int(m.group(3)), m.group(2))

# The calls the run made.
calls = collections.defaultdict(set)
names, caller = {}, None
for line in open(work + '/cg'):
    m = re.match(r'^(c?)fn=\((\d+)\)(?: (.*))?$', line)
    if not m:
        continue
    if m.group(3):
        names[m.group(2)] = m.group(3)
    if m.group(1):
        calls[caller].add(names[m.group(2)])
    else:
        caller = names[m.group(2)]

deepest = {}
def depth(fn, on_path=frozenset()):
    if fn in deepest:
        return deepest[fn]
    if fn in on_path:
        return 0
    best = max((depth(c, on_path | {fn}) for c in calls.get(fn, ())), default=0)
    deepest[fn] = frame.get(fn, (0, fn))[0] + best
    return deepest[fn]

def show(fn, above, indent, on_path=()):
    own, label = frame.get(fn, (0, fn))
    print(f'{"  " * indent}{above + own:6d}  +{own:<5d} {label}')
    for c in sorted(calls.get(fn, ()), key=lambda c: -depth(c)):
        # Leaves without a frame of their own (the C library's string
        # functions, system calls) add nothing: left out.
        if c not in on_path and depth(c) > 0 and above + own + depth(c) > limit:
            show(c, above + own, indent + 1, on_path + (fn,))

print(f'deepest stack below main: {depth("main")} bytes; chains past {limit} bytes:')
show('main', 0, 0)
PY
