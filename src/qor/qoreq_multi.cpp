// qoreq_multi.cpp: three- and four-phase points and the end points of three-phase lines at a
// critical point or an azeotrope.
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gen/ground.h"
#include "gen/predict.h"
#include "gen/solve2.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorsys.h"

namespace {

// Closes the predictor record however the search is left (a long jump included).
struct PredScope {
    ~PredScope() { pred_end(); }
};

// forT as the caller had it, however the search is left.
struct KeepForT {
    int f = forT;
    ~KeepForT() { forT = f; }
};

bool unstableat(double u) { return !(d2Gdx2(p_d, T_d, u) >= 0); }

// Two phases of the three-phase point at p_d, T_d are one: one composition and one volume (a
// liquid and a gas of one composition are two phases).
bool onephase(double a, int ia, double b, int ib) {
    if (!samephase(a, ia, b, ib, 2)) return false;
    double Ga[5], Va[5], Gb[5], Vb[5];
    int na = allG(Ga, Va, p_d, T_d, a), nb = allG(Gb, Vb, p_d, T_d, b);
    if (ia < 0 || ia >= na || ib < 0 || ib >= nb) return true;
    return std::fabs(std::log(Va[ia] / Vb[ib])) < 1e-3;
}

}  // namespace

// The two phases solved on one tangent must differ in composition: where a liquid passes the
// composition of the gas (an azeotrope crossing the three-phase line), the tangent through x
// and y is singular. There z is solved on the tangent through x and the other two, and phase y
// is sought as the third; the roles go back however the search is left.
struct SwapYZ {
    bool on;
    double *y, *z;
    SwapYZ(bool swap, double* yy, double* zz) : on(swap), y(yy), z(zz) { exchange(); }
    ~SwapYZ() { exchange(); }
    void exchange() {
        if (!on) return;
        std::swap(I.y, I.z);
        std::swap(*y, *z);
    }
};

int triplepoint(double* p, double* T, double* x, double* y, double* z) {
    double dxy = std::fabs(*x - *y);
    SwapYZ roles(dxy < 0.1 * std::fabs(*x - *z) && dxy < 0.1 * std::fabs(*y - *z), y, z);
    double xc = *x, yc = *y, zc = *z;
    p_d = *p;
    T_d = *T;
    double& u = forT ? p_d : T_d;
    Secant sc(u, eps * u);
    for (;;) {
        if (sc.i > maxit || testsig()) return 1;
        // The bound is checked on the trial too: the equation of state is not asked at a
        // pressure or temperature the search must not reach.
        if (!(p_d > 0) || !(T_d >= minT)) return 3;
        if (forT ? !(sc.u > 0) : !(sc.u >= minT)) return 3;
        u = sc.u;
        if (Solve2(eq1, eq2, &xc, Eps.xlo, Eps.xhi, Xeps(xc), &yc, Eps.xlo, Eps.xhi, Xeps(yc),
                   s2maxit, solve2))
            return 7;
        eq1(xc, yc);
        tang.x = yc;
        tang.G = der.Gy;
        tang.slope = (der.Gy - der.Gx) / (yc - xc);
        if (findbump(I.z, &zc, p_d, T_d, maxit)) return 1;
        double F = G(I.z, p_d, T_d, zc) - (der.Gx + tang.slope * (zc - xc));
        if (msglev & 0x10) prt("----- x=%.12f y=%.12f z=%.12f  f=%g", xc, yc, zc, F);
        if (!sc.step(F)) return 1;
        if (sc.converged(1)) break;
    }
    u = sc.u;
    if (Exact) {
        const int root[3] = {I.x, I.y, I.z};
        double c[3] = {xc, yc, zc};
        if (polishtangent(3, root, c, &p_d, &T_d, forT ? 1 : 2)) xc = c[0], yc = c[1], zc = c[2];
    }
    if (onephase(xc, I.x, yc, I.y) || onephase(xc, I.x, zc, I.z) || onephase(yc, I.y, zc, I.z))
        return 4;
    if (unstableat(xc) || unstableat(yc) || (bump >= 0 && unstableat(zc))) {
        prt("UNSTABLE");
        if (stable > 0) return 5;
    } else if (stable == -1) {
        return 6;
    }
    *x = xc, *y = yc, *z = zc;
    *p = p_d, *T = T_d;
    return 0;
}

