#!/usr/bin/env bash
# Critical lines of mixtures that no example covers, each traced from x=0.97 until it reaches
# species 2, and extrema of critical lines found by key 22 from starts on both sides. Every
# point is checked against the model solved independently at high precision (checkres.py).
# The lines use order=2, whose smaller difference steps keep the numerical derivatives of G
# accurate where the critical phase is soft. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work  # no help file: the key names are not needed
fail=0

# image NAME STATE: the state typed at the status display (one assignment a line, as a line
# of input is short), saved by key -1; c answers the missing default file
image() {
  printf 'c\n%s\nkey=-1;\n%s\nkey=-99;\n' "$(echo $2 | tr ' ' '\n')" "$1" |
    "$qor" -s0 -a0 >"$1.log" 2>&1
  [ -s "$1.img" ] || { echo "FAIL: no image $1"; fail=1; }
}

# line NAME STATE: the whole line in steps of 1% in p; it ends at species 2, which the listing
# says, after covering x from 0.94 or more (the first step from 0.97) to below 0.03, every
# point critical within 1e-5
line() {
  image "$1" "$2 diagram=2 forT=0 order=2"
  printf 'key=2 line=-1 pred=-1 q=0.99 res=1;\nkey=-99;\n' >"$1.get"
  "$qor" -s-1 "$1" 2>/dev/null
  local st=$? n first last
  n=$(grep -c '^ *2 ' "$1.res" 2>/dev/null)
  first=$(grep '^ *2 ' "$1.res" | head -1 | awk '{print $4}')
  last=$(grep '^ *2 ' "$1.res" | tail -1 | awk '{print $4}')
  echo "$1: status $st, $n points, x from $first to $last"
  grep -q "the line reaches species 2" "$1.prt" || { echo "FAIL: $1 does not say where it ends"; fail=1; }
  if ! awk -v a="$first" -v b="$last" 'BEGIN { exit !(a >= 0.94 && b < 0.03) }'; then
    echo "FAIL: $1 does not run from x >= 0.94 to x < 0.03"; fail=1
  fi
  $py "$src/tests/e2e/checkres.py" "$1.res" "$n" 1e-5 || { echo "FAIL: $1 points"; fail=1; }
}

# Redlich-Kwong, linear co-volume rule; van der Waals, quadratic rule with epsX=1.1. The start
# points come from an independent high-precision solution; the program refines them.
line rk_linear 'a2=2.2 aX=0.95 s2=1.25 body1=2 body2=1 x=0.97 T=0.530089050063 p=0.085445886630'
line vdw_quadratic 'a2=1.6 aX=1 s2=1.1 epsX=1.1 body1=1 body2=2 x=0.97 T=0.565717708632 p=0.133013550235'

# The Redlich-Kwong line with additive diameters stepped in T by 0.2%, whose step at x=0.854
# once landed on a liquid-liquid critical point at x=0.598: no point of another branch is
# written (each lies within 2e-3 of the truth: the numerical derivatives of G are truncated
# where the critical phase is soft, near x=0.82), and the listing says why the line stops.
image rk_additive2 'a2=1.9 aX=0.7 s2=1.15 body1=2 body2=3 x=0.97 T=0.526558860973 p=0.086424032301 diagram=2 forT=1'
printf 'key=2 line=-1 pred=-1 q=0.998 res=1;\nkey=-99;\n' >rk_additive2.get
"$qor" -s-1 rk_additive2 2>/dev/null
n=$(grep -c '^ *2 ' rk_additive2.res)
echo "rk_additive2: $n points, to x=$(grep '^ *2 ' rk_additive2.res | tail -1 | awk '{print $4}')"
$py "$src/tests/e2e/checkres.py" rk_additive2.res "$n" 2e-3 || { echo "FAIL: rk_additive2 points"; fail=1; }
tail -3 rk_additive2.prt | grep -qE "UNSTABLE|not on this line|no critical point|reaches species|not critical" ||
  { echo "FAIL: rk_additive2 stops without a reason"; tail -5 rk_additive2.prt; fail=1; }

# extremum NAME VAR STATE...: key 22 from each state (a point of the line on one side of the
# extremum), each a critical point at which VAR is extremal along the line
extremum() {
  local name=$1 var=$2 i=0
  shift 2
  for state in "$@"; do
    i=$((i + 1))
    image "$name$i" "$state diagram=2 order=2"
    printf 'key=22 res=1;\nkey=-99;\n' >"$name$i.get"
    "$qor" -s-1 "$name$i" 2>/dev/null || { echo "FAIL: $name from $state"; fail=1; continue; }
    grep '^ *22 ' "$name$i.res" | cut -c1-40
    $py "$src/tests/e2e/checkres.py" "$name$i.res" 1 1e-5 "-x$var" || { echo "FAIL: $name$i"; fail=1; }
  done
}

# The temperature minimum of the quadratic-rule line near x=0.9716, from x=0.94 and x=0.999,
# searched over p (forT=0, stable=1: the smallest T).
vdwq='a2=1.6 aX=1 s2=1.1 epsX=1.1 body1=1 body2=2 forT=0 stable=1'
extremum tmin T "$vdwq x=0.94 T=0.565917017530 p=0.131173717034" \
  "$vdwq x=0.999 T=0.565872584237 p=0.135021406204"
# The pressure maximum of a line with strong cross attraction near x=0.8673, from x=0.83 and
# x=0.89, searched over T (forT=1, stable=2: the largest p).
vdwx='a2=1.1 aX=1.15 s2=1.05 body1=1 body2=1 forT=1 stable=2'
extremum pmax p "$vdwx x=0.83 T=0.586227402077 p=0.137321470773" \
  "$vdwx x=0.89 T=0.580887337101 p=0.137392430706"
exit $fail
