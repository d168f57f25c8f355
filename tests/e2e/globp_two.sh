#!/usr/bin/env bash
# Points of the global phase diagram that fix two parameters, run end to end in batch mode: the
# tricritical end point of the example (key 64) and a critical azeotropic end point meeting a
# third phase (key 66), each checked by its defining conditions at 40 digits and against the
# line of its inner key followed until the further phase reaches the tangent or chord
# (tests/e2e/checkglob.py); solve equal to trace is refused before any work for every
# two-parameter key; a failing inner computation ends the run with status -1 and no point.
# Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
cp "$src"/examples/vdw_tcep.* "$src"/examples/vdw_crazend.* .
export QOR=$work
fail=0
digits=(-pT:%.13f -pp:%.13f -px:%.13f -p1:aX%.13f -p2:a2%.13f -p3:s2%.13f)
rows() { local n; n=$(grep -c '^ *[0-9]' "$1" 2>/dev/null); echo "${n:-0}"; }

# The example: one point, the liquid x tricritical (derivatives of orders 2..5 zero) and the
# vapour y on its tangent with its slope. The outer secant stops on a relative step of
# deps2*eps = 5.7e-6 in aX; measured 1e-6.
"$qor" -s-1 "${digits[@]}" vdw_tcep >/dev/null 2>&1
st=$?
n=$(rows vdw_tcep.res)
echo "vdw_tcep: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 1 ] || { echo "FAIL: vdw_tcep"; fail=1; }
awk '$1 == 64 && $9 == 1 && $10 - $4 > 0.05 { ok = 1 } END { exit !ok }' vdw_tcep.res ||
  { echo "FAIL: vdw_tcep has no vapour apart from the liquid"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_tcep.res 5e-6 || { echo "FAIL: tricritical end point"; fail=1; }

# The same point without the outer secant: the tricritical line (key 14) followed in aX from
# the same start in steps of 0.03%; where the vapour's height above the tangent changes sign
# (mpmath), aX must be that of the key 64 point within the secant's tolerance, and the point
# must lie on the line (linear interpolation over one step: measured 4.5e-6 in p).
cp vdw_tcep.img line.img
printf 'key=14 line=8 pred=-1 q=0.9997 res=1;\nkey=-99;\n' >line.get
"$qor" -s-1 "${digits[@]}" line >/dev/null 2>&1
st=$?
n=$(rows line.res)
echo "line: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 8 ] || { echo "FAIL: line"; fail=1; }
$py "$src/tests/e2e/checkglob.py" line.res 2e-5 vdw_tcep.res ||
  { echo "FAIL: key 64 is not where the line's vapour reaches the tangent"; fail=1; }

# Key 66: on the line of critical azeotropic end points of vdw_crazend, a liquid z near
# x = 0.15 falls below the chord from the critical phase x to the liquid y between aX = 0.5356
# and 0.5302 (mpmath scan). From the first of them (key 36 solves the point there first), aX
# and a2 are solved until z touches the chord. The critical azeotrope itself is met to 7e-6.
cp vdw_crazend.img caee.img
printf 'aX=0.535591405775 a2=1.211271461053 T=0.443815705636\np=0.099116599111 x=0.562408958865 y=0.882699750929 key=36;\nz=0.15 key=66 res=1;\nkey=-99;\n' >caee.get
"$qor" -s-1 "${digits[@]}" caee >/dev/null 2>&1
st=$?
n=$(rows caee.res)
echo "caee: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 1 ] || { echo "FAIL: caee"; fail=1; }
awk '$1 == 66 && $5 < 0.5356 && $5 > 0.5302 && $11 < 0.3 { ok = 1 } END { exit !ok }' caee.res ||
  { echo "FAIL: caee is not between the two points of the line"; fail=1; }
$py "$src/tests/e2e/checkglob.py" caee.res 2e-5 || { echo "FAIL: key 66 point"; fail=1; }
# And the line of key 36 from the same start in steps of 0.05% in aX: where z reaches the
# chord, the key 66 point (measured: 1e-5 in a2, the key 36 points' own accuracy).
cp vdw_crazend.img cline.img
printf 'aX=0.535591405775 a2=1.211271461053 T=0.443815705636\np=0.099116599111 x=0.562408958865 y=0.882699750929 key=36;\nkey=36 line=8 pred=-1 q=0.9995 res=1;\nkey=-99;\n' >cline.get
"$qor" -s-1 "${digits[@]}" cline >/dev/null 2>&1
st=$?
n=$(rows cline.res)
echo "cline: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 8 ] || { echo "FAIL: cline"; fail=1; }
$py "$src/tests/e2e/checkglob.py" cline.res 3e-5 caee.res ||
  { echo "FAIL: key 66 is not where the line's phase z reaches the chord"; fail=1; }

# solve equal to trace: every two-parameter key refused before any work.
for k in 61 64 66 68 69 70 71 72 73; do
  cp vdw_tcep.img same.img
  printf 'solve=3 key=%d res=1;\nkey=-99;\n' "$k" >same.get
  rm -f same.res
  "$qor" -s-1 same >/dev/null 2>&1
  st=$?
  n=$(rows same.res)
  if [ "$st" != 1 ] || [ "$n" != 0 ] || ! grep -q "solve==trace for global point" same.prt ||
    grep -q "Minimize ret code\|f=" same.prt; then
    echo "FAIL: key $k with solve=trace: status $st, $n points"
    fail=1
  fi
done

# An inner failure: a tricritical point out of the mixtures ends the run, no point written.
cp vdw_tcep.img out.img
printf 'x=1.2 key=64 res=1;\nkey=-99;\n' >out.get
"$qor" -s-1 out >/dev/null 2>&1
st=$?
n=$(rows out.res)
echo "out: status $st, $n points"
[ "$st" = 255 ] && [ "$n" = 0 ] || { echo "FAIL: out"; fail=1; }
grep -q "x out of range" out.prt || { echo "FAIL: out without the inner report"; fail=1; }
exit $fail