int quadruplepoint(double* p, double* T, double* x, double* y, double* z, double* w) {
    // p moves here, so the three-phase points must solve T whatever forT says.
    KeepForT keep;
    forT = 0;
    double pc = *p, Tc = *T, xc = *x, yc = *y, zc = *z, wc = *w;
    Secant sc(pc, eps * pc);
    for (;;) {
        if (sc.i > maxit || testsig()) return 1;
        double pt = sc.u, Tt = Tc, xt = xc, yt = yc, zt = zc;
        if (triplepoint(&pt, &Tt, &xt, &yt, &zt)) return 2;
        pc = pt, Tc = Tt, xc = xt, yc = yt, zc = zt;
        resettang(pc, Tc, 3, xc, yc, zc, 0);
        if (findbump(I.w, &wc, pc, Tc, maxit)) return 1;
        if (msglev & 0x10) prt("##### w=%.12f", wc);
        double F = G(I.w, pc, Tc, wc) - (der.Gx + tang.slope * (wc - xc));
        if (!sc.step(F)) return 1;
        if (sc.converged(1)) break;
    }
    // A fourth phase fallen onto one of the three is no quadruple point (its bump is 0 there).
    if (samephase(wc, I.w, xc, I.x, 2) || samephase(wc, I.w, yc, I.y, 2) ||
        samephase(wc, I.w, zc, I.z, 2))
        return 4;
    *p = pc, *T = Tc, *x = xc, *y = yc, *z = zc, *w = wc;
    return 0;
}

double solve89(int critical, double* p, double* T, double* x, double* y) {
    if (!(*p > 0)) JMPERROR("qoreq", "p=%g<=0", *p);
    if (critical ? solvecrit(p, T, x) : solveaz(p, T, x))
        JMPERROR("qoreq", "cannot find %s point", critical ? "critical" : "azeotropic");
    tang.x = *x;
    tang.slope = dGdx(I.x, &tang.G, *p, *T, *x);
    int tries = std::abs(bump) > 1 ? std::abs(bump) : 1;
    double from = *y;
    for (int t = 1;; t++) {
        int e = findbump(I.y, y, *p, *T, 2 * maxit / 3 + 1);
        // Phase y fallen onto the critical phase is no end point.
        if (!e && sortg > 0 && critical && XisX(*x, *y, 4)) e = 99;
        if (!e) break;
        if (t >= tries) JMPERROR("qoreq", "cannot solve y:dG(x)/dx=dG(y)/dy");
        // Each retry starts farther from the critical phase than the one before.
        from = *x + (std::abs(bump) * 0.5 + 1) * (from - *x);
        *y = from;
        prt("solve89 err=%d: cannot find y, trying again", e);
    }
    if (msglev & 0x10) prt("solve89: x=%.14f y=%.14f", *x, *y);
    return G(I.y, *p, *T, *y) - ((*y - *x) * tang.slope + tang.G);
}

namespace {

int endpointsearch(int critical, double* p, double* T, double* x, double* y) {
    double pc = *p, Tc = *T, xc = *x, yc = *y;
    double& outer = forT ? Tc : pc;
    double& inner = forT ? pc : Tc;
    pred_begin(&outer, &inner, &xc, ipred > 0 ? &yc : nullptr, nullptr);
    PredScope scope;
    Secant sc(outer, eps * outer);
    for (;;) {
        if (sc.i > maxit || testsig()) return 1;
        outer = sc.u;
        if (ipred != 0) predict(outer * Eps.pred);
        double F = solve89(critical, &pc, &Tc, &xc, &yc);
        pred_save();
        prt_(_putformat, "X", xc);
        prt_(_putformat, "Y", yc);
        prt(_putformat, "MS_f", F);
        if (!sc.step(F)) return 1;
        if (sc.converged(1)) break;
    }
    if (sortg > 0 && critical && XisX(xc, yc, 4)) return 1;
    *p = pc, *T = Tc, *x = xc, *y = yc;
    return 0;
}

}  // namespace

int Solve89(int critical, double* p, double* T, double* x, double* y) {
    int r;
    try {
        r = endpointsearch(critical, p, T, x, y);
    } catch (const JumpError& e) {
        if (e.line == JumpInterrupt) throw;
        prt("%s", e.text);
        r = 1;
    }
    if (r == 0 || !critical) return r;
    // The end point is one point of the critical line, which the search may follow in T or in
    // p. Next to a critical end point the line can be steep in one of them, or the critical
    // phase can lose its rank among the roots when the other one moves (a gas of lower G at
    // a lower pressure): the other parametrization of the same search then holds.
    KeepForT keep;
    forT = !forT;
    prt("end point: once more with forT=%d", forT);
    return endpointsearch(critical, p, T, x, y);
}

double solveqp(double* p, double* T, double* x, double* y, double* z, double* w) {
    if (!(*p > 0)) JMPERROR("qoreq", "p=%g<=0", *p);
    if (triplepoint(p, T, x, y, z)) JMPERROR("qoreq", "cannot find triple point");
    resettang(*p, *T, 3, *x, *y, *z, 0);
    Secant sc(*w, Xeps(*w));
    for (;;) {
        if (sc.i > maxit || testsig() || !(sc.u >= Eps.xlo && sc.u <= Eps.xhi))
            JMPERROR("qoreq", "cannot solve y:dG(x)/dx=dG(y)/dy");
        double Gw;
        if (!sc.step(dGdx(I.w, &Gw, *p, *T, sc.u) - tang.slope))
            JMPERROR("qoreq", "cannot solve y:dG(x)/dx=dG(y)/dy");
        if (sc.converged(1)) break;
    }
    *w = sc.u;
    return G(I.w, *p, *T, *w) - ((*w - *x) * tang.slope + tang.G);
}
