// qoreq.cpp: critical points and azeotropes of the binary mixture: their conditions as
// equation functions of two unknowns, and the solvers of single points.
#include "qor/qoreq.h"

#include <cmath>
#include <cstring>

#include "gen/diff.h"
#include "gen/func.h"
#include "gen/ground.h"
#include "gen/lineq.h"
#include "gen/solve2.h"
#include "qor/qor.h"
#include "qor/qorsys.h"

int azeqkey = 0;
double* CLglob = nullptr;

double Xeps(double x) { return x * (1 - x) * eps; }

int XisX(double a, double b, int c) {
    double tol = std::exp(
        (std::log(std::sqrt(a * (1 - a) * b * (1 - b)) * prec) + 1.618 * std::log(eps)) * 0.5 / c);
    return std::fabs(a - b) < tol;
}

int samephase(double a, int ia, double b, int ib, int c) {
    return (sortg > 0 || ia == ib) && XisX(a, b, c);
}

// ---- Critical point ------------------------------------------------------------------------

double eqd2Gdx2(double a, double x) {
    if (forT)
        p_d = a;
    else
        T_d = a;
    return d2Gdx2(p_d, T_d, x);
}

double eqd3Gdx3(double, double x) { return d3Gdx3(p_d, T_d, x); }

double eqd2Gdx2glob(double a, double x) {
    *CLglob = a;
    setconst();
    return d2Gdx2(p_d, T_d, x);
}

double eqd3Gdx3glob(double, double x) { return d3Gdx3(p_d, T_d, x); }

double eqd2Gdx2pT(double p, double T) { return d2Gdx2(p, T, x_d); }

double eqd3Gdx3pT(double p, double T) { return d3Gdx3(p, T, x_d); }

// ---- Two phases ----------------------------------------------------------------------------

double eq1(double x, double y) {
    der.dGx = dGdx(I.x, &der.Gx, p_d, T_d, x);
    der.dGy = dGdx(I.y, &der.Gy, p_d, T_d, y);
    der.x = x;
    der.y = y;
    return (y - x) * der.dGx + der.Gx - der.Gy;
}

double eq2(double x, double y) {
    if (x != der.x || y != der.y) MYERROR(2, "qoreq", "internal");
    return (x - y) * der.dGy + der.Gy - der.Gx;
}

// ---- Difference formulas -------------------------------------------------------------------

double centraldiff(int k, int order, const double d[7], double h) {
    const Stencil& s = *centralStencil(k, order);
    return applyStencil(s, d + 3 + s.first, h);
}

double onesideddiff(int k, int order, const double d[6], double h) {
    return applyStencil(*onesidedStencil(k, order), d, h);
}

// ---- Azeotropes ----------------------------------------------------------------------------

