// cubic.cpp: Helmholtz energy and pressure of a binary mixture with a cubic equation of state.
#include "qor/cubic/cubic.h"

#include <cmath>

#include "gen/func.h"
#include "gen/ground.h"
#include "qor/qorsys.h"

double eps1 = 0, eps2 = 0, sX = 1, axes1 = 1, axes2 = 1;
const char* bodyinfo[2] = {"van der Waals", "linear"};

unsigned long Pcount = 0;

MixConst mixconst = {0.5235987755982988, 2, 0.5235987755982988, 0.5235987755982988,
                     2 * 0.5235987755982988};

// Critical constants of a species with a = 1, s = 1 (pure numbers, set once).
static double vdw_Vc, vdw_Tc, vdw_pc;
static double rk_Vc, rk_Tc, rk_pc;

// The critical constants are pure numbers: computed once, never changed afterwards.
static void critconst() {
    // Zero marks constants not yet computed; the critical pressure is positive once set, and pi6
    // never changes, so each set is computed only once.
    if (rk_pc == 0) {
        // For Redlich-Kwong, c is the cube root of 2 and K = c^2 + c + 1; the critical volume is K
        // times the co-volume pi6.
        double c = std::cbrt(2.0), K = c * c + c + 1;
        rk_Vc = K * mixconst.pi6;
        rk_Tc = sqr((1 + c) / K) * std::pow(mixconst.pi6, -2.0 / 3);
        rk_pc = 1 / (K * K * (1 + c)) * std::pow(mixconst.pi6, -5.0 / 3);
    }
    if (vdw_pc == 0) {
        // For van der Waals with a = 1 and b = pi6: Vc = 3b, Tc = 8/(27b), pc = 1/(27b^2).
        vdw_Vc = 3 * mixconst.pi6;
        vdw_Tc = 8 / (27 * mixconst.pi6);
        vdw_pc = 1 / (27 * mixconst.pi6 * mixconst.pi6);
    }
}

void setconst() {
    MixConst& k = mixconst;
    k.a12 = 2 * aX * std::sqrt(a1 * a2);
    k.pi6 = 0.5235987755982988;
    k.b1 = k.pi6 * cub(s1);
    k.b2 = k.pi6 * cub(s2);
    // An unknown equation of state falls back to van der Waals.
    if (body1 != 1 && body1 != 2) {
        MYERROR(1, "cubic", "bad EOS (body1=%d), use 1,2", body1);
        body1 = 1;
    }
    bodyinfo[0] = body1 == 1 ? "van der Waals" : "Redlich-Kwong";
    switch (body2) {
    case 1: bodyinfo[1] = "linear"; break;
    case 2:
        bodyinfo[1] = "quadr/aritm";
        // With epsX = 1, b12 = b1 + b2, and x1^2 b1 + x1 x2 (b1 + b2) + x2^2 b2 equals the linear
        // rule x1 b1 + x2 b2 whenever x1 + x2 = 1.
        k.b12 = (k.b1 + k.b2) * epsX;
        break;
    case 3: bodyinfo[1] = "additive diam"; break;
    case 4:
        bodyinfo[1] = "quadr/geom";
        k.b12 = 2 * std::sqrt(k.b1 * k.b2) * epsX;
        break;
    default:
        MYERROR(1, "cubic", "bad mixing rule (body2=%d), use 1,2,3,4", body2);
        body2 = 1;
        bodyinfo[1] = "linear";
    }
    // key13 and key20 also call critconst, so they work even before setconst has run.
    critconst();
}

void belowcovolume(const char* where) { JMPERROR("cubic", "V<b in %s", where); }

double A(double V, double T, double x) { return helmholtz<double>(V, T, x); }
double P(double V, double T, double x) { return pressure<double>(V, T, x); }
// The co-volume depends only on composition, so T is ignored.
double minimumV(double, double x) { return bmixrule<double>(x, 1 - x); }

int key13(double* Vc, double* pc, double* Tc, double x) {
    double a, s;
    if (x == 1) {
        a = a1;
        s = s1;
    } else if (x == 0) {
        a = a2;
        s = s2;
    } else {
        MYERROR(0, "cubic", "must x==0 or x==1");
        return 13;
    }
    critconst();
    // The constants scale from a = s = 1: Vc with s^3, and Tc with a/s^3 (van der Waals) or its
    // 2/3 power (Redlich-Kwong).
    double c = cub(s), u = a / c;
    if (body1 == 2) {
        double w = std::pow(u, 2.0 / 3);
        *Vc = rk_Vc * c;
        *Tc = rk_Tc * w;
        *pc = rk_pc * w / c;
    } else {
        *Vc = vdw_Vc * c;
        *Tc = vdw_Tc * u;
        *pc = vdw_pc * u / c;
    }
    return 3;
}

int key20(double Vc, double Tc) {
    if (s1 != 1 || a1 != 1) {
        MYERROR(1, "cubic", "key=20 requires s1=1, a1=1");
        return 1;
    }
    critconst();
    double c;
    if (body1 == 2) {
        c = Vc / rk_Vc;
        // This inverts key13's scaling for species 2: Tc = rk_Tc (a/c)^(2/3) gives a = c
        // (Tc/rk_Tc)^1.5.
        a2 = std::pow(Tc / rk_Tc, 1.5) * c;
    } else {
        c = Vc / vdw_Vc;
        a2 = Tc * c / vdw_Tc;
    }
    s2 = std::cbrt(c);
    prt("NEW: s2=%.9f a2=%.9f set to reach given Tc Vc", s2, a2);
    // Recomputes b2 and the cross terms from the new s2 and a2.
    setconst();
    return 0;
}
