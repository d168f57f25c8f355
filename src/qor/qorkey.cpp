// qorkey.cpp: the key dispatcher. It turns the value of key into one action and tells the
// main loop what to do next; the computations themselves live in the solver modules.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "gen/minimize.h"

#include "gen/draw.h"
#include "gen/drawplus.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qor01.h"
#include "qor/qordiagram.h"
#include "qor/qoreq.h"
#include "qor/qorfunc.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"
#include "qor/qorimg.h"
#include "qor/qorpt.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

namespace {

// Key flags that the current diagram does not admit: composition diagrams take line keys only,
// the p-T projection no point that needs a solved model parameter.
bool illegalfordiagram(int flags) {
    if (!flags) return false;
    if (diagram == 0 || diagram == 1) return (flags & KeyClass) != 0;
    if (diagram == 2) return (flags & KeySolved) != 0;
    return false;
}

void restore() { key = oldkey; }

double dummy;  // a place for what a solver returns and a key does not need

// Key 6 at a mixture composition: the azeotrope, then its sign from the second composition
// derivative D2 and the p or T derivative D1 of the difference between the two phases. Along
// the azeotrope the pressure has a maximum where D2 and D1 = dG/dp (the volume difference)
// have the same sign, the temperature a maximum where D2 and D1 = dG/dT (minus the entropy
// difference) have the same sign. A positive azeotrope is one of maximum pressure and minimum
// temperature: the same product D2 D1 means opposite signs in p and in T.
int key6() {
    double lp = p, lT = T, lx = x;
    if (solveaz(&lp, &lT, &lx)) return -1;
    int nroots = alld2Gdx2(gs, vs, lp, lT, lx);
    double D2 = gs[I.xx] - gs[I.x];
    color(10);
    for (int which = 0; which < 2; which++) {
        double G0[5];
        int m = alldGdpTx(gs, G0, vs, lp, lT, lx, which);
        double D1 = gs[I.xx] - gs[I.x];
        double maximum = which ? -D2 * D1 : D2 * D1;  // > 0: a pressure maximum
        if (m != nroots || m < 2 || D2 * D1 == 0)
            prt_("cannot determine sign of");
        else
            prt_(maximum > 0 ? "POSITIVE" : "NEGATIVE");
        prt(" azeotrope in %c", which ? 'T' : 'p');
    }
    p = lp, T = lT, x = lx;
    return 0;
}

// Key 22: the extremum of the critical line in the unknown of the two, p or T: a secant on
// the slope dU/dG of the unknown U against the given G (in exact mode the slope of the line
// itself, else a difference of neighbouring critical points). The values of U near the extremum
// differ by less than the tolerance of the critical points, so comparing them lands anywhere
// in a wide flat; the slope changes sign there.
int key22() {
    double lp = p, lT = T, lx = x;
    double& given = forT ? lT : lp;
    double& unknown = forT ? lp : lT;
    double s = stable == 2 ? -1 : 1;
    // The slope is a difference of solutions, each as precise as eps: they are solved a
    // hundred times more precisely where that converges (eps is restored however the search
    // ends).
    struct Tighter {
        double eps0 = eps;
        Tighter() { eps *= 0.01; }
        ~Tighter() { eps = eps0; }
    } tighter;
    auto solve = [&](double* cp, double* cT, double* cx) {
        if (solvecrit(cp, cT, cx) == 0) return 0;
        eps = tighter.eps0;
        int r = solvecrit(cp, cT, cx);
        eps = 0.01 * tighter.eps0;
        return r;
    };
    const double d = 3e-4;
    if (solve(&lp, &lT, &lx)) return -1;
    double mx = 0;  // dx/dG along the line, for the starts of the next points
    // The slope at the current point, from the points at G (1 -+ d), each started on the line's
    // tangent; the current point stays.
    auto slope = [&](double* m) {
        double G = given, U = unknown, X = lx, dG = d * G, Um = 0, Xm = 0;
        for (int k = -1; k <= 1; k += 2) {
            double cp = lp, cT = lT, cx = k < 0 ? X - mx * dG : 2 * X - Xm;
            double& cu = forT ? cp : cT;
            (forT ? cT : cp) = G + k * dG;
            cu = k < 0 ? U - *m * dG : 2 * U - Um;
            if (solve(&cp, &cT, &cx)) return false;
            if (k < 0) {
                Um = cu, Xm = cx;
            } else {
                *m = (cu - Um) / (2 * dG);
                mx = (cx - Xm) / (2 * dG);
            }
        }
        given = G, unknown = U, lx = X;
        return std::isfinite(*m) && std::isfinite(mx);
    };
    // In exact mode the slope of the line itself, as implicit functions of the conditions:
    // along the line d2G/dx2 = 0, whose x-derivative d3G/dx3 is zero there, so that
    // dT/dp = -(d/dp d2G/dx2) / (d/dT d2G/dx2) at fixed x; dx follows from d3G/dx3 = 0 with
    // d4G/dx4. No neighbouring critical point is solved.
    auto exactslope = [&](double* m) {
        double D[4];
        dGxxdpT(lp, lT, lx, D);
        double F2x = d4Gdx4(lp, lT, lx);
        // The steps of p and T along the line per unit step of the given one.
        double dp = forT ? -D[1] / D[0] : 1, dT = forT ? 1 : -D[0] / D[1];
        *m = forT ? dp : dT;
        mx = -(D[2] * dp + D[3] * dT) / F2x;
        return std::isfinite(*m) && std::isfinite(mx);
    };
    auto lineslope = [&](double* m) { return Exact ? exactslope(m) : slope(m); };
    double G0 = given, m0 = 0;
    if (!lineslope(&m0)) return -1;
    // Secant steps until the slope changes sign, then regula falsi (Illinois) inside that
    // bracket, which the noise of the slopes cannot make diverge.
    double step = (s * m0 > 0 ? -1 : 1) * 1e-3 * std::fabs(G0);
    bool bracket = false;
    double Ga = 0, ma = 0;  // the end of the bracket opposite to the newest point
    int side = 0;
    for (int it = 0;; it++) {
        if (it > maxit || testsig()) {
            MYERROR(0, "qorkey", "no extremum of the critical line found");
            return -1;
        }
        if (!bracket) {
            // At most 5% of G, and 0.02 in x, at a time.
            double most = std::fmin(0.05 * std::fabs(G0), 0.02 / std::fmax(std::fabs(mx), 1e-30));
            step = std::fmax(-most, std::fmin(most, step));
        }
        double U0 = unknown, X0 = lx;
        given = G0 + step;
        unknown = U0 + m0 * step;
        lx = X0 + mx * step;
        if (solve(&lp, &lT, &lx)) return -1;
        double m1 = m0;
        if (!lineslope(&m1)) return -1;
        color(13);
        prt("#####   p=%g   T=%g   dx=%g  #####", lp, lT, lx - X0);
        color(15);
        // Steps of G below 1e-6 move U by a fraction 1e-12 of its curvature: below the
        // precision of the points.
        double tol = std::fmax(0.3 * eps, 1e-6) * std::fabs(given);
        if (!bracket && (m1 > 0) != (m0 > 0)) bracket = true, Ga = G0, ma = m0;
        double G1 = given;
        if (bracket) {
            if ((m1 > 0) == (ma > 0)) {
                Ga = G0, ma = m0;  // the new point replaces the end on its side
                side = 0;
            } else if (++side >= 2) {
                ma /= 2;  // the same end kept twice: Illinois
            }
            if (std::fabs(G1 - Ga) <= tol) break;
            step = -m1 * (G1 - Ga) / (m1 - ma);
        } else {
            if (std::fabs(step) <= tol) break;
            step = m1 == m0 ? -step : -m1 * step / (m1 - m0);
        }
        G0 = G1, m0 = m1;
    }
    T = lT, p = lp, x = lx;
    return 0;
}

// The window for the viewer. false without a display (gr is then 0).
bool viewergraphics() { return startgraphics(9, 75); }

// Key -55 without a window (in batch mode, or when no display can be opened): the picture is
// drawn once into the file that picturename() names, at the size of the window.
void viewerpicture() {
    // Checked before the picture file is begun, so that a failure leaves no file behind.
    errno = 0;
    long points = respoints(resfile);
    if (points == -1) {
        MYERROR(1, "qorkey", "no res-file \"%s\": %s", resfile ? resfile : "",
                strerror(errno ? errno : ENOENT));
        return;
    }
    if (points == 0) {
        MYERROR(1, "qorkey", "no points in the res-file \"%s\": no picture drawn",
                resfile ? resfile : "");
        return;
    }
    std::string name = picturename();
    WindowGeometry g = windowgeometry(xwindowhints.geometry, 8192, 8192);
    int n = qorptredfile(name.c_str(), g.width, g.height);
    if (n > 0) prt("%d points drawn into \"%s\"", n, name.c_str());
}

// Keys 4 and 10 take the state as it stands: it must be one the equation of state can hold,
// with a composition in [0, 1], a positive temperature and, for key 4 (atp), a volume root at
// p; key 10 needs a positive volume. false after a report of what is wrong.
bool pointstate(bool atp) {
    const char* bad = nullptr;
    if (!(x >= 0 && x <= 1))
        bad = "x outside [0,1]";
    else if (!(T > 0) || !std::isfinite(T))
        bad = "T not positive";
    else if (atp && !std::isfinite(p))
        bad = "p not a number";
    else if (!atp && !(vs[0] > 0 && std::isfinite(vs[0])))
        bad = "V not positive";
    if (bad) {
        prt("%s: x=%g T=%g p=%g V=%g", bad, x, T / crit.T, p / crit.p, vs[0] / crit.V);
        return false;
    }
    if (atp) {
        double g[5], v[5];
        int n = allG(g, v, p, T, x);
        bool any = false;
        for (int i = 0; i < n; i++)
            any = any || (v[i] > 0 && std::isfinite(v[i]) && std::isfinite(g[i]));
        if (!any) {
            prt("no volume root at p=%g T=%g x=%g", p / crit.p, T / crit.T, x);
            return false;
        }
    }
    return true;
}

// Key 33: the critical point of a pure species becomes the reference of the reduced units.
int key33() {
    if (x != 0 && x != 1) {
        MYERROR(1, "qorkey", "must x=0 or 1");
        return -1;
    }
    p = pcrit(vs, &T, x, minpar);
    ref.p = p;
    ref.V = vs[0];
    ref.T = T;
    if (red) crit = ref;
    color(13);
    putline('#', 42);
    prt("(ref.p,ref.T,ref.V) set to CP of species %.0f%s", 2 - x,
        red ? "" : " select red=1 to use it as the reference!");
    putline('#', 42);
    key = 3;
    return 0;
}

// Key 24: the point where d2G/dx2, d3G/dx3 and d4G/dx4 vanish together, by minimizing their
// scaled squares over p, T and x, then solving the three equations from there: the sum of
// squares is flat at its zero, so the minimum alone places the point only to about the
// square root of the tolerance. The minimizer's point stands when the solve fails.
int key24() {
    double v[3] = {std::pow(p, 1 / pexp), T, x};
    prtc('\n');
    header("       p           T           x       sqrt(sum deriv^2)");
    ffmin = 9e9;
    int r = Minimize(minkey, 3, v, ff24, 20 * maxit, eps, std::pow(prec, 0.15),
                     std::pow((double)minpar, 3));
    color(13);
    prt("Minimize ret code=%d", r);
    color(15);
    p = std::pow(v[0], pexp), T = v[1], x = v[2];
    // An unknown method has moved nothing: its point is no minimum to start from.
    if (strcmp(MinimizeName(minkey), "none") && refine24(&p, &T, &x)) {
        // Unrefined, only a minimum near zero is the point; a larger one is where the search
        // got stuck, and storing it would report a point that does not exist.
        double s = std::sqrt(ff24(v));
        if (!(s < 10 * std::sqrt(eps))) {
            prt("key 24: no point found, the smallest sqrt(sum deriv^2) is %g", s);
            return -1;
        }
        prt("key 24: the equations not solved, the minimum stands");
    }
    return 0;
}

// Keys 28 and 29: the solved parameter moves until the azeotropic (28) or critical (29) line
// through the end point has a zero slope dT/dp there.
int key2829() {
    if (key == 28) setIaz(p, T, x, 1, vs);
    clearforT();
    int (*S)(double*, double*, double*) = key == 29 ? solvecrit : solveaz;
    double lp = p, lT = T, lx = x, ly = y;
    double f0 = 0, d = *addrtosolve * deps * eps, h = 2 * std::pow(prec, 1.0 / 3);
    if (d == 0) d = deps * eps;
    for (int it = 0;; it++) {
        if (it > 4 * maxit) {
            MYERROR(0, "qorkey", "parameter secant: no convergence in %d steps", it);
            return -1;
        }
        if (Solve89(key == 29, &lp, &lT, &lx, &ly)) return -1;
        double Pm = lp - h, Tm = lT, xm = lx, Pp = lp + h, Tp = lT, xp = lx;
        if (S(&Pm, &Tm, &xm) || S(&Pp, &Tp, &xp)) return -1;
        if (!nextglobsecant(addrtosolve, (Tp - Tm) / h, &f0, &d, deps * eps)) break;
    }
    // The end point at the parameter stored, which the secant has moved once more.
    if (Solve89(key == 29, &lp, &lT, &lx, &ly)) return -1;
    p = lp, T = lT, x = lx, y = ly;
    return 0;
}

// Ends the program after the image is saved: keys -99 and -9.
[[noreturn]] void saveandexit() {
    writeimage(1);
    color(7);
    closegraph();
    closeexit(0);
}

}  // namespace

