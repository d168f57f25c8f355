// qorglobp.cpp: special points of the global phase diagram. Most are an ordinary point solved
// at the current value of the solve parameter, with a secant on that parameter until the
// point meets one condition more.
#include "qor/qorglobp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gen/diff.h"
#include "gen/ground.h"
#include "gen/minimize.h"
#include "gen/predict.h"
#include "gen/qmin.h"
#include "gen/solve2.h"
#include "gen/taylor.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorglob.h"
#include "qor/qorsys.h"

double ffmin = 9e9;

namespace {

double p_x, T_x, V_x;  // the pure critical point that key21 fits

// The secant on the solve parameter as every search here starts it. The outer iteration has
// a budget too: a parameter that wanders without converging is a failure, not a hang.
struct ParSecant {
    double fold = 0, dpar, tol;
    int n = 0;
    ParSecant() : tol(deps * eps) {
        double a = *addrtosolve;
        dpar = tol * (a != 0 ? a : 1);  // at a zero parameter the relative step has no scale
    }
    // 1 go on, 0 converged or interrupted, -1 budget used up
    int step(double f) {
        if (nextglobsecant(addrtosolve, f, &fold, &dpar, tol)) {
            if (++n > 4 * maxit) {
                MYERROR(0, "qorglobp", "parameter secant: no convergence in %d steps", n);
                return -1;
            }
            return 1;
        }
        return 0;
    }
};

// Closes the predictor record however the search is left (a long jump included).
struct PredScope {
    ~PredScope() { pred_end(); }
};

// The sum of squares of the scaled derivatives of orders 2..kmax of G of root I.x at p, T, x,
// by the derivative policy; d is the relative step of the stencils.
double scaledderivs(double p, double T, double x, int kmax, double d) {
    if (!(x > 0 && x < 1) || !(T > 0) || !(p > 0)) return HUGE_VAL;  // no phase there
    double s = 0, scale = 1, xx = x * (1 - x);
    if (Exact) {
        Taylor g = Gseries(I.x, p, T, x);
        for (int k = 2; k <= kmax; k++) {
            scale *= xx;
            double t = g.derivative(k) * scale;
            s += t * t;
        }
        return std::isnan(s) ? HUGE_VAL : s;
    }
    int order = Order != 2 ? 4 : 2;
    int reach = (order == 4 ? 2 : 1) + (kmax == 5 ? 2 : 1);
    double h = d * x * (1 - x), g[9] = {0};
    for (int j = -reach; j <= reach; j++) g[j + 4] = G(I.x, p, T, x + j * h);
    for (int k = 2; k <= kmax; k++) {
        scale *= xx;
        const Stencil& st = *centralStencil(k, order);
        double t = applyStencil(st, g + 4 + st.first, h) * scale;
        s += t * t;
    }
    return std::isnan(s) ? HUGE_VAL : s;
}

// Puts the solve parameter back however the samples of ff14 are left.
struct KeepSolve {
    double v = *addrtosolve;
    ~KeepSolve() { *addrtosolve = v; }
};

// The slope d(solved)/d(prescribed) of the critical line where it leaves the pure species x0,
// whose critical point is V, T: the limit of the critical conditions as x -> x0. With w the
// distance from x0 into the mixture, A_ww = T/w to leading order, so the spinodal
// -P_V = w P_x^2/T gives dT/dw from the pressure's derivatives at the pure critical point
// (P_V = P_VV = 0 there), and dp/dw = P_T dT/dw + P_w. Exact series of P, no differences.
double limitslope(double V, double T, double x0) {
    double w = x0 > 0.5 ? -1 : 1;
    // the first and second coefficients of P along the direction (dV, dT, dx)
    auto along = [&](double dV, double dT, double dx) {
        auto var = [](double v, double d) { return d ? Taylor::variable(v) : Taylor(v); };
        return pressure(var(V, dV), var(T, dT), var(x0, dx));
    };
    Taylor fV = along(1, 0, 0), fT = along(0, 1, 0), fx = along(0, 0, 1);
    double Px = fx.c[1], PT = fT.c[1];
    double PVx = along(1, 0, 1).c[2] - fV.c[2] - fx.c[2];
    double PVT = along(1, 1, 0).c[2] - fV.c[2] - fT.c[2];
    double dTdw = -(Px * Px / T + w * PVx) / PVT, dpdw = PT * dTdw + w * Px;
    return forT ? dpdw / dTdw : dTdw / dpdw;
}

bool badorder(int most) {
    if (Order <= most) return false;
    MYERROR(1, "qorglobp", "internal");
    return true;
}

}  // namespace

double ff14(double* v) {
    badorder(5);
    double p = std::pow(v[0], pexp), T = v[1], x = v[2], s;
    {
        KeepSolve keep;
        *addrtosolve = v[3];
        setconst();
        s = scaledderivs(p, T, x, 5, Eps.d[5]);
    }
    if ((msglev & 0x10) && s <= ffmin) {
        ffmin = s;
        prt_("%11.8f %11.8f %11.8f %11.8f", p / crit.p, T / crit.T, x, v[3]);
        double r = std::sqrt(s);
        if (r < 1e-6)
            prt(" %.9e", r);
        else
            prt(" %15.11f", r);
    }
    return s;
}

double ff24(double* v) {
    badorder(7);
    double p = std::pow(v[0], pexp), T = v[1], x = v[2];
    double s = scaledderivs(p, T, x, 4, Eps.d[4]);
    if ((msglev & 0x10) && s <= ffmin) {
        ffmin = s;
        prt("%12.8f%12.8f%12.8f %14.9f", p / crit.p, T / crit.T, x, std::sqrt(s));
    }
    return s;
}

