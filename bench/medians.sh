# Reading the results of bench/runtimes.c (one line a case: label, median,
# min and p90 in microseconds, peak resident kB, page faults, failed runs),
# for the benchmark scripts that source this file after setting $results.

median_of() { awk -v l="$1" '$1 == l { print $2 }' <<<"$results"; }
rss_of() { awk -v l="$1" '$1 == l { print $5 }' <<<"$results"; }

# ratio LABEL A B GOAL: A's median over B's, against the goal.
ratio() {
  awk -v label="$1" -v a="$(median_of "$2")" -v b="$(median_of "$3")" -v goal="$4" 'BEGIN {
    r = a / b
    printf "%-52s %5.2f  (goal <= %.2f) %s\n", label, r, goal, r <= goal ? "met" : "NOT MET"
  }'
}
