#!/usr/bin/env bash
# The program at the status display as a user drives it (input from a pipe): a three-phase line
# followed to its critical end point, which the line solves and writes as its last point, and
# key 9 from a start next to such a point; the critical azeotrope
# (key 3) at the end of an azeotropic line followed up in T, and the azeotropic end point at a
# pure species (key 8) at the end of one followed down; a line of critical end points in the
# global diagram (aX stepped). The points are checked by an
# independent high-precision solver. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
fail=0
# the options of the sessions (the formats of the columns)
opts=
# session NAME: the lines of standard input (after the answer to the missing help file)
session() {
  local name=$1
  shift
  { echo c; printf '%s\n' "$@"; echo 'key=-99;'; } |
    timeout 300 "$qor" -s0 -a0 -o "$name.res" $opts >"$name.log" 2>&1
  echo "$name: status $?, $(grep -c '^ *[0-9]' "$name.res" 2>/dev/null) points"
}

session three 'a2=1.1 aX=0.7 s2=1 body1=1 body2=1 sort=1' \
  'x=0.11 y=0.87 z=0.6 T=0.35 p=0.0224 diagram=2 forT=1' \
  'key=7 line=-1 pred=-1 q=1.01 res=1;'
# The line cuts its steps before its critical end point, solves that point and ends there: no
# failure, the end point the last row, just beyond the last three-phase point.
grep -q 'FAILED' three.log && { echo "FAIL: the line fails before its end"; fail=1; }
grep -q 'the line ends at its critical end point' three.log || { echo "FAIL: no end point said"; fail=1; }
awk '$1 == 7 { n++; t = $2 } $1 == 9 { e = $2; k = n; m++ } END { exit !(n >= 25 && k == n && m == 1 && e > t && e < 1.005 * t) }' \
  three.res || { echo "FAIL: the line does not end at its end point"; fail=1; }
$py "$src/tests/e2e/checkres.py" three.res 40 1e-5 || { echo "FAIL: three-phase points"; fail=1; }

# A three-phase line (a1=1 a2=0.9 aX=0.75) on which the liquid x passes the composition of the
# gas y before x and z merge at the critical end point: in exact mode it runs through that
# crossing to the end point, which lies within 1e-9 of the independent solution. Key 9 from a
# start next to the end point converges with either of T and p stepped by its search.
mix='a1=1 a2=0.9 aX=0.75 s1=1 s2=1 epsX=1 body1=1 body2=1'
modes='sort=1 diagram=2 order=-1 eps=1e-10'
opts='-pT:%.12f -pp:%.12e -px:%.12f -pr:%.12f'
session cep "$mix" "$modes" 'T=0.31921625 p=0.0197324091 x=0.3263118' 'y=0.3915472 z=0.7228356 forT=1' \
  'key=7 line=-1 pred=-1 q=1.002 res=1;'
grep -q 'the line ends at its critical end point' cep.log && ! grep -q 'FAILED' cep.log ||
  { echo "FAIL: the line does not reach its end point"; fail=1; }
{ grep '^#' cep.res; grep '^ 9 ' cep.res; } >cep9.res
$py "$src/tests/e2e/checkres.py" cep9.res 1 1e-9 || { echo "FAIL: the end point"; fail=1; }
for f in 0 1; do
  session key9_$f "$mix" "$modes" "x=0.53 y=0.398 T=0.3288 p=0.02298 forT=$f" 'key=9 res=1;'
  grep -q '^ 9 ' key9_$f.res && $py "$src/tests/e2e/checkres.py" key9_$f.res 1 1e-9 ||
    { echo "FAIL: key 9 from forT=$f"; fail=1; }
done
opts=

