"""Checks the points of a res-file against the model solved independently at high precision.

Usage: checkres.py RESFILE [COUNT [TOL]] [-v] [-xT|-xp] [-rho=TOL]. The model parameters of a
line come from the last parameter block before it and from its own parameter columns; its units
from the last "red" line of the header (absolute without one). -rho=TOL checks the densities
too (relative): the critical density, both densities of a vapour pressure and of two phases,
all three of three phases.
Critical points (key 2): the critical conditions of the mixture, written on the Helmholtz
energy A(V, x) at fixed T (the spinodal determinant and its derivative along the null vector),
are solved for T and V at the printed x; T and p must agree with the printed values.
Extrema of a critical line (key 22) are critical points as above; with -xT (-xp) T (p) must
be extremal along the line there: the critical points at x -+ 1e-3, solved the same way, give
its slope and curvature, hence the distance in x to the extremum and how far T (p) at the
printed x lies from the extremal value, which must be below 1e-7 of it.
Azeotropes (key 6): equal Gibbs energy and equal dG/dx of the liquid and gas roots are solved
for p and x at the printed T; at a pure species (vapour pressure) equal p and G of two roots.
Two phases (key 5): equal p, mu1 and mu2 solved for both compositions at the printed p and T.
Three phases (key 7): the three pairs of equal p, mu1 and mu2, solved for p and the
compositions at the printed T. Critical end points (key 9): the critical conditions of phase x
with phase y in equilibrium, solved for T, x and y. Critical azeotropes (key 3 in the mixture):
the critical conditions and dP/dx = 0. Critical points of a pure species (keys 2 and 3 at x = 0
or 1): dP/dV = d2P/dV2 = 0. Azeotropic end points (key 8 at a pure species): equal
G of two roots and a zero slope of their difference into the mixture. COUNT points spread over the file are
checked (default 12).
Model parameters shown in the columns of a data line (a line of the global diagram) are taken
from it. Prints the largest relative deviations; exits 1 when one exceeds TOL. The printed
digits (seven decimals) would allow about 1e-6; the points themselves carry the error of the
numerical derivatives they were solved with, so the caller gives the tolerance of its method.
"""
import sys
from mpmath import mp, mpf, log, pi, sqrt, diff, findroot, polyroots

mp.dps = 30

name = sys.argv[1]
args = [a for a in sys.argv[2:] if not a.startswith("-")]
extremal = "T" if "-xT" in sys.argv else "p" if "-xp" in sys.argv else None
RHOTOL = [float(a[5:]) for a in sys.argv[2:] if a.startswith("-rho=")]
count = int(args[0]) if args else 12
TOL = float(args[1]) if len(args) > 1 else 1e-4
MODEL = ("a1", "a2", "aX", "s1", "s2", "epsX", "body1", "body2")
par = {}
columns = []  # the parameter names of the four parameter columns of the last column header
rows = []     # (fields, the model parameters of that line)
for line in open(name):
    if line.startswith("#k") and "-T-" in line:
        names = line[2:].replace("=", "-").split("-")
        names = [n for n in names if n]
        columns = names[3:7] if len(names) >= 7 and names[2] == "x" else []
    elif line.startswith("#"):
        if line.startswith("#") and "order=" in line:
            par["red"] = mpf(0)  # a header without a red line: absolute units
        toks = line[1:].replace("=", " ").split()
        for i in range(0, len(toks) - 1, 2):
            try:
                par[toks[i]] = mpf(toks[i + 1])
            except ValueError:
                pass
    elif line.strip():
        r = line.split()
        own = dict(par)
        # A parameter shown in a column (a traced one) is read from the line itself.
        for i, n in enumerate(columns):
            if n in MODEL and 4 + i < len(r):
                own[n] = mpf(r[4 + i])
        rows.append((r, own))


def setmodel(own):
    global a1, a2, aX, s1, s2, epsX, body1, body2, V1, V2
    a1, a2, aX, s1, s2 = own["a1"], own["a2"], own["aX"], own["s1"], own["s2"]
    epsX, body1, body2 = own["epsX"], int(own["body1"]), int(own["body2"])
    V1, V2 = pi / 6 * s1**3, pi / 6 * s2**3


