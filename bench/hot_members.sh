#!/usr/bin/env bash
# Which archive members' code one run of the release program executes, and
# where its page faults land: for keeping platform/host/StartupLayout.ld
# up to date (its list of C library members a run executes) and for seeing
# what a change of layout did. Not a test: it measures this machine.
#
# Usage: bench/hot_members.sh [TABLE]   (from the project folder; default
# samples/flds128.dbf). Needs valgrind and perf. Environment: BUILD
# (default build/release).
#
# Prints each member (or link-time optimised partition) whose code ran,
# with the size of its code, then one run's page faults by kind and, one a
# line, each faulting address with the symbol it falls in.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${BUILD:-build/release}
table=${1:-samples/flds128.dbf}
source bench/relink.sh
needs hot_members.sh valgrind perf python3
scratch hot

# The program linked again as the build links it, with a map of where each
# input section went.
relink_release "$build" "$work/struvu" "-Wl,-Map,$work/struvu.map"

# The functions the run executed.
valgrind --tool=callgrind --callgrind-out-file="$work/cg" "$work/struvu" "$table" </dev/null >/dev/null 2>&1
# Its page faults, with the address and the code that touched it.
perf record -q -e page-faults -c 1 -d -o "$work/pf.data" "$work/struvu" "$table" </dev/null >/dev/null 2>&1
perf script -i "$work/pf.data" -F addr,ip,sym 2>/dev/null >"$work/pf.txt"
nm -S -C "$work/struvu" >"$work/nm.txt"

python3 - "$work" <<'PY'
import bisect, collections, re, subprocess, sys
work = sys.argv[1]
prog = work + '/struvu'

# Input sections of the map: (address, size, member, section name).
sections = []
lines = open(work + '/struvu.map').read().split('\n')
i = 0
while i < len(lines):
    m = re.match(r'^ (\.\S+|COMMON)\s*(0x\S+)?\s*(0x\S+)?\s*(\S+)?', lines[i])
    if m:
        if m.group(2) is None and i + 1 < len(lines):
            i += 1
            p = lines[i].split()
            if len(p) >= 3 and p[0].startswith('0x'):
                sections.append((int(p[0], 16), int(p[1], 16), p[2], m.group(1)))
        elif m.group(3) is not None and m.group(4) is not None:
            sections.append((int(m.group(2), 16), int(m.group(3), 16), m.group(4), m.group(1)))
    i += 1
sections = [s for s in sections if s[1] > 0]
sections.sort()
starts = [s[0] for s in sections]

def member(path):
    m = re.search(r'([^/]*\.a)\((.*)\)$', path)
    if m: return m.group(1) + ':' + m.group(2)
    return 'lto-partition' if 'ltrans' in path else path.split('/')[-1]

def section_of(addr):
    k = bisect.bisect_right(starts, addr) - 1
    if k >= 0 and sections[k][0] <= addr < sections[k][0] + sections[k][1]:
        return sections[k]
    return None

symbols = []  # (address, size, kind, name)
for l in open(work + '/nm.txt'):
    p = l.rstrip('\n').split(' ', 3)
    if len(p) == 4:
        symbols.append((int(p[0], 16), int(p[1], 16), p[2], p[3]))
symbols.sort()
sym_starts = [s[0] for s in symbols]

# Code that ran, by member.
ran = set()
for l in open(work + '/cg'):
    m = re.match(r'^c?fn=\(\d+\) (.*)$', l)
    if m: ran.add(m.group(1))
hot = collections.OrderedDict()
for addr, size, kind, name in symbols:
    if kind in 'tTiW' and name in ran:
        s = section_of(addr)
        if s: hot[(member(s[2]), s[3])] = s[1]
print('code that ran (bytes, member, section):')
for (mem, sec), size in sorted(hot.items(), key=lambda x: -x[1]):
    print(f'  {size:7d}  {mem}  {sec}')
print(f'  {sum(hot.values()):7d}  in all')

# Page faults: the load address from _start, then each address's symbol.
entry = int(re.search(r'Entry point address:\s+0x([0-9a-f]+)',
        subprocess.run(['readelf', '-h', prog], capture_output=True, text=True).stdout).group(1), 16)
rows = [l.split() for l in open(work + '/pf.txt') if l.strip()]
base = next(int(r[0], 16) for r in rows if r[-1] == '_start') - entry
segments = []
for l in subprocess.run(['readelf', '-lW', prog], capture_output=True, text=True).stdout.splitlines():
    p = l.split()
    if p and p[0] == 'LOAD':
        segments.append((int(p[2], 16), int(p[4], 16), int(p[5], 16), ''.join(p[6:-1])))
kinds = collections.Counter()
print(f'\npage faults: {len(rows)}')
listing = []
for r in rows:
    off = int(r[0], 16) - base
    kind = 'stack, heap, vdso'
    for va, filesz, memsz, flags in segments:
        if va <= off < va + memsz:
            kind = flags + (' file' if off < va + filesz else ' bss')
    kinds[kind] += 1
    where = '(stack, heap, vdso)'
    if 0 <= off < 0x10000000:
        k = bisect.bisect_right(sym_starts, off) - 1
        where = '?'
        if k >= 0 and symbols[k][0] <= off < symbols[k][0] + max(symbols[k][1], 1):
            where = f'{symbols[k][3]}+{off - symbols[k][0]:x}'
    listing.append(f'  {off:10x}  {where[:56]:56s}  by {" ".join(r[2:])[:40]}')
for k, v in sorted(kinds.items()): print(f'  {k}: {v}')
print('\n'.join(listing))
PY
