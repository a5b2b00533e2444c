#!/usr/bin/env bash
# The Debian package as it is installed (CI runs this as root after
# `dpkg -i`): /C run by root and by nobody with keys piped saves each user's
# colours into a file of their own, the package's files stay as dpkg
# installed them (`dpkg -V struvu` prints nothing), and each user's next
# run starts with their own colours, a user who saved none with the
# built-in ones. The users' settings folders are scratch ones.
set -euo pipefail

if [ "$(id -u)" -ne 0 ]; then
  echo "installed-package: run as root, with the struvu package installed" >&2
  exit 2
fi
program=$(command -v struvu)
[ "$program" = /usr/bin/struvu ] || { echo "installed-package: struvu is $program, not the package's" >&2; exit 1; }

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
chmod 755 "$scratch"
mkdir "$scratch/root" "$scratch/nobody" "$scratch/none"
chown nobody:nogroup "$scratch/nobody"
cd "$scratch"  # a working directory nobody may enter too

as_root() { env XDG_CONFIG_HOME="$scratch/root" "$@"; }
as_nobody() { env XDG_CONFIG_HOME="$scratch/nobody" setpriv --reuid=nobody --regid=nogroup --clear-groups "$@"; }
# The frame's pair as /C first shows it, keys from nowhere: "9 on 0".
frame() { "$@" /C </dev/null | sed -n 's/.*Frame     Frame  *Sample *\([0-9]* on [0-9]*\)$/\1/p' | sed -n 1p; }
fail() { echo "installed-package: $*" >&2; exit 1; }

saved=$(printf '\033[C\r' | as_root struvu /C)
grep -qx " Colors saved in $scratch/root/struvu/colours" <<<"$saved" || fail "root's save: $saved"
saved=$(printf '\033[C\033[C\033[C\r' | as_nobody struvu /C)
grep -qx " Colors saved in $scratch/nobody/struvu/colours" <<<"$saved" || fail "nobody's save: $saved"

changed=$(dpkg -V struvu) || fail "dpkg -V struvu failed"
[ -z "$changed" ] || fail "the package's files changed: $changed"

[ "$(frame as_root struvu)" = "10 on 0" ] || fail "root's next run: $(frame as_root struvu)"
[ "$(frame as_nobody struvu)" = "12 on 0" ] || fail "nobody's next run: $(frame as_nobody struvu)"
[ "$(frame env XDG_CONFIG_HOME="$scratch/none" struvu)" = "9 on 0" ] || fail "a user without colours of their own"
[ "$(stat -c %U "$scratch/nobody/struvu/colours")" = nobody ] || fail "nobody's colours file is not theirs"
[ "$(stat -c %U "$scratch/root/struvu/colours")" = root ] || fail "root's colours file is not theirs"
echo "installed package: /C by root and by nobody kept in their own files, dpkg -V empty, each next run in its own colours"
