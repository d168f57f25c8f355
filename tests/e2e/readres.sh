#!/usr/bin/env bash
# Round trips through the res-file: every shipped example, in absolute and in reduced units,
# is traced in batch mode and read back by key -33 to the state of its last data line (to the
# precision of the file's formats); key -3 then reads the state again and leaves the model
# parameters alone. Arguments: the program, the source tree.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
export QOR=$work
fail=0
for name in vdw_typeI rk_additive vdw_gasgas vdw_azeotrope; do
    for red in 0 1; do
        run=${name}_$red
        cp "$src/examples/$name.img" "$run.img"
        units=""
        [ "$red" = 1 ] && units="red=1 ref.T=0.4 ref.p=0.05 ref.V=2.5 "
        {
            echo "! $name read back"
            echo "! red=$red"
            grep -v '^!' "$src/examples/$name.get" | grep -v 'key=-99' | sed "1s/^/$units/"
            echo "T=9 p=9 x=0.5 y=7 aX=7 a2=7 s2=7 line=0 key=-33;"
            echo "?%.12g T p x y aX a2 s2 V aX=7 a2=7 s2=7 T=9 p=9 key=-3;"
            echo "?%.12g T p x y aX a2 s2 V key=-99;"
        } > "$run.get"
        "$qor" -s-1 "$run" >/dev/null 2>&1
        st=$?
        if [ "$st" != 0 ]; then echo "FAIL: $run: status $st"; fail=1; continue; fi
        python3 - "$run" <<'PY' || fail=1
import re, sys
run = sys.argv[1]
last = [l.split() for l in open(run + ".res") if l.strip() and not l.startswith("#")][-1]
T, p, x, aX, a2, s2 = (float(v) for v in last[1:7])
nx = int(last[8])
comps = [float(v) for v in last[9:9 + nx]]
rho = float(last[10 + nx])
listing = open(run + ".prt", encoding="latin-1").read()
got = {}
for n in "T p x y aX a2 s2 V".split():
    got[n] = [float(v) for v in re.findall(r"(?<!\S)%s = (\S+)" % n, listing)][-2:]
want = {"T": T, "p": p, "x": x, "y": comps[0] if nx else 7, "V": 1 / rho}
# 7 decimals in the file; the density's error grows as V^2 in the volume
tol = {"T": 6e-8, "p": 6e-8, "x": 6e-8, "y": 6e-8, "V": 6e-8 / rho ** 2}
bad = []
for which, params in ((0, (aX, a2, s2)), (1, (7, 7, 7))):
    for n, v in want.items():
        if len(got[n]) != 2 or abs(got[n][which] - v) > tol[n]:
            bad.append((which, n, got[n], v))
    for n, v in zip(("aX", "a2", "s2"), params):
        if len(got[n]) != 2 or abs(got[n][which] - v) > 6e-8:
            bad.append((which, n, got[n], v))
if "format problems" in listing or "*** ERROR" in listing:
    bad.append("a report")
print("%s: %d lines, last T=%g p=%g x=%g nx=%d: %s" % (
    run, sum(1 for l in open(run + ".res") if l.strip() and not l.startswith("#")), T, p, x, nx,
    "ok" if not bad else "FAIL %s" % bad))
sys.exit(1 if bad else 0)
PY
    done
done
exit $fail
