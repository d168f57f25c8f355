"""Checks the points of a global line in a res-file by their defining conditions, computed at
40 digits without the program's numerics.

Usage: checkglob.py RESFILE TOL [POINTFILE]. The file must carry the parameter columns aX, a2,
s2 (the defaults) written with enough digits; a1, s1, epsX and the model come from the header.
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
Key 64 rows: those of key 14, and the gas-like phase y (the first composition after the
parameter columns) lies on the tangent at x with the slope of that tangent.
With POINTFILE (a res-file whose last row is a key 64 or 66 point): the rows of RESFILE are the
line of its inner key (14 or 36); along it the height of the touching phase changes sign
there where the point has its aX, and the point lies on the line (see crossing()).
Key 15 rows: aX and x solved again from d2G/dx2 = d3G/dx3 = 0 at the printed p and T.
Key 36 rows: the critical azeotrope solved again from dP/dV = d2P/dV2 = dP/dx = 0 at 40 digits
lies at the printed T, p, x, and the liquid y has the slope of the critical phase's tangent
and lies on it (its height over the tangent relative to T).
Key 66 rows: those of key 36, and the phase z (the second composition) lies on the chord
from the critical phase x to y with the chord's slope.
Key 46 rows (van der Waals, x = 0 or 1): aX, p and T solved again from Delta = dDelta/dx =
d2Delta/dx2 = 0 at the pure end, Delta the difference of G of liquid and vapour (the ideal
mixing terms cancel in it); the relative distances.
Key 49 rows: aX, p, T and x solved again from Delta and its first three composition
derivatives zero; the relative distances (absolute for x).
Key 29 rows: an end point (x critical, its density printed first; y on its tangent)
where the critical line through x has dT/dp = 0.
Key 19 rows whose other phase is a gas of nearly pure species 1: the point solved again as
a critical point at its x, the gas's height above its tangent, and the minimum of that height
along the critical line (a parabola over x -+ 1e-4, 2e-4) zero and at the point.
Key 17 rows (four phases x, y, z, w, their densities printed in that order), key 38 rows
(the azeotrope x with its two densities, then y and z) and key 39 rows (the critical phase x,
then y and z): every phase on one tangent (equal dG/dx, heights above the tangent at x
relative to T), x critical for key 39 (its T and p solved again at x), and the tangent plane test: no root
at any composition of a grid lies below the tangent (the point is stable).
Prints the worst residual; exits 1 when it exceeds TOL.
"""
import sys
from mpmath import mp, mpf, log, pi, sqrt, diff, findroot, polyroots, cbrt, exp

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


def initialslope(amix, bmix, x0):
    """dT/dp of the critical line at the pure species x0: critical points at x0 -+ d and
    x0 -+ 2d from the spinodal conditions on A(V, x), one-sided differences."""
    A, P = helmholtz(amix, bmix)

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


def scaledderivs(G, V0, x, kmax):
    """The largest of the composition derivatives of G of orders 2..kmax, the k-th scaled by
    (x(1 - x))^(k-1), of the phase that starts from the volume V0."""
    s = x * (1 - x)
    return max(abs(diff(lambda u: G(u, V0), x, n) * s ** (n - 1)) for n in range(2, kmax + 1))


def ontangent(G, roots, x, V0, y):
    """Phase y (the gas-like root, of largest volume) on the tangent of phase V0 at x: its
    height above the tangent and the difference of the slopes (of the chemical potentials),
    the larger of the two."""
    Vy = max(roots(y))
    slope = diff(lambda u: G(u, V0), x)
    height = G(y, Vy) - G(x, V0) - slope * (y - x)
    return max(abs(height), abs(diff(lambda u: G(u, Vy), y) - slope))


def vapourheight(amix, bmix, T, p, x, y0):
    """The lowest height of the vapour above the tangent of the liquid at x, and where it is."""
    G, roots = gibbs(amix, bmix, p, T)
    V0 = min(roots(x), key=lambda V: G(x, V))
    slope = diff(lambda u: G(u, V0), x)
    Vy = max(roots(y0))
    y = mp.re(findroot(lambda u: diff(lambda w: G(w, Vy), u) - slope, y0))
    return G(y, max(roots(y))) - G(x, V0) - slope * (y - x), y


