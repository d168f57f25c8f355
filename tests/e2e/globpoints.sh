#!/usr/bin/env bash
# Single points of the global phase diagram, each computed by the program from a state typed
# at the status display, and checked by its defining conditions at 40 digits
# (tests/e2e/checkglob.py, which says what it checks for each key). Arguments: the program,
# the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
fail=0
digits=(-pT:%.13f -pp:%.13f -px:%.13f -pr:%.13f -p1:aX%.13f -p2:a2%.13f -p3:s2%.13f)

# session NAME KEY TOL LINE...: the lines typed at the status display (c answers the missing
# default file); every row of key KEY in the res-file must meet its conditions within TOL.
session() {
  local name=$1 key=$2 tol=$3 n st
  shift 3
  { echo c; printf '%s\n' "$@"; echo 'key=-99;'; } |
    timeout 300 "$qor" -s0 -a0 "${digits[@]}" -o "$name.res" >"$name.log" 2>&1
  st=$?
  n=$(awk -v k="$key" '$1 == k' "$name.res" 2>/dev/null | wc -l)
  echo "$name: status $st, $n points of key $key"
  [ "$n" -ge 1 ] || { echo "FAIL: $name computed no point"; fail=1; return; }
  $py "$src/tests/e2e/checkglob.py" "$name.res" "$tol" || { echo "FAIL: $name points"; fail=1; }
}

# Key 24 in mixtures that are not symmetric: the root of d2G = d3G = d4G = 0 is simple, and
# the equations solved after the minimization place it to the solver tolerance.
session k24a 24 1e-6 'a2=1.02 aX=0.6 s2=1 body1=1 body2=1 x=0.52 T=0.44 p=0.17 diagram=3' \
  'key=24 res=1;'
session k24b 24 1e-6 'a2=1.05 aX=0.6 s2=1 body1=1 body2=1 x=0.52 T=0.44 p=0.17 diagram=3' \
  'key=24 res=1;'
# Where the search only gets stuck (no such point near the start: 40-digit derivatives at its
# minimum are 0.04 to 0.09), key 24 fails, writes no point and leaves p, T and x as they were.
for st in 'a2=1.02 aX=0.6 s2=1.05 body1=2 body2=2 epsX=0.95 x=0.52 T=0.45 p=0.2 diagram=3' \
          'a2=1.03 aX=0.6 s2=1.03 body1=1 body2=4 x=0.5 T=0.44 p=0.17 diagram=3'; do
  { echo c; echo "$st"; echo 'key=24 res=1;'; echo '?%.10g p T x'; echo 'key=-99;'; } |
    timeout 300 "$qor" -s0 -a0 "${digits[@]}" -o k24stuck.res >k24stuck.log 2>&1
  n=$(awk '$1 == 24' k24stuck.res 2>/dev/null | wc -l)
  if [ "$n" != 0 ] || ! grep -aq 'key 24: no point found' k24stuck.log ||
     ! grep -aq 'FAILED' k24stuck.log ||
     [ "$(grep -aE '^ *[pTx] = ' k24stuck.log | tail -3 | tr -d ' \n')" != \
       "$(echo "$st" | awk '{ for (i = 1; i <= NF; i++) if ($i ~ /^[pTx]=/) v[substr($i, 1, 1)] = $i
                              print v["p"] v["T"] v["x"] }')" ]; then
    echo "FAIL: key 24 stuck in '$st' not reported as a failure with the state kept"; fail=1
  fi
  rm -f k24stuck.res
done

# Key 14 in a Redlich-Kwong mixture (the example is van der Waals): the tricritical point of
# the symmetric mixture (key 24 at aX = 0.6), then its line as s2 grows with a2 solved.
session k14rk 14 1e-5 'a2=1 aX=0.6 s2=1 body1=2 body2=1 sort=1 x=0.48 T=0.45 p=0.17' \
  'diagram=3 solve=2 trace=22 key=24;' 'key=14 res=1;' 'key=14 line=10 pred=-1 q=1.01 res=1;'
awk '$1 == 14 { n++ } END { exit n != 11 }' k14rk.res || { echo "FAIL: k14rk line"; fail=1; }

# Key 23: the azeotropic end point at species 2 (key 8) moved by aX to 1% more pressure, then
# by aX again to 1% more temperature (printed to 13 decimals: the ratios to 1e-10).
session k23 23 1e-6 'a2=1 aX=0.95 s2=1.05 body1=1 body2=1' \
  'x=0.0187 T=0.42 p=0.0533 diagram=2 forT=1' 'key=6 line=10 pred=-1 q=0.995;' \
  'x=0 key=8 line=0 res=1;' 'diagram=3 solve=3 trace=22 forT=0 p=p*1.01 key=23 res=1;' \
  'forT=1 T=T*1.01 key=23 res=1;'
awk '$1 == 8 { p = $3 } $1 == 23 && !t { t = $2; q = $3; next } $1 == 23 { T = $2 }
     END { exit !(q / p - 1.01 < 1e-10 && 1.01 - q / p < 1e-10 &&
                  T / t - 1.01 < 1e-10 && 1.01 - T / t < 1e-10) }' k23.res ||
  { echo "FAIL: k23 not at the asked p and T"; fail=1; }
