#!/usr/bin/env bash
# Interrupts and endless input in batch runs: a second SIGINT ends a long plot-file loop,
# SIGTERM ends a traced line with every res-file line whole, signals stop a long global key,
# and an endless data file ends with the report.
# Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" .
export QOR=$work
fail=0
check() {  # check NAME EXPECTED ACTUAL
  if [ "$2" != "$3" ]; then echo "FAIL: $1: expected $2, got $3"; fail=1; else echo "ok: $1"; fi
}
found() {  # found NAME PATTERN FILE
  if grep -q -- "$2" "$3"; then echo "ok: $1"; else echo "FAIL: $1: no \"$2\" in $3"; fail=1; fi
}
# Waits for process $1 to end (a guard against a hang, not a measure of speed: 60 s); its
# exit status goes to status, or "hung" after it has been killed.
finish() {
  for _ in $(seq 600); do
    kill -0 "$1" 2>/dev/null || break
    sleep 0.1
  done
  if kill -0 "$1" 2>/dev/null; then
    kill -9 "$1"
    wait "$1" 2>/dev/null
    status=hung
  else
    wait "$1"
    status=$?
  fi
}
# Waits until file $1 holds pattern $2 (the run has reached the loop to interrupt).
await() {
  for _ in $(seq 600); do
    grep -q -- "$2" "$1" 2>/dev/null && return 0
    sleep 0.1
  done
  return 1
}
cp "$src/examples/vdw_typeI.img" sys.img

# Key 100 with plot files of a million points, again and again: the first SIGINT stops the
# loop, the second ends the run (status 0), although the next key 100 has started meanwhile.
{ echo 'key=100 n=1000000;'; for i in $(seq 40); do echo 'key=100;'; done; echo 'key=-99;'; } >sys.get
"$qor" -s-1 sys 2>err.log &
pid=$!
await gnu "rho"
kill -INT $pid
await sys.prt "INTERRUPTED"
sleep 0.2
kill -INT $pid
finish $pid
check "second SIGINT ends a long key 100 run" 0 "$status"
found "first SIGINT reported" "INTERRUPTED" sys.prt
tail -c 1 gnu | od -c | grep -q '\\n'
check "the plot file ends with a whole line" 0 $?

# A line traced without end, one res-file line per point: SIGTERM ends it within the current
# point with status 128 + 15, and every line of the res-file is whole.
printf 'key=2 line=-1 pred=0 q=0.9999 res=1;\nkey=-99;\n' >sys.get
rm -f sys.res
"$qor" -s-1 sys 2>err.log &
pid=$!
await sys.res "^ 2 "
kill -TERM $pid
finish $pid
check "SIGTERM ends a batch run" 143 "$status"
found "SIGTERM reported" "TERMINATED" sys.prt
python3 - sys.res <<'PY'
import sys
text = open(sys.argv[1]).read()
rows = [l.split() for l in text.splitlines() if not l.startswith("#")]
ok = text.endswith("\n") and len(rows) >= 1 and all(len(r) == 10 + int(r[8]) + int(r[9 + int(r[8])]) for r in rows)
sys.exit(0 if ok else 1)
PY
check "res-file lines whole after SIGTERM" 0 $?
python3 "$src/tests/e2e/checkres.py" sys.res 3 >check.log
check "res-file points right after SIGTERM" 0 $?

# Key 64 from the default state with an iteration budget of a million steps: it runs on for
# minutes unless a signal stops it. SIGINT is answered ("INTERRUPTED") and ends the key with
# its failure; SIGTERM ends the run with 143 and writes no point.
printf 'c\nkey=-1;\ndefault\nkey=-99;\n' | "$qor" -s0 -a0 >/dev/null 2>&1
for s in INT TERM; do
  cp default.img long.img
  printf 'maxit=1000000 res=1 key=64;\nkey=-99;\n' >long.get
  rm -f long.res
  "$qor" -s-1 long 2>err.log &
  pid=$!
  sleep 2
  kill -$s $pid
  finish $pid
  if [ $s = INT ]; then
    check "SIGINT into a long key 64" 255 "$status"
    found "SIGINT into a long key 64 reported" "INTERRUPTED" long.prt
  else
    check "SIGTERM into a long key 64" 143 "$status"
    found "SIGTERM into a long key 64 reported" "TERMINATED" long.prt
    n=$(grep -c '^ *[0-9]' long.res 2>/dev/null)
    check "SIGTERM into a long key 64: no point" 0 "${n:-0}"
  fi
done

# SIGTERM while the run waits for input on a pipe: no point to finish, the run ends at once.
rm -f sys.get && mkfifo sys.get
"$qor" -s-1 sys 2>err.log &
pid=$!
exec 3>sys.get
printf 'key=4;\n' >&3
await sys.prt "key=4 "
kill -TERM $pid
finish $pid
exec 3>&-
check "SIGTERM while waiting for input" 143 "$status"

# /dev/zero as the data file: the first line is refused as soon as it overflows the buffer.
rm -f sys.get && ln -s /dev/zero sys.get
"$qor" -s-1 sys 2>err.log &
finish $!
check "endless data file ends (the code of 'd')" 100 "$status"
found "endless data file reported" "data:line too long" err.log
size=$(stat -c %s sys.prt)
[ "$size" -lt 20000 ]
check "endless data file: a short listing ($size bytes)" 0 $?

# An endless word where key -1 asks for the image name: it is cut off, and the endless line
# after it is refused as the data file above.
rm -f sys.get && mkfifo sys.get
"$qor" -s-1 sys 2>err.log &
pid=$!
(printf 'key=-1;\n'; tr '\0' a </dev/zero) >sys.get 2>/dev/null &
feeder=$!
finish $pid
kill $feeder 2>/dev/null
wait $feeder 2>/dev/null
check "endless image name ends (the code of 'd')" 100 "$status"
found "endless image name: the line after it refused" "data:line too long" err.log
exit $fail