def chordheight(amix, bmix, T, p, x, Vx, y, z0):
    """The lowest height of the phase z (the root of lowest G at z0) above the chord from the
    phase of volume Vx at x to the phase of lowest G at y, and where it is."""
    G, roots = gibbs(amix, bmix, p, T)
    # G is stationary in V at the root: the volume of the (near-critical, nearly triple)
    # root x as printed gives G to far more digits than it has itself.
    Gx = helmholtz(amix, bmix)[0](Vx, T, x) + p * Vx
    slope = (min(G(y, V) for V in roots(y)) - Gx) / (y - x)
    Vz = min(roots(z0), key=lambda V: G(z0, V))
    d = mpf("0.04")  # bracketed: a free secant step can leave the root's range
    z = findroot(lambda u: diff(lambda w: G(w, Vz), u) - slope, (z0 - d, z0 + d),
                 solver="anderson")
    return G(z, Vz) - Gx - slope * (z - x), z


def crossing(rows, point):
    """A two-parameter point against the line of its inner key: key 64 against the key 14 rows
    (the height of the vapour y above the tangent at x), key 66 against the key 36 rows (the
    height of the phase z above the chord x-y). The point's aX against the aX where that height
    changes sign (linear interpolation between the two rows around it), relative; its T, p, x,
    a2 against the line interpolated at its own aX, relative (x absolute); its y or z against
    the composition at the sign change, absolute. The largest difference."""
    k = int(point[0])
    inner, c = {64: (14, 9), 66: (36, 10)}[k]
    line = [r for r in rows if int(r[0]) == inner]
    want = [mpf(v) for v in point[1:6]]
    c0 = mpf(point[c])
    last = None
    for r in line:
        T, p, x, aX, a2 = [mpf(v) for v in r[1:6]]
        amix, bmix = model(aX, a2, mpf(r[6]))
        if k == 64:
            h, y = vapourheight(amix, bmix, T, p, x, c0)
        else:
            h, y = chordheight(amix, bmix, T, p, x, 1 / mpf(r[11]), mpf(r[9]), c0)
        now = [T, p, x, aX, a2]
        if last and (last[0] > 0) != (h > 0):
            t = last[0] / (last[0] - h)
            aXc = last[2][3] + t * (aX - last[2][3])
            yc = last[1] + t * (y - last[1])
            u = (want[3] - last[2][3]) / (aX - last[2][3])
            at = [a + u * (b - a) for a, b in zip(last[2], now)]
            d = [abs(at[0] / want[0] - 1), abs(at[1] / want[1] - 1), abs(at[2] - want[2]),
                 abs(aXc / want[3] - 1), abs(at[4] / want[4] - 1), abs(yc - c0)]
            print("T p x at the point's aX, aX at the crossing, a2, phase:",
                  " ".join("%.2g" % v for v in d))
            return max(d)
        last = (h, y, now)
    print("no sign change of the height along the line")
    return mpf(1)


def endpoint(amix, bmix, p, T, x, y, Vc):
    """An end point: the phase of volume about Vc is critical at x (scaled d2G, d3G vanish)
    and the stable phase at y (the root of lowest G) lies on its tangent: equal G - x dG/dx
    and dG/dx."""
    G, roots = gibbs(amix, bmix, p, T)
    Vo = min(roots(y), key=lambda V: G(y, V))
    s = x * (1 - x)
    res = [abs(diff(lambda u: G(u, Vc), x, n) * s ** (n - 1)) for n in (2, 3)]
    gx, gy = diff(lambda u: G(u, Vc), x), diff(lambda u: G(u, Vo), y)
    res.append(abs(G(y, Vo) - G(x, Vc) - (y - x) * gx))
    res.append(abs(gy - gx) * s)
    return max(res)


def critslope(amix, bmix, T, V, x):
    """dT/dp of the critical line through x: critical points (spinodal conditions on A(V, x)
    at fixed x, solved for T and V) at x -+ 1e-7, central differences."""
    A = helmholtz(amix, bmix)[0]

    def crit(T, V, x):
        def W(v, u):
            Avv = diff(lambda w: A(w, T, u), v, 2)
            Axx = diff(lambda w: A(v, T, w), u, 2)
            Avx = diff(lambda w: diff(lambda y: A(w, T, y), u), v)
            return Avv * Axx - Avx**2
        Avv = diff(lambda w: A(w, T, x), V, 2)
        Avx = diff(lambda w: diff(lambda y: A(w, T, y), x), V)
        return W(V, x), diff(lambda t: W(V - t * Avx, x + t * Avv), 0)

    pts = []
    for u in (x - mpf("1e-7"), x + mpf("1e-7")):
        Tu, Vu = findroot(lambda t, v: crit(t, v, u), (T, V))
        pts.append((Tu, -diff(lambda w: A(w, Tu, u), Vu)))
    return (pts[1][0] - pts[0][0]) / (pts[1][1] - pts[0][1])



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


