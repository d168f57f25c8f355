// qoreq.h: the conditions of critical points and azeotropes of the binary mixture, written as
// equation functions for the two-equation solver, and the point solvers built on them.
#pragma once

// ---- State of the equation functions -------------------------------------------------------
// Which two of p, T, x the azeotrope functions azeq1..azeq4 take as arguments: 0 (T, x),
// 1 (p, x), 2 (p, T); any other value leaves the current point unchanged.
extern int azeqkey;
// The model parameter that eqd2Gdx2glob varies (set by the global solver).
extern double* CLglob;

// ---- Composition scales --------------------------------------------------------------------
double Xeps(double x);                // x(1 - x) eps: the composition step scale
int XisX(double a, double b, int c);  // 1 when a and b are one composition (larger c: looser)
// 1 when phases a (root ia) and b (root ib) are one phase: one composition, and the same root
// where the user numbers the roots (sortg <= 0) and an index names one root for good
int samephase(double a, int ia, double b, int ib, int c);

// ---- Equation functions (a, b) -> value; the fixed coordinates come from p_d, T_d, x_d -------
// Critical point: d2G/dx2 = 0 and d3G/dx3 = 0 for the root I.x.
double eqd2Gdx2(double a, double x);      // a is p (forT nonzero) or T, written into p_d or T_d
double eqd3Gdx3(double a, double x);      // a ignored; at p_d, T_d
double eqd2Gdx2glob(double a, double x);  // a stored into *CLglob, then setconst()
double eqd3Gdx3glob(double a, double x);  // a ignored
double eqd2Gdx2pT(double p, double T);    // at x_d
double eqd3Gdx3pT(double p, double T);    // at x_d
// Two phases I.x at x and I.y at y: the tangent of one passes through the G of the other.
double eq1(double x, double y);  // fills der
double eq2(double x, double y);  // from der, which must come from eq1 at the same point
// Azeotrope of the roots I.x and I.xx: Delta = G[I.x] - G[I.xx] and its x-derivatives.
double azeq1(double a, double b);  // Delta
double azeq2(double a, double b);  // -dDelta/dx
double azeq3(double a, double b);  // d2Delta/dx2
double azeq4(double a, double b);  // d3Delta/dx3
// Azeotrope at the pure end x_d (0 or 1), arguments p and T; one-sided differences.
double azvle1(double p, double T);  // Delta; leaves dDelta/dx in der.dGx, p and T in der.x, der.y
double azvle2(double p, double T);  // der.dGx, which must come from azvle1 at the same point
double azvle3(double p, double T);  // d2Delta/dx2

// Difference formulas of the azeotrope functions, at the given order (2 or 4).
// Central: d[j + 3] = f(x + j h), j = -3..3; the k-th derivative (k = 1..3) at x.
double centraldiff(int k, int order, const double d[7], double h);
// One-sided: d[i] = f(x + i h), i = 0..order+1; the k-th derivative (k = 1, 2) at x.
double onesideddiff(int k, int order, const double d[6], double h);

// ---- Point solvers: 0 on success; on failure the start values are left unchanged ---------
// Critical point of the mixture from *p, *T, *x (p or T kept by forT); when the solve from
// there fails or lands far off, again from a start solved on A(V, x). Non-zero: the solver's
// code, 2 for a solution that is not critical by A or lies only on another branch, or 1 for a
// solution rejected by stable (which is still written back).
int solvecrit(double* p, double* T, double* x);
// Azeotrope of the mixture (0 < *x < 1). Non-zero: the solver's code, -1 when the phases are
// lost at the solution, 1 for a rejected solution (still written back).
int solveaz(double* p, double* T, double* x);
// Critical azeotrope at T and x from the roots at p; V receives the roots, V[0] the critical
// volume. 1 on failure, with V, T and x unchanged.
int critaz(double* V, double* T, double* x, double p);
// Azeotrope that ends at the pure species x (0 or 1): the solver's code.
int azendvle(double* p, double* T, double x);

