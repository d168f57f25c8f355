#!/usr/bin/env bash
# Critical points of a soft phase in the default (numerical) mode: the van der Waals mixture
# with additive diameters (a2=3.2 aX=1.03 s2=1.6), where dP/dV = -7e-5 at the critical point
# and the volume root moves by 8% across a composition stencil of the step of eps. The point
# at x=0.2 and four more along the line, each against an independent 30-digit solve
# (tests/e2e/checkres.py). Measured: T within 3.7e-6 and p within 1.9e-5 (relative; before
# the step followed the root: 3.4e-4 and 1.5e-3). Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
fail=0
# The true critical point at x=0.2 typed at the status display and saved; c answers the
# missing default file.
printf 'c\na2=3.2 aX=1.03 s2=1.6 body1=1 body2=3 x=0.2 T=0.468049799263 p=0.0346070102368 V=5.17 diagram=2 forT=0 key=-1;\nsoft\nkey=-99;\n' |
  "$qor" -s0 -a0 >make.log 2>&1
printf '! default settings\n! a soft critical phase and four more points of its line\nkey=2 res=1;\nkey=2 line=4 pred=-1 q=1.01 res=1;\nkey=-99;\n' >soft.get
"$qor" -s-1 soft '-pT:%.12f' '-pp:%.12e' '-px:%.12f' '-pr:%.12f' 2>/dev/null ||
  { echo "FAIL: status"; fail=1; }
n=$(grep -c '^ *2' soft.res)
[ "$n" -ge 5 ] || { echo "FAIL: $n points"; fail=1; }
grep -q '^# order=4 ' soft.res || { echo "FAIL: not the default order"; fail=1; }
$py "$src/tests/e2e/checkres.py" soft.res 10 2.5e-5 || { echo "FAIL: points"; fail=1; }
exit $fail
