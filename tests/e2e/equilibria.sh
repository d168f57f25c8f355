#!/usr/bin/env bash
# The program at the status display as a user drives it (input from a pipe): a three-phase line
# followed until a step goes past its critical end point (the step fails, the state is restored,
# the line stops), then the end point by key 9 from the last point; the critical azeotrope
# (key 3) at the end of an azeotropic line followed up in T, and the azeotropic end point at a
# pure species (key 8) at the end of one followed down; a line of critical end points in the
# global diagram (aX stepped). The points are checked by an
# independent high-precision solver. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
fail=0
# session NAME: the lines of standard input (after the answer to the missing help file)
session() {
  local name=$1
  shift
  { echo c; printf '%s\n' "$@"; echo 'key=-99;'; } |
    timeout 300 "$qor" -s0 -a0 -o "$name.res" >"$name.log" 2>&1
  echo "$name: status $?, $(grep -c '^ *[0-9]' "$name.res" 2>/dev/null) points"
}

session three 'a2=1.1 aX=0.7 s2=1 body1=1 body2=1 sort=1' \
  'x=0.11 y=0.87 z=0.6 T=0.35 p=0.0224 diagram=2 forT=1' \
  'key=7 line=-1 pred=-1 q=1.01 res=1;' \
  'sort=0 I.x=0 I.y=1 key=9 x=(x+y)/2 y=z forT=0 line=0;'
[ "$(grep -c 'FAILED' three.log)" = 1 ] || { echo "FAIL: one failed step expected"; fail=1; }
# Key 9 starts from the last point of the line, not from the failed trial.
awk '$1 == 7 { n++; t = $2 } $1 == 9 { e = $2; k = n } END { exit !(n >= 25 && k == n && e > t && e < 1.005 * t) }' \
  three.res || { echo "FAIL: the line does not stop next to its end point"; fail=1; }
$py "$src/tests/e2e/checkres.py" three.res 40 1e-5 || { echo "FAIL: three-phase points"; fail=1; }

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
