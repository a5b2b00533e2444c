#!/bin/sh
# Runs a Windows program of the build under Wine, for ctest and for the
# tests that start the built program: wine-run.sh PREFIX PROGRAM ARGS...
# The Wine prefix lives in the build folder and is made on the first run;
# no display is needed for a console program, and Wine's own messages are
# kept off the program's standard error.
prefix=$1
shift
WINEPREFIX=$prefix
WINEDEBUG=-all
export WINEPREFIX WINEDEBUG
# A prefix is ready once its marker is there, written after wineboot and
# its server have finished: Wine writes system.reg early, and a test that
# started on a prefix still being made failed with no output.
ready=$prefix/.struvu-ready
if [ ! -f "$ready" ]; then
  # Several tests may start at once: one of them makes the prefix.
  mkdir -p "$prefix"
  (
    flock 9
    if [ ! -f "$ready" ]; then
      wineboot -i >/dev/null 2>&1
      wineserver -w
      # The folder Wine serves network shares from (\\server\share is
      # dosdevices/unc/server/share): with it a server that is not there
      # is a path not found, as on Windows, and not access denied.
      mkdir -p "$prefix/dosdevices/unc"
      touch "$ready"
    fi
  ) 9>"$prefix.lock"
fi
# Listing a test program's tests (ctest's discovery, at build time) may
# hang in Wine's process exit after the whole list is out, now and then when
# several start at once: the listing, which changes nothing, is tried again.
for word in "$@"; do
  if [ "$word" = --gtest_list_tests ]; then
    listed=$(mktemp)
    for attempt in 1 2; do
      timeout 50 wine "$@" >"$listed"
      status=$?
      if [ "$status" -ne 124 ]; then
        cat "$listed"
        rm -f "$listed"
        exit "$status"
      fi
    done
    rm -f "$listed"
    exit 124
  fi
done
# A test program always writes its first line at once; one that ended
# with no output at all never started (Wine now and then fails to start a
# process when many start at once), and it is started once more.
for word in "$@"; do
  case $word in
    --gtest_filter=*)
      out=$(mktemp)
      wine "$@" >"$out" 2>&1
      status=$?
      if [ "$status" -ne 0 ] && [ ! -s "$out" ]; then
        wine "$@" >"$out" 2>&1
        status=$?
      fi
      cat "$out"
      rm -f "$out"
      exit "$status"
      ;;
  esac
done
exec wine "$@"
