#!/usr/bin/env bash
# Further one-parameter points of the global phase diagram run end to end in batch mode: the
# critical point put at a given p and T (key 15), the critical azeotropic end points (key 36),
# the pure azeotropic cusps (key 46) and the double azeotropic cusps (key 49) of the examples,
# checked by their defining conditions at 40 digits (tests/e2e/checkglob.py);
# stable=-1 turns the stable critical point of key 15 into a failure; keys 37 and 43 report
# "not implemented" and change nothing. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
cp "$src"/examples/vdw_critpT.* "$src"/examples/vdw_crazend.* "$src"/examples/vdw_pureazcusp.* .
cp "$src"/examples/vdw_doubleazcusp.* .
export QOR=$work
fail=0
digits=(-pT:%.13f -pp:%.13f -px:%.13f -p1:aX%.13f -p2:a2%.13f -p3:s2%.13f)
rows() { local n; n=$(grep -c '^ *[0-9]' "$1" 2>/dev/null); echo "${n:-0}"; }

# Key 15: every point of the line has its critical point at p = 0.0961, T = 0.6032.
"$qor" -s-1 "${digits[@]}" vdw_critpT >/dev/null 2>&1
st=$?
n=$(rows vdw_critpT.res)
echo "vdw_critpT: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 20 ] || { echo "FAIL: vdw_critpT"; fail=1; }
awk '$1 == 15 && ($2 != "0.6032000000000" || $3 != "0.0961000000000") { bad = 1 }
     $1 == 15 { last = $6 } END { exit bad || !(last > 2.04 && last < 2.05) }' vdw_critpT.res ||
  { echo "FAIL: vdw_critpT left the given p, T or stopped short of a2=2.04"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_critpT.res 2e-5 || { echo "FAIL: key 15 points"; fail=1; }

# Key 15 in a Redlich-Kwong mixture: a critical point of the line of rk_additive (aX = 1, as
# the program traces it at x = 0.569), with aX started 0.3% off, is found again at its own p
# and T with aX = 1.
cp "$src"/examples/rk_additive.img rk15.img
printf '%s\n' 'T=0.5688724590210 p=0.0693190664480 x=0.57 aX=1.003 solve=3 trace=2 diagram=3' \
  'key=15 res=1;' 'key=-99;' >rk15.get
"$qor" -s-1 "${digits[@]}" rk15 >/dev/null 2>&1
st=$?
echo "rk15: status $st"
[ "$st" = 0 ] && awk '$1 == 15 { n++; d = $5 - 1 } END { exit !(n == 1 && d < 1e-6 && -d < 1e-6) }' \
  rk15.res || { echo "FAIL: rk15 did not find aX = 1 again"; fail=1; }
$py "$src/tests/e2e/checkglob.py" rk15.res 2e-5 || { echo "FAIL: key 15 Redlich-Kwong point"; fail=1; }

# Key 36: aX from 0.569 down to 0.42, a2 solved.
"$qor" -s-1 "${digits[@]}" vdw_crazend >/dev/null 2>&1
st=$?
n=$(rows vdw_crazend.res)
echo "vdw_crazend: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 30 ] || { echo "FAIL: vdw_crazend"; fail=1; }
awk '$1 == 36 { last = $5 } END { exit !(last > 0.41 && last < 0.43) }' vdw_crazend.res ||
  { echo "FAIL: vdw_crazend does not reach aX=0.42"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_crazend.res 1e-5 || { echo "FAIL: key 36 points"; fail=1; }

# Key 46: a2 from 1.2796 down to 1.2196, aX solved; T rises from 0.28 to 0.54.
"$qor" -s-1 "${digits[@]}" vdw_pureazcusp >/dev/null 2>&1
st=$?
n=$(rows vdw_pureazcusp.res)
echo "vdw_pureazcusp: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 25 ] || { echo "FAIL: vdw_pureazcusp"; fail=1; }
awk '$1 == 46 { last = $2 } END { exit !(last > 0.53 && last < 0.55) }' vdw_pureazcusp.res ||
  { echo "FAIL: vdw_pureazcusp does not reach T=0.54"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_pureazcusp.res 1e-6 || { echo "FAIL: key 46 points"; fail=1; }

# Key 49: a2 from 2.513 down to 2.331, aX solved; the cusp moves from x = 0.67 to 0.51.
"$qor" -s-1 "${digits[@]}" vdw_doubleazcusp >/dev/null 2>&1
st=$?
n=$(rows vdw_doubleazcusp.res)
echo "vdw_doubleazcusp: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 16 ] || { echo "FAIL: vdw_doubleazcusp"; fail=1; }
awk '$1 == 49 { last = $4 } END { exit !(last > 0.50 && last < 0.53) }' vdw_doubleazcusp.res ||
  { echo "FAIL: vdw_doubleazcusp does not reach x=0.51"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_doubleazcusp.res 2e-5 || { echo "FAIL: key 49 points"; fail=1; }
# Key 49 in a second mixture, started 4e-4 in aX and 0.015 in x from the point solved at 40
# digits (x = 0.564961, aX = 1.0396520, T = 0.279252, p = 0.00343426): there the fourth
# derivative of Delta is only -0.035, so the noise of the third keeps x from the tolerance
# eps*x*(1-x) of the inner solve until it is widened.
printf 'c\na2=1.918591645011 s2=1.3052 aX=1.0396 epsX=0.95 body1=1 body2=2\n%s\ndac\nkey=-99;\n' \
  'x=0.55 T=0.2793 p=0.003434 forT=1 diagram=3 solve=3 trace=2 key=-1;' | "$qor" -s0 -a0 >/dev/null 2>&1
printf 'key=49 res=1;\nkey=-99;\n' >dac.get
"$qor" -s-1 "${digits[@]}" dac >/dev/null 2>&1
st=$?
n=$(rows dac.res)
echo "dac: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 1 ] || { echo "FAIL: key 49 in the second mixture"; fail=1; }
$py "$src/tests/e2e/checkglob.py" dac.res 2e-5 || { echo "FAIL: key 49 point of dac"; fail=1; }

# stable=-1 rejects the stable critical point: the run fails with nothing written.
cp vdw_critpT.img inv.img
printf 'stable=-1 key=15 res=1;\nkey=-99;\n' >inv.get
"$qor" -s-1 inv >/dev/null 2>&1
st=$?
n=$(rows inv.res)
echo "inv: status $st, $n points"
[ "$st" = 255 ] && [ "$n" = 0 ] || { echo "FAIL: stable=-1 accepted a stable critical point"; fail=1; }
grep -q "d4G_dx4" inv.prt || { echo "FAIL: inv did not reach the stability test"; fail=1; }

# Keys 37 and 43: the report, the error status, no point and the state unchanged.
for k in 37 43; do
  cp vdw_crazend.img k$k.img
  printf 'key=%d res=1;\nkey=-99;\n' "$k" >k$k.get
  "$qor" -s-1 k$k >/dev/null 2>&1
  st=$?
  n=$(rows k$k.res)
  echo "key $k: status $st, $n points"
  [ "$st" = 1 ] && [ "$n" = 0 ] || { echo "FAIL: key $k"; fail=1; }
  grep -q "not implemented" k$k.prt || { echo "FAIL: key $k without its report"; fail=1; }
done
exit $fail
