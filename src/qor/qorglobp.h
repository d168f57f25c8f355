// qorglobp.h: special points of the global phase diagram that exist only for particular
// values of a model parameter (the one named by solve; key 21 also moves the one named by
// trace), and the isolated higher-order critical point of key 24. Each returns 0 on success;
// the caller's p, T, compositions change only then, the parameter keeps its last iterate.
#pragma once

extern double ffmin;  // smallest objective printed so far by ff14/ff24; 9e9 before a search

// ---- Objectives of the minimizers ---------------------------------------------------------
// Sum of squares of the composition derivatives of G of orders 2..5 (ff14) or 2..4 (ff24),
// the k-th scaled by (x(1 - x))^(k-1); v = (p^(1/pexp), T, x[, solve parameter]).
double ff14(double* v);
double ff24(double* v);
// Distance of the critical point of pure species 2 from the target of key21;
// v = (trace parameter, solve parameter).
double ff21(double* v);
// Height of phase q above the tangent of the end point (k < 2, critical when k is 1) or of
// the three-phase point (k >= 2, phases x, u, v), solved from the current values.
double bumpdist(int k, double* p, double* T, double* x, double* u, double* v, double* q);

// ---- Special points -----------------------------------------------------------------------
// The critical line leaves the pure species with zero slope dT/dp (dp/dT with forT).
// 1 inner failure or budget; 2 the final re-solve failed.
int key12(double* p, double* T, double* x);
// Critical point with d2G/dx2 .. d5G/dx5 zero: minimized (minkey <= 3) or nested secants.
// 1 failure or a result out of range.
int key14(double* p, double* T, double* x);
// Critical end point whose other phase has the composition of the critical one.
// 1 inner failure, root mismatch or budget; 2 the final re-solve failed.
int key16(double* x, double* y, double* T, double* p);
// Two end points merge (k = 0 azeotropic, 1 critical, 2 the fourth phase q of a three-phase
// point x, u, v): the extremum of the bump over p (T with forT) is zero.
// 1 inner failure or p, T not positive; 2 q outside [0, 1] or parabola budget; 3 outer budget.
int doubleendpoint(int k, double* p, double* T, double* x, double* q, double* u, double* v);
// The trace and solve parameters fitted so that pure species 2 has its critical point at the
// given T and p (forT) or T and V = vs[0]. The minimizer's result; 1 when solve is trace.
int key21(double vs[5], double* T, double* p);
// The azeotrope ends at the pure species x at the given T (forT) or p. 1 failure.
int key23(double* p, double* T, double x);
// Critical point of the pure species x with dP/dx = 0 at fixed V and T. 1 failure.
int key26(double x, double vs[5], double* T, double* p);
// Key 24's point refined from the minimizer's: d2G = d4G = 0 solved at fixed x, and x moved
// until d3G = 0 too (a bracketed search, since that root is triple in a symmetric mixture).
// Derivatives from the series of the root. 1 no bracket, an inner failure or the budget.
int refine24(double* p, double* T, double* x);
// A fourth phase z touches the tangent of the end point (k = 0 azeotropic, 1 critical).
// 1 no phase z; 3 the end point failed (parameter put back); 4 z is x or y.
int quadrupleendpoint(int k, double* p, double* T, double* x, double* y, double* z);

// ---- Further one-parameter points ---------------------------------------------------------
// A critical azeotrope that is also an end point: phase y touches its tangent. vs receives
// the volume roots. 1 no critical azeotrope or budget; 2 no phase y; 3 the final re-solve
// failed; 4 y is x.
int crazendpoint(double* p, double vs[5], double* T, double* x, double* y);
// The critical point at the given p and T: the solve parameter and x are solved, from x and
// then (dx nonzero) from start compositions zig-zagging around it. The solver's code when none
// works; 1 for a point rejected by stable (stable > 0 rejects unstable, -1 stable ones).
int solvecritglob(double p, double T, double* x);
// A fifth phase aux (root I.xx) touches the tangent of the quadruple point x, y, z, w.
// 1 no phase aux; 3 the quadruple point failed; 4 aux is one of the others.
int quintuplepoint(double* T, double* p, double* x, double* y, double* z, double* w, double* aux);
// The critical end point at the given T (forT) or p. 1 failure.
int key32(double* p, double* T, double* x, double* y);
// An azeotrope at the pure species x (0 or 1) with d2(Delta)/dx2 = 0. 1 failure or x not pure.
int pureazcusp(double* p, double* T, double x);
// An azeotropic cusp that is also an end point: phase y touches its tangent.
// 1 no cusp or budget; 2 no phase y, or y is x.
int azcuspendp(double* p, double* T, double* x, double* y);
// An azeotropic cusp at which -dDelta/dx, along the curve Delta = d2Delta/dx2 = 0, has an
// extremum 0 over ln p. 1 budget; 2 the fixed-p solve failed.
int azsaddlepoint(double* p, double* T, double* x);
// An azeotrope with Delta and its first three composition derivatives zero. 1 budget;
// 2 the fixed-p solve failed.
int doubleazcusp(double* p, double* T, double* x);
// Not built: report "not implemented" and return 1, changing nothing.
int doublepureazp(double* p, double* T, double x);
int critazcusp(double vs[5], double* p, double* T, double* x);

// ---- Two-parameter points (solve and trace both solved) -----------------------------------
// Each solves the trace parameter by an outer secant around a one-parameter point that solves
// the solve parameter; solve and trace must name two different parameters (a long jump if
// not). 1 outer budget used up.
// The tricritical point (key14) at which phase y of root I.y touches the tangent at x.
// 2 no tricritical point; 3 no phase y.
int tricriticleendpoint(double* p, double* T, double* x, double* y);
// The merging end points (doubleendpoint, k = 0 azeotropic, 1 critical) at which phase z of
// root I.z touches the chord x-y. -1 no double end point; 3 no phase z.
int doubleendend(int k, double* p, double* T, double* x, double* y, double* z);
// The critical end point with y = x (key16) at which phase z of root I.z touches the tangent
// at x. -1 no such end point; 3 no phase z.
int DCA_EE(double* p, double* T, double* x, double* y, double* z);
// The critical azeotropic end point (crazendpoint, x critical, y touching) at which phase z of
// root I.z touches the chord x-y. vs receives the volume roots. -1 no such end point; 3 no
// phase z.
int CAEE(double* p, double vs[5], double* T, double* x, double* y, double* z);
// The p-T crossing of the line at x with the line at y (CorAxCorA: critical when c_x or c_y
// is non-zero, else azeotropic) at which the phases x and y coexist: the solve parameter
// makes their G equal on the tangent at x, the trace parameter the tangent at y the same.
// 2 no crossing.
int CorAeqCorA(int c_x, int c_y, double* p, double* T, double* x, double* y);