def chordtouch(amix, bmix, T, p, x, Vx, y, z):
    """Phase z (the root of lowest G there) on the chord from the phase of volume Vx at x to
    the phase of lowest G at y: its height above the chord and the difference of its slope
    from the chord's, the larger of the two."""
    G, roots = gibbs(amix, bmix, p, T)
    # G is stationary in V at the root: the volume of the (near-critical, nearly triple)
    # root x as printed gives G to far more digits than it has itself.
    Gx = helmholtz(amix, bmix)[0](Vx, T, x) + p * Vx
    Gy = min(G(y, V) for V in roots(y))
    slope = (Gy - Gx) / (y - x)
    Vz = min(roots(z), key=lambda V: G(z, V))
    height = G(z, Vz) - Gx - slope * (z - x)
    return max(abs(height), abs(diff(lambda u: G(u, Vz), z) - slope))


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


def dcepbump(amix, bmix, T, V, x):
    """The critical point at x (solved for T and V from near the given ones), its pressure and
    the height of the gas (largest root) above its tangent at the gas's lowest point, relative
    to T. The gas is nearly pure species 1: its composition is y = 1 - exp(u), solved in u."""
    A, P = helmholtz(amix, bmix)

    def crit(t, v):
        W = lambda w, u: (diff(lambda s: A(s, t, u), w, 2) * diff(lambda s: A(w, t, s), u, 2)
                          - diff(lambda s: diff(lambda r: A(s, t, r), u), w) ** 2)
        Avv = diff(lambda s: A(s, t, x), v, 2)
        Avx = diff(lambda s: diff(lambda r: A(s, t, r), x), v)
        return W(v, x), diff(lambda h: W(v - h * Avx, x + h * Avv), 0)

    T, V = findroot(crit, (T, V))
    p = P(V, T, x)
    slope = diff(lambda u: A(V, T, u), x)
    Gc = A(V, T, x) + p * V

    def height(u):
        y = 1 - exp(u)
        V0 = max(r for r in polyroots([p, -(p * bmix(y) + T), amix(y), -amix(y) * bmix(y)],
                                      maxsteps=200, extraprec=200)
                 if abs(mp.im(r)) < mpf(10) ** -25 and mp.re(r) > bmix(y))
        Vy = findroot(lambda w: P(w, T, y) - p, mp.re(V0))
        return (A(Vy, T, y) + p * Vy - Gc - slope * (y - x)) / T

    u = findroot(lambda w: diff(height, w), mpf(-34))
    return T, V, p, height(u)


def dcep19(amix, bmix, T, p, x, Vc):
    """Key 19 (the other phase a gas of nearly pure species 1): the printed point is critical
    (solved again at its x: the relative distances of T and p), the gas touches its tangent
    there, and along the critical line the height of the gas has its minimum, zero, at the
    point: a parabola through the heights at x, x -+ d, x -+ 2d gives the minimum's depth and
    its distance from x (d = 1e-4: the quartic term is far below the residuals there)."""
    Tc, Vc2, pc, h0 = dcepbump(amix, bmix, T, Vc, x)
    d = mpf("1e-4")
    hs = {0: h0}
    for i in (-2, -1, 1, 2):
        hs[i] = dcepbump(amix, bmix, Tc, Vc2, x + i * d)[3]
    # least-squares parabola h = c0 + c1 t + c2 t^2 in t = (x' - x)/d over t = -2..2
    c2 = (2 * (hs[2] + hs[-2]) - hs[1] - hs[-1] - 2 * hs[0]) / 14
    c1 = (2 * (hs[2] - hs[-2]) + hs[1] - hs[-1]) / 10
    c0 = (-3 * (hs[2] + hs[-2]) + 12 * (hs[1] + hs[-1]) + 17 * hs[0]) / 35
    tmin = -c1 / (2 * c2)
    hmin = c0 - c1 * c1 / (4 * c2)
    print("key 19: T %.2g p %.2g, gas height %.2g, minimum along the line %.2g at %.2g d"
          % (abs(Tc / T - 1), abs(pc / p - 1), h0, hmin, tmin))
    return max(abs(Tc / T - 1), abs(pc / p - 1), abs(h0), abs(hmin), abs(tmin) * d)


def onetangent(amix, bmix, p, T, phases):
    """Phases (x, V0) of one point: the largest of the differences of their slopes dG/dx from
    that of the first (scaled by x(1 - x)) and of their heights above its tangent (/ T)."""
    G, _ = gibbs(amix, bmix, p, T)
    x0, V0 = phases[0]
    g0, G0 = diff(lambda u: G(u, V0), x0), G(x0, V0)
    res = []
    for x, V in phases[1:]:
        res.append(abs(diff(lambda u: G(u, V), x) - g0) * x * (1 - x))
        res.append(abs(G(x, V) - G0 - g0 * (x - x0)) / T)
    return max(res)