namespace {

// The arguments of an azeotrope function go into the current point.
void azpoint(double a, double b) {
    switch (azeqkey) {
    case 0: T_d = a, x_d = b; break;
    case 1: p_d = a, x_d = b; break;
    case 2: p_d = a, T_d = b; break;
    default: break;
    }
}

const char* const lostpure = "azeotrope near pure: bad # of solutions (try order=2)";

// Both azeotropic phases are among n roots.
bool havephases(int n) { return I.x >= 0 && I.xx >= 0 && I.x < n && I.xx < n; }

// G[I.x] - G[I.xx] at composition u of the current p_d, T_d; the root count into *n.
double delta(double u, int* n) {
    double G[5], V[5];
    *n = allG(G, V, p_d, T_d, u);
    return havephases(*n) ? G[I.x] - G[I.xx] : 0;
}

// Delta = G[I.x] - G[I.xx] at x_d as a series in x (exact mode); a missing phase jumps.
Taylor deltaseries(double p, double T, const char* lost) {
    double G[5], V[5];
    if (!havephases(allG(G, V, p, T, x_d))) JMPERROR("qoreq", "%s", lost);
    return rootGseries(V[I.x], p, T, x_d) - rootGseries(V[I.xx], p, T, x_d);
}

// The k-th composition derivative of Delta at x_d (k = 1..3), by the derivative policy.
double azderiv(int k, double a, double b) {
    static const char* const lost[4] = {"", "azeotrope: missing phase when calc. deriv.",
                                        "azeotrope: missing phase in 2nd deriv.",
                                        "azeotrope: missing phase in 3rd deriv."};
    azpoint(a, b);
    if (Exact) return deltaseries(p_d, T_d, "azeotrope: missing phase").derivative(k);
    double h = Eps.d[k] * x_d * (1 - x_d);
    // The stencil in the order of evaluation: the first point (the first two for k = 1) must
    // hold both phases, the others as many roots as the first.
    static const int centred[] = {0, -1, 1, -2, 2};
    static const int odd[] = {-1, 1, -2, 2, -3, 3};
    const int* js = k == 2 ? centred : odd;
    int np = k == 1 ? Order : k == 2 ? Order + 1 : Order + 2;
    double D[7] = {0, 0, 0, 0, 0, 0, 0};
    int n0 = 0;
    for (int i = 0; i < np; i++) {
        int n;
        D[js[i] + 3] = delta(x_d + js[i] * h, &n);
        if (i == 0) {
            n0 = n;
            if (k != 1 && !havephases(n)) JMPERROR("qoreq", "azeotrope: missing phase");
        } else if (i == 1 && k == 1) {
            if (n != n0 || !havephases(n)) JMPERROR("qoreq", "azeotrope: missing phase");
        } else if (n != n0) {
            JMPERROR("qoreq", "%s", lost[k]);
        }
    }
    return centraldiff(k, Order, D, h);
}

// Delta at x_d + i h into D[i], i = 0..np-1, going into the mixture from the pure end x_d.
void azpure(double D[6], int np, double h, double p, double T) {
    int n0 = 0;
    for (int i = 0; i < np; i++) {
        int n;
        double G[5], V[5];
        n = allG(G, V, p, T, x_d + i * h);
        if (n < 2 || (i && n != n0) || !havephases(n)) JMPERROR("qoreq", "%s", lostpure);
        n0 = n;
        D[i] = G[I.x] - G[I.xx];
    }
}

double purestep(int k) { return x_d == 1 ? -Eps.d[k] : Eps.d[k]; }

}  // namespace

double azeq1(double a, double b) {
    azpoint(a, b);
    int n;
    double d = delta(x_d, &n);
    if (!havephases(n)) JMPERROR("qoreq", "azeotrope: missing phase");
    return d;
}

double azeq2(double a, double b) { return -azderiv(1, a, b); }
double azeq3(double a, double b) { return azderiv(2, a, b); }
double azeq4(double a, double b) { return azderiv(3, a, b); }

double azvle1(double p, double T) {
    double D[6], h = purestep(1);
    if (Exact) {
        Taylor d = deltaseries(p, T, lostpure);
        D[0] = d.c[0];
        der.dGx = d.c[1];
    } else {
        azpure(D, Order + 1, h, p, T);
        der.dGx = onesideddiff(1, Order, D, h);
    }
    der.x = p;
    der.y = T;
    return D[0];
}

double azvle2(double p, double T) {
    if (p != der.x || T != der.y) MYERROR(2, "qoreq", "internal");
    return der.dGx;
}

double azvle3(double p, double T) {
    if (Exact) return deltaseries(p, T, lostpure).derivative(2);
    double D[6], h = purestep(2);
    azpure(D, Order + 2, h, p, T);
    return onesideddiff(2, Order, D, h);
}

// ---- A start on the critical line from the Helmholtz energy -------------------------------
// At fixed T and x the Gibbs energy needs the volume root, which moves fast where the critical
// phase is soft: there the conditions on G are steep and nearly singular, and a start a little
// off the line diverges. Written on A(V, x) at fixed T (the spinodal determinant W and its
// derivative along the null vector) the conditions need no root and are regular; they give a
// start from which the conditions on G converge.

