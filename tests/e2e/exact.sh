#!/usr/bin/env bash
# The exact mode (order=-1) end to end: the critical line of a van der Waals mixture (a2=0.55
# aX=0.92 s2=1.08, linear rule) traced from x=0.999 to below x=0.001 in steps of 0.55% in p (then in T),
# every point within 1e-10 of an independent 30-digit solve (tests/e2e/checkres.py), the
# densities within 1e-9 (they come from the root finder, whose tolerance is prec^0.618). Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
# The start (a critical point at x=0.999 to 7 digits) typed at the status display and saved;
# c answers the missing default file.
printf 'c\na2=0.55 aX=0.92 s2=1.08 body1=1 body2=1 x=0.999 T=0.5655857 p=0.1351375 V=1.56 diagram=2 forT=0 order=-1 key=-1;\ncl\nkey=-99;\n' |
  "$qor" -s0 -a0 >make.log 2>&1
[ -f cl.img ] || { echo "FAIL: no image"; cat make.log; exit 1; }
# eps=1e-10: without truncation error the solvers can be asked for ten digits.
printf '! exact mode\n! the whole critical line\neps=1e-10 key=2 line=293 pred=-1 q=1.0055 res=1;\nkey=-99;\n' >cl.get
"$qor" -s-1 cl '-pT:%.15f' '-pp:%.15e' '-px:%.15f' '-pr:%.15f' 2>/dev/null
st=$?
n=$(grep -c '^ *2' cl.res)
first=$(grep '^ *2' cl.res | head -1 | awk '{print $4}')
last=$(grep '^ *2' cl.res | tail -1 | awk '{print $4}')
echo "status $st, $n points, x from $first to $last"
fail=0
[ "$st" = 0 ] && [ "$n" = 293 ] || { echo "FAIL: the line did not run through"; fail=1; }
grep -q '^# order=-1 ' cl.res || { echo "FAIL: not in exact mode"; fail=1; }
# The line is flat in p near x=1: the first step in p goes from 0.999 to 0.98.
awk -v a="$first" -v b="$last" 'BEGIN { exit !(a > 0.97 && b < 0.001) }' ||
  { echo "FAIL: not from x=0.999 to below 0.001"; fail=1; }
$py "$src/tests/e2e/checkres.py" cl.res 24 1e-10 -rho=1e-9 || { echo "FAIL: points"; fail=1; }
# A soft critical phase (additive rule, dP/dV = -7e-5), where differences of the default step
# reach past the root and land 1e-3 off in x: the exact mode finds the point to 1e-10.
printf 'c\na2=3.2 aX=1.03 s2=1.6 body1=1 body2=3 x=0.2 T=0.468049799263 p=0.0346070102368 V=5.17 diagram=2 forT=0 order=-1 key=-1;\nsoft\nkey=-99;\n' |
  "$qor" -s0 -a0 >make2.log 2>&1
printf '! exact mode\n! a soft critical phase\nkey=2 res=1;\nkey=-99;\n' >soft.get
"$qor" -s-1 soft '-pT:%.12f' '-pp:%.12e' '-px:%.12f' '-pr:%.12f' 2>/dev/null ||
  { echo "FAIL: the soft point"; fail=1; }
awk '$1 == 2 { x = $4 } END { exit !(x > 0.2 - 1e-9 && x < 0.2 + 1e-9) }' soft.res ||
  { echo "FAIL: the soft point moved from x=0.2"; fail=1; }
$py "$src/tests/e2e/checkres.py" soft.res 1 1e-10 -rho=1e-9 || { echo "FAIL: soft point"; fail=1; }
exit $fail
