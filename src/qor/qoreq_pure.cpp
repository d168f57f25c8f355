// qoreq_pure.cpp: the critical point of a pure species from the equation of state, the
// azeotropic cusp, and the crossing of two critical or azeotropic lines.
#include <cmath>
#include <cstdlib>

#include "gen/ground.h"
#include "gen/solve2.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorsys.h"

double rholoop = 0;

int isloop(double T, double x) {
    double b = minimumV(T, x);
    double rho = (maxpack / b) * (1 - (realprec + prec));
    double P0 = P(1 / rho, T, x);
    double h = rho * (0.0625 - 0.0005 / pn) / (std::abs(minpar) + pn);
    // A step that is not positive would never reach zero density.
    if (!(h > 0)) return 0;
    for (;;) {
        rho -= h;
        if (rho <= 0) return 0;
        double P1 = P(1 / rho, T, x);
        if (P0 <= P1) {
            rholoop = rho;
            return 1;
        }
        P0 = P1;
    }
}

static const char* const nopure =
    "cannot find crit. point of pure species\ntry key=13 or bigger minpar [or -tvp] and/or pn";

double pcrit(double* V, double* T, double x, int mp) {
    x_d = x;
    double Vc = *V, Tc = *T;
    if (std::abs(mp) != 1) {
        int m = mp == 0 ? 3 : std::abs(mp);
        double e = std::pow(eps, 1 - 1 / std::sqrt((double)m)) / std::sqrt((double)pn);
        double q = 1 + 0.4 / std::sqrt((double)pn);
        bool found = false;
        // Without a loop at any temperature (a negative a) the steps would go on to zero.
        int steps = 0;
        while (std::fabs(q - 1) > e) {
            while (isloop(Tc, x) == (q > 1)) {
                if (Tc < minT || Tc > 3e33 || !(Tc > 0) || ++steps > 5000)
                    JMPERROR("qoreq", "%s", nopure);
                Tc *= q;
            }
            found = found || q < 1;
            prt_(_putformat, "rholoop", rholoop);
            prt_(_putformat, "T", Tc);
            q = 1.2 - 0.2 * q;
            prt(_putformat, "Q", q);
        }
        // Without a bracketing step that ended on a loop, the start volume is the caller's.
        if (found) Vc = 1 / rholoop;
    }
    if (Solve2(d2PdV2, dPdV, &Vc, 0, 9e9, eps * Vc, &Tc, 0.01, 9e9, eps * Tc, s2maxit, solve2))
        JMPERROR("qoreq", "%s", nopure);
    *V = Vc;
    *T = Tc;
    return P(Vc, Tc, x);
}

int azcusp(double* p, double* T, double* x) {
    setIaz(*p, *T, *x, 1, nullptr);
    azeqkey = 0;
    double Tc = *T, xc = *x;
    Secant sc(std::log(*p), eps);
    for (;;) {
        if (sc.i > maxit || testsig()) return 1;
        p_d = std::exp(sc.u);
        if (Solve2(azeq2, azeq3, &Tc, 0, 9e9, eps * Tc, &xc, 0, 1, eps * xc * (1 - xc), s2maxit,
                   solve2))
            return 2;
        double F = azeq1(Tc, xc);
        prt_(_putformat, "X", xc);
        prt(_putformat, "MS_f", F);
        if (!sc.step(F)) return 1;
        if (sc.converged(1)) break;
    }
    *p = std::exp(sc.u);
    *T = Tc;
    *x = xc;
    return 0;
}

int CorAxCorA(int critical_x, int critical_y, double* p, double* T, double* x, double* y) {
    typedef int (*PointSolver)(double*, double*, double*);
    PointSolver fx = critical_x ? solvecrit : solveaz;
    PointSolver fy = critical_y ? solvecrit : solveaz;
    // The second line keeps its own unknown from one evaluation to the next.
    double pc = *p, Tc = *T, xc = *x, yc = *y, p2 = *p, T2 = *T;
    double& outer = forT ? Tc : pc;
    Secant sc(outer, eps * outer);
    double F;
    for (;;) {
        if (sc.i > maxit || testsig()) return 1;
        outer = sc.u;
        if (fx(&pc, &Tc, &xc)) return 2;
        if (forT) {
            double Tt = Tc;
            if (fy(&p2, &Tt, &yc)) return 2;
            F = pc - p2;
        } else {
            double pt = pc;
            if (fy(&pt, &T2, &yc)) return 2;
            F = Tc - T2;
        }
        if (!sc.step(F)) return 1;
        if (sc.converged(1)) break;
    }
    *p = pc, *T = Tc, *x = xc, *y = yc;
    return 0;
}