namespace {

// How far (relatively, in T and in p) a solution may lie from the critical point of its
// composition solved on A: far above the truncation of the numerical derivatives of G where
// the critical phase is soft, far below the distance to another branch.
const double critdev = 1e-2;

double spinodal(double V, double T, double x) {
    return AVV(V, T, x) * Axx(V, T, x) - sqr(AVx(V, T, x));
}

// The two conditions in (T, V) at the composition x_d, scaled to be of order one: W, and its
// derivative along the null vector.
double helmW(double T, double V) { return spinodal(V, T, x_d) * sqr(V) * x_d * (1 - x_d) / sqr(T); }

double helmC(double T, double V) {
    double x = x_d, avv = AVV(V, T, x), avx = AVx(V, T, x);
    // A step along the null vector of about Eps.d[3] of both scales.
    double t = Eps.d[3] / std::sqrt(sqr(avx / V) + sqr(avv / (x * (1 - x))));
    double dW = differentiate(*centralStencil(1, 2), t,
                              [&](int j) { return spinodal(V - j * t * avx, T, x + j * t * avv); });
    return dW * cub(V) * sqr(x * (1 - x)) / sqr(T);
}

// The critical point at the composition x: T and V from their start values; 0 on success.
int helmpoint(double x, double* T, double* V) {
    x_d = x;
    double lT = *T, lV = *V, b = minimumV(lT, x);
    if (!(lV > b)) return 1;
    int r = Solve2(helmW, helmC, &lT, minT, NoBound, lT * eps, &lV, b * (1 + Eps.sq), NoBound,
                   lV * eps, s2maxit, solve2);
    if (r) {
        // From the critical point of the fixed composition (dP/dV = d2P/dV2 = 0), which the
        // mixture's lies close to wherever the critical phase is soft: in closed form from
        // the co-volume and the attraction of the mixture, the latter read off the pressure.
        double V2 = 2 * b, c = std::cbrt(2.0) - 1;
        if (body1 == 2) {
            double at = (1 / (V2 - b) - P(V2, 1, x)) * V2 * (V2 + b);
            lT = std::pow(3 * c * c * at / b, 2.0 / 3), lV = b / c;
        } else {
            double at = (1 / (V2 - b) - P(V2, 1, x)) * V2 * V2;
            lT = 8 * at / (27 * b), lV = 3 * b;
        }
        if (!(lT > 0)) return 1;
        r = Solve2(helmW, helmC, &lT, minT, NoBound, lT * eps, &lV, b * (1 + Eps.sq), NoBound,
                   lV * eps, s2maxit, solve2);
    }
    if (r || !(lT > 0 && lV > minimumV(lT, x))) return r ? r : 1;
    // Solve2 stops on the size of its steps: the conditions themselves must hold (the second,
    // a difference of differences, to the size of its rounding where the fluid is dense).
    if (!(std::fabs(helmW(lT, lV)) <= 1e-5 && std::fabs(helmC(lT, lV)) <= 1e-3)) return 1;
    *T = lT, *V = lV;
    return 0;
}

}  // namespace

// The volume V is that of the phase I.x at p, T, x: a critical point solved on A is one of
// that phase, not of a root that another of lower G hides.
static bool phaseofroot(double p, double T, double x, double V) {
    double Gs[5], Vs[5];
    int n = allG(Gs, Vs, p, T, x);
    return I.x >= 0 && I.x < n && std::fabs(std::log(Vs[I.x] / V)) < 1e-3;
}

