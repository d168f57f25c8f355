// qoreq_phase.cpp: two coexisting phases, the vapour pressure of a pure species, and the
// search for a further phase below or above a common tangent.
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <utility>

#include "gen/diff.h"
#include "gen/ground.h"
#include "gen/lineq.h"
#include "gen/qmin.h"
#include "gen/solve2.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorsys.h"

bool Secant::step(double F, double Fscale) {
    // Without a positive scale (a start at zero) every step would count as small.
    if (!std::isfinite(F) || !(e > 0)) return false;
    j++;
    if (F == Fprev && i > 0 && std::fabs(F) <= 64 * DBL_EPSILON * std::fabs(Fscale)) {
        // Rounding noise that repeats itself: no step could tell u from the root.
        s = 0;
        if (j < 1) j = 1;
        i++;
        return true;
    }
    if (F == Fprev) {
        s = -1.618 * s;
        // An unchanged residual says nothing about a root: it never counts as a small step.
        if (F != 0) j = -1;
    } else if (i < 2) {
        k = s / (Fprev - F);
        s = F * k;
    } else {
        k = ((s / (Fprev - F)) * s * s + k * e * e) / (s * s + e * e);
        s = F * k;
    }
    if (!std::isfinite(s)) return false;
    u += s;
    if (std::fabs(s) > e) j = -1;
    Fprev = F;
    i++;
    return true;
}

namespace {

// The common-tangent residuals of phases c[k] (root root[k]) at p, T: for k = 1..n-1 equal
// slopes E[2k-2] and phase k on the tangent at phase 0 E[2k-1]; g[k] the series of phase k.
void tangentresidual(int n, const int root[], const double c[], double p, double T, double E[4],
                     Taylor g[3]) {
    for (int k = 0; k < n; k++) g[k] = Gseries(root[k], p, T, c[k]);
    for (int k = 1; k < n; k++) {
        E[2 * k - 2] = g[k].c[1] - g[0].c[1];
        E[2 * k - 1] = g[k].c[0] - g[0].c[0] - g[0].c[1] * (c[k] - c[0]);
    }
}

double maxabs(const double* v, int m) {
    double r = 0;
    for (int i = 0; i < m; i++) r = std::fmax(r, std::fabs(v[i]));
    return r;
}

}  // namespace

bool polishtangent(int n, const int root[], double c[], double* p, double* T, int free) {
    if (!Exact || n < 2 || n > 3 || (n == 3) != (free != 0)) return false;
    const int m = 2 * (n - 1);  // equations and unknowns
    double cc[3], lp = *p, lT = *T, E[4], E0 = HUGE_VAL, last = HUGE_VAL;
    for (int k = 0; k < n; k++) cc[k] = c[k];
    double& u = free == 1 ? lp : lT;
    const double u0 = u;
    Taylor g[3];
    try {
        for (int it = 0; it < 6; it++) {
            tangentresidual(n, root, cc, lp, lT, E, g);
            if (it == 0) E0 = maxabs(E, m);
            double J[4][4] = {}, *rows[4] = {J[0], J[1], J[2], J[3]}, b[4], d[4];
            for (int k = 1; k < n; k++) {
                int r = 2 * k - 2;
                J[r][0] = -g[0].derivative(2);
                J[r][k] = g[k].derivative(2);
                J[r + 1][0] = -g[0].derivative(2) * (cc[k] - cc[0]);
                J[r + 1][k] = g[k].c[1] - g[0].c[1];
            }
            if (free) {
                // The column of p or T by central differences: no series runs across T.
                const Stencil& st = *centralStencil(1, 2);
                double h = 1e-6 * u, Em[4], Ep[4], keep = u;
                Taylor gs[3];
                u = keep - h;
                tangentresidual(n, root, cc, lp, lT, Em, gs);
                u = keep + h;
                tangentresidual(n, root, cc, lp, lT, Ep, gs);
                u = keep;
                for (int r = 0; r < m; r++) {
                    double f[3] = {Em[r], 0, Ep[r]};
                    J[r][3] = applyStencil(st, f, h);
                }
            }
            for (int r = 0; r < m; r++) b[r] = -E[r];
            // The unknowns: the compositions, then u in column 3 (three phases only).
            if (GJlineq(0, m, rows, b, d)) break;
            double size = 0;
            for (int k = 0; k < n; k++)
                size = std::fmax(size, std::fabs(d[k]) / (cc[k] * (1 - cc[k])));
            if (free) size = std::fmax(size, std::fabs(d[3]) / u);
            if (!(size < last)) break;
            last = size;
            for (int k = 0; k < n; k++) cc[k] += d[k];
            if (free) u += d[3];
            if (size < 1e-15) break;
        }
        tangentresidual(n, root, cc, lp, lT, E, g);
    } catch (const JumpError&) {
        return false;  // a phase lost on the way: the solver's point stands
    }
    if (!(maxabs(E, m) <= E0)) return false;
    for (int k = 0; k < n; k++) {
        double gap = HUGE_VAL;
        for (int j = 0; j < n; j++)
            if (j != k) gap = std::fmin(gap, std::fabs(c[j] - c[k]));
        if (!(std::fabs(cc[k] - c[k]) <= 1e-3 * gap)) return false;
    }
    if (free && !(std::fabs(u - u0) <= 1e-6 * u0)) return false;
    for (int k = 0; k < n; k++) c[k] = cc[k];
    *p = lp, *T = lT;
    return true;
}

