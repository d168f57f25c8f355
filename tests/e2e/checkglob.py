"""Checks the points of a global line in a res-file by their defining conditions, computed at
40 digits without the program's numerics.

Usage: checkglob.py RESFILE TOL. The file must carry the parameter columns aX, a2, s2 (the
defaults) written with enough digits; a1, s1, epsX and the model come from the header.
Key 14 rows: the composition derivatives of G of orders 2 to 5, the k-th scaled by
(x(1 - x))^(k-1), vanish; key 24 rows: orders 2 to 4. G(x) is taken at fixed p and T with the
volume root (the one of lowest G) solved by mpmath, the derivatives by mpmath's finite
differences at 40 digits. Key 3 rows at a pure species: the printed T and p are the closed-form
critical point of that species at the printed parameters (van der Waals or Redlich-Kwong).
Key 12 rows: the critical line leaves the pure species with dT/dp = 0, from
critical points solved at 1e-6 and 2e-6 from the pure end.
Key 16 rows (the second phase has the composition x, y is not printed; the densities of both
phases are): the first is critical, the second lies on its tangent (equal G and dG/dx).
Key 23 rows (at a pure species): the liquid and the gas have equal G there and their difference
has a zero slope into the mixture.
Key 15 rows: aX and x solved again from d2G/dx2 = d3G/dx3 = 0 at the printed p and T.
Key 36 rows: the critical azeotrope solved again from dP/dV = d2P/dV2 = dP/dx = 0 at 40 digits
lies at the printed T, p, x, and the liquid y has the slope of the critical phase's tangent
and lies on it (its height over the tangent relative to T).
Key 46 rows (van der Waals, x = 0 or 1): aX, p and T solved again from Delta = dDelta/dx =
d2Delta/dx2 = 0 at the pure end, Delta the difference of G of liquid and vapour (the ideal
mixing terms cancel in it); the relative distances.
Key 49 rows: aX, p, T and x solved again from Delta and its first three composition
derivatives zero; the relative distances (absolute for x).
Prints the worst residual; exits 1 when it exceeds TOL.
"""
import sys
from mpmath import mp, mpf, log, pi, sqrt, diff, findroot, polyroots, cbrt

mp.dps = 40

name, TOL = sys.argv[1], float(sys.argv[2])
par, rows = {}, []
for line in open(name):
    if line.startswith("#"):
        toks = line[1:].replace("=", " ").split()
        for i in range(0, len(toks) - 1, 2):
            try:
                par[toks[i]] = mpf(toks[i + 1])
            except ValueError:
                pass
    elif line.strip():
        rows.append(line.split())
a1, s1, epsX = par["a1"], par["s1"], par["epsX"]
body1, body2 = int(par["body1"]), int(par["body2"])


def model(aX, a2, s2):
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

    return amix, bmix


def gibbs(amix, bmix, p, T):
    def P(V, x):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            return T / (V - b) - a / V**2
        return T / (V - b) - a / (sqrt(T) * V * (V + b))

    def A(V, x):
        a, b = amix(x), bmix(x)
        ideal = T * (x * log(x) + (1 - x) * log(1 - x) - log(V - b))
        if body1 == 1:
            return ideal - a / V
        return ideal + a / (b * sqrt(T)) * log(V / (V + b))

    def roots(x):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            c = [p, -(p * b + T), a, -a * b]
        else:
            q = a / sqrt(T)
            c = [p, -T, -(p * b * b + T * b - q), -q * b]
        r = polyroots(c, maxsteps=200, extraprec=200)
        return [mp.re(v) for v in r if abs(mp.im(v)) < mpf(10) ** -25 and mp.re(v) > b]

    def G(x, V0):
        V = findroot(lambda V: P(V, x) - p, V0)
        return A(V, x) + p * V

    return G, roots


def initialslope(amix, bmix, x0):
    """dT/dp of the critical line at the pure species x0: critical points at x0 -+ d and
    x0 -+ 2d from the spinodal conditions on A(V, x), one-sided differences."""
    def A(V, T, x):
        a, b = amix(x), bmix(x)
        ideal = T * (x * log(x) + (1 - x) * log(1 - x) - log(V - b))
        if body1 == 1:
            return ideal - a / V
        return ideal + a / (b * sqrt(T)) * log(V / (V + b))

    def P(V, T, x):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            return T / (V - b) - a / V**2
        return T / (V - b) - a / (sqrt(T) * V * (V + b))

    def crit(T, V, x):
        def W(v, u):
            Avv = diff(lambda w: A(w, T, u), v, 2)
            Axx = diff(lambda w: A(v, T, w), u, 2)
            Avx = diff(lambda w: diff(lambda y: A(w, T, y), u), v)
            return Avv * Axx - Avx**2
        Avv = diff(lambda w: A(w, T, x), V, 2)
        Avx = diff(lambda w: diff(lambda y: A(w, T, y), x), V)
        return W(V, x), diff(lambda t: W(V - t * Avx, x + t * Avv), 0)

    a, b = amix(x0), bmix(x0)
    if body1 == 1:
        T, V = 8 * a / (27 * b), 3 * b
    else:  # the pure critical point: dP/dV = d2P/dV2 = 0, from the closed form's neighbourhood
        c = cbrt(2)
        T = ((c - 1) / 3 * 9 * (c - 1) * a / b) ** (mpf(2) / 3)
        T, V = findroot(lambda t, v: (diff(lambda w: P(w, t, x0), v),
                                      diff(lambda w: P(w, t, x0), v, 2)), (T, b / (c - 1)))
    pts = [(T, P(V, T, x0))]
    d = mpf("1e-6") * (1 if x0 == 0 else -1)  # truncation ~1e-12 relative
    for i in (1, 2):
        x = x0 + i * d
        T, V = findroot(lambda t, v: crit(t, v, x), (T, V))
        pts.append((T, P(V, T, x)))
    dT = -3 * pts[0][0] + 4 * pts[1][0] - pts[2][0]
    dp = -3 * pts[0][1] + 4 * pts[1][1] - pts[2][1]
    return dT / dp


