// qorkey.cpp: the key dispatcher. It turns the value of key into one action and tells the
// main loop what to do next; the computations themselves live in the solver modules.
#include <cmath>
#include <cstdio>

#include "gen/minimize.h"

#include "gen/draw.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorfunc.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"
#include "qor/qorimg.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

namespace {

// Key flags that the current diagram does not admit: composition diagrams take line keys only,
// the p-T projection no point that needs a solved model parameter.
bool illegalfordiagram(int flags) {
    if (!flags) return false;
    if (diagram == 0 || diagram == 1) return (flags & 0x60) != 0;
    if (diagram == 2) return (flags & 0x20) != 0;
    return false;
}

void restore() { key = oldkey; }

double dummy;  // a place for what a solver returns and a key does not need

// Key 6 at a mixture composition: the azeotrope, then whether it is a pressure or temperature
// maximum or minimum, from the signs of the second composition derivative and of the p or T
// derivative of the difference between the two phases.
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
        if (m != nroots || m < 2 || D2 * D1 == 0)
            prt_("cannot determine sign of");
        else
            prt_(D2 * D1 > 0 ? "NEGATIVE" : "POSITIVE");
        prt(" azeotrope in %c", which ? 'T' : 'p');
    }
    p = lp, T = lT, x = lx;
    return 0;
}

// Key 22: the extremum of the critical line in the unknown of the two, p or T, by a search
// that widens its step after an improvement and narrows and turns it after a worse trial.
int key22() {
    double lp = p, lT = T;
    double& given = forT ? lT : lp;
    double& unknown = forT ? lp : lT;
    double h = deps * eps * given;
    double s = stable == 2 ? -1 : 1;
    double base = given;
    if (solvecrit(&lp, &lT, &x)) return -1;
    double best = s * unknown;
    // The search ends on |h| against |given|: with the given value negative, the comparison
    // with given itself would never stop it. The trial count keeps it finite regardless.
    for (int trial = 0; trial < 5 || (std::fabs(h) > 0.3 * eps * std::fabs(given) && trial < 1000);
         trial++) {
        given = base + h;
        if (solvecrit(&lp, &lT, &x)) return -1;
        if (s * unknown < best) {
            best = s * unknown;
            base = given;
            h = -2.6 * h;
        } else {
            h = -0.7 * h;
        }
        color(13);
        prt("#####   p=%g   T=%g   dx=%g  #####", lp, lT, h);
        color(15);
        if (testsig()) break;
    }
    T = lT, p = lp;
    return 0;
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
// scaled squares over p, T and x; the result stands whatever the minimizer reports.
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
    case -99:
        img = fopen("exit.img", "wb");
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
        return 0;
    case -29:
    case -20:
        img = fopen(key == -29 ? "eol.img" : "bol.img", "rb");
        readimage(1);
        return 1;
    case -22:
        pophistory(0, 1);
        return 1;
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
    case 33:
        return key33();
    case 4:
        return 0;  // the current state counts as a computed point
    case 5:
        return phaseequilibrium(p, T, &x, &y) ? -1 : 0;
    case 6:
        setIaz(p, T, x, 1, vs);
        if (x == 0 || x == 1) return VLE(&p, &T, x) ? -1 : 0;
        return key6();
    case 7:
        return triplepoint(&p, &T, &x, &y, &z) ? -1 : 0;
    case 8:
        setIaz(p, T, x, 1, vs);
        if (x == 0 || x == 1) return azendvle(&p, &T, x) ? -1 : 0;
        return Solve89(0, &p, &T, &x, &y) ? -1 : 0;
    case 9:
        return Solve89(1, &p, &T, &x, &y) ? -1 : 0;
    case 10: {
        double P1 = Pd(vs[0], T, x), P0 = P(vs[0], T, x);
        prt("P=%-.12g  -dA/dV=%-.12g  rel.err=%g", P0, P1, (P1 - P0) / P0);
        p = P0;
        return 0;
    }
    case 11:
        restore();
        return 1;
    case 12:
        return key12(&p, &T, &x) ? -1 : 0;
    case 14:
        return key14(&p, &T, &x) ? -1 : 0;
    case 16:
        return key16(&x, &y, &T, &p) ? -1 : 0;
    case 18:
    case 19:
        return doubleendpoint(key == 19, &p, &T, &x, &y, &dummy, &dummy) ? -1 : 0;
    case 21:
        if (x != 0) {
            MYERROR(1, "qorkey", "must x=0");
            return 1;
        }
        if (key21(vs, &T, &p)) prt("Minimize has not converged");
        return 1;
    case 23:
        return key23(&p, &T, x) ? -1 : 0;
    case 24:
        return key24();
    case 26:
        return key26(x, vs, &T, &p) ? -1 : 0;
    case 27:
        return doubleendpoint(2, &p, &T, &x, &w, &y, &z) ? -1 : 0;
    case 28:
    case 29:
        return key2829();
    case 38:
    case 39:
        return quadrupleendpoint(key == 39, &p, &T, &x, &y, &z) ? -1 : 0;
    case 13:
        key = key13(&vs[0], &p, &T, x);
        return key == 13 ? 0 : 1;
    case 17:
        return quadruplepoint(&p, &T, &x, &y, &z, &w) ? -1 : 0;
    case 20:
        key = key20(vs[0], T);
        return 1;
    case 22:
        return key22();
    case 34:
        return azcusp(&p, &T, &x) ? -1 : 0;
    case 80:
    case 81:
    case 82:
    case 83:
        return CorAxCorA(key & 2, key & 1, &p, &T, &x, &y) ? -1 : 0;
    case 99:
        help();
        restore();
        return 1;
    case 100:
        p2gnu(T);
        return 1;
    case 101:
        excess2gnu(p, T);
        return 1;
    default:
        break;
    }
    MYERROR(0, "qorkey", "key=%d undefined", key);
    return 1;
}