// A point of the critical line at the given p (forT nonzero: at the given T) near *x, by a
// secant on the composition over critical points of fixed composition; *T (or *p) and *x
// are moved there. 0 on success, with the values unchanged on failure.
static int critstart(double* p, double* T, double* x, double* Vc) {
    double xs = *x, Ts = *T, Vs;
    {
        double G[5], V[5];
        int n = allG(G, V, *p, *T, xs);
        if (n < 1) return 1;
        int k = 0;  // the stable root
        for (int i = 1; i < n; i++)
            if (G[i] < G[k]) k = i;
        Vs = V[k];
    }
    // The mismatch of the critical point at x with the given p or T, in logarithms.
    double target = forT ? *T : *p;
    auto mismatch = [&](double u, double* lT, double* lV, double* f) {
        if (helmpoint(u, lT, lV)) return false;
        double got = forT ? *lT : P(*lV, *lT, u);
        if (!(got > 0)) return false;
        *f = std::log(got / target);
        return std::isfinite(*f);
    };
    double f0, T0 = Ts, V0 = Vs;
    if (!mismatch(xs, &T0, &V0, &f0)) return 1;
    double x0 = xs, step = 0.01 * xs * (1 - xs);
    double x1 = xs + (xs < 0.5 ? step : -step), T1 = T0, V1 = V0, f1;
    if (!mismatch(x1, &T1, &V1, &f1)) return 1;
    for (int i = 0;; i++) {
        if (i > maxit || testsig()) return 1;
        if (f1 == f0) return 1;
        double xn = x1 - f1 * (x1 - x0) / (f1 - f0);
        // Inside (0, 1): a step across a pure end is halved towards it.
        if (!(xn > Eps.xlo)) xn = (x1 + Eps.xlo) / 2;
        if (!(xn < Eps.xhi)) xn = (x1 + Eps.xhi) / 2;
        // Farther than that from the start lie other branches, not the point it was near.
        if (!(std::fabs(xn - xs) <= 0.25)) return 1;
        double Tn = T1, Vn = V1, fn;
        if (!mismatch(xn, &Tn, &Vn, &fn)) return 1;
        x0 = x1, f0 = f1;
        x1 = xn, f1 = fn, T1 = Tn, V1 = Vn;
        if (std::fabs(x1 - x0) < Xeps(x1) && std::fabs(f1) < eps) break;
    }
    *x = x1;
    *Vc = V1;
    if (forT)
        *p = P(V1, T1, x1);
    else
        *T = T1;
    return 0;
}

// ---- Point solvers -------------------------------------------------------------------------

// The solution is a critical point. Solve2 stops on the size of its steps, and a condition
// that jumps (the phase of lowest G changing inside the stencil) lets the steps shrink where
// neither holds. Both conditions are checked on A(V, x), which needs no stencil across the
// volume root, at the critical phase; where they are not plainly met (the derivatives of G
// are truncated where the critical phase is soft), the critical point of the same
// composition, solved on A, must have the same T and p.
static bool critical(double p, double T, double x) {
    double G[5], V[5];
    int n = allG(G, V, p, T, x);
    if (I.x < 0 || I.x >= n) return false;
    x_d = x;
    double w = std::fabs(helmW(T, V[I.x])), c = std::fabs(helmC(T, V[I.x]));
    if (w <= 1e-4 && c <= 1e-3) return true;
    double Th = T, Vh = V[I.x];
    if (helmpoint(x, &Th, &Vh)) {
        // No verdict from the solve (the second condition is noisy where the fluid is dense):
        // the conditions at the point decide, with room for that noise.
        if (w <= 1e-3 && c <= 0.1) return true;
        prt("not critical: no critical point of x=%.7g near T=%.7g", x, T);
        return false;
    }
    double ph = P(Vh, Th, x);
    if (std::fabs(Th / T - 1) <= critdev && std::fabs(ph / p - 1) <= critdev) return true;
    prt("not critical: T=%.7g p=%.7g where the critical point of x=%.7g has T=%.7g p=%.7g", T, p, x,
        Th, ph);
    return false;
}