int SwitchKey() {
    int flags = keystat(key);
    if (flags) {
        if (illegalfordiagram(flags)) {
            MYERROR(0, "qorkey", "illegal key for diagram=%d", diagram);
            return 1;
        }
        if (diagram == 0) forT = key == 5 ? 1 : 0;
        if (diagram == 1) forT = key == 5 ? 0 : 1;
    }

    switch (key) {
    case 0:
    case 1: {
        int next = qor01(&p, &T, trace);
        if (next == 0) return 1;
        keybackto01 = key;
        key = next;
        color(15);
        prt(_putformat, "key", (double)key);
        snprintf(qor01info, sizeof qor01info, "%c (%d)", 6, key);
        return 2;
    }
    case -99:
        imgopen("exit.img", "wb");
        restore();
        saveandexit();
    case -77:
        fputc('\a', stderr);
        restore();
        return 1;
    case -66:
        restore();
        prtexec();
        keylist();
        return 1;  // a listing, not a point: nothing goes to the res-file
    case -29:
    case -20:
        imgopen(key == -29 ? "eol.img" : "bol.img", "rb");
        readimage(1);
        return 1;
    case -55:
        // A batch run has nobody to look at a window or to answer its keys.
        if (batchmode || !viewergraphics()) {
            if (!batchmode) prt("cannot start graphics, using gr=0");
            viewerpicture();
        } else {
            qorptred();
            stopgraph(0);
        }
        restore();
        return 1;
    case -33:
    case -3: readres(key == -33); return 1;
    case -22: pophistory(0, 1); return 1;
    case -19: {
        int t = solve;
        solve = trace;
        trace = t;
        restore();
        return 1;
    }
    case -13:
    case -10:
        write2res(p, T, &Ttvp);
        restore();
        return 1;
    case -12:
    case -11:
        pline = 0;
        q = 1;
        write2res(p, T, &Ttvp);
        restore();
        return 1;
    case -9:
        restore();
        openimg(1);
        saveandexit();
    case -8:
    case -7:
    case -6:
    case -5:
        stopgraph(1);
        spawnkey(key);
        pline = 0;
        q = 1;
        write2res(p, T, &Ttvp);
        restore();
        return 1;
    case -4:
        shell();
        restore();
        return 1;
    case -2:
        openimg(0);
        readimage(1);
        return 1;
    case -1:
        restore();
        openimg(1);
        writeimage(1);
        return 1;
    case 2: {
        double lp = p, lT = T, lx = x;
        if (solvecrit(&lp, &lT, &lx)) return -1;
        p = lp, T = lT, x = lx;
        return 0;
    }
    case 3:
        if (x == 0 || x == 1) {
            p = pcrit(vs, &T, x, minpar);
            return 0;
        }
        if (critaz(vs, &T, &x, p)) return -1;
        p = P(vs[0], T, x);
        return 0;
    case 33: return key33();
    case 4: return pointstate(true) ? 0 : -1;  // the current state counts as a computed point
    case 5: return phaseequilibrium(p, T, &x, &y) ? -1 : 0;
    case 6:
        setIaz(p, T, x, 1, vs);
        if (x == 0 || x == 1) return VLE(&p, &T, x) ? -1 : 0;
        return key6();
    case 7: return triplepoint(&p, &T, &x, &y, &z) ? -1 : 0;
    case 8:
        setIaz(p, T, x, 1, vs);
        if (x == 0 || x == 1) return azendvle(&p, &T, x) ? -1 : 0;
        return Solve89(0, &p, &T, &x, &y) ? -1 : 0;
    case 9: return Solve89(1, &p, &T, &x, &y) ? -1 : 0;
    case 10: {
        if (!pointstate(false)) return -1;
        double P1 = Pd(vs[0], T, x), P0 = P(vs[0], T, x);
        if (!std::isfinite(P0)) {
            prt("no pressure at V=%g T=%g x=%g", vs[0] / crit.V, T / crit.T, x);
            return -1;
        }
        prt("P=%-.12g  -dA/dV=%-.12g  rel.err=%g", P0, P1, (P1 - P0) / P0);
        p = P0;
        return 0;
    }
    case 11: restore(); return 1;
    case 12: return key12(&p, &T, &x) ? -1 : 0;
    case 14: return key14(&p, &T, &x) ? -1 : 0;
    case 16: return key16(&x, &y, &T, &p) ? -1 : 0;
    case 18:
    case 19: return doubleendpoint(key == 19, &p, &T, &x, &y, &dummy, &dummy) ? -1 : 0;
    case 21:
        if (x != 0) {
            MYERROR(1, "qorkey", "must x=0");
            return 1;
        }
        if (key21(vs, &T, &p)) prt("Minimize has not converged");
        return 1;
    case 23: return key23(&p, &T, x) ? -1 : 0;
    case 24: return key24();
    case 26: return key26(x, vs, &T, &p) ? -1 : 0;
    case 27: return doubleendpoint(2, &p, &T, &x, &w, &y, &z) ? -1 : 0;
    case 28:
    case 29: return key2829();
    case 36: return crazendpoint(&p, vs, &T, &x, &y) ? -1 : 0;
    case 15: return solvecritglob(p, T, &x) ? -1 : 0;
    case 25: return quintuplepoint(&T, &p, &x, &y, &z, &w, &aux) ? -1 : 0;
    case 32: return key32(&p, &T, &x, &y) ? -1 : 0;
    case 37: return doublepureazp(&p, &T, x) ? -1 : 0;
    case 43: return critazcusp(vs, &p, &T, &x) ? -1 : 0;
    case 44: return azsaddlepoint(&p, &T, &x) ? -1 : 0;
    case 46: return pureazcusp(&p, &T, x) ? -1 : 0;
    case 48: return azcuspendp(&p, &T, &x, &y) ? -1 : 0;
    case 49: return doubleazcusp(&p, &T, &x) ? -1 : 0;
    case 38:
    case 39: return quadrupleendpoint(key == 39, &p, &T, &x, &y, &z) ? -1 : 0;
    case 61: return DCA_EE(&p, &T, &x, &y, &z) ? -1 : 0;
    case 64: return tricriticleendpoint(&p, &T, &x, &y) ? -1 : 0;
    case 66: return CAEE(&p, vs, &T, &x, &y, &z) ? -1 : 0;
    case 68:
    case 69: return doubleendend(key == 69, &p, &T, &x, &y, &z) ? -1 : 0;
    case 70:
    case 71:
    case 72:
    case 73: return CorAeqCorA((key - 70) & 2, key & 1, &p, &T, &x, &y) ? -1 : 0;
    case 13:
        // key13 leaves key at 13 when it cannot compute (not a pure species): a failure.
        // Success makes key 3, which refines the point numerically next time.
        key = key13(&vs[0], &p, &T, x);
        return key == 13 ? -1 : 0;
    case 17: return quadruplepoint(&p, &T, &x, &y, &z, &w) ? -1 : 0;
    case 20: key = key20(vs[0], T); return 1;
    case 22: return key22();
    case 34: return azcusp(&p, &T, &x) ? -1 : 0;
    case 80:
    case 81:
    case 82:
    case 83: return CorAxCorA(key & 2, key & 1, &p, &T, &x, &y) ? -1 : 0;
    case 99:
        help();
        restore();
        return 1;
    case 90: return key90() ? -1 : 1;
    case 100: p2gnu(T); return 1;
    case 101: excess2gnu(p, T); return 1;
    default: break;
    }
    MYERROR(0, "qorkey", "key=%d undefined", key);
    return 1;
}
