#!/usr/bin/env bash
# A new user's settings (the default data file qor.def: exact derivatives, eps=1e-10) give
# every point to ten digits: lines of each kind in mixtures no example covers, each checked
# against the model solved independently at 30 digits (tests/e2e/checkres.py) within 1e-10
# in T, p (relative) and compositions, and 1e-10 in densities (relative). Then key 13 keeps
# its closed-form volume, and key 64 on the symmetric mixture lands on its end point.
# Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work
cp "$src/data/qor.def" "$src/data/qor.k99" .
fail=0
digits=(-pT:%.15f -pp:%.15e -px:%.15f -pr:%.15f)

# session NAME LINE...: the lines typed at the status display after qor.def
session() {
  local name=$1
  shift
  { printf '%s\n' "$@"; echo 'key=-99;'; } |
    timeout 300 "$qor" -s0 -a0 "${digits[@]}" ${aXdigits:-} -o "$name.res" >"$name.log" 2>&1
  echo "$name: status $?, $(grep -c '^ *[0-9]' "$name.res" 2>/dev/null) points"
}
# check NAME MINPOINTS: at least MINPOINTS points, all of them right to 1e-10
check() {
  local n
  n=$(grep -c '^ *[0-9]' "$1.res" 2>/dev/null)
  [ "${n:-0}" -ge "$2" ] || { echo "FAIL: $1 has ${n:-0} points, $2 expected"; fail=1; }
  $py "$src/tests/e2e/checkres.py" "$1.res" 100 1e-10 -rho=1e-10 || { echo "FAIL: $1"; fail=1; }
}

# The critical line of qor.def's own mixture (van der Waals, linear rule) down to x = 0.3.
session def 'key=2 line=12 pred=-1 q=0.98 res=1;'
check def 12
# Redlich-Kwong, quadratic rule with geometric cross co-volume: the critical line from x=0.99.
session rkgeom 'a2=2 aX=0.9 s2=1.15 epsX=1.1 body1=2 body2=4 x=0.99 T=0.530579267304' \
  'p=0.087184624674 diagram=2 forT=0 key=2 line=10 pred=-1 q=0.99 res=1;'
check rkgeom 10
# A soft critical phase (additive rule, dP/dV = -7e-5 at x = 0.2) followed to species 2.
session soft 'a2=3.2 aX=1.03 s2=1.6 body1=1 body2=3 x=0.2 T=0.468049799263' \
  'p=0.0346070102368 diagram=2 forT=0 key=2 line=29 pred=-1 q=0.99 res=1;'
check soft 25
# A three-phase line to just below its critical end point, where two of the phases become one
# and the conditions hardly move with the compositions (numerical derivatives: 2.4e-4 off).
session three 'a1=1 a2=0.9 aX=0.75 s1=1 s2=1 body1=1 body2=1 sort=1' \
  'T=0.31921625 p=0.0197324091 x=0.3263118 y=0.3915472 z=0.7228356 forT=1 diagram=2' \
  'key=7 line=-1 pred=-1 q=1.001 res=1;'
check three 30
# An azeotropic line up to its critical azeotrope (key 3), the vapour pressure of species 2
# of the same mixture up to its critical point, and an isotherm of two phases (key 5).
session az 'a2=1.05 aX=0.9 s2=1.05 body1=1 body2=1 x=0.382150815523 T=0.45 p=0.067418397196' \
  'diagram=2 forT=1 key=6 line=-1 pred=-1 q=1.01 res=1;' 'key=3 line=0 res=1;'
grep -q '^ 3 ' az.res || { echo "FAIL: no critical azeotrope"; fail=1; }
check az 20
session vapour 'a2=1.05 aX=0.9 s2=1.05 body1=1 body2=1 x=0 T=0.3 p=0.0055 diagram=2 forT=1' \
  'key=6 line=-1 pred=-1 q=1.03 aspect=0 res=1;' 'key=3 line=0 res=1;'
check vapour 15
session iso 'a2=1.2 aX=1 s2=1 body1=1 body2=1 sort=1 x=0.968 y=0.980 T=0.451 p=0.05' \
  'diagram=1 key=5 line=25 pred=-1 q=0.98 res=1;'
check iso 25

# Key 13: the critical volume of a van der Waals species of s = 1 is 3 pi/6 = pi/2 exactly,
# also after the res-file line (which finds the roots again).
session k13 'x=1 key=13 res=1;' '(V-pi/2)*1e15'
grep -q '^ = 0 *$' k13.log || { echo "FAIL: key 13 is not at V=pi/2"; fail=1; }

# Key 64 from aX = 0.66 on the symmetric mixture: aX* = 0.65218236 (T = 0.39857262,
# p = 0.057072608). Unchanged residuals at rounding level must not stop the vapour search.
aXdigits=-p1:aX%.13f session k64 'a1=1 a2=1 aX=0.66 s1=1 s2=1 body1=1 body2=1 sort=0 I.x=0 I.y=1 diagram=3' \
  'solve=2 trace=3 x=0.5 y=0.5 T=0.3986 p=0.0571 key=64 res=1;'
awk '$1 == 64 { a = $5; t = $2; p = $3 } END { d = a - 0.65218236; exit !(d < 1e-8 && d > -1e-8 &&
  t > 0.3985726 && t < 0.3985727 && p > 0.05707260 && p < 0.05707262) }' k64.res ||
  { echo "FAIL: key 64 not at aX=0.65218236"; fail=1; }
exit $fail