int solvecrit(double* p, double* T, double* x) {
    double* u = forT ? p : T;
    double a = dx, xc = *x, u0 = *u, xstart = xc;
    // The unknown stays within a factor 2 of its start: farther off lie points of other
    // branches (a dense liquid's), not the one the start was near.
    double lo = dmax(forT ? 0 : minT, u0 / 2), hi = 2 * u0;
    if (msglev & MsgSolver) prt("CL: p=%.12f T=%.12f x=%.12f", *p / crit.p, *T / crit.T, *x);
    p_d = *p;
    T_d = *T;
    int r = -1;  // no solve yet: the composition was never inside (0, 1)
    try {
        for (;;) {
            if (dx != 0) prt("cr:trying x=%f", xc);
            xstart = xc;
            if (Xeps(xc) > 0)
                r = Solve2(eqd2Gdx2, eqd3Gdx3, u, lo, hi, *u * eps, &xc, Eps.xlo, Eps.xhi, Xeps(xc),
                           s2maxit, solve2);
            // Written as a negation so that a step that is not a number ends the retries too.
            if (r == 0 || a == 0 || !(std::fabs(a) <= 1) || testsig()) break;
            xc += a;
            a = -a * (1.15 + std::fabs(dx / a));
        }
        if (r == 0 && !critical(*p, *T, xc)) r = 2;
    } catch (const JumpError& e) {
        if (e.line == JumpInterrupt) throw;  // an interrupt ends the computation
        prt("%s", e.text);
        r = -1;
    }
    // A solution far from the start may lie on another branch: the start found on A decides.
    double x1 = xc, u1 = *u;
    bool far = r == 0 && !(std::fabs(xc - xstart) < 0.1 && std::fabs(std::log(u1 / u0)) < 0.1);
    if ((r || far) && !sig) {
        // Once more from a point of the line found without the volume root.
        double sp = *p, sT = *T, sx = *x;
        *u = u0;
        if (forT)
            sp = u0;
        else
            sT = u0;
        double sV = 0;
        int s = Xeps(sx) > 0 ? critstart(&sp, &sT, &sx, &sV) : 1;
        // Within the bounds of the unknown, as the solve from the start is.
        double su = forT ? sp : sT;
        if (s == 0 && !(su >= lo && su <= hi)) s = 1;
        if (s == 0) {
            if (msglev & MsgSolver) prt("cr:start p=%.12f T=%.12f x=%.12f", sp, sT, sx);
            p_d = sp;
            T_d = sT;
            xc = sx;
            *u = forT ? sp : sT;
            int r2 = Solve2(eqd2Gdx2, eqd3Gdx3, u, dmax(lo, *u / 2), 2 * *u, *u * eps, &xc, Eps.xlo,
                            Eps.xhi, Xeps(xc), s2maxit, solve2);
            if (r2 == 0 && !(std::fabs(xc - sx) < 0.1 && critical(*p, *T, xc))) r2 = 2;
            r = r2;
            if (r2 && phaseofroot(sp, sT, sx, sV)) {
                // The conditions on G, differentiated across a soft volume root, may have no
                // solution near the critical point itself: that point, solved on A, stands.
                if (msglev & MsgSolver) prt("cr: the critical point solved on A");
                xc = sx;
                *u = forT ? sp : sT;
                r = 0;
            }
        }
        // A start near one branch that found only another one has failed.
        if (far && (s || r)) {
            prt("cr: no critical point near the start, one at x=%.7g", x1);
            r = 2;
        }
    }
    if (r) {
        *u = u0;
        if (Xeps(*x) > 0) prt("no critical point found near x=%.7g", *x);
        return r;
    }

    p_d = *p;
    T_d = *T;
    x_d = xc;
    *x = xc;
    double G[5], V[5];
    int n = allG(G, V, p_d, T_d, x_d);
    if (I.x < 0 || I.x >= n) JMPERROR("qoreq", "no root I.x=%d for x=%g", I.x, x_d);
    double e = dPdV(V[I.x], T_d);
    for (int i = 0; i < n; i++)
        if (i != I.x && G[i] < G[I.x]) prt("MECHANICALLY METASTABLE");

    double d4 = d4Gdx4(p_d, T_d, x_d, msglev & MsgSolver);
    if (msglev & MsgSolver) {
        prt_(_putformat, "x_d", x_d);
        prt(_putformat, "T_d", T_d);
        prt_(_putformat, "dP_dV", e);
        prt(_putformat, "d4G_dx4", d4);
        prt("p=%.12g  T=%.12g", p_d / crit.p, T_d / crit.T);
    }
    // A mechanically unstable critical phase or a negative fourth derivative: the critical
    // point lies inside a two-phase region. A value that is not a number proves nothing stable.
    if (!(e <= 0 && d4 >= 0)) {
        prt("UNSTABLE");
        return stable > 0 ? 1 : 0;
    }
    return stable == -1 ? 1 : 0;
}

