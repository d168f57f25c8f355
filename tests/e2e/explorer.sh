#!/usr/bin/env bash
# The G(x) explorer where it cannot open a window: in batch mode and without a display its
# picture goes to a file once and the run goes on (explorer_picture.sh checks the pictures);
# with gr=0 the text file "gnu", checked against an independent evaluation.
# Arguments: the program, the source tree.
set -u
qor=$(realpath "$1")
src=$(realpath "$2")
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work" || exit 1
cp "$src/data/qor.k99" "$src/data/qor.def" .
export QOR=$work
fails=0
fail() { echo "FAIL: $*"; fails=$((fails + 1)); }

# Batch mode: the picture into the file named after the res-file, no waiting, the run goes on
# to key=-99.
cp "$src/examples/vdw_typeI.img" b.img
printf 'key=0;\nkey=-99;\n' > b.get
"$qor" -s-1 b > /dev/null 2>&1
status=$?
[ "$status" -eq 0 ] || fail "batch key=0: exit status $status"
grep -q 'G(x) drawn into "b_Gx.png"' b.prt || fail "batch key=0: no report in b.prt"
[ -s b_Gx.png ] || fail "batch key=0: no picture b_Gx.png"

# No display: the explorer says so, gr becomes 0 and data entry goes on; the next key=0
# writes the curves to gnu. Key 1 keeps off the pure species while it runs, not afterwards.
printf 'T=0.55 p=0.06 sort=0 x0=0 x1=0.9 n=16 zoom=-1 key=1;\ngr x0\nx0=0.1 key=0;\nkey=-99;\n' > in.txt
env -u DISPLAY "$qor" -a0 < in.txt > out.txt 2> err.txt
status=$?
[ "$status" -eq 0 ] || fail "no display: exit status $status"
grep -q 'cannot start graphics, using gr=0' out.txt || fail "no display: no report"
grep -q 'dG/dx drawn into "qor_dGdx.png"' out.txt || fail "no display: no picture reported"
[ -s qor_dGdx.png ] || fail "no display: no picture qor_dGdx.png"
grep -Eq 'gr = 0' out.txt || fail "no display: gr not 0"
grep -Eq 'x0 = 0 ' out.txt || fail "no display: the range not restored after the jump"
grep -q 'gnu written' out.txt || fail "text mode: gnu not written"
[ -s gnu ] || fail "text mode: no file gnu"

# The file against the model evaluated here with mpmath: every root's G at each x.
python3 - gnu <<'PY' || fail "gnu does not agree with the model"
import sys
import mpmath as mp
mp.mp.dps = 40
# van der Waals, linear co-volume rule, the defaults of qor.def
a1, a2, aX, s1, s2 = 1, mp.mpf("2.5"), 1, 1, mp.mpf("1.3")
T, p = mp.mpf("0.55"), mp.mpf("0.06")
def amix(x): return x*x*a1 + 2*x*(1-x)*aX*mp.sqrt(a1*a2) + (1-x)**2*a2
def bmix(x): return mp.pi/6*(x*s1**3 + (1-x)*s2**3)
def A(V, x): return T*(x*mp.log(x) + (1-x)*mp.log(1-x) - mp.log(V-bmix(x))) - amix(x)/V
rows = [list(map(float, l.split())) for l in open(sys.argv[1]) if l.strip()]
assert len(rows) == 17, len(rows)
worst = 0
for r in rows:
    x = mp.mpf(r[0])
    a, b = amix(x), bmix(x)
    # p V^3 - (p b + T) V^2 + a V - a b = 0; the roots with dP/dV < 0
    roots = [v.real for v in mp.polyroots([p, -(p*b + T), a, -a*b], maxsteps=200, extraprec=80)
             if abs(v.imag) < 1e-20 and v.real > b]
    stable = sorted(v for v in roots if -T/(v-b)**2 + 2*a/v**3 < 0)
    got = r[1::2]
    assert len(got) == len(stable), (r, stable)
    for g, V in zip(got, stable):
        worst = max(worst, abs(g - (A(V, x) + p*V)))
print("largest difference", mp.nstr(worst, 3))
assert worst < 1e-10
PY

[ "$fails" -eq 0 ] || exit 1
echo "explorer without a window: all checks passed"
