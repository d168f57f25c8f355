#!/usr/bin/env bash
# Key 90, the whole p-T diagram from the model parameters alone, run end to end in batch mode.
# A mixture whose only critical line joins the two species (type I, no azeotrope) gives exactly
# two vapour-pressure curves and one critical line, each a data set after a comment naming it,
# and the type as a comment at the end; 30 points spread over each file, written with 13
# digits, are checked against the model solved independently at high precision (checkres.py)
# to 1e-9. A species without a
# critical point gives a report, the failure status and no res-file. Arguments: the program,
# the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
need_mpmath
export QOR=$work  # no help file: the key names are not needed
fail=0

# image NAME STATE: the state typed at the status display, saved by key -1; c answers the
# missing default file
image() {
  printf 'c\n%s\nkey=-1;\n%s\nkey=-99;\n' "$(echo $2 | tr ' ' '\n')" "$1" |
    "$qor" -s0 -a0 >"$1.log" 2>&1
  [ -s "$1.img" ] || { echo "FAIL: no image $1"; fail=1; }
}

# The mixture of qor.def: species 2 larger and more attractive, geometric cross attraction.
image typeI 'a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.5 p=0.1'
printf 'key=90;\nkey=-99;\n' >typeI.get
"$qor" -s-1 -pT:%.13f -pp:%.13e -px:%.13f typeI 2>/dev/null || { echo "FAIL: typeI status $?"; fail=1; }
grep -a "type I, not azeotropic: 1 critical lines, 0 three-phase lines" typeI.prt ||
  { echo "FAIL: typeI type"; tail -5 typeI.prt; fail=1; }
grep -q "^# type I, not azeotropic" typeI.res || { echo "FAIL: no type comment"; fail=1; }
# The data sets: the comment before the first line of each, the key of each line in it.
python3 - typeI.res <<'PY' || fail=1
import sys
sets, cur = [], None
for line in open(sys.argv[1]):
    if line.startswith("#"):
        text = line[1:].strip()
        if text.startswith(("vapour-pressure", "critical line", "critical point", "critical end")):
            cur = [text, set(), 0]
            sets.append(cur)
    elif line.strip() and cur:
        cur[1].add(int(line.split()[0]))
        cur[2] += 1
kinds = [(s[0].split(" from")[0].split(" of")[0], sorted(s[1])) for s in sets]
want = [("vapour-pressure curve", [6]), ("critical point", [3]),
        ("vapour-pressure curve", [6]), ("critical point", [3]), ("critical line", [2])]
if kinds != want:
    print("FAIL: data sets", kinds)
    sys.exit(1)
line = sets[4][0]
if line != "critical line from species 1 to species 2":
    print("FAIL: critical line named", line)
    sys.exit(1)
if min(s[2] for s in sets if s[1] != {3}) < 20:
    print("FAIL: short lines", [s[2] for s in sets])
    sys.exit(1)
print("typeI:", [(k, n[2]) for k, n in zip(kinds, sets)])
PY
$py "$src/tests/e2e/checkres.py" typeI.res 30 1e-9 || { echo "FAIL: typeI points"; fail=1; }

# dia NAME TYPE TOL STATE: key 90 on the mixture, the type it prints, every point against the
# independent solution to TOL
dia() {
  image "$1" "$4 x=0.5 T=0.5 p=0.1"
  printf 'key=90;\nkey=-99;\n' >"$1.get"
  "$qor" -s-1 -pT:%.13f -pp:%.13e -px:%.13f "$1" 2>/dev/null || { echo "FAIL: $1 status $?"; fail=1; }
  grep -a "^type " "$1.prt"
  grep -q "^# type $2" "$1.res" || { echo "FAIL: $1 is not type $2"; fail=1; }
  $py "$src/tests/e2e/checkres.py" "$1.res" 30 "$3" ||
    { echo "FAIL: $1 points"; fail=1; }
}
# Type III: the critical line from species 1 ends at a critical end point (key 9), the one
# from species 2 at the pressure bound.
dia typeIII "III, not azeotropic" 1e-9 'a2=2 aX=0.5 s2=1 body1=1 body2=1'
grep -q "^# critical line from species 2 to the pressure bound" typeIII.res ||
  { echo "FAIL: typeIII line to the bound"; fail=1; }
grep -q '^ *9 ' typeIII.res || { echo "FAIL: typeIII end point"; fail=1; }
# Type II: a three-phase line (key 7) found by the scan below the continuous critical line.
# One critical point where the line is flat in its stepped variable lies 8e-8 off.
dia typeII "II, not azeotropic" 2e-7 'a2=1.3 aX=0.85 s2=1.05 body1=1 body2=1'
[ "$(grep -c '^ *7 ' typeII.res)" -ge 50 ] || { echo "FAIL: typeII three-phase line"; fail=1; }

# A negative attraction of species 1: no critical point, nothing written.
image bad 'a1=-1 a2=2.5 aX=1 s2=1.3 body1=1 body2=1 x=0.5 T=0.5 p=0.1'
printf 'key=90;\nkey=-99;\n' >bad.get
"$qor" -s-1 bad 2>/dev/null
st=$?
[ "$st" -ne 0 ] || { echo "FAIL: bad model: status 0"; fail=1; }
grep -a "species 1 has no critical point" bad.prt || { echo "FAIL: bad model report"; fail=1; }
[ ! -s bad.res ] || { echo "FAIL: bad model wrote"; cat bad.res; fail=1; }
exit $fail