int solveaz(double* p, double* T, double* x) {
    double* u = forT ? p : T;
    double lo = forT ? 0 : minT;
    if (msglev & MsgSolver) prt("AZ: p=%.14g T=%.12f x=%.12f", *p / crit.p, *T / crit.T, *x);
    double Vl[5];
    setIaz(*p, *T, *x, 1, Vl);
    // The unknowns (T, x) or (p, x); a forT other than 1 must not select (p, T).
    azeqkey = forT ? 1 : 0;
    p_d = *p;
    T_d = *T;
    int r = Solve2(azeq1, azeq2, u, lo, NoBound, *u * eps, x, Eps.xlo, Eps.xhi, Xeps(*x), s2maxit,
                   solve2);
    if (r) return r;

    setIaz(*p, *T, *x, 1, Vl);
    p_d = *p;
    T_d = *T;
    x_d = *x;
    double G[5], V[5];
    int n = allG(G, V, p_d, T_d, x_d);
    if (n <= 1 || !havephases(n)) return -1;
    for (int i = 0; i < n; i++)
        if (i != I.x && i != I.xx && G[i] < G[I.x]) prt("MECHANICALLY METASTABLE");

    double d2G[5], V2[5];
    int n2 = alld2Gdx2(d2G, V2, p_d, T_d, x_d);
    if (n2 <= 1 || !havephases(n2)) return -1;
    if (msglev & MsgSolver) prt(_putformat, "d2gdx2[I.x]", d2G[I.x]);
    if (!(d2G[I.x] >= 0 && d2G[I.xx] >= 0)) {
        prt("UNSTABLE");
        return stable > 0 ? 1 : 0;
    }
    if (msglev & MsgSolver) {
        double e0 = dPdV(V[I.x], T_d), e1 = dPdV(V[I.xx], T_d);
        prt_(_putformat, "x_d", x_d);
        prt(_putformat, "T_d", T_d);
        prt_(_putformat, "dP_dV0", e0);
        prt(_putformat, "dP_dV1", e1);
    }
    return stable == -1 ? 1 : 0;
}

namespace {

// Newton's method on m <= 4 equations f(u, F) = 0 from u: the Jacobian by central differences
// (relative step 1e-6 of each unknown's scale s[i]), at most six steps, ending when the scaled
// step stops shrinking or falls below 1e-15. The final polish of a point whose solver judged
// convergence by its own steps, which do not bound the error where the conditions hardly
// move with an unknown: u changes only when the largest residual falls; false otherwise (a
// jump in f included).
template <class Fn>
bool newtonpolish(int m, double u[], const double s[], Fn&& f) {
    auto norm = [m](const double* F) {
        double r = 0;
        for (int i = 0; i < m; i++) r = std::fmax(r, std::fabs(F[i]));
        return r;
    };
    double v[4], F[4], F0 = 0, last = HUGE_VAL;
    for (int i = 0; i < m; i++) v[i] = u[i];
    const Stencil& st = *centralStencil(1, 2);
    try {
        for (int it = 0; it < 6; it++) {
            f(v, F);
            if (it == 0) F0 = norm(F);
            double J[4][4], *rows[4] = {J[0], J[1], J[2], J[3]}, b[4], d[4];
            for (int c = 0; c < m; c++) {
                double h = 1e-6 * s[c], keep = v[c], Fm[4], Fp[4];
                v[c] = keep - h;
                f(v, Fm);
                v[c] = keep + h;
                f(v, Fp);
                v[c] = keep;
                for (int r = 0; r < m; r++) {
                    double g[3] = {Fm[r], 0, Fp[r]};
                    J[r][c] = applyStencil(st, g, h);
                }
            }
            for (int r = 0; r < m; r++) b[r] = -F[r];
            if (GJlineq(0, m, rows, b, d)) break;
            double size = 0;
            for (int c = 0; c < m; c++) size = std::fmax(size, std::fabs(d[c] / s[c]));
            if (!(size < last)) break;
            last = size;
            for (int c = 0; c < m; c++) v[c] += d[c];
            if (size < 1e-15) break;
        }
        f(v, F);
    } catch (const JumpError&) {
        return false;
    }
    if (!(norm(F) <= F0)) return false;
    for (int i = 0; i < m; i++) u[i] = v[i];
    return true;
}

}  // namespace