double ff21(double* v) {
    *addrtotrace = v[0];
    *addrtosolve = v[1];
    setconst();
    p_d = pcrit(&V_d, &T_d, 0, minpar);
    double b = forT ? (p_d - p_x) / crit.p : (V_d - V_x) / crit.V;
    double t = (T_d - T_x) / crit.T;
    double r = t * t + b * b;
    if (msglev & 0x10) {
        color(13);
        prt("%.12f %12f  %g", v[0], v[1], std::sqrt(r));
        color(15);
    }
    return r;
}

double bumpdist(int k, double* p, double* T, double* x, double* u, double* v, double* q) {
    if (msglev & 0x10) prt("%c=%.12f", k < 2 ? 'y' : 'w', *q);
    return k < 2 ? solve89(k, p, T, x, q) : solveqp(p, T, x, u, v, q);
}

namespace {

// The tricritical point by minimizing the sum of the squared scaled derivatives (Minimize
// with method mk); on success p, T, x and the parameter hold its result.
int minimize14(int mk, double* p, double* T, double* x) {
    double v[4] = {std::pow(*p, 1 / pexp), *T, *x, *addrtosolve};
    prtc('\n');
    header("       p           T           x           PARM   sqrt(sum deriv^2)");
    ffmin = 9e9;
    int r = Minimize(mk, 4, v, ff14, 40 * maxit, eps, std::pow(prec, 0.15),
                     std::pow((double)minpar, 3));
    color(13);
    prt("Minimize ret code=%d", r);
    color(15);
    double lp = std::pow(v[0], pexp);
    setconst();  // the samples left the derived constants of their last parameter value
    if (!(v[2] > 0 && v[2] < 1)) {
        prt("x out of range");
        return 1;
    }
    if (!(v[1] > minT) || !(lp > 0)) {
        prt("p or T out of range");
        return 1;
    }
    *p = lp, *T = v[1], *x = v[2];
    *addrtosolve = v[3];
    setconst();
    return 0;
}

// The critical point at the fixed composition x_d, from p and T.
int critatx(double* p, double* T) {
    return Solve2(eqd2Gdx2pT, eqd3Gdx3pT, p, 0, 9e9, eps * *p, T, minT, 9e9, eps * *T, s2maxit,
                  solve2);
}

// Nested secants: the parameter makes d5G/dx5 vanish on the critical point at fixed x, and x
// moves until d4G/dx4 vanishes too.
int nested14(double* p, double* T, double* x) {
    double lp = *p, lT = *T, lx = *x;
    double a = std::pow(eps * lx * (1 - lx), 0.7), s0 = a * deps;
    lx += s0;
    double sx = 2 * s0, gold = 0, kold = 0;
    for (int i = -2, j = 0; i <= 0; j++) {
        if (j > maxit) return 1;
        ParSecant ps;
        for (;;) {
            x_d = lx;
            if (critatx(&lp, &lT)) return 1;
            int r = ps.step(d5Gdx5(lp, lT, lx));
            if (r < 0) return 1;
            if (r == 0) break;
        }
        if (sig) break;
        double g4 = d4Gdx4(lp, lT, lx);
        if (!std::isfinite(g4)) return 1;
        if (msglev & 0x10) {
            color(11);
            prt("%s x=%18.15f %g %s", nextsep, lx, g4, nextsep);
            color(15);
        }
        if (g4 == gold) {
            sx = -1.618 * sx;
        } else {
            double k = sx / (gold - g4);
            if (j > 1) k = (k * sx * sx + kold * s0 * s0) / (sx * sx + s0 * s0);
            kold = k;
            sx = g4 * k;
        }
        i = std::fabs(sx) > s0 ? -1 : i + 1;
        lx += sx;
        gold = g4;
        if (!(lx > 0 && lx < 1)) return 1;
    }
    *p = lp, *T = lT, *x = lx;
    return 0;
}

}  // namespace

// A minimum is the point only where the derivatives vanish: where the search got stuck they
// do not, and storing it would report a point that does not exist. An interrupted search keeps
// its point, as the secants of the other keys do.
// The refinement of a minimum may lose a root on the way (a long jump): the minimum then stands
// or falls by its own conditions, as when the secants fail. An interrupt goes on up.
static int refine14(double* p, double* T, double* x) {
    try {
        return nested14(p, T, x);
    } catch (const JumpError& e) {
        if (e.line == JumpInterrupt) throw;
        prt("%s", e.text);
        return 1;
    }
}

static int check14(const double* p, const double* T, const double* x) {
    double v[4] = {std::pow(*p, 1 / pexp), *T, *x, *addrtosolve};
    double res14 = std::sqrt(ff14(v));
    setconst();
    if (!(res14 <= 100 * eps) && !sig) {
        prt("key 14: no point found, the smallest sqrt(sum deriv^2) is %g", res14);
        return 1;
    }
    return 0;
}

