#!/usr/bin/env bash
# The tests' reference times (tests/test_times.txt), kept by test suite: a
# CTest test runs several suites of a program in one process and is named
# after them ("Affector+AffectorProcessor+..."), so adding a suite regroups
# the suites after it, while each suite's time stays what it was.
#
#   tools/test_times.sh costs TIMES BUILD
#     writes CTest's cost file of the build folder
#     (Testing/Temporary/CTestCostData.txt) for the tests it lists, each test
#     the sum of its suites' times in TIMES (a suite without one counts
#     nothing), so that the longest tests start first.
#   tools/test_times.sh record TIMES BUILD
#     writes TIMES again from the build folder's last run (its
#     Testing/Temporary/LastTest.log): a test's time is shared among its
#     suites by the times the test program printed for them, the process's
#     own time evenly; suites that did not run keep their time in TIMES, and
#     suites the build no longer lists are dropped.
set -euo pipefail

usage() {
  echo "usage: $0 costs TIMES BUILD | record TIMES BUILD" >&2
  exit 2
}
[ $# -eq 3 ] || usage
mode="$1"
times="$2"
build="$3"

# The names of the build's CTest tests, one a line.
test_names() {
  (cd "$build" && ctest -N) | sed -n 's/^ *Test *#[0-9]*: //p'
}

case "$mode" in
costs)
  [ -r "$times" ] || { echo "$0: cannot read $times" >&2; exit 1; }
  out="$build/Testing/Temporary/CTestCostData.txt"
  mkdir -p "$(dirname "$out")"
  test_names | awk -v times="$times" '
    BEGIN {
      while ((getline line < times) > 0) {
        if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
        split(line, field, " ")
        seconds[field[1]] = field[2]
      }
    }
    {
      prefix = ""
      name = $0
      if (name ~ /^optimised\./) { prefix = "optimised."; name = substr(name, 11) }
      count = split(name, suites, "+")
      total = 0
      for (i = 1; i <= count; ++i) total += seconds[prefix suites[i]]
      printf "%s 1 %.2f\n", $0, total
    }
    END { print "---" }' >"$out.new"
  mv "$out.new" "$out"
  ;;
record)
  log="$build/Testing/Temporary/LastTest.log"
  [ -r "$log" ] || { echo "$0: no run in $build (no $log)" >&2; exit 1; }
  # Listing the tests writes a log of its own over the run's: the run's is read first.
  names="$(mktemp)"
  run="$(mktemp)"
  trap 'rm -f "$names" "$run"' EXIT
  cp "$log" "$run"
  test_names >"$names"
  {
    cat <<'EOF'
# The tests' times in a reference run, in seconds, by test suite ("optimised."
# before a suite of an optimised twin; fuzz corpora and checks by their CTest
# names). ./test hands them to CTest in a fresh build folder, summed over the
# suites of each test, so that the longest tests start first. Written by
# tools/test_times.sh record from a whole ./test; not edited by hand.
EOF
    awk -v old="$times" -v names="$names" '
      BEGIN {
        while ((getline line < old) > 0) {
          if (line ~ /^#/ || line ~ /^[ \t]*$/) continue
          split(line, field, " ")
          seconds[field[1]] = field[2]
        }
      }
      # A test of the log: "N/M Test: NAME", its output, then "Test time = S sec".
      /^[0-9]+\/[0-9]+ Test: / { sub(/^[0-9]+\/[0-9]+ Test: /, ""); current = $0; delete printed; listed = 0; next }
      current != "" && /^\[----------\] [0-9]+ tests? from .* \([0-9]+ ms total\)$/ {
        suite = $0
        sub(/^\[----------\] [0-9]+ tests? from /, "", suite)
        ms = suite
        sub(/ \([0-9]+ ms total\)$/, "", suite)
        sub(/^.*\(/, "", ms)
        sub(/ ms total\)$/, "", ms)
        printed[suite] = ms / 1000
        next
      }
      current != "" && /^Test time = / {
        total = $4
        prefix = ""
        name = current
        if (name ~ /^optimised\./) { prefix = "optimised."; name = substr(name, 11) }
        count = split(name, suites, "+")
        own = total
        for (i = 1; i <= count; ++i) own -= printed[suites[i]]
        if (own < 0) own = 0
        for (i = 1; i <= count; ++i)
          ran[prefix suites[i]] = printed[suites[i]] + own / count
        current = ""
        next
      }
      END {
        while ((getline name < names) > 0) {
          prefix = ""
          if (name ~ /^optimised\./) { prefix = "optimised."; name = substr(name, 11) }
          count = split(name, suites, "+")
          for (i = 1; i <= count; ++i) {
            key = prefix suites[i]
            if (key in ran) printf "%s %.2f\n", key, ran[key]
            else if (key in seconds) printf "%s %.2f\n", key, seconds[key]
          }
        }
      }' "$run"
  } >"$times.new"
  mv "$times.new" "$times"
  ;;
*)
  usage
  ;;
esac
