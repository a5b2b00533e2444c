#!/usr/bin/env bash
# Usage: pty_bytes.sh PROGRAM OUTDIR
# Runs PROGRAM on a pseudo-terminal over every sample and fixture table,
# under several terminals (24-bit, 16 colours, monochrome, ASCII, dumb;
# 80 x 25, 80 x 24, larger and narrower), with no key to come and with a
# few keys, and keeps the exact bytes it sent in OUTDIR, one file a case.
# Two builds' folders compared with diff -r show whether a change to the
# terminal output changed a byte of it. Run from the repository's top.
set -u
prog=$(readlink -f "$1")
out=$2
mkdir -p "$out"
envs=(
  "TERM=xterm-256color COLORTERM=truecolor LC_ALL=C.UTF-8"
  "TERM=xterm-256color LC_ALL=C.UTF-8"
  "TERM=xterm NO_COLOR=1 LC_ALL=C.UTF-8"
  "TERM=xterm COLORTERM=truecolor LC_ALL=C"
  "TERM=dumb LC_ALL=C.UTF-8"
)
sizes=("25 80" "24 80" "30 100" "25 60")
keys=("" " " "  x" $'\x1b')
for t in samples/*.dbf tests/fixtures/writers/*.dbf; do
  for e in "${!envs[@]}"; do
    for s in "${!sizes[@]}"; do
      for k in "${!keys[@]}"; do
        # the narrower size and the key cases only under the first terminal
        if [ "$e" -ne 0 ] && { [ "$s" -eq 3 ] || [ "$k" -ne 0 ]; }; then continue; fi
        name=$(basename "$t" .dbf)_e${e}_s${s}_k${k}
        read -r rows cols <<<"${sizes[$s]}"
        printf '%s' "${keys[$k]}" >"$out/.keys"
        if [ -n "${keys[$k]}" ]; then input="$out/.keys"; else input=/dev/null; fi
        env -i PATH=/usr/bin:/bin ${envs[$e]} script -qc "stty rows $rows cols $cols; $prog $t < $input; echo status \$?" /dev/null \
          </dev/null >"$out/$name.bytes" 2>&1
      done
    done
  done
done
rm -f "$out/.keys"
