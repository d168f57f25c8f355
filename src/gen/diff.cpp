// diff.cpp: the table of difference formulas.
#include "gen/diff.h"

#include "gen/func.h"

namespace {

// Each row is k, order, first = -m, n = 2m + 1, den and the weights. Odd derivatives have
// antisymmetric weights with a zero centre, even ones symmetric weights, and applyStencil relies
// on this. The first row reads f'(x) = (f(x + h) - f(x - h)) / (2h).
const Stencil central[] = {
    {1, 2, -1, 3, 2, {-1, 0, 1}},
    {1, 4, -2, 5, 12, {1, -8, 0, 8, -1}},
    {2, 2, -1, 3, 1, {1, -2, 1}},
    {2, 4, -2, 5, 12, {-1, 16, -30, 16, -1}},
    {3, 2, -2, 5, 2, {-1, 2, 0, -2, 1}},
    {3, 4, -3, 7, 8, {1, -8, 13, 0, -13, 8, -1}},
    {4, 2, -2, 5, 1, {1, -4, 6, -4, 1}},
    {4, 4, -3, 7, 6, {-1, 12, -39, 56, -39, 12, -1}},
    {5, 2, -3, 7, 2, {-1, 4, -5, 0, 5, -4, 1}},
    {5, 4, -4, 9, 6, {1, -9, 26, -29, 0, 29, -26, 9, -1}},
};

// Here first is 0 and the points run from x upwards: the first row gives f'(x) = (-3 f(x) + 4 f(x
// + h) - f(x + 2h)) / (2h).
const Stencil onesided[] = {
    {1, 2, 0, 3, 2, {-3, 4, -1}},
    {1, 3, 0, 4, 6, {-11, 18, -9, 2}},
    {1, 4, 0, 5, 12, {-25, 48, -36, 16, -3}},
    {2, 2, 0, 4, 1, {2, -5, 4, -1}},
    {2, 4, 0, 6, 12, {45, -154, 214, -156, 61, -10}},
};

// A linear scan that returns the first row matching both k and order, or null when no row matches.
template <int N>
const Stencil* find(const Stencil (&table)[N], int k, int order) {
    for (const Stencil& s : table)
        if (s.k == k && s.order == order) return &s;
    return nullptr;
}

// den h^k, with the powers of h formed as everywhere else in the program.
double scale(const Stencil& s, double h) {
    switch (s.k) {
    case 1: return s.den * h;
    case 2: return s.den * h * h;
    case 3: return s.den * cub(h);
    case 4: return s.den * pow4(h);
    default: return s.den * pow5(h);
    }
}

}  // namespace

const Stencil* centralStencil(int k, int order) { return find(central, k, order); }
const Stencil* onesidedStencil(int k, int order) { return find(onesided, k, order); }

double applyStencil(const Stencil& s, const double* f, double h) {
    double sum;
    if (s.first == 0) {
        sum = s.w[0] * f[0];
        for (int j = 1; j < s.n; j++) sum += s.w[j] * f[j];
    } else {
        // w and c point at the centre weight and the centre sample, so index j reaches offset j on
        // either side. Only w[0..m] is read; the mirrored half follows from the symmetry of the
        // weights.
        const int m = -s.first;
        const double* w = s.w + m;
        const double* c = f + m;
        if (s.k % 2 == 0) {
            sum = w[0] * c[0];
            for (int j = 1; j <= m; j++) sum += w[j] * (c[j] + c[-j]);
        } else {
            sum = w[1] * (c[1] - c[-1]);
            for (int j = 2; j <= m; j++) sum += w[j] * (c[j] - c[-j]);
        }
    }
    return sum / scale(s, h);
}
