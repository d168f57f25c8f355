// cubic.h: the cubic equation of state (van der Waals, Redlich-Kwong) with four mixing rules
// for the co-volume. Helmholtz energy and pressure of the binary mixture, in model units with
// Boltzmann's constant 1.
#pragma once
#include "qor/qorvars.h"

#include <cmath>

// The model parameters a1, a2, aX, s1, s2, epsX, body1 (equation of state: 1 van der Waals, 2
// Redlich-Kwong) and body2 (co-volume mixing rule: 1 linear, 2 quadr/aritm, 3 additive diam,
// 4 quadr/geom) are user variables (qor/qorvars.inc); after any change setconst() runs before
// the next evaluation.
extern double eps1, eps2, sX, axes1, axes2;  // further parameters: kept, solvable, unused here
extern const char* bodyinfo[2];              // names of the equation of state and mixing rule

// Constants derived from the parameters; written only by setconst(). They start with the
// values the default parameters give, so that the model is usable before the first setconst().
struct MixConst {
    double pi6;     // pi/6: co-volume of a sphere of unit diameter
    double a12;     // cross attraction 2 aX sqrt(a1 a2)
    double b1, b2;  // co-volumes of the pure species
    double b12;     // cross co-volume of the quadratic rules
};
extern MixConst mixconst;

// ---- Instrumentation -----------------------------------------------------------------------
extern unsigned long Pcount;  // evaluations of P since the start (read by the benchmarks)

void setconst();                         // derived constants; validates body1 and body2
double A(double V, double T, double x);  // Helmholtz energy per molecule
double P(double V, double T, double x);  // pressure
double minimumV(double T, double x);     // co-volume b(x), the smallest admissible volume
int key13(double* Vc, double* pc, double* Tc, double x);  // closed-form pure critical point
int key20(double Vc, double Tc);  // species 2 from a wanted critical volume and T

// ---- The model over any number type (double, or Taylor for exact derivatives) --------------
// The one formula of A and P: the double functions A and P above are these templates.

[[noreturn]] void belowcovolume(const char* where);  // the long jump "V<b in <where>"

template <class R>
R xlog(const R& u) {
    using std::log;
    return u > 0 ? R(u * log(u)) : R(0);
}

// The co-volume b(x1, x2) of the mixing rule body2.
template <class R>
R bmixrule(const R& x1, const R& x2) {
    const MixConst& k = mixconst;
    switch (body2) {
    case 2:
    case 4: return x1 * x1 * k.b1 + x1 * x2 * k.b12 + x2 * x2 * k.b2;
    case 3: {
        R d = x1 * s1 + x2 * s2;
        return k.pi6 * (d * d * d);
    }
    default: return x1 * k.b1 + x2 * k.b2;
    }
}

template <class R>
R amix(const R& x1, const R& x2) {
    return x1 * x1 * a1 + x1 * x2 * mixconst.a12 + x2 * x2 * a2;
}

template <class R>
R helmholtz(const R& V, const R& T, const R& x) {
    using std::log;
    using std::sqrt;
    R x2 = 1 - x, a = amix(x, x2), b = bmixrule(x, x2);
    if (V <= b) belowcovolume("A");
    R ideal = T * (xlog(x) + xlog(x2) - log(V - b));
    if (body1 == 2) return ideal + a / (b * sqrt(T)) * log(V / (V + b));
    return ideal - a / V;
}

template <class R>
R pressure(const R& V, const R& T, const R& x) {
    using std::sqrt;
    Pcount++;
    R x2 = 1 - x, a = amix(x, x2), b = bmixrule(x, x2);
    if (V <= b) belowcovolume("P");
    if (body1 == 2) return T / (V - b) - a / (sqrt(T) * V * (V + b));
    return T / (V - b) - a / (V * V);
}