int key14(double* p, double* T, double* x) {
    if (minkey <= 3) {
        // The minimum of a sum of squares is flat, and a minimizer may stop early in it (its
        // tolerance is prec^0.15). With exact derivatives the nested secants, started where it
        // stops, solve the conditions themselves; where they cannot, the simplex method (the
        // one that gets closest) starts again from there; where they still cannot, the
        // minimum stands. With stencils the secants get no closer than the minimum.
        for (int mk = minkey;; mk = 0) {
            if (int r = minimize14(mk, p, T, x)) return r;
            double lp = *p, lT = *T, lx = *x, par = *addrtosolve;
            if (sig || !Exact) return check14(p, T, x);
            if (refine14(&lp, &lT, &lx) == 0) {
                *p = lp, *T = lT, *x = lx;
                return 0;
            }
            *addrtosolve = par;
            setconst();
            if (mk == 0) return check14(p, T, x);
        }
    }
    // Near a tricritical point the composition is extremal along the critical line, and a
    // parameter off its value moves that fold: a start beyond it has no critical point at its
    // own x. The minimization then brings the start close enough for the secants.
    double tp = *p, tT = *T;
    x_d = *x;
    if (critatx(&tp, &tT)) {
        double par = *addrtosolve;
        if (minimize14(0, p, T, x)) {
            *addrtosolve = par;
            setconst();
            return 1;
        }
    }
    return nested14(p, T, x);
}

