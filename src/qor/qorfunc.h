// qorfunc.h: volume roots of the equation of state, the phases they stand for, the Gibbs
// energy and its numerical derivatives.
#pragma once

#include "gen/taylor.h"

// Tolerances derived from prec, eps, order and ipred; written only by setEps().
struct EpsRecord {
    double sq;        // sqrt(prec): two densities closer than this are one root
    double xlo, xhi;  // composition bounds the solvers may move to
    double pred;      // predictor tolerance factor eps^ipred
    double root;      // relative tolerance of the root refinement
    double d[7];      // relative step of a k-th numerical derivative
};
extern EpsRecord Eps;

// ---- The derivative policy: decided from order by setEps, and nowhere else ----------------
// Every derivative of A, P or G in V, x, p or T follows it: exact (order -1: Taylor series
// along the root) or the central differences of order Order from the table of gen/diff.
extern int Order;      // stencil order, 2 or 4 (order 0 and exact mode give 4)
extern bool Exact;     // order=-1: every derivative from Taylor series, no stencils
extern int ViewOrder;  // the explorer's stencil order: there order 0 counts as 2
// The explorer's policy while it lives (also across a jump).
struct ViewPolicy {
    int saved = Order;
    ViewPolicy() { Order = ViewOrder; }
    ~ViewPolicy() { Order = saved; }
};
// Exact derivatives while it lives, whatever order says: for a refinement that only series
// values are quiet enough for. Restores order and its tolerances.
struct ExactPolicy {
    int saved;
    ExactPolicy();
    ~ExactPolicy();
};

// Which volume root is the phase of each composition (user-visible as I.x ... I.w).
struct RootIndex {
    int x, xx, y, z, w;
};
extern RootIndex I;
extern int sortg;  // order of the roots returned by allG: >0 by G, 0 by V, <0 by descending V

// The point being solved: coordinates the equation functions do not take as unknowns.
extern double p_d, T_d, x_d, V_d;

// Results exchanged by the equation functions of the solvers.
struct DerRecord {
    double x, y, dGx, dGy, Gx, Gy;
};
extern DerRecord der;
struct TangRecord {
    double x, G, slope;
};
extern TangRecord tang;

extern double gs[5];  // Gibbs energies of the roots of the last display evaluation
extern int nv;        // number of those roots

// ---- Volume roots and phases ----
void setEps();                                       // checks prec and order, fills Eps
int EOS(double V[5], double p, double T, double x);  // roots in ascending V; their number
int allG(double G[5], double V[5], double p, double T, double x);  // roots ordered by sortg
double GV(double p, double V, double T, double x);                 // A + pV
double Pd(double V, double T, double x);             // -dA/dV by numerical differentiation
int setI(int* index, double p, double T, double x);  // index of the root of lowest G
int setIaz(double p, double T, double x, int ordered, double V[5]);  // I.x, I.xx by G

// ---- Gibbs energy and its derivatives (steps from Eps, order Order; exact when Exact) ----
double G(int i, double p, double T, double x);       // G of root i
double GIx(double p, double T, double u, double x);  // G of root I.x at u, for a stencil at x
// dG/dp (which 0), dG/dT (1) or dG/dx (2) of every root, following the roots across the
// stencil; G and V of the roots at the centre; returns the number of roots
int alldGdpTx(double dG[5], double G[5], double V[5], double p, double T, double x, int which);
double dGdx(int i, double* Gout, double p, double T, double x);           // dG/dx of root i
int alld2Gdx2(double d2G[5], double V[5], double p, double T, double x);  // of every root
double d2Gdx2(double p, double T, double x);                              // derivatives of root I.x
double d3Gdx3(double p, double T, double x);
// list: print each point of the stencil as "%2i %20.14f %20.15f" (offset, x, G)
double d4Gdx4(double p, double T, double x, bool list = false);
// Exact mode: the derivatives at fixed x of d2G/dx2 in p and in T, then of d3G/dx3 in p and
// in T, for the root I.x.
void dGxxdpT(double p, double T, double x, double d[4]);
double d5Gdx5(double p, double T, double x);
double dPdV(double V, double T);            // at composition x_d
double d2PdV2(double V, double T);          // at composition x_d
double dPdx(double V, double T, double x);  // at fixed V and T
// G of root i (as allG orders the roots at p, T, x) as a series in x, exact to rounding;
// failure jumps. At a pure end the ideal mixing terms, the same for every root, are left out.
Taylor Gseries(int i, double p, double T, double x);
Taylor rootGseries(double V, double p, double T, double x);  // along the root near V
// Derivatives of A in V and x at fixed T by the policy (the stencils of order 4 otherwise).
double AVV(double V, double T, double x);
double AVx(double V, double T, double x);
double Axx(double V, double T, double x);
double rdiff3(const double f[4]);    // 3h times a one-sided derivative
void interp(double f[4], int type);  // fills the interior values of f
void clearforT();                    // forT = 0, with a notice
