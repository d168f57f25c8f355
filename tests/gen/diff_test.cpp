// Difference formulas: every weight checked by exactness on polynomials.
#include "gen/diff.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

struct Formula {
    bool central;
    int k, order;
};
const Formula formulas[] = {
    {true, 1, 2},  {true, 1, 4},  {true, 2, 2},  {true, 2, 4},  {true, 3, 2},
    {true, 3, 4},  {true, 4, 2},  {true, 4, 4},  {true, 5, 2},  {true, 5, 4},
    {false, 1, 2}, {false, 1, 3}, {false, 1, 4}, {false, 2, 2}, {false, 2, 4},
};

double factorial(int k) { return k <= 1 ? 1 : k * factorial(k - 1); }

}  // namespace

// A formula of order p for the k-th derivative is exact for every polynomial of degree up to
// k + p - 1 and not for degree k + p. With x = 0 and h a power of two every value and sum is
// exact in double, so the results are compared exactly: a single wrong weight shows.
TEST(Diff, ExactOnPolynomialsUpToItsOrder) {
    for (const Formula& c : formulas) {
        const Stencil* s = c.central ? centralStencil(c.k, c.order) : onesidedStencil(c.k, c.order);
        ASSERT_NE(s, nullptr) << c.k << " " << c.order;
        EXPECT_EQ(s->k, c.k);
        EXPECT_EQ(s->order, c.order);
        EXPECT_EQ(s->first, c.central ? -(s->n - 1) / 2 : 0);
        for (double h : {1.0, 0.25, -0.5}) {
            for (int deg = 0; deg <= c.k + c.order; deg++) {
                auto f = [&](int j) { return std::pow(j * h, deg); };
                double got = differentiate(*s, h, f);
                double exact = deg == c.k ? factorial(c.k) : 0;
                if (deg < c.k + c.order)
                    EXPECT_EQ(got, exact) << (c.central ? "central" : "one-sided") << " k=" << c.k
                                          << " order=" << c.order << " deg=" << deg << " h=" << h;
                else
                    EXPECT_NE(got, exact)
                        << "exact beyond its order: k=" << c.k << " order=" << c.order;
            }
        }
    }
}

// On a smooth function away from the origin the error falls as h^order: halving h divides
// it by about 2^order (the exponential keeps every derivative of one size).
TEST(Diff, ErrorFallsWithItsOrder) {
    for (const Formula& c : formulas) {
        const Stencil* s = c.central ? centralStencil(c.k, c.order) : onesidedStencil(c.k, c.order);
        const double x = 0.3;
        auto err = [&](double h) {
            return std::fabs(differentiate(*s, h, [&](int j) { return std::exp(x + j * h); }) -
                             std::exp(x));
        };
        double ratio = err(0.1) / err(0.05);
        EXPECT_NEAR(std::log2(ratio), c.order, 0.3) << "k=" << c.k << " order=" << c.order;
    }
}

// Points of zero weight are not evaluated; the others once each, in ascending offset; and
// the values array gives the same result as the callback.
TEST(Diff, EvaluatesOnlyWhatItUses) {
    for (const Formula& c : formulas) {
        const Stencil* s = c.central ? centralStencil(c.k, c.order) : onesidedStencil(c.k, c.order);
        std::vector<int> seen;
        double v[9];
        auto f = [&](int j) {
            seen.push_back(j);
            return std::sin(1 + 0.1 * j);
        };
        double got = differentiate(*s, 0.1, f);
        int nonzero = 0;
        for (int j = 0; j < s->n; j++) {
            v[j] = std::sin(1 + 0.1 * (s->first + j));
            nonzero += s->w[j] != 0;
        }
        EXPECT_EQ((int)seen.size(), nonzero);
        for (size_t i = 1; i < seen.size(); i++) EXPECT_LT(seen[i - 1], seen[i]);
        EXPECT_EQ(got, applyStencil(*s, v, 0.1));
    }
}

TEST(Diff, UnknownFormulasAreNull) {
    EXPECT_EQ(centralStencil(6, 2), nullptr);
    EXPECT_EQ(centralStencil(1, 3), nullptr);
    EXPECT_EQ(onesidedStencil(3, 2), nullptr);
    EXPECT_EQ(onesidedStencil(2, 3), nullptr);
}
