#!/usr/bin/env bash
# The res-file as a plotting tool reads it: three studies (other model parameters, other
# units) are three data sets, each with the headers that describe it, separated by two blank
# lines; every point checks against the model solved independently with those parameters. A
# line of the global diagram (a model parameter stepped) is solved at the parameter it shows.
# Arguments: the program, the source tree.
set -u
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
python3 -c "import mpmath" 2>/dev/null || { echo "mpmath not found: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" .
cp "$src/examples/vdw_typeI.img" three.img
cp "$src/examples/vdw_typeI.img" global.img
export QOR=$work
fail=0

cat >three.get <<'GET'
key=2 line=5 pred=-1 q=0.99 res=1;
a2=2.505 red=1 ref.T=0.5 ref.p=0.1 ref.V=2 key=2 line=5 pred=-1 q=0.99 res=1;
aX=0.998 red=0 key=2 line=5 pred=-1 q=0.99 res=1;
key=-99;
GET
"$qor" -s-1 three 2>/dev/null || { echo "FAIL: three studies: status $?"; fail=1; }
python3 - three.res <<'PY' || fail=1
import re, sys
text = open(sys.argv[1]).read()
sets = [s for s in re.split(r"\n\n\n+", text) if s.strip()]
ok = len(sets) == 3
for i, s in enumerate(sets):
    lines = s.splitlines()
    data = [l for l in lines if l and not l.startswith("#")]
    heads = [l for l in lines if l.startswith("#k")]
    ok &= len(data) == 5 and len(heads) == 1 and "\n\n" not in s
    ok &= ("# red=1 ref.T=0.5 ref.p=0.1 ref.V=2" in s) == (i == 1)
ok &= "a2=2.505" in sets[1] and "aX=0.998" in sets[2]
print(("ok: " if ok else "FAIL: ") + "three data sets with their own headers")
if not ok:
    print(text)
sys.exit(0 if ok else 1)
PY
if command -v gnuplot >/dev/null; then
  n=$(gnuplot -e "stats 'three.res' index 2 using 2 nooutput; print STATS_records" 2>&1)
  [ "$n" = 5 ] && echo "ok: gnuplot index 2" || { echo "FAIL: gnuplot index 2: $n"; fail=1; }
fi
python3 "$src/tests/e2e/checkres.py" three.res 15 1e-4 || { echo "FAIL: three studies: points"; fail=1; }

# A single point after a line (the end point of the three-phase line, with other columns) is a
# data set of its own; the parameter column that shows no parameter says so in the header.
cp "$src/examples/vdw_threephase.img" "$src/examples/vdw_threephase.get" .
"$qor" -s-1 vdw_threephase 2>/dev/null || { echo "FAIL: three-phase example: status $?"; fail=1; }
python3 - vdw_threephase.res <<'PY' || fail=1
import re, sys
text = open(sys.argv[1]).read()
sets = [[l for l in s.splitlines() if l and not l.startswith("#")]
        for s in re.split(r"\n\n\n+", text) if s.strip()]
ok = len(sets) == 2 and len(sets[1]) == 1 and sets[1][0].split()[0] == "9"
ok &= all(l.split()[0] == "7" for l in sets[0])
ok &= "# the column headed / shows no parameter (always 0)" in text
print(("ok: " if ok else "FAIL: ") + "a single point is a data set of its own")
if not ok:
    print(text)
sys.exit(0 if ok else 1)
PY

# The global diagram: a2 stepped by 2% from point to point, the critical point solved at it.
cat >global.get <<'GET'
aX=0.95 key=2;
diagram=3 trace=2 key=2 line=4 pred=0 q=1.02 res=1;
key=-99;
GET
"$qor" -s-1 global 2>/dev/null || { echo "FAIL: global line: status $?"; fail=1; }
[ "$(grep -c '^ 2 ' global.res)" = 4 ] || { echo "FAIL: global line: points"; cat global.res; fail=1; }
python3 "$src/tests/e2e/checkres.py" global.res 4 1e-4 || { echo "FAIL: global line: points"; fail=1; }
exit $fail
