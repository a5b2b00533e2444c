# For the benchmark scripts that look inside one build of the release
# program (hot_members.sh, stack_depth.sh), sourced after `cd` to the
# project folder: the tools a script needs, its scratch folder, and the
# program linked again as the build links it, with options of its own.

# needs SCRIPT TOOL...: stops with a message when a tool is not installed.
needs() {
  local script=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$script needs $tool" >&2; exit 1; }
  done
}

# scratch PREFIX: a folder under /tmp, removed when the script ends, in $work.
scratch() {
  work=$(mktemp -d "/tmp/$1XXXXXX")
  trap 'rm -rf "$work"' EXIT
}

# relink_release BUILD OUTPUT [OPTION...]: the program linked again from
# BUILD's own link command, into OUTPUT, the options added behind it.
relink_release() {
  local build=$1 output=$2 link
  shift 2
  link=$(cat "$build/CMakeFiles/struvu.dir/link.txt")
  (cd "$build" && eval "${link/-o struvu/-o $output $*}")
}
