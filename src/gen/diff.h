// diff.h: difference formulas for the derivatives of a function sampled at equal steps.
#pragma once

// The k-th derivative at x as sum_j w[j] f(x + (first + j) h) / (den h^k).
struct Stencil {
    int k;        // order of the derivative
    int order;    // order of the error in h
    int first;    // offset of the first point: -m for a central formula, 0 for a one-sided
    int n;        // number of points
    double den;   // common denominator of the weights
    double w[9];  // integer weights, from offset first upwards
};

// Central formulas: k = 1..5, order 2 or 4. One-sided (from x upwards): k = 1 of order 2, 3
// or 4, k = 2 of order 2 or 4. Null for a formula not in the table.
const Stencil* centralStencil(int k, int order);
const Stencil* onesidedStencil(int k, int order);

// The derivative from f[j] = f(x + (s.first + j) h), j = 0..s.n-1 (values of zero weight
// are not read). Central formulas add symmetric pairs first, so that an odd derivative sees
// f(x + jh) - f(x - jh) and rounding is the same on both sides.
double applyStencil(const Stencil& s, const double* f, double h);

// The same with f(j) called for each offset j of nonzero weight, in ascending order.
template <class F>
double differentiate(const Stencil& s, double h, F&& f) {
    double v[9];
    for (int j = 0; j < s.n; j++) v[j] = s.w[j] != 0 ? f(s.first + j) : 0;
    return applyStencil(s, v, h);
}
