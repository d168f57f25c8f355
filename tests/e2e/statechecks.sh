#!/usr/bin/env bash
# Keys that take the state as it stands, and key 14, refuse a state or a result that is no
# point: a composition outside [0, 1], a temperature that is not positive, a search that got
# stuck. Each such run fails (status -1) with its report and writes nothing; a sound state
# still gives its point. Arguments: the program, the source tree.
set -u
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" "$src/data/qor.def" .
export QOR=$work
fail=0
# The state of the default data (a type I mixture near a critical point, diagram 2).
printf 'key=-1;\ndefault\nkey=-99;\n' | "$qor" -s0 -a0 >/dev/null 2>&1
[ -f default.img ] || { echo "FAIL: no default image"; exit 1; }
rows() { local n; n=$(grep -c '^ *[0-9]' "$1" 2>/dev/null); echo "${n:-0}"; }
# case: the data line, the status, the report (a pattern of the listing), the res-file rows
while IFS='|' read -r data want report nrows; do
  cp default.img run.img
  rm -f run.res
  printf '%s\nkey=-99;\n' "$data" >run.get
  "$qor" -s-1 run >/dev/null 2>&1
  st=$?
  n=$(rows run.res)
  if [ "$st" != "$want" ] || ! grep -q -- "$report" run.prt || [ "$n" != "$nrows" ]; then
    echo "FAIL: $data: status $st (want $want), $n rows (want $nrows), report \"$report\":"
    grep -v '^ *$' run.prt | tail -4
    fail=1
  else
    echo "ok: $data"
  fi
done <<'CASES'
x=-0.5 res=1 key=4;|255|x outside \[0,1\]: x=-0.5|0
T=-1 res=1 key=4;|255|T not positive|0
x=0.3 res=1 key=4;|0|WRITTEN|1
x=7 key=10;|255|x outside \[0,1\]: x=7|0
T=0 key=10;|255|T not positive: x=0.95 T=0 |0
T=-1 key=10;|255|T not positive: x=0.95 T=-1 |0
x=1e300 key=10;|255|x outside \[0,1\]: x=1e+300|0
V=-2 key=10;|255|V not positive|0
x=0.3 key=10;|0|P=13.08479|0
order=4 eps=4.75e-7 diagram=3 res=1 key=14;|255|FAILED|0
diagram=3 res=1 key=14;|255|FAILED|0
CASES
exit $fail