int phaseequilibrium(double p, double T, double* x, double* y) {
    double xc = *x, yc = *y;
    // The step scale x(1 - x) eps has no meaning outside the unit interval.
    if (!(xc > 0 && xc < 1 && yc > 0 && yc < 1)) return 1;
    p_d = p;
    T_d = T;
    if (Solve2(eq1, eq2, &xc, Eps.xlo, Eps.xhi, Xeps(xc), &yc, Eps.xlo, Eps.xhi, Xeps(yc), s2maxit,
               solve2))
        return 1;
    if (Exact) {
        const int root[2] = {I.x, I.y};
        double c[2] = {xc, yc};
        if (polishtangent(2, root, c, &p_d, &T_d, 0)) xc = c[0], yc = c[1];
    }
    if (sort == 1 && XisX(xc, yc, 4)) return 2;
    double cx = d2Gdx2(p_d, T_d, xc), cy = d2Gdx2(p_d, T_d, yc);
    if (!(cx >= 0 && cy >= 0)) {
        prt("UNSTABLE");
        if (stable > 0) return 3;
    } else if (stable == -1) {
        return 4;
    }
    *x = xc;
    *y = yc;
    return 0;
}

int VLE(double* p, double* T, double x) {
    double pp = *p, TT = *T;
    double& u = forT ? pp : TT;
    Secant sc(u, eps * u);
    for (;;) {
        if (sc.i > maxit || testsig()) return 2;
        if (forT ? !(sc.u >= 0) : !(sc.u >= minT)) return 2;
        u = sc.u;
        nv = allG(gs, vs, pp, TT, x);
        if (nv < 2 || I.x < 0 || I.xx < 0 || I.x >= nv || I.xx >= nv) return 1;
        if (!sc.step(gs[I.xx] - gs[I.x])) return 2;
        if (sc.converged(0)) break;
    }
    u = sc.u;
    *p = pp;
    *T = TT;
    return 0;
}

namespace {

// Height of root `root` above the tangent at u.
double height(int root, double p, double T, double u) {
    return G(root, p, T, u) - (tang.G + (u - tang.x) * tang.slope);
}

bool inrange(double u) { return u >= Eps.xlo && u <= Eps.xhi; }

}  // namespace

int findbump(int root, double* z, double p, double T, int count) {
    if (bump == 0) {
        // Where the slope of the phase equals the slope of the tangent.
        Secant sc(*z, Xeps(*z));
        for (;;) {
            if (sc.i > count || testsig()) return 1;
            if (!inrange(sc.u)) {
                *z = sc.u;
                return 2;
            }
            double Gz, dG = dGdx(root, &Gz, p, T, sc.u);
            if (!sc.step(dG - tang.slope, std::fabs(dG) + std::fabs(tang.slope))) return 1;
            if (sc.converged(1)) break;
        }
        *z = sc.u;
        return 0;
    }
    if (bump < 0) {
        if (*z > 2 * Eps.d[6] && *z < 1 - 2 * Eps.d[6])
            MYERROR(0, "qoreq", "bump<0 and x=%g not close to 0 or 1", *z);
        *z = *z < 0.5 ? Eps.xlo : Eps.xhi;
        return 0;
    }
    // A parabola through three heights, without derivatives.
    double g = *z * (1 - *z) * std::sqrt(eps);
    int m = 9 / (bump * bump) + 2;
    bracket t[3] = {{*z - m * g, 0, 0}, {*z, 0, 0}, {*z + m * g, 0, 0}};
    for (int j = 0;; j++) {
        for (auto& b : t) {
            if (b.count) continue;
            *z = b.x;
            if (j > (bump + 1LL) * count || testsig()) return 1;
            if (!inrange(b.x)) return 2;
            b.f = height(root, p, T, b.x);
            b.count = 1;
        }
        double d = qmin_end(z, t, j % bump);
        if (!std::isfinite(*z) || !(d >= 0)) return 1;
        if (d <= g) return 0;
    }
}

void resettang(double p, double T, int count, double x, double y, double z, double w) {
    if (count < 2 || count > 4) {
        MYERROR(2, "qoreq", "internal");
        return;
    }
    std::pair<int, double> ph[4] = {{I.x, x}, {I.y, y}, {I.z, z}, {I.w, w}};
    for (bool swapped = true; swapped;) {
        swapped = false;
        for (int i = 1; i < count; i++)
            if (ph[i].second < ph[i - 1].second) {
                std::swap(ph[i], ph[i - 1]);
                swapped = true;
            }
    }
    const auto& F = ph[0];
    const auto& L = ph[count - 1];
    double GF = G(F.first, p, T, F.second), GL = G(L.first, p, T, L.second);
    tang.slope = (GL - GF) / (L.second - F.second);
    tang.G = x == F.second ? GF : x == L.second ? GL : G(I.x, p, T, x);
    tang.x = x;
}