# Key 16: near the symmetric mixture (s2 = 1.01) the critical liquid on the line of x = 1/2
# coexists with a gas of its own composition for one a2; started next to it (an independent
# solution at 30 digits gives a2 = 1.0357899573, x = 0.5138751582), then followed in aX.
session k16 16 1e-7 'a2=1.0358 aX=0.7 s2=1.01 body1=1 body2=1 sort=1' \
  'x=0.5139 y=0.5135 T=0.3776 p=0.03935 forT=0 diagram=3 solve=2 trace=3' \
  'key=16 res=1;' 'key=16 line=5 pred=-1 q=1.01 res=1;'
awk '$1 == 16 && !n++ { exit !($6 - 1.0357899573 < 1e-8 && 1.0357899573 - $6 < 1e-8) }' k16.res ||
  { echo "FAIL: k16 not at the independent a2"; fail=1; }

# Key 12 in a Redlich-Kwong mixture (the example is van der Waals): from the critical point of
# species 1 and two critical points near it, the zero initial slope solved for s2, then
# followed in aX for five points.
session k12rk 12 1e-6 'a1=2.5 s1=1.3 a2=1 s2=0.876613 aX=1 body1=2 body2=1 sort=1 stable=0' \
  'x=1 T=0.6 p=0.07 diagram=2 forT=0' 'key=3;' 'x=0.99 p=p*1.001 key=2;' \
  'x=0.96 p=p*1.003 key=2;' 'diagram=3 solve=22 trace=3 key=12 res=1;' \
  'key=12 line=5 pred=-1 q=0.99 res=1;'
# Key 29: the upper critical end point of the liquid-liquid-vapour line of the example
# (a2=1.1, aX=0.7), walked by key 9 to s2=1.07; there s2 is solved so that the critical line
# leaves the end point with dT/dp = 0, and followed in aX for five points.
session k29 29 1e-4 'a2=1.1 aX=0.7 s2=1 body1=1 body2=1 sort=0 I.x=0 I.y=1' \
  'x=0.4304 y=0.5762 T=0.4006 p=0.0452 forT=0 diagram=2 key=9;' \
  's2=1.01 key=9;' 's2=1.02 key=9;' 's2=1.03 key=9;' 's2=1.04 key=9;' 's2=1.05 key=9;' \
  's2=1.06 key=9;' 's2=1.07 key=9;' 'diagram=3 solve=22 trace=3 key=29 res=1;' \
  'diagram=2 key=9 res=1;' 'diagram=3 key=29 line=5 pred=-1 q=1.01 res=1;'
awk '$1 == 29 { n++ } END { exit n != 6 }' k29.res || { echo "FAIL: k29 line"; fail=1; }
# The end point stored is the one at the parameter stored: solved again there (key 9) it is
# the same to the solver's precision (the end point of the previous secant step is 1e-7 off).
awk 'function d(a, b) { return a > b ? a - b : b - a }
     $1 == 29 && !t { t = $2; p = $3; x = $4 } $1 == 9 && t && !k++ {
       exit !(d($2, t) < 2e-8 * t && d($3, p) < 2e-8 * p && d($4, x) < 2e-8) }' k29.res ||
  { echo "FAIL: k29 end point not at the parameter stored"; fail=1; }
# Key 19: along the critical line that rises from species 2 (a2=12.26, s2=1.4) to high
# pressure, the gas (species 1 to 1e-15: bump=-1 takes it at the pure end) touches the
# critical phase's tangent twice; for one a2 both critical end points merge. Started from an
# independent double-precision estimate of that a2 and point, then followed in aX.
session k19 19 1e-5 'a2=12.2649 aX=1 s2=1.4 body1=1 body2=1 bump=-1 sort=0 I.x=0 I.y=1' \
  'x=0.84555 y=1 T=0.35796 p=0.0151 forT=1 diagram=3 solve=2 trace=3 key=19 res=1;' \
  'key=19 line=4 pred=-1 q=0.999 res=1;'
awk '$1 == 19 { n++ } END { exit n != 5 }' k19.res || { echo "FAIL: k19 line"; fail=1; }
# The same point scanned along p instead of T (the critical line is not at a turn in p there).
session k19p 19 1e-5 'a2=12.2649 aX=1 s2=1.4 body1=1 body2=1 bump=-1 sort=0 I.x=0 I.y=1' \
  'x=0.84555 y=1 T=0.35796 p=0.0151 forT=0 diagram=3 solve=2 trace=3 key=19 res=1;'
# The example: the same start from its image, 8 points in batch mode.
cp "$src"/examples/vdw_dcep.* .
"$qor" -s-1 "${digits[@]}" vdw_dcep >/dev/null 2>&1
st=$?
n=$(awk '$1 == 19' vdw_dcep.res 2>/dev/null | wc -l)
echo "vdw_dcep: status $st, $n points"
[ "$st" = 0 ] && [ "$n" = 8 ] || { echo "FAIL: vdw_dcep"; fail=1; }
$py "$src/tests/e2e/checkglob.py" vdw_dcep.res 1e-5 || { echo "FAIL: vdw_dcep points"; fail=1; }
exit $fail