# A two-phase isotherm (p:x diagram, T=0.4, additive diameters) followed up in p ends at the
# critical point of the mixture at that T, solved and written as its last row (key 2).
opts='-pT:%.12f -pp:%.12e -px:%.12f -pr:%.12f'
session iso 'a1=1 a2=0.55 aX=0.92 s1=1 s2=1.08 epsX=1' 'body1=1 body2=3 sort=1 order=-1 eps=1e-10' \
  'T=0.4 p=0.1 x=0.75 y=0.35 diagram=1 key=5 res=0;' 'key=5 line=-1 pred=-1 q=1.01 res=1;'
opts=
grep -q 'the line ends at the critical point of the mixture' iso.log && ! grep -q 'FAILED' iso.log ||
  { echo "FAIL: the isotherm does not reach the critical point"; fail=1; }
awk '$1 == 5 { n++; p = $3 } $1 == 2 { c = $3; m++; k = n } END { exit !(n >= 10 && m == 1 && k == n && c > p && c < 1.001 * p) }' \
  iso.res || { echo "FAIL: the isotherm does not end at its critical point"; fail=1; }
{ grep '^#' iso.res; grep '^ 2 ' iso.res; } >iso2.res
$py "$src/tests/e2e/checkres.py" iso2.res 1 1e-9 || { echo "FAIL: the critical point"; fail=1; }
$py "$src/tests/e2e/checkres.py" iso.res 6 1e-9 || { echo "FAIL: isotherm points"; fail=1; }

# A vapour-pressure curve followed up in T without limit ends at the critical point of its
# species (van der Waals: T = 8 a / (27 b), b = pi/6, within 1e-9), the last row (key 3).
cp "$src/examples/vdw_vapour.img" .
printf 'key=6 line=-1 pred=-1 q=1.01 aspect=0 res=1;\nkey=-99;\n' >vdw_vapour.get
"$qor" -s-1 vdw_vapour '-pT:%.14f' 2>/dev/null || { echo "FAIL: vapour pressure: status $?"; fail=1; }
grep '^ *[36] ' vdw_vapour.res | tail -1 |
  awk '{ exit !($1 == 3 && ($2 / (8 / (27 * atan2(0, -1) / 6)) - 1)^2 < 1e-18) }' ||
  { echo "FAIL: the vapour-pressure curve does not end at the critical point"; fail=1; }

# The line of critical end points in the global diagram: aX stepped by 1%.
session cepline 'a2=1.1 aX=0.7 s2=1 body1=1 body2=1 sort=0 I.x=0 I.y=1' \
  'x=0.4304227 y=0.5761674 T=0.4005862 p=0.0451928 forT=0 diagram=3 trace=3 solve=2' \
  'key=9 line=8 pred=-1 q=1.01 res=1;'
awk '$1 == 9 { n++; a = $5 } END { exit !(n == 8 && a > 0.758 && a < 0.759) }' cepline.res ||
  { echo "FAIL: the line of end points does not reach aX=0.7585"; fail=1; }
$py "$src/tests/e2e/checkres.py" cepline.res 8 1e-5 || { echo "FAIL: end points"; fail=1; }

session critaz 'a2=1.05 aX=0.9 s2=1.05 body1=1 body2=1' \
  'x=0.382150815523 T=0.45 p=0.067418397196 diagram=2 forT=1' \
  'key=6 line=-1 pred=-1 q=1.01;' \
  'key=3 line=0 res=1;'
grep -q '^ 3 ' critaz.res || { echo "FAIL: no critical azeotrope"; fail=1; }
$py "$src/tests/e2e/checkres.py" critaz.res 12 1e-5 || { echo "FAIL: critical azeotrope"; fail=1; }

session azend 'a2=1 aX=0.95 s2=1.05 body1=1 body2=1' \
  'x=0.0187 T=0.42 p=0.0533 diagram=2 forT=1' \
  'key=6 line=10 pred=-1 q=0.995;' \
  'x=0 key=8 line=0 res=1;'
grep -q '^ 8 ' azend.res || { echo "FAIL: no azeotropic end point"; fail=1; }
$py "$src/tests/e2e/checkres.py" azend.res 12 1e-5 || { echo "FAIL: azeotropic end point"; fail=1; }
exit $fail
