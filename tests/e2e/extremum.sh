#!/usr/bin/env bash
# Key 22 in exact mode follows the slope of the critical line itself (implicit functions of the
# critical conditions), not a difference of neighbouring critical points: from starts on the
# lines of critlines.sh it lands within 1e-5 in x of the extremum (a difference over
# p(1 -+ 3e-4) spans 0.005 in x where the line is flat, and left it 1.8e-4 away), checked
# against the model solved independently at high precision (checkres.py). Arguments: the
# program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work  # no help file: the key names are not needed
fail=0

# image NAME STATE: the state typed at the status display (one assignment a line), saved by
# key -1; c answers the missing default file
image() {
  printf 'c\n%s\nkey=-1;\n%s\nkey=-99;\n' "$(echo $2 | tr ' ' '\n')" "$1" |
    "$qor" -s0 -a0 >"$1.log" 2>&1
  [ -s "$1.img" ] || { echo "FAIL: no image $1"; fail=1; }
}

# The temperature minimum of a quadratic-rule line (searched over p, stable=1) and the pressure
# maximum of a line with strong cross attraction (searched over T, stable=2).
vdwq='a2=1.6 aX=1 s2=1.1 epsX=1.1 body1=1 body2=2 forT=0 stable=1'
vdwx='a2=1.1 aX=1.15 s2=1.05 body1=1 body2=1 forT=1 stable=2'
exact22() {
  local name=$1 var=$2 state=$3 out
  image "$name" "$state diagram=2 order=-1 eps=1e-10"
  printf 'key=22 res=1;\nkey=-99;\n' >"$name.get"
  "$qor" -s-1 "$name" '-pT:%.14f' '-pp:%.14e' '-px:%.14f' 2>/dev/null || { echo "FAIL: $name"; fail=1; return; }
  out=$($py "$src/tests/e2e/checkres.py" "$name.res" 1 1e-9 "-x$var") || { echo "FAIL: $name point"; fail=1; }
  echo "$out"
  echo "$out" | awk '/largest distance/ { d = $8 } END { exit !(d != "" && d + 0 < 1e-5) }' ||
    { echo "FAIL: $name is not at the extremum"; fail=1; }
}
exact22 xtmin T "$vdwq x=0.94 T=0.565917017530 p=0.131173717034"
exact22 xpmax p "$vdwx x=0.83 T=0.586227402077 p=0.137321470773"
exit $fail
