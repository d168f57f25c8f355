#!/usr/bin/env bash
# The sign that key 6 gives an azeotrope, against the field's convention: positive when its
# pressure lies above the vapour pressures of both pure species at its temperature (a
# maximum-pressure, minimum-boiling azeotrope), negative when below both. The vapour pressures
# come from an independent high-precision solve (equal pressure and Gibbs energy of liquid and
# gas of the pure van der Waals fluid); the azeotropes themselves are checked by checkres.py.
# Arguments: the program, the source tree.
set -u
command -v python3 >/dev/null || { echo "python3 not found: skipped"; exit 77; }
python3 -c "import mpmath" 2>/dev/null || { echo "mpmath not found: skipped"; exit 77; }
. "$(dirname "${BASH_SOURCE[0]}")/start.bash"
cp "$src/data/qor.k99" .
cp "$src/examples/vdw_azeotrope.img" az.img
export QOR=$work
fail=0
# Weak cross attraction (the example's state), then strong cross attraction. The res-file
# holds 7 digits: 1e-5 in p is its rounding.
cat >az.get <<'GET'
res=1 key=6;
T=0.44 key=6;
aX=1.1 T=0.45 x=0.4 p=0.045 key=6;
T=0.46 key=6;
key=-99;
GET
"$qor" -s-1 az 2>/dev/null || { echo "FAIL: batch run: status $?"; fail=1; }
python3 "$src/tests/e2e/checkres.py" az.res 4 1e-5 || { echo "FAIL: azeotropes"; fail=1; }
python3 - az.prt az.res <<'PY' || fail=1
import re, sys
from mpmath import mp, mpf, log, pi, polyroots
mp.dps = 20

def vapour_pressure(a, s, T):
    """p where liquid and gas of the pure fluid have equal Gibbs energy at T (bisection
    between the spinodal pressures, where the isotherm has three volume roots)."""
    b = pi / 6 * s**3
    P = lambda V: T / (V - b) - a / V**2
    G = lambda V: -T * log(V - b) - a / V + P(V) * V
    def real(coeffs):
        r = polyroots(coeffs, maxsteps=200, extraprec=40)
        return sorted(v.real for v in r if abs(v.imag) < mpf(10)**-12 and v.real > b)
    spin = real([T, -2 * a, 4 * a * b, -2 * a * b * b])  # T V^3 = 2 a (V - b)^2
    lo, hi = max(P(spin[0]), mpf(10)**-15) * (1 + mpf(10)**-9), P(spin[-1]) * (1 - mpf(10)**-9)
    for _ in range(70):
        mid = (lo + hi) / 2
        v = real([mid, -(mid * b + T), a, -a * b])
        if G(v[0]) - G(v[-1]) > 0:
            lo = mid
        else:
            hi = mid
    return (lo + hi) / 2

listing = open(sys.argv[1]).read()
signs = re.findall(r"(POSITIVE|NEGATIVE|cannot determine sign of) azeotrope in ([pT])", listing)
par, rows = {}, []
for line in open(sys.argv[2]):
    if line.startswith("#"):
        t = line[1:].replace("=", " ").split()
        for i in range(0, len(t) - 1, 2):
            try:
                par[t[i]] = mpf(t[i + 1])
            except ValueError:
                pass
    elif line.strip():
        rows.append((line.split(), dict(par)))
ok = len(rows) == 4 and len(signs) == 8
kinds = []
for i, (r, pa) in enumerate(rows if ok else []):
    T, p = mpf(r[1]), mpf(r[2])
    aX = mpf(r[4])  # the first parameter column
    p1, p2 = vapour_pressure(pa["a1"], pa["s1"], T), vapour_pressure(pa["a2"], pa["s2"], T)
    want = "POSITIVE" if p > max(p1, p2) else "NEGATIVE" if p < min(p1, p2) else "?"
    got = signs[2 * i:2 * i + 2]
    good = want != "?" and got == [(want, "p"), (want, "T")]
    kinds.append(want)
    print("%s: aX=%s T=%s p_az=%s p1=%.7f p2=%.7f: %s, printed %s" % (
        "ok" if good else "FAIL", r[4], r[1], r[2], p1, p2, want, got))
    ok &= good
ok &= kinds == ["POSITIVE", "POSITIVE", "NEGATIVE", "NEGATIVE"]
if not ok:
    print("FAIL: signs", signs, rows)
sys.exit(0 if ok else 1)
PY
exit $fail