def amix(x):
    return x * x * a1 + 2 * x * (1 - x) * aX * sqrt(a1 * a2) + (1 - x) ** 2 * a2


def bmix(x):
    if body2 == 1:
        return x * V1 + (1 - x) * V2
    if body2 == 3:
        return pi / 6 * (x * s1 + (1 - x) * s2) ** 3
    V12 = epsX * (V1 + V2) if body2 == 2 else 2 * epsX * sqrt(V1 * V2)
    return x * x * V1 + x * (1 - x) * V12 + (1 - x) ** 2 * V2


def A(V, T, x):
    a, b = amix(x), bmix(x)
    mixing = 0 if x == 0 or x == 1 else x * log(x) + (1 - x) * log(1 - x)
    ideal = T * (mixing - log(V - b))
    if body1 == 1:
        return ideal - a / V
    return ideal + a / (b * sqrt(T)) * log(V / (V + b))


def P(V, T, x):
    a, b = amix(x), bmix(x)
    if body1 == 1:
        return T / (V - b) - a / V**2
    return T / (V - b) - a / (sqrt(T) * V * (V + b))


def critical(T, V, x):
    def W(v, u):
        Avv = diff(lambda w: A(w, T, u), v, 2)
        Axx = diff(lambda w: A(v, T, w), u, 2)
        Avx = diff(lambda w: diff(lambda y: A(w, T, y), u), v)
        return Avv * Axx - Avx**2
    Avv = diff(lambda w: A(w, T, x), V, 2)
    Avx = diff(lambda w: diff(lambda y: A(w, T, y), x), V)
    return W(V, x), diff(lambda t: W(V - t * Avx, x + t * Avv), 0)


def volumes(p, T, x):
    f = lambda V: P(V, T, x) - p
    b = bmix(x)
    if body1 == 1:  # p V^3 - (p b + T) V^2 + a V - a b = 0
        a = amix(x)
        r = polyroots([p, -(p * b + T), a, -a * b], maxsteps=200, extraprec=60)
        return sorted(v.real for v in r if abs(v.imag) < 1e-20 and v.real > b)
    # Redlich-Kwong: bracket the roots on a fine grid of densities
    roots, prev = [], None
    for k in range(1, 4000):
        V = b / (k / 4000.0 * 0.999)
        val = f(V)
        if prev is not None and val * prev[1] <= 0:
            roots.append(findroot(f, (prev[0], V), solver="anderson"))
        prev = (V, val)
    return sorted(roots)


def dG(p, T, x):
    r = volumes(p, T, x)
    return A(r[0], T, x) + p * r[0] - A(r[-1], T, x) - p * r[-1]


def mu(V, T, x):
    """p and the chemical potentials of the phase of volume V."""
    p = P(V, T, x)
    g = A(V, T, x) + p * V
    ax = diff(lambda u: A(V, T, u), x)
    return p, g + (1 - x) * ax, g - x * ax


def coexist(T, phases):
    """Equal p, mu1, mu2 of the phases (V, x), as len(phases) - 1 triples of residuals."""
    m = [mu(V, T, x) for V, x in phases]
    return [m[i][k] - m[0][k] for i in range(1, len(m)) for k in range(3)]


def pure_vle(T, p, x):
    r = volumes(p, T, x)
    def f(pp, vl, vg):
        return (P(vl, T, x) - pp, P(vg, T, x) - pp,
                A(vl, T, x) + pp * vl - A(vg, T, x) - pp * vg)
    return findroot(f, (p, r[0], r[-1]))


worst = {"T": 0, "p": 0, "x": 0}
xext = uext = 0  # the largest distance in x of a key-22 point from its extremum, and in T or p
if RHOTOL:
    worst["rho"] = 0
