#!/usr/bin/env bash
# Every test program as one process with the tests in a random order, three times with three
# orders: a test that passes only because it runs alone (or after another one) fails here, and
# a test that ends the process early shows as a run without its summary. Argument: the build
# directory. The seed of a failed run is printed; --gtest_random_seed=SEED repeats it.
set -u
build=$(realpath "${1:-build}")
fail=0
for t in gen_tests qor_tests gen_xtests; do
  prog="$build/tests/$t"
  [ -x "$prog" ] || { echo "FAIL: $prog not built"; fail=1; continue; }
  for run in 1 2 3; do
    seed=$(( (RANDOM * 32768 + RANDOM) % 99999 + 1 ))
    log=$(mktemp)
    (cd "$build/tests" && "$prog" --gtest_shuffle --gtest_random_seed=$seed) >"$log" 2>&1 </dev/null
    st=$?
    summary=$(grep -a '^\[  PASSED  \]' "$log")
    if [ $st != 0 ] || [ -z "$summary" ] || grep -aq '^\[  FAILED  \]' "$log"; then
      echo "FAIL: $t with seed $seed (status $st)"
      grep -a -B2 -A20 '^\[  FAILED  \]\|Failure' "$log" | head -80
      [ -z "$summary" ] && tail -20 "$log"
      fail=1
    else
      echo "ok: $t with seed $seed: $summary"
    fi
    rm -f "$log"
  done
done
exit $fail