def azendresidual(amix, bmix, p, T, x0):
    """Key 23: at the pure species x0 the liquid and the gas have equal G, and their difference
    does not change into the mixture (the azeotropic line ends there): both residuals / T.
    The ideal mixing terms are equal in both phases and left out."""
    def Ar(V, x):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            return -T * log(V - b) - a / V
        return -T * log(V - b) + a / (b * sqrt(T)) * log(V / (V + b))

    def P(V, x):
        return -diff(lambda v: Ar(v, x), V)

    _, roots = gibbs(amix, bmix, p, T)
    r = roots(x0)
    ends = [min(r), max(r)]

    def dG(x):
        V = [findroot(lambda v: P(v, x) - p, v0) for v0 in ends]
        return Ar(V[0], x) + p * V[0] - Ar(V[1], x) - p * V[1]

    side = 1 if x0 == 0 else -1
    return max(abs(dG(x0)), abs(diff(dG, x0, direction=side))) / T


def cepsame(amix, bmix, p, T, x, Vc, Vo):
    """Key 16: the phase of volume about Vc is critical at x (scaled d2G, d3G vanish) and the
    other root at the same x (volume about Vo) lies on its tangent: equal G and dG/dx."""
    G, _ = gibbs(amix, bmix, p, T)
    s = x * (1 - x)
    res = [abs(diff(lambda u: G(u, Vc), x, n) * s ** (n - 1)) for n in (2, 3)]
    res.append(abs(G(x, Vo) - G(x, Vc)))
    res.append(abs(diff(lambda u: G(u, Vo), x) - diff(lambda u: G(u, Vc), x)) * s)
    return max(res)


def helmholtz(amix, bmix):
    """A(V, T, x) and P(V, T, x) of the model, written out at full precision."""
    def A(V, T, x):
        a, b = amix(x), bmix(x)
        ideal = T * (x * log(x) + (1 - x) * log(1 - x) - log(V - b))
        if body1 == 1:
            return ideal - a / V
        return ideal + a / (b * sqrt(T)) * log(V / (V + b))

    def P(V, T, x):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            return T / (V - b) - a / V**2
        return T / (V - b) - a / (sqrt(T) * V * (V + b))

    return A, P


def critical15(aX, a2, s2, T, p, x):
    """Distance of the printed aX and x from the critical point at the printed p and T, solved
    again: d2G/dx2 = d3G/dx3 = 0 for aX and x."""
    amix, bmix = model(aX, a2, s2)
    G, roots = gibbs(amix, bmix, p, T)
    V0 = min(roots(x), key=lambda V: G(x, V))

    def eqs(a, u):
        g = gibbs(*model(a, a2, s2), p, T)[0]
        s = u * (1 - u)
        return [diff(lambda w: g(w, V0), u, n) * s ** (n - 1) for n in (2, 3)]

    a, u = findroot(eqs, (aX, x))
    return max(abs(a - aX), abs(u - x))


def crazend36(amix, bmix, T, p, x, y, V):
    """Residual of a critical azeotropic end point: the critical azeotrope solved again, and
    the tangency of the phase y to the critical phase's tangent."""
    A, P = helmholtz(amix, bmix)
    eqs = lambda v, t, u: (diff(lambda w: P(w, t, u), v), diff(lambda w: P(w, t, u), v, 2),
                           diff(lambda w: P(v, t, w), u))
    Vc, Tc, xc = findroot(eqs, (V, T, x))
    pc = P(Vc, Tc, xc)
    res = max(abs(Tc / T - 1), abs(pc / p - 1), abs(xc - x))
    Gc = A(Vc, Tc, xc) + pc * Vc
    slope = diff(lambda u: A(Vc, Tc, u), xc)
    G, roots = gibbs(amix, bmix, pc, Tc)
    Vy = min(roots(y), key=lambda W: G(y, W))
    dG = lambda u: diff(lambda w: G(w, Vy), u)
    ys = findroot(lambda u: dG(u) - slope, (y - mpf("1e-4"), y + mpf("1e-4")))
    bump = G(ys, Vy) - (Gc + slope * (ys - xc))
    return max(res, abs(bump) / Tc, abs(ys - y))