int key12(double* p, double* T, double* x) {
    double pa[4], Ta[4], xa[4];
    double* pres = forT ? Ta : pa;  // the prescribed coordinate of the four points
    double* solv = forT ? pa : Ta;  // the solved one
    double x0 = *x > 0.5 ? 1 : 0;
    double V0 = vs[0], T0 = *T;
    pa[0] = pcrit(&V0, &T0, x0, minpar);
    Ta[0] = T0, xa[0] = x0;
    pa[3] = *p, Ta[3] = *T, xa[3] = *x;
    interp(pa, 3), interp(Ta, 3), interp(xa, 3);
    double span = pres[3] - pres[0];
    if (!(span != 0)) return 1;
    ParSecant ps;
    for (;;) {
        // The pure critical point moves with the parameter (unless that is a cross one): the
        // line is laid out from where it is now, and the start of the far point follows it.
        double V4 = V0, T4 = Ta[0];
        double p4 = pcrit(&V4, &T4, x0, minpar);
        double s4 = forT ? p4 : T4, r4 = forT ? T4 : p4;
        solv[3] += s4 - solv[0];
        solv[0] = s4, pres[0] = r4;
        V0 = V4;
        pres[3] = pres[0] + span;
        interp(pres, 3);
        for (int k = 3; k >= 1; k--) {
            if (solvecrit(&pa[k], &Ta[k], &xa[k])) return 1;
            if (k > 1) interp(pa, k), interp(Ta, k), interp(xa, k);
        }
        if (msglev & 0x10)
            for (int k = 0; k < 4; k++) prt("%d p=%.9f T=%.9f x=%.9f", k, pa[k], Ta[k], xa[k]);
        // The four points tell the slope only to third order in their span: the limit at the
        // pure end is what must vanish.
        double slope = limitslope(V4, T4, x0);
        if (msglev & 0x10)
            prt("slope at the pure end %.12g, over the points %.12g", slope, rdiff3(solv) / span);
        int r = ps.step(slope);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    if (solvecrit(&pa[3], &Ta[3], &xa[3])) return 2;
    *p = pa[3], *T = Ta[3], *x = xa[3];
    return 0;
}

int key16(double* x, double* y, double* T, double* p) {
    setIaz(*p, *T, *x, 1, nullptr);
    if (sort) I.y = I.xx;
    if (I.xx != I.y) {
        MYERROR(1, "qorglobp", "I.y=%d and I.xx=%d not the same", I.y, I.xx);
        return 1;
    }
    double lp = *p, lT = *T, lx = *x, ly = *y;
    ParSecant ps;
    for (;;) {
        if (Solve89(1, &lp, &lT, &lx, &ly)) return 1;
        if (msglev & 0x10) prt("p=%.12f T=%.12f x=%.12f y=%.12f", lp, lT, lx, ly);
        int r = ps.step(lx - ly);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    if (Solve89(1, &lp, &lT, &lx, &ly)) return 2;
    *p = lp, *T = lT, *x = lx, *y = ly;
    return 0;
}

int doubleendpoint(int k, double* p, double* T, double* x, double* q, double* u, double* v) {
    if (bump >= 0 && !(*q >= 0 && *q <= 1)) {
        MYERROR(1, "qorglobp", "must be 0<=y<=1");
        return 2;
    }
    double lp = *p, lT = *T, lx = *x, lq = *q, lu = *u, lv = *v;
    double& D = forT ? lT : lp;
    double* var[5] = {forT ? &lp : &lT, &lx, &lq, &lu, &lv};  // what follows D
    int nvar = k >= 2 ? 5 : 3;
    int K = std::abs(minpar) ? std::abs(minpar) : 3;
    ParSecant ps;
    for (int c = 0;; c++) {
        if (c > maxit || testsig()) return 3;
        double sl[5] = {0, 0, 0, 0, 0}, last[5];
        bool slopes = ipred != 0;
        if (slopes) {
            D *= 1 + eps;
            bumpdist(k, &lp, &lT, &lx, &lu, &lv, &lq);
            double Da = D;
            for (int i = 0; i < nvar; i++) last[i] = *var[i];
            D *= 1 - 2 * eps;
            bumpdist(k, &lp, &lT, &lx, &lu, &lv, &lq);
            for (int i = 0; i < nvar; i++) sl[i] = (last[i] - *var[i]) / (Da - D);
        }
        for (int i = 0; i < nvar; i++) last[i] = *var[i];
        double Dlast = D;
        // Parabolic search for the extremum of the bump along D.
        double delta = std::sqrt(eps) * D, w = (9 / (K * K) + 2) * std::fabs(delta);
        bracket br[3] = {{D - w, 0, 0}, {D, 0, 0}, {D + w, 0, 0}};
        for (int n = 0;; n++) {
            for (auto& rec : br) {
                if (rec.count) continue;
                D = rec.x;
                if (!(lp > 0) || !(lT > 0)) return 1;
                if (n > maxit * (K + 1) || testsig()) return 2;
                if (slopes)
                    for (int i = 0; i < nvar; i++) *var[i] = last[i] + (D - Dlast) * sl[i];
                double b = bumpdist(k, &lp, &lT, &lx, &lu, &lv, &lq);
                if (slopes && D != Dlast)
                    for (int i = 0; i < nvar; i++)
                        sl[i] = (sl[i] + (*var[i] - last[i]) / (D - Dlast)) / 2;
                for (int i = 0; i < nvar; i++) last[i] = *var[i];
                Dlast = D;
                rec.f = stable == 2 ? -b : b;
                rec.count = 1;
            }
            double dist = qmin_end(&D, br, n % K);
            if (!(dist > std::fabs(delta))) break;
            if (sig) return 1;
        }
        for (int i = 0; i < nvar; i++) *var[i] = last[i] + (D - Dlast) * sl[i];
        if (msglev & 0x10) {
            prt_(_putformat, "dtdp", sl[0]);
            prt(_putformat, "dxdp", sl[1]);
            prt(_putformat, "dydp", sl[2]);
        }
        int r = ps.step(bumpdist(k, &lp, &lT, &lx, &lu, &lv, &lq));
        if (r < 0) return 3;
        if (r == 0) break;
    }
    double b = bumpdist(k, &lp, &lT, &lx, &lu, &lv, &lq);
    if (msglev & 0x10) prt(_putformat, "DG", b);
    *p = lp, *T = lT, *x = lx, *q = lq;
    if (k >= 2) *u = lu, *v = lv;
    return 0;
}

int key21(double vs[5], double* T, double* p) {
    if (addrtotrace == addrtosolve) {
        MYERROR(1, "qorglobp", "solve=trace");
        return 1;
    }
    p_x = p_d = *p;
    T_x = T_d = *T;
    V_x = V_d = vs[0];
    double v[2] = {*addrtotrace, *addrtosolve};
    int r = Minimize(minkey, 2, v, ff21, 30 * maxit, eps, std::pow(prec, 0.16),
                     std::pow((double)minpar, 3));
    *addrtosolve = v[1];
    *addrtotrace = v[0];
    setconst();
    if (forT)
        vs[0] = V_d;
    else
        *p = p_d;
    return r;
}

int key23(double* p, double* T, double x) {
    if (x != 0 && x != 1) {
        MYERROR(1, "qorglobp", "not pure species");
        return 1;
    }
    double lp, lT;
    ParSecant ps;
    for (;;) {
        lp = *p, lT = *T;
        if (azendvle(&lp, &lT, x)) return 1;
        int r = ps.step(forT ? lT - *T : lp - *p);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // The secant has moved the parameter once more since the last end point, which is very
    // sensitive to it: the point stored is the end point at the parameter stored.
    lp = *p, lT = *T;
    if (azendvle(&lp, &lT, x)) return 1;
    if (forT)
        *p = lp;
    else
        *T = lT;
    return 0;
}

int key26(double x, double vs[5], double* T, double* p) {
    if (x != 0 && x != 1) {
        MYERROR(1, "qorglobp", "not pure species");
        return 1;
    }
    x_d = x;
    double Vr[5] = {vs[0], vs[1], vs[2], vs[3], vs[4]};
    int n = setIaz(*p, *T, x, 1, Vr);
    double lV = n < 2 ? Vr[I.x] : (Vr[I.x] + Vr[I.xx]) / 2, lT = *T;
    ParSecant ps;
    for (;;) {
        if (Solve2(dPdV, d2PdV2, &lV, 0, 9e9, eps * lV, &lT, minT, 9e9, eps * lT, s2maxit, solve2))
            return 1;
        int r = ps.step(dPdx(lV, lT, x));
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // The critical point at the parameter stored (it moves when the parameter is one of x's).
    if (Solve2(dPdV, d2PdV2, &lV, 0, 9e9, eps * lV, &lT, minT, 9e9, eps * lT, s2maxit, solve2))
        return 1;
    *T = lT;
    vs[0] = lV;
    *p = P(lV, lT, x);
    return 0;
}

int quadrupleendpoint(int k, double* p, double* T, double* x, double* y, double* z) {
    double par0 = *addrtosolve;
    double lp = *p, lT = *T, lx = *x, ly = *y, lz = *z;
    if (k == 0) {
        setIaz(lp, lT, lx, 1, nullptr);
        setI(&I.y, lp, lT, ly);
        setI(&I.z, lp, lT, lz);
    }
    if (ipred > 0)
        pred_begin(addrtosolve, &lp, &lT, &lx, &ly, &lz, nullptr);
    else
        pred_begin(addrtosolve, &lp, &lT, &lx, nullptr);
    PredScope scope;
    ParSecant ps;
    // The end point and the fourth phase at the current parameter: 3 if the end point
    // fails, 1 if the fourth phase is lost.
    auto solveat = [&]() {
        int bump0 = bump;
        if (bump < 0) bump = 0;
        int r89 = Solve89(k, &lp, &lT, &lx, &ly);
        bump = bump0;
        if (r89) {
            *addrtosolve = par0;
            setconst();
            return 3;
        }
        return findbump(I.z, &lz, lp, lT, maxit) ? 1 : 0;
    };
    for (;;) {
        if (ipred != 0) predict(*addrtosolve * Eps.pred);
        if (int r = solveat()) return r;
        prt_(_putformat, "X", lx);
        prt_(_putformat, "Y", ly);
        prt(_putformat, "Z", lz);
        pred_save();
        double f = tang.G + (lz - lx) * tang.slope - G(I.z, lp, lT, lz);
        int r = ps.step(f);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // The secant has moved the parameter once more since the last end point: the point
    // stored is the one at the parameter stored.
    if (int r = solveat()) return r;
    if ((k || sortg <= 0) && (samephase(lz, I.z, lx, I.x, 4) || samephase(lz, I.z, ly, I.y, 2)))
        return 4;
    *p = lp, *T = lT, *x = lx, *y = ly, *z = lz;
    return 0;
}

namespace {

double eqd4Gdx4pT(double p, double T) { return d4Gdx4(p, T, x_d); }

}  // namespace

int refine24(double* p, double* T, double* x) {
    if (!(*x > 0 && *x < 1) || !(*p > 0) || !(*T > 0)) return 1;
    // Derivatives from the Taylor series of the root: the refinement meets a root of (d2G,
    // d3G, d4G) that is triple in x where the mixture is symmetric, and only series values
    // are quiet enough to place it there.
    ExactPolicy exact;
    double lp = *p, lT = *T;
    // d3G on the curve d2G = d4G = 0 at fixed composition u; false where that is not reached.
    // Each solve starts from the last one that succeeded.
    auto phi = [&](double u, double* f) {
        if (!(u > Eps.xlo && u < Eps.xhi)) return false;
        double cp = lp, cT = lT;
        x_d = u;
        if (Solve2(eqd2Gdx2pT, eqd4Gdx4pT, &cp, 0, 9e9, eps * cp, &cT, minT, 9e9, eps * cT, s2maxit,
                   solve2))
            return false;
        *f = d3Gdx3(cp, cT, u);
        if (!std::isfinite(*f)) return false;
        lp = cp, lT = cT;
        return true;
    };
    double xa = *x, fa;
    if (!phi(xa, &fa)) return 1;
    double pa = lp, Ta = lT;
    // A bracket, by steps doubling from the scale at which the minimizer leaves x.
    double xb = xa, fb = fa, d = std::sqrt(eps) * xa * (1 - xa);
    for (int k = 0; fa != 0 && fb != 0 && fa * fb > 0; k++, d *= 2) {
        if (k > maxit || sig) return 1;
        for (int s : {1, -1}) {
            double f;
            lp = pa, lT = Ta;
            if (phi(xa + s * d, &f) && f * fa <= 0) {
                xb = xa + s * d, fb = f;
                break;
            }
        }
    }
    // Regula falsi with the Illinois cut; a step that does not halve the bracket is followed
    // by a bisection, so that a multiple root costs no more than bisecting to it.
    double tol = eps * xa * (1 - xa), wold = 2 * std::fabs(xb - xa);
    for (int n = 0; fa != 0 && fb != 0 && std::fabs(xb - xa) > tol; n++) {
        if (n > 4 * maxit || sig) return 1;
        double w = std::fabs(xb - xa), f;
        double xm = w > 0.5 * wold ? (xa + xb) / 2 : xb - fb * (xb - xa) / (fb - fa);
        wold = w;
        if (!phi(xm, &f)) return 1;
        if (f == 0) {
            xa = xb = xm, fa = fb = 0;
        } else if (f * fb < 0) {
            xa = xb, fa = fb, xb = xm, fb = f;
        } else {
            fa /= 2;
            xb = xm, fb = f;
        }
    }
    double xr = fa == 0 ? xa : fb == 0 ? xb : (xa + xb) / 2, f;
    // A multiple root is placed by its values only to the cube root of their noise: there the
    // cubic through four values at the scale s tells, and the mean of its roots, which is
    // well conditioned, places the cluster. A simple root has the others far away (> s).
    double s = std::sqrt(eps) * xr * (1 - xr);
    for (int n = 0;; n++) {
        if (n > maxit || sig) return 1;
        double g[4];
        for (int j = 0; j < 4; j++)
            if (!phi(xr + (j - 1.5) * s, &g[j])) return 1;
        // the cubic a0 + a1 t + a2 t^2 + a3 t^3 in t = (u - xr)/s through the four values
        double e1 = (g[2] + g[1]) / 2, e2 = (g[3] + g[0]) / 2;
        double o1 = (g[2] - g[1]) / 2, o2 = (g[3] - g[0]) / 2;
        double a2 = (e2 - e1) / 2, a0 = e1 - a2 / 4, a3 = (o2 - 3 * o1) / 3;
        double a1 = 2 * (o1 - a3 / 8);
        if (!(a3 != 0)) break;
        // every root within |t| <= 1 (Fujiwara's bound)
        double c2 = a2 / a3, c1 = a1 / a3, c0 = a0 / a3;
        double bound =
            2 * std::max({std::fabs(c2), std::sqrt(std::fabs(c1)), std::cbrt(std::fabs(c0) / 2)});
        if (!(bound <= 1)) break;
        double shift = -c2 / 3 * s;
        xr += shift;
        if (std::fabs(shift) <= tol) break;
    }
    if (!phi(xr, &f)) return 1;
    if (msglev & 0x10) prt("%12.8f%12.8f%12.8f  d3G=%g", lp / crit.p, lT / crit.T, xr, f);
    *p = lp, *T = lT, *x = xr;
    return 0;
}

// ---- Further one-parameter points ---------------------------------------------------------

namespace {

// The tangent at x: tang through G of root I.x at x with its slope there.
void tangentat(double p, double T, double x) {
    tang.x = x;
    tang.slope = dGdx(I.x, &tang.G, p, T, x);
}

// The height of phase u of root r above tang, after findbump has moved u to its minimum;
// false when findbump fails.
bool bumpof(int r, double* u, double p, double T, double* b) {
    if (findbump(r, u, p, T, maxit)) return false;
    *b = G(r, p, T, *u) - (tang.G + tang.slope * (*u - tang.x));
    return std::isfinite(*b);
}

}  // namespace

int crazendpoint(double* p, double vs[5], double* T, double* x, double* y) {
    double lp = *p, lT = *T, lx = *x, ly = *y, V[5];
    std::memcpy(V, vs, sizeof V);
    setI(&I.y, lp, lT, ly);
    ParSecant ps;
    for (;;) {
        if (critaz(V, &lT, &lx, lp)) return 1;
        lp = P(V[0], lT, lx);
        // At fixed p and T, dG/dx = dA/dx at fixed V: taken at the critical volume this needs
        // no volume root, where the two roots of the critical phase merge and a stencil over
        // them cannot tell one from the other.
        Taylor a = helmholtz(Taylor(V[0]), Taylor(lT), Taylor::variable(lx));
        tang.x = lx, tang.G = a.c[0] + lp * V[0], tang.slope = a.c[1];
        double b;
        if (!bumpof(I.y, &ly, lp, lT, &b)) return 2;
        prt_(_putformat, "X", lx);
        prt(_putformat, "Y", ly);
        int r = ps.step(-b);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    if (critaz(V, &lT, &lx, lp)) return 3;
    lp = P(V[0], lT, lx);  // the pressure of this last solve, not of the one before it
    // On the root of phase x a phase y of its composition is that phase itself: no end point.
    if ((sortg > 0 || I.y == I.x) && XisX(ly, lx, 2)) return 4;
    *p = lp, *T = lT, *x = lx, *y = ly;
    std::memcpy(vs, V, sizeof V);
    return 0;
}

int solvecritglob(double p, double T, double* x) {
    if (msglev & 0x10) prt("CP: p=%.12f T=%.12f x=%.12f", p / crit.p, T / crit.T, *x);
    p_d = p, T_d = T;
    CLglob = addrtosolve;
    double lx = *x, b = dx, best = lx;
    int err = -1;  // no start composition tried yet
    for (;;) {
        if (dx != 0 && (msglev & 0x10)) prt("cr:trying x=%f", lx);
        if (Xeps(lx) > 0) {
            double u = lx, a = *CLglob;
            // the step scale must be positive, also for a parameter at zero or below it
            double da = eps * (a != 0 ? std::fabs(a) : 1);
            err = Solve2(eqd2Gdx2glob, eqd3Gdx3glob, CLglob, -9e9, 9e9, da, &u, Eps.xlo, Eps.xhi,
                         Xeps(lx), s2maxit, solve2);
            if (err)
                *CLglob = a;  // the trials moved it: back to the value this try started from
            else
                best = u;
            setconst();
        }
        if (err == 0 || b == 0 || std::fabs(b) > 1) break;
        lx += b;
        b = -b * (1.15 + std::fabs(dx / b));
    }
    if (err) return err;
    lx = best;
    x_d = lx;
    double Gs[5], Vs[5];
    int n = allG(Gs, Vs, p_d, T_d, lx);
    if (I.x < 0 || I.x >= n) return 1;  // the critical phase is lost
    for (int i = 0; i < n; i++)
        if (i != I.x && Gs[i] < Gs[I.x]) prt("MECHANICALLY METASTABLE");
    double PV = dPdV(Vs[I.x], T_d);
    if (Order / 2 + 1 > 3) MYERROR(2, "qorglobp", "internal");
    double d4 = d4Gdx4(p_d, T_d, lx, msglev & 0x20);
    prt_(_putformat, "x_d", lx);
    prt(_putformat, "T_d", T_d);
    prt_(_putformat, "dP_dV", PV);
    prt(_putformat, "d4G_dx4", d4);
    prt("p=%.12g  T=%.12g", p / crit.p, T / crit.T);
    *x = lx;
    if (PV > 0 || d4 < 0) {
        prt("UNSTABLE");
        return stable > 0 ? 1 : 0;
    }
    return stable == -1 ? 1 : 0;
}

int quintuplepoint(double* T, double* p, double* x, double* y, double* z, double* w, double* aux) {
    if (sort > 0) I.xx = 0;
    double lp = *p, lT = *T, lx = *x, ly = *y, lz = *z, lw = *w, la = *aux;
    ParSecant ps;
    for (;;) {
        if (quadruplepoint(&lp, &lT, &lx, &ly, &lz, &lw)) return 3;
        resettang(lp, lT, 4, lx, ly, lz, lw);
        if (findbump(I.xx, &la, lp, lT, maxit)) return 1;
        prt(_putformat, "AUX", la);
        int r = ps.step(tang.G + (la - lx) * tang.slope - G(I.xx, lp, lT, la));
        if (r < 0) return 1;
        if (r == 0) break;
    }
    if (samephase(la, I.xx, lx, I.x, 2) || samephase(la, I.xx, ly, I.y, 2) ||
        samephase(la, I.xx, lz, I.z, 2) || samephase(la, I.xx, lw, I.w, 2))
        return 4;
    *T = lT, *p = lp, *x = lx, *y = ly, *z = lz, *w = lw, *aux = la;
    return 0;
}

int key32(double* p, double* T, double* x, double* y) {
    double lp, lT, lx = *x, ly = *y;
    ParSecant ps;
    for (;;) {
        lp = *p, lT = *T;  // every end point starts at the given p and T
        if (Solve89(1, &lp, &lT, &lx, &ly)) return 1;
        int r = ps.step(forT ? lT - *T : lp - *p);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // The last step moved the parameter: the end point of the value kept.
    lp = *p, lT = *T;
    if (Solve89(1, &lp, &lT, &lx, &ly)) return 1;
    if (forT)
        *p = lp;
    else
        *T = lT;
    *x = lx, *y = ly;
    return 0;
}

int pureazcusp(double* p, double* T, double x) {
    // The one-sided differences go from the pure end into the mixture: elsewhere they would
    // give a point that is no azeotrope at all.
    if (x != 0 && x != 1) {
        MYERROR(1, "qorglobp", "not pure species");
        return 1;
    }
    setIaz(*p, *T, x, 1, nullptr);
    azeqkey = 0;
    double lp = *p, lT = *T;
    ParSecant ps;
    for (;;) {
        if (azendvle(&lp, &lT, x)) return 1;
        int r = ps.step(azvle3(lp, lT));
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // Where d2Delta/dx2 vanishes the end of the azeotropic line moves fast with the parameter:
    // the point of the value kept, not of the one before the last step.
    if (azendvle(&lp, &lT, x)) return 1;
    *p = lp, *T = lT;
    return 0;
}

int azcuspendp(double* p, double* T, double* x, double* y) {
    setIaz(*p, *T, *x, 1, nullptr);
    azeqkey = 0;
    double lp = *p, lT = *T, lx = *x, ly = *y;
    ParSecant ps;
    for (;;) {
        if (azcusp(&lp, &lT, &lx)) return 1;
        tangentat(lp, lT, lx);
        double b;
        if (!bumpof(I.y, &ly, lp, lT, &b)) return 2;
        int r = ps.step(b);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // The cusp and phase y of the parameter value kept.
    if (azcusp(&lp, &lT, &lx)) return 1;
    tangentat(lp, lT, lx);
    double b;
    if (!bumpof(I.y, &ly, lp, lT, &b)) return 2;
    if (XisX(lx, ly, 4)) return 2;
    *p = lp, *T = lT, *x = lx, *y = ly;
    return 0;
}

int azsaddlepoint(double* p, double* T, double* x) {
    double L = std::log(*p), lT = *T, lx = *x;
    int K = std::abs(minpar) ? std::abs(minpar) : 3;
    setIaz(*p, *T, *x, 1, nullptr);
    azeqkey = 0;
    // T and x of the azeotrope with d2(Delta)/dx2 = 0 at p = exp(L); false on failure.
    auto atp = [&](double l) {
        p_d = std::exp(l);
        return !Solve2(azeq1, azeq3, &lT, 0, 9e9, eps * lT, &lx, 0, 1, eps * lx * (1 - lx), s2maxit,
                       solve2);
    };
    ParSecant ps;
    for (int c = 0;; c++) {
        if (c > 4 * maxit || testsig()) return 1;
        double cc = 2 * std::sqrt(eps), w = cc * (9 / (K * K) + 2), b = 0;
        bracket br[3] = {{L - w, 0, 0}, {L, 0, 0}, {L + w, 0, 0}};
        for (int n = 0;; n++) {
            for (auto& rec : br) {
                if (rec.count) continue;
                if (n > maxit * (std::abs(minpar) + 1) || testsig()) return 1;
                if (!atp(rec.x)) return 2;
                b = azeq2(lT, lx);
                if (!std::isfinite(b)) return 2;
                rec.f = stable == 2 ? -b : b;
                rec.count = 1;
            }
            double d = qmin_end(&L, br, n % K);
            if (!(d > cc)) break;
            if (sig) return 1;
        }
        int r = ps.step(b);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // T and x belong to the last sample; solved again at the final p they belong to it.
    if (!atp(L)) return 2;
    *p = p_d, *T = lT, *x = lx;
    return 0;
}

int doubleazcusp(double* p, double* T, double* x) {
    setIaz(*p, *T, *x, 1, nullptr);
    azeqkey = 0;
    double L = std::log(*p), lT = *T, lx = *x, k = 0;
    // T and x with dDelta/dx = d3Delta/dx3 = 0 at p_d; false on failure. The third derivative
    // is a finite difference whose rounding noise, divided by the small fourth derivative near
    // the point, can keep x jittering above eps*x*(1-x); a failed solve is then tried once more
    // from the same start with ten times that tolerance in x. Delta and d2Delta/dx2, the
    // residuals, are stationary in x there, so the wider x costs them nothing.
    auto inner = [&]() {
        double T0 = lT, x0 = lx;
        if (!Solve2(azeq2, azeq4, &lT, 0, 9e9, eps * lT, &lx, 0, 1, eps * lx * (1 - lx), s2maxit,
                    solve2))
            return true;
        lT = T0, lx = x0;
        return !Solve2(azeq2, azeq4, &lT, 0, 9e9, eps * lT, &lx, 0, 1, 10 * eps * lx * (1 - lx),
                       s2maxit, solve2);
    };
    ParSecant ps;
    for (;;) {
        Secant sc(L, eps);
        sc.k = k;  // the slope of the last search is the best guess for this one
        while (!sc.converged(1)) {
            if (msglev & 0x20) prt("log(p)=%.12f", sc.u);
            if (sc.i > maxit || sig) return 1;
            p_d = std::exp(sc.u);
            if (!inner()) return 2;
            if (!sc.step(azeq1(lT, lx))) return 1;
        }
        k = sc.k;
        L = sc.u;
        p_d = std::exp(L);
        int r = ps.step(azeq3(lT, lx));
        if (r < 0) return 1;
        if (r == 0) break;
    }
    // T and x of the parameter value kept, at the final p.
    if (!inner()) return 2;
    *p = p_d, *T = lT, *x = lx;
    return 0;
}

int doublepureazp(double*, double*, double) {
    MYERROR(1, "qorglobp", "not implemented");
    return 1;
}

int critazcusp(double*, double*, double*, double*) {
    MYERROR(1, "qorglobp", "not implemented");
    return 1;
}

// ---- Two-parameter points (solve and trace both solved) -----------------------------------

namespace {

// The outer secant of a two-parameter point, on the trace parameter, with its own budget.
struct TraceSecant {
    double fold = 0, dpar, tol;
    int n = 0;
    TraceSecant() : tol(deps2 * eps) {
        double a = *addrtotrace;
        dpar = tol * (a != 0 ? a : 1);
    }
    // 1 go on, 0 converged or interrupted, -1 budget used up
    int step(double f) {
        if (nextglobsecant(addrtotrace, f, &fold, &dpar, tol)) {
            if (++n > 4 * maxit) {
                MYERROR(0, "qorglobp", "trace secant: no convergence in %d steps", n);
                return -1;
            }
            return 1;
        }
        return 0;
    }
};

// A two-parameter point says which inner computation failed; code is its result.
int innerfailed(int code, const char* what) {
    prt("key=%d: %s failed", key, what);
    return code;
}

// The chord from phase I.x at x to phase I.y at y into tang.
void chord(double p, double T, double x, double y) {
    tang.x = x;
    dGdx(I.x, &tang.G, p, T, x);
    tang.slope = (G(I.y, p, T, y) - tang.G) / (y - x);
}

}  // namespace

int tricriticleendpoint(double* p, double* T, double* x, double* y) {
    solveistrace();
    double lp = *p, lT = *T, lx = *x, ly = *y;
    TraceSecant ts;
    for (;;) {
        if (key14(&lp, &lT, &lx)) return innerfailed(2, "the tricritical point (key 14)");
        tangentat(lp, lT, lx);
        double h;
        if (!bumpof(I.y, &ly, lp, lT, &h))
            return innerfailed(3, "the search of phase y (findbump)");
        int r = ts.step(h);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    *p = lp, *T = lT, *x = lx, *y = ly;
    return 0;
}

int doubleendend(int k, double* p, double* T, double* x, double* y, double* z) {
    solveistrace();
    double lp = *p, lT = *T, lx = *x, ly = *y, lz = *z, scratch = 0;
    TraceSecant ts;
    for (;;) {
        if (doubleendpoint(k, &lp, &lT, &lx, &ly, &scratch, &scratch))
            return innerfailed(-1, "the merging end points (key 18/19)");
        chord(lp, lT, lx, ly);
        double h;
        if (!bumpof(I.z, &lz, lp, lT, &h))
            return innerfailed(3, "the search of phase z (findbump)");
        int r = ts.step(h);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    *p = lp, *T = lT, *x = lx, *y = ly, *z = lz;
    return 0;
}

int DCA_EE(double* p, double* T, double* x, double* y, double* z) {
    solveistrace();
    double lp = *p, lT = *T, lx = *x, ly = *y, lz = *z;
    TraceSecant ts;
    for (;;) {
        if (key16(&lx, &ly, &lT, &lp))
            return innerfailed(-1, "the critical end point y = x (key 16)");
        tangentat(lp, lT, lx);
        double h;
        if (!bumpof(I.z, &lz, lp, lT, &h))
            return innerfailed(3, "the search of phase z (findbump)");
        int r = ts.step(h);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    *p = lp, *T = lT, *x = lx, *y = ly, *z = lz;
    return 0;
}

int CAEE(double* p, double vs[5], double* T, double* x, double* y, double* z) {
    solveistrace();
    double lp = *p, lT = *T, lx = *x, ly = *y, lz = *z, V[5] = {vs[0], vs[1], vs[2], vs[3], vs[4]};
    TraceSecant ts;
    for (;;) {
        if (crazendpoint(&lp, V, &lT, &lx, &ly))
            return innerfailed(-1, "the critical azeotropic end point (key 36)");
        chord(lp, lT, lx, ly);
        double h;
        if (!bumpof(I.z, &lz, lp, lT, &h))
            return innerfailed(3, "the search of phase z (findbump)");
        int r = ts.step(h);
        if (r < 0) return 1;
        if (r == 0) break;
    }
    *p = lp, *T = lT, *x = lx, *y = ly, *z = lz;
    for (int i = 0; i < 5; i++) vs[i] = V[i];
    return 0;
}

int CorAeqCorA(int c_x, int c_y, double* p, double* T, double* x, double* y) {
    solveistrace();
    double lp = *p, lT = *T, lx = *x, ly = *y;
    TraceSecant ts;
    for (;;) {
        // At the crossing the solve parameter brings the two phases onto one level of the
        // tangent at x; the crossing moves with it, so it is solved again at every step.
        ParSecant ps;
        for (;;) {
            if (CorAxCorA(c_x, c_y, &lp, &lT, &lx, &ly)) return 2;
            p_d = lp, T_d = lT;
            int r = ps.step(eq1(lx, ly));
            if (r < 0) return 1;
            if (r == 0) break;
        }
        if (CorAxCorA(c_x, c_y, &lp, &lT, &lx, &ly)) return 2;
        p_d = lp, T_d = lT;
        eq1(lx, ly);
        int r = ts.step(eq2(lx, ly));
        if (r < 0) return 1;
        if (r == 0) break;
    }
    *p = lp, *T = lT, *x = lx, *y = ly;
    return 0;
}