// ---- The one-variable secant search of the solvers below ------------------------------------
// Solves F(u) = 0 from u0 on the tolerance scale e: the first trials are u0 + e and u0 - e, a
// step is the secant slope smoothed with the previous one, and convergence is one (need = 0)
// or two (need = 1) successive steps no larger than e. The caller bounds the trials by i.
struct Secant {
    double u;      // the next trial value
    double e;      // tolerance scale
    double s;      // the last step
    double Fprev;  // F at the previous trial
    double k;      // smoothed inverse slope
    int j;         // steps no larger than e in a row, less one
    int i;         // evaluations so far
    Secant(double u0, double tol) : u(u0 + tol), e(tol), s(2 * tol), Fprev(0), k(0), j(-2), i(0) {}
    // Takes F at u and moves u. False when F or the step is not a number, or the scale e is
    // not positive: no convergence. Fscale is the size of the terms whose difference F is: an
    // unchanged F at their rounding level is a root (u stays), any other unchanged F is not.
    bool step(double F, double Fscale = 0);
    bool converged(int need) const { return j >= need; }
};

// ---- Phase equilibria (0 on success; the caller's values change only then) -----------------
// Two phases x (root I.x) and y (root I.y) on one tangent at p, T. 1 solver failure; 2 the
// trivial solution x = y; 3 unstable and rejected; 4 stable and rejected (stable = -1).
int phaseequilibrium(double p, double T, double* x, double* y);
// Exact mode: Newton steps with the exact composition Jacobian on the common tangent of n = 2
// or 3 phases c[k] (root root[k]) at *p, *T; with three phases *p (free = 1) or *T (free = 2)
// moves too. The solvers' tests on their steps do not bound the error where a phase is near
// critical; this does. The values change only when the residual falls and no phase moves
// farther than a small part of its distance to the others; false otherwise.
bool polishtangent(int n, const int root[], double c[], double* p, double* T, int free);
// Equal G of the roots I.x and I.xx at the fixed composition x: *p (forT) or *T moves.
// 1 fewer than two roots; 2 iteration limit, bound or a value that is not a number.
int VLE(double* p, double* T, double x);
// Moves *z to the minimum of the height of root `root` above tang, by bump. 1 budget used up
// or no number; 2 the composition left [Eps.xlo, Eps.xhi] (*z holds it).
int findbump(int root, double* z, double p, double T, int count);
// tang through the outermost of the first count phases (x, I.x), (y, I.y), (z, I.z), (w, I.w);
// tang.x = x.
void resettang(double p, double T, int count, double x, double y, double z, double w);
// Three phases x, y, z on one tangent; *p (forT) or *T moves. 1 iteration limit or no phase z;
// 3 bound of p or T reached; 4 two phases are one; 5 unstable; 6 stable and rejected; 7 the
// two-phase solve failed.
int triplepoint(double* p, double* T, double* x, double* y, double* z);
// Four phases; p moves and the three-phase point solves T. 1 iteration limit or no phase w;
// 2 no three-phase point; 4 phase w is one of the others.
int quadruplepoint(double* p, double* T, double* x, double* y, double* z, double* w);
// The height of phase y above the tangent at the critical (critical = 1) or azeotropic (0)
// point solved from the current values; a point that cannot be found jumps.
double solve89(int critical, double* p, double* T, double* x, double* y);
// The end point where phase y touches the tangent of that point: 0 success, 1 failure.
int Solve89(int critical, double* p, double* T, double* x, double* y);
// The height of phase w above the tangent of the three-phase point solved from the values.
double solveqp(double* p, double* T, double* x, double* y, double* z, double* w);

// ---- Pure species, cusps and crossings -----------------------------------------------------
// 1 when P(V) at T, x has a region of rising pressure with volume; then the density there
// goes into rholoop.
int isloop(double T, double x);
extern double rholoop;  // density of the last loop that isloop found (written by isloop only)
// Critical point of the pure species x (0 or 1) from *V, *T: bracketing by loops unless
// |mp| = 1, then dP/dV = d2P/dV2 = 0. Returns the critical pressure; failure jumps.
double pcrit(double* V, double* T, double x, int mp);
// Azeotrope with also d2(Delta)/dx2 = 0. 1 iteration limit; 2 solver failure.
int azcusp(double* p, double* T, double* x);
// The p-T crossing of the line at x (critical if critical_x, else azeotropic) with the line at
// y. 1 iteration limit; 2 a point solver failed.
int CorAxCorA(int critical_x, int critical_y, double* p, double* T, double* x, double* y);
