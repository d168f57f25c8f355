#!/usr/bin/env bash
# Lines and points of the global phase diagram run end to end in batch mode: the tricritical
# line, the fitted species and the zero-slope line of the examples, checked by their defining conditions at 40
# digits (tests/e2e/checkglob.py); a failing point ends the run with status -1 and keeps the
# points before it; solve equal to trace is refused before any work; an interrupt ends an
# unlimited line with the points written. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
cp "$src"/examples/vdw_tricritical.* "$src"/examples/vdw_fitcrit.* "$src"/examples/vdw_zeroslope.* .
export QOR=$work
fail=0
digits=(-pT:%.13f -pp:%.13f -px:%.13f -p1:aX%.13f -p2:a2%.13f -p3:s2%.13f)
rows() { local n; n=$(grep -c '^ *[0-9]' "$1" 2>/dev/null); echo "${n:-0}"; }

# The example lines, by their conditions; the tricritical line spans s2 from 1 to 1.49.
"$qor" -s-1 "${digits[@]}" vdw_tricritical >/dev/null 2>&1
st=$?
n=$(rows vdw_tricritical.res)
echo "vdw_tricritical: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 40 ] || { echo "FAIL: vdw_tricritical"; fail=1; }
awk '$1 == 14 { last = $7 } END { exit !(last > 1.48 && last < 1.5) }' vdw_tricritical.res ||
  { echo "FAIL: vdw_tricritical does not reach s2=1.49"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_tricritical.res 1e-4 || { echo "FAIL: tricritical points"; fail=1; }

"$qor" -s-1 "${digits[@]}" vdw_fitcrit >/dev/null 2>&1
st=$?
echo "vdw_fitcrit: status $st"
[ "$st" = 0 ] || { echo "FAIL: vdw_fitcrit"; fail=1; }
awk '$1 == 3 { T = $2; p = $3 } END { exit !(T - 0.7 < 1e-9 && 0.7 - T < 1e-9 &&
     p - 0.08 < 1e-9 && 0.08 - p < 1e-9) }' vdw_fitcrit.res ||
  { echo "FAIL: vdw_fitcrit is not at T=0.7, p=0.08"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_fitcrit.res 1e-8 || { echo "FAIL: fitted species"; fail=1; }

# The zero initial slope, in the plane of aX and s2: aX from 0.99 to 0.71. The program takes
# the slope as the limit of the critical conditions at the pure end; what is left is the
# tolerance of the secant on s2 (deps eps, 3e-6 relative).
"$qor" -s-1 "${digits[@]}" vdw_zeroslope >/dev/null 2>&1
st=$?
n=$(rows vdw_zeroslope.res)
echo "vdw_zeroslope: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 34 ] || { echo "FAIL: vdw_zeroslope"; fail=1; }
awk '$1 == 12 { last = $5 } END { exit !(last > 0.70 && last < 0.72) }' vdw_zeroslope.res ||
  { echo "FAIL: vdw_zeroslope does not reach aX=0.71"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_zeroslope.res 1e-6 || { echo "FAIL: zero-slope points"; fail=1; }

# Downwards in s2 the line falls below minT: status -1, the points before it kept.
cp vdw_tricritical.img down.img
printf 'minT=0.43 key=14 line=40 pred=-1 q=0.99 res=1;\nkey=-99;\n' >down.get
"$qor" -s-1 down >/dev/null 2>&1
st=$?
n=$(rows down.res)
echo "down: status $st, $n points"
[ "$st" = 255 ] && [ "$n" -ge 3 ] && [ "$n" -lt 40 ] || { echo "FAIL: down"; fail=1; }
grep -q "p or T out of range" down.prt || { echo "FAIL: down without its report"; fail=1; }
awk '$1 == 14 && $2 <= 0.43 { bad = 1 } END { exit bad }' down.res ||
  { echo "FAIL: down kept a point below minT"; fail=1; }

# solve equal to trace: refused before any work.
cp vdw_tricritical.img same.img
printf 'solve=22 key=14 line=5 q=1.01 res=1;\nkey=-99;\n' >same.get
"$qor" -s-1 same >/dev/null 2>&1
st=$?
n=$(rows same.res)
echo "same: status $st, $n points"
[ "$st" = 1 ] && [ "$n" = 0 ] || { echo "FAIL: same"; fail=1; }
grep -q "solve==trace for global point" same.prt || { echo "FAIL: same without its report"; fail=1; }
grep -q "Minimize ret code" same.prt && { echo "FAIL: same did work"; fail=1; }

# An interrupt ends an unlimited line after its current point; the run goes on to key=-99.
cp vdw_tricritical.img endless.img
printf 'key=14 line=-1 pred=-1 q=1.001 res=1;\nkey=-99;\n' >endless.get
"$qor" -s-1 endless >/dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
  [ "$(rows endless.res)" -ge 3 ] && break
  kill -0 "$pid" 2>/dev/null || break
  sleep 0.2
done
kill -INT "$pid" 2>/dev/null
wait "$pid"
st=$?
n=$(rows endless.res)
echo "endless: status $st, $n points"
[ "$st" = 0 ] && [ "$n" -ge 3 ] || { echo "FAIL: endless"; fail=1; }
exit $fail