int critaz(double* V, double* T, double* x, double p) {
    // The roots go to V only on success: on failure the caller keeps what it had.
    double R[5];
    memcpy(R, V, sizeof R);
    int n = setIaz(p, *T, *x, 1, R);
    if (n < 1 || I.x < 0 || I.x > 4 || I.xx < 0 || I.xx > 4) return 1;
    double Vc = n < 2 ? R[I.x] : (R[I.x] + R[I.xx]) / 2;
    prt_(_putformat, "I.x", (double)I.x);
    prt_(_putformat, "I.xx", (double)I.xx);
    prt(_putformat, "V", Vc);
    prt_(_putformat, "v[I.x]", R[I.x]);
    prt(_putformat, "v[I.xx]", R[I.xx]);

    // Secant on x for dP/dx = 0 at the critical point of fixed composition.
    double xs = *x, Tc = *T;
    double f = xs * (1 - xs) * eps, s = 2 * f, dprev = 0, k = 0;
    int j = -2;
    xs += f;
    for (int i = 0;; i++) {
        if (i > maxit || testsig()) return 1;  // maxit is the user's
        // Outside (0, 1) the model has no meaning; a step that is not a number is lost too.
        if (!(xs > 0 && xs < 1)) return 1;
        x_d = xs;
        if (Solve2(dPdV, d2PdV2, &Vc, 0, NoBound, eps * Vc, &Tc, 0.01, NoBound, eps * Tc, s2maxit,
                   solve2))
            return 1;
        double d = dPdx(Vc, Tc, xs);
        if (!std::isfinite(d)) return 1;
        if (d == dprev)
            s = -1.618 * s;
        else if (i < 2)
            k = s / (dprev - d), s = d * k;
        else
            k = ((s / (dprev - d)) * s * s + k * f * f) / (s * s + f * f), s = d * k;
        xs += s;
        j++;
        if (std::fabs(s) > f) j = -1;
        if (j > 0) break;
        dprev = d;
    }
    if (!(xs > 0 && xs < 1)) return 1;
    if (Exact) {
        // Where the critical pressure of fixed composition is flat in x the secant on dP/dx
        // stops far from the azeotrope: Newton on all three conditions places it.
        double u[3] = {Vc, Tc, xs}, sc[3] = {Vc, Tc, xs * (1 - xs)};
        newtonpolish(3, u, sc, [](const double* v, double* F) {
            Taylor fV = pressure(Taylor::variable(v[0]), Taylor(v[1]), Taylor(v[2]));
            F[0] = fV.c[1] * v[0];
            F[1] = fV.derivative(2) * v[0] * v[0];
            F[2] = pressure(Taylor(v[0]), Taylor(v[1]), Taylor::variable(v[2])).c[1];
        });
        if (u[2] > 0 && u[2] < 1 && std::fabs(u[2] - xs) < 1e-3 * xs * (1 - xs))
            Vc = u[0], Tc = u[1], xs = u[2];
    }
    *x = xs;
    *T = Tc;
    memcpy(V, R, sizeof R);
    V[0] = Vc;
    return 0;
}

int azendvle(double* p, double* T, double x) {
    x_d = x;
    setIaz(*p, *T, x, 1, nullptr);
    double pc = *p, Tc = *T;
    int r = Solve2(azvle1, azvle2, &pc, 0, NoBound, eps * pc, &Tc, minT, NoBound, eps * Tc, s2maxit,
                   solve2);
    if (r == 0) {
        *p = pc;
        *T = Tc;
    }
    return r;
}