def critat(amix, bmix, T, V, x):
    """The critical point at the composition x (the spinodal conditions on A(V, x), which hold
    for a liquid-liquid and a liquid-gas critical point alike), solved for T and V from near
    the given ones."""
    A = helmholtz(amix, bmix)[0]

    def W(t, v, u):
        return (diff(lambda w: A(w, t, u), v, 2) * diff(lambda w: A(v, t, w), u, 2)
                - diff(lambda w: diff(lambda y: A(w, t, y), u), v) ** 2)

    def eqs(t, v):
        Avv = diff(lambda w: A(w, t, x), v, 2)
        Avx = diff(lambda w: diff(lambda y: A(w, t, y), x), v)
        return W(t, v, x), diff(lambda h: W(t, v - h * Avx, x + h * Avv), 0)

    return findroot(eqs, (T, V))


def tangentplane(amix, bmix, p, T, x0, V0, n=240):
    """The lowest height (/ T) of any volume root above the tangent at the phase (x0, V0) over
    the compositions i/n: a stable point has none below it (the phases themselves lie on
    the tangent, so the grid gives a small positive number or rounding)."""
    G, roots = gibbs(amix, bmix, p, T)
    A = helmholtz(amix, bmix)[0]
    g0, G0 = diff(lambda u: G(u, V0), x0), G(x0, V0)
    low = mpf(1)
    for i in range(1, n):
        x = mpf(i) / n
        for V in roots(x):
            low = min(low, (A(V, T, x) + p * V - G0 - g0 * (x - x0)) / T)
    return low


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
    elif k == 64:
        # A tricritical point whose tangent touches a further (gas-like) phase y.
        G, roots = gibbs(amix, bmix, p, T)
        V0 = min(roots(x), key=lambda V: G(x, V))
        res = max(scaledderivs(G, V0, x, 5), ontangent(G, roots, x, V0, mpf(r[9])))
    elif k in (17, 38, 39):
        # Four (or three, one of them azeotropic or critical) phases on one tangent.
        nx = int(r[7 + 1])
        comps = [x] + [mpf(v) for v in r[9:9 + nx]]
        rho = [mpf(v) for v in r[10 + nx:]]
        if k == 38:  # the azeotrope's second density is its other phase at x
            comps = [x, x] + comps[1:]
        phases = [(c, 1 / d) for c, d in zip(comps, rho)]
        res = onetangent(amix, bmix, p, T, phases)
        if k == 39:  # x critical: T and p of the critical point at x, solved again
            Tc, Vc = critat(amix, bmix, T, phases[0][1], x)
            Pc = helmholtz(amix, bmix)[1](Vc, T, x)
            res = max(res, abs(Tc / T - 1), abs(Pc / p - 1))
        low = tangentplane(amix, bmix, p, T, x, phases[0][1])
        print("key %d: on the tangent %.2g, lowest root above it %.2g" % (k, res, low))
        res = max(res, -low)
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
    elif k == 49 and 0 < x < 1:
        res = doubleazcusp49(aX, a2, s2, T, p, x)
    elif k == 36:
        y, V = mpf(r[9]), 1 / mpf(r[11])
        res = crazend36(amix, bmix, T, p, x, y, V)
    elif k == 66:
        # A critical azeotropic end point (as key 36) whose chord x-y touches a third phase z.
        y, z, V = mpf(r[9]), mpf(r[10]), 1 / mpf(r[12])
        res = max(crazend36(amix, bmix, T, p, x, y, V), chordtouch(amix, bmix, T, p, x, V, y, z))
    elif k == 46 and body1 == 1 and x in (0, 1):
        res = pureazcusp46(aX, a2, s2, T, p, x)
    elif k == 29:  # critical end point where the critical line has dT/dp = 0
        nx = int(r[8])
        y = mpf(r[9])
        Vc = 1 / mpf(r[10 + nx])
        res = max(endpoint(amix, bmix, p, T, x, y, Vc), abs(critslope(amix, bmix, T, Vc, x)))
    elif k == 19:  # two critical end points merged; the other phase is the gas
        res = dcep19(amix, bmix, T, p, x, 1 / mpf(r[10 + int(r[8])]))
    elif k == 12:
        res = abs(initialslope(amix, bmix, 1 if x > 0.5 else 0))
    else:
        continue
    checked += 1
    worst = max(worst, res)
if len(sys.argv) > 3:
    point = [line.split() for line in open(sys.argv[3]) if line.strip() and line[0] != "#"][-1]
    d = crossing(rows, point)
    print("%s: point against the sign change along the line: %.3g" % (sys.argv[3], d))
    worst = max(worst, d)
print("%s: %d points checked, worst residual %.3g" % (name, checked, worst))
sys.exit(0 if checked and worst <= TOL else 1)