picked = rows if len(rows) <= count else [rows[i * (len(rows) - 1) // (count - 1)] for i in range(count)]
for r, own in picked:
    setmodel(own)
    key, T, p, x = int(r[0]), mpf(r[1]), mpf(r[2]), mpf(r[3])
    nx = int(r[8])
    rho = mpf(r[10 + nx])
    if own.get("red", 0):
        T, p, rho = T * own["ref.T"], p * own["ref.p"], rho / own["ref.V"]
    if key in (2, 3) and x in (0, 1):
        # A pure species' critical point (the end of a critical line at a pure species):
        # dP/dV = d2P/dV2 = 0.
        Tc, Vc = findroot(lambda t, v: (diff(lambda w: P(w, t, x), v),
                                         diff(lambda w: P(w, t, x), v, 2)), (T, 1 / rho))
        dev = {"T": abs(Tc / T - 1), "p": abs(P(Vc, Tc, x) / p - 1), "x": 0,
               "rho": abs(rho * Vc - 1)}
    elif key in (2, 22):
        Tc, Vc = findroot(lambda t, v: critical(t, v, x), (T, 1 / rho))
        dev = {"T": abs(Tc / T - 1), "p": abs(P(Vc, Tc, x) / p - 1), "x": 0,
               "rho": abs(rho * Vc - 1)}
        if key == 22 and extremal:
            h, u = mpf("1e-3"), []
            for xx in (x - h, x, x + h):
                t, v = findroot(lambda t, v: critical(t, v, xx), (Tc, Vc))
                u.append(t if extremal == "T" else P(v, t, xx))
            slope, curv = (u[2] - u[0]) / (2 * h), (u[2] - 2 * u[1] + u[0]) / h**2
            xext = max(xext, float(abs(slope / curv)))
            uext = max(uext, float(slope**2 / (2 * abs(curv)) / abs(u[1])))
    elif key == 3 and 0 < x < 1:
        # Critical azeotrope: the critical conditions and dP/dx = 0 at fixed V and T. With
        # A_Vx = -dP/dx = 0 the spinodal is A_VV A_xx = 0 and its derivative along the null
        # vector (the V direction) A_VVV A_xx: the conditions are dP/dV = d2P/dV2 = dP/dx = 0,
        # derivatives of P alone (the nested differences of W lose too many digits here, where
        # the critical pressure of fixed composition is flat in x).
        def f(t, v, xx):
            return (diff(lambda w: P(w, t, xx), v), diff(lambda w: P(w, t, xx), v, 2),
                    diff(lambda u: P(v, t, u), xx))
        t, vc, xa = findroot(f, (T, 1 / rho, x), verify=False, maxsteps=12)
        if max(abs(e) for e in f(t, vc, xa)) > mpf(10) ** -20:
            raise ValueError("no critical azeotrope near x=%s" % x)
        dev = {"T": abs(t / T - 1), "p": abs(P(vc, t, xa) / p - 1), "x": abs(xa - x)}
    elif key == 8 and x in (0, 1):
        # Azeotropic end point: equal G of the two roots of the pure species, and the slope
        # of Delta G into the mixture is zero.
        side = 1 if x == 0 else -1
        def f(pp, t):
            return dG(pp, t, x), diff(lambda u: dG(pp, t, u), x, direction=side)
        pa, ta = findroot(f, (p, T))
        dev = {"T": abs(ta / T - 1), "p": abs(pa / p - 1), "x": 0}
    elif key == 6 and x in (0, 1):
        pa, vl, vg = pure_vle(T, p, x)
        V = sorted(1 / mpf(v) for v in r[10 + nx:12 + nx])
        dev = {"T": 0, "p": abs(pa / p - 1), "x": 0,
               "rho": max(abs(vl / V[0] - 1), abs(vg / V[-1] - 1))}
    elif key == 5:
        y = mpf(r[9])
        V = [1 / mpf(v) for v in r[11:13]]
        def f(xx, vx, yy, vy):
            res = coexist(T, [(vx, xx), (vy, yy)])
            return [P(vx, T, xx) - p] + res[:3]
        xa, vx, ya, vy = findroot(f, (x, V[0], y, V[1]))
        dev = {"T": 0, "p": 0, "x": max(abs(xa - x), abs(ya - y)),
               "rho": max(abs(vx / V[0] - 1), abs(vy / V[1] - 1))}
    elif key == 7:
        c = [x, mpf(r[9]), mpf(r[10])]
        V = [1 / mpf(v) for v in r[12:15]]
        def f(vx, xx, vy, yy, vz, zz):
            res = coexist(T, [(vx, xx), (vy, yy), (vz, zz)])
            return res[1:3] + res[4:6] + [res[0], res[3]]
        sol = findroot(f, (V[0], c[0], V[1], c[1], V[2], c[2]))
        dev = {"T": 0, "p": abs(P(sol[0], T, sol[1]) / p - 1),
               "x": max(abs(sol[2 * i + 1] - c[i]) for i in range(3)),
               "rho": max(abs(sol[2 * i] / V[i] - 1) for i in range(3))}
    elif key == 9:
        y = mpf(r[9])
        V = [1 / mpf(v) for v in r[11:13]]
        cp = [T, V[0]]
        def crit_at(xx):
            # The residuals are O(1e-30) at the root, below what findroot verifies; its damped
            # Newton step does not return from a start that is already there.
            if max(abs(e) for e in critical(cp[0], cp[1], xx)) > mpf(10) ** -26:
                cp[:] = findroot(lambda t, v: critical(t, v, xx), tuple(cp), verify=False,
                                 maxsteps=8)
            if max(abs(e) for e in critical(cp[0], cp[1], xx)) > mpf(10) ** -20:
                raise ValueError("no critical point at x=%s" % xx)
            return cp[0], cp[1]
        # The printed density of y may be another root: start from the one that coexists.
        vy0 = min(volumes(p, T, y), key=lambda v: abs(mu(v, T, y)[1] - mu(V[0], T, x)[1]))
        other = [vy0, y]
        def gap(xx):
            # At the critical point of composition xx: the phase y of equal p and mu1, and
            # what is left of mu2.
            t, vc = crit_at(xx)
            pc, m1, m2 = mu(vc, t, xx)
            eqs = lambda vy, yy: (P(vy, t, yy) - pc, mu(vy, t, yy)[1] - m1)
            if max(abs(e) for e in eqs(*other)) > mpf(10) ** -26:
                other[:] = findroot(eqs, tuple(other), verify=False, maxsteps=8)
            return mu(other[0], t, other[1])[2] - m2
        xa = findroot(gap, (x, x + mpf(10) ** -5), solver="secant", tol=mpf(10) ** -40,
                      maxsteps=8, verify=False)
        if abs(gap(xa)) > mpf(10) ** -20:
            raise ValueError("no critical end point near x=%s" % x)
        t, vc = cp
        ya = other[1]
        dev = {"T": abs(t / T - 1), "p": abs(P(vc, t, xa) / p - 1),
               "x": max(abs(xa - x), abs(ya - y))}
    elif key == 6:
        pa, xa = findroot(lambda pp, xx: (dG(pp, T, xx), diff(lambda u: dG(pp, T, u), xx)), (p, x))
        dev = {"T": 0, "p": abs(pa / p - 1), "x": abs(xa - x), "rho": 0}
    else:
        continue
    for k in worst:
        worst[k] = max(worst[k], float(dev.get(k, 0)))
    if "-v" in sys.argv:
        print(" ".join(r[:4]), " ".join("%s %.1e" % (k, float(dev.get(k, 0))) for k in worst))
print("%s: %d points checked; largest deviations: T %.1e, p %.1e, x %.1e (relative, relative, absolute)"
      % (name, len(picked), worst["T"], worst["p"], worst["x"])
      + (", rho %.1e (relative)" % worst["rho"] if "rho" in worst else ""))
if extremal:
    print("largest distance from the extremum of %s: %.1e in x, %.1e in %s (relative)"
          % (extremal, xext, uext, extremal))
rhobad = RHOTOL and worst["rho"] >= RHOTOL[0]
sys.exit(0 if max(worst[k] for k in ("T", "p", "x")) < TOL and uext < 1e-7 and not rhobad else 1)