def pureazcusp46(aX, a2, s2, T, p, x):
    """Relative distance of the printed aX, p, T from the azeotrope at the pure end x with
    d2Delta/dx2 = 0, solved again."""
    amix0, bmix0 = model(aX, a2, s2)
    roots = gibbs(amix0, bmix0, p, T)[1](x)
    Vl, Vv = roots[0], roots[-1]

    def eqs(a, pp, t):
        amix, bmix = model(a, a2, s2)

        def Gres(u, V0):  # G without the ideal mixing terms, analytic across the pure end
            V = findroot(lambda V: t / (V - bmix(u)) - amix(u) / V**2 - pp, V0)
            return -t * log(V - bmix(u)) - amix(u) / V + pp * V

        D = lambda u: Gres(u, Vl) - Gres(u, Vv)
        return [diff(D, x, n) / t for n in range(3)]

    a, pp, t = findroot(eqs, (aX, p, T))
    return max(abs(a / aX - 1), abs(pp / p - 1), abs(t / T - 1))


def doubleazcusp49(aX, a2, s2, T, p, x):
    """Relative distance of the printed aX, p, T (and of x) from the azeotrope with Delta and
    its first three composition derivatives zero, solved again for aX, p, T and x; Delta is
    the difference of G of liquid and vapour without the ideal mixing terms, which cancel."""
    roots = gibbs(*model(aX, a2, s2), p, T)[1](x)
    Vl, Vv = roots[0], roots[-1]

    def eqs(a, pp, t, u):
        amix, bmix = model(a, a2, s2)

        def P(V, w):
            if body1 == 1:
                return t / (V - bmix(w)) - amix(w) / V**2
            return t / (V - bmix(w)) - amix(w) / (sqrt(t) * V * (V + bmix(w)))

        def Gres(w, V0):
            V = findroot(lambda V: P(V, w) - pp, V0)
            a_, b_ = amix(w), bmix(w)
            A = -t * log(V - b_)
            A += -a_ / V if body1 == 1 else a_ / (b_ * sqrt(t)) * log(V / (V + b_))
            return A + pp * V

        D = lambda w: Gres(w, Vl) - Gres(w, Vv)
        return [diff(D, u, n) / t for n in range(4)]

    a, pp, t, u = findroot(eqs, (aX, p, T, x))
    return max(abs(a / aX - 1), abs(pp / p - 1), abs(t / T - 1), abs(u - x))


worst = 0
checked = 0
for i, r in enumerate(rows):
    k = int(r[0])
    T, p, x = mpf(r[1]), mpf(r[2]), mpf(r[3])
    aX, a2, s2 = mpf(r[4]), mpf(r[5]), mpf(r[6])
    amix, bmix = model(aX, a2, s2)
    if k in (14, 24):
        G, roots = gibbs(amix, bmix, p, T)
        V0 = min(roots(x), key=lambda V: G(x, V))
        kmax = 5 if k == 14 else 4
        s = x * (1 - x)
        res = max(abs(diff(lambda u: G(u, V0), x, n) * s ** (n - 1)) for n in range(2, kmax + 1))
    elif k == 3 and x in (0, 1):
        a, b = amix(x), bmix(x)
        if body1 == 1:
            Tc, pc = 8 * a / (27 * b), a / (27 * b * b)
        else:
            c = cbrt(2)
            Ob, Oa = (c - 1) / 3, 1 / (9 * (c - 1))
            Tc = (Ob / Oa * a / b) ** (mpf(2) / 3)
            pc = Ob * Tc / b
        res = max(abs(T / Tc - 1), abs(p / pc - 1))
    elif k == 16:
        nx = int(r[8])
        rho = [mpf(v) for v in r[10 + nx:12 + nx]]
        res = cepsame(amix, bmix, p, T, x, 1 / rho[0], 1 / rho[1])
    elif k == 23:
        res = azendresidual(amix, bmix, p, T, x)
    elif k == 15:
        res = critical15(aX, a2, s2, T, p, x)
    elif k == 36:
        y, V = mpf(r[9]), 1 / mpf(r[11])
        res = crazend36(amix, bmix, T, p, x, y, V)
    elif k == 46 and body1 == 1 and x in (0, 1):
        res = pureazcusp46(aX, a2, s2, T, p, x)
    elif k == 49 and 0 < x < 1:
        res = doubleazcusp49(aX, a2, s2, T, p, x)
    elif k == 12:
        res = abs(initialslope(amix, bmix, 1 if x > 0.5 else 0))
    else:
        continue
    checked += 1
    worst = max(worst, res)
print("%s: %d points checked, worst residual %.3g" % (name, checked, worst))
sys.exit(0 if checked and worst <= TOL else 1)
