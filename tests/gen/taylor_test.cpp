// Truncated Taylor arithmetic against closed-form series and identities.
#include "gen/taylor.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

namespace {

const double eps = 2.3e-16;

// Closed-form Taylor coefficients at t = 0 of functions of the variable t.
struct SeriesCase {
    const char* name;
    std::function<Taylor(const Taylor&)> f;
    std::function<double(int)> coef;  // the k-th normalised coefficient
};
double binom(double a, int k) {  // a over k
    double r = 1;
    for (int i = 0; i < k; i++) r *= (a - i) / (i + 1);
    return r;
}
const SeriesCase seriesCases[] = {
    {"exp(t)", [](const Taylor& t) { return exp(t); },
     [](int k) { return 1 / std::tgamma(k + 1.0); }},
    {"log(1+t)", [](const Taylor& t) { return log(1 + t); },
     [](int k) { return k == 0 ? 0 : (k % 2 ? 1.0 : -1.0) / k; }},
    {"1/(1-t)", [](const Taylor& t) { return 1 / (1 - t); }, [](int) { return 1.0; }},
    {"sqrt(1+t)", [](const Taylor& t) { return sqrt(1 + t); }, [](int k) { return binom(0.5, k); }},
    {"(1+t)^-2.5", [](const Taylor& t) { return pow(1 + t, -2.5); },
     [](int k) { return binom(-2.5, k); }},
    {"(2+t)^3 by products", [](const Taylor& t) { return (2 + t) * (2 + t) * (2 + t); },
     [](int k) { return k > 3 ? 0 : binom(3, k) * std::pow(2, 3 - k); }},
    {"t/(1+t) - 2 + 3t", [](const Taylor& t) { return t / (1 + t) - 2.0 + 3.0 * t; },
     [](int k) {
         return (k == 0 ? -2 : k == 1 ? 3 : 0) + (k == 0 ? 0 : (k % 2 ? 1.0 : -1.0));
     }},
    {"log(t+1) / (2t+1) * 3", [](const Taylor& t) { return 3.0 * log(t + 1) / (2.0 * t + 1); },
     // 3 * sum_{j>=1} (-1)^(j+1)/j t^j * sum_i (-2t)^i
     [](int k) {
         double s = 0;
         for (int j = 1; j <= k; j++) s += (j % 2 ? 1.0 : -1.0) / j * std::pow(-2, k - j);
         return 3 * s;
     }},
};

}  // namespace

TEST(Taylor, MatchesClosedFormSeries) {
    for (const auto& c : seriesCases) {
        Taylor r = c.f(Taylor::variable(0));
        for (int k = 0; k < Taylor::N; k++)
            EXPECT_NEAR(r.c[k], c.coef(k), 50 * eps * (1 + std::fabs(c.coef(k))))
                << c.name << " k=" << k;
    }
}

// Identities at a point away from zero, where every coefficient of the operands is nonzero.
TEST(Taylor, Identities) {
    Taylor t = Taylor::variable(0.7);
    Taylor f = 1.3 + t * t * 0.4 - sqrt(t) + exp(t / 3.0);  // an arbitrary positive function
    Taylor g = log(2.0 + t) * t;
    struct {
        const char* name;
        Taylor got, want;
    } cases[] = {
        {"exp(log f) = f", exp(log(f)), f},
        {"sqrt(f)^2 = f", sqrt(f) * sqrt(f), f},
        {"(f / g) g = f", f / g * g, f},
        {"f^0.5 = sqrt f", pow(f, 0.5), sqrt(f)},
        {"f^3 = f f f", pow(f, 3.0), f * f * f},
        {"log(f g) = log f + log g", log(f * g), log(f) + log(g)},
        {"f - g + g = f", f - g + g, f},
        {"-(f) = 0 - f", -f, 0.0 - f},
    };
    for (const auto& c : cases)
        for (int k = 0; k < Taylor::N; k++)
            EXPECT_NEAR(c.got.c[k], c.want.c[k], 1e-13 * (1 + std::fabs(c.want.c[k])))
                << c.name << " k=" << k;
}

// derivative(k) is k! c[k]; the value type is plain data on the stack.
TEST(Taylor, DerivativesAndValue) {
    Taylor t = Taylor::variable(0.5);
    Taylor u = t * t * t * t * t;  // derivatives 5 t^4, 20 t^3, 60 t^2, 120 t, 120
    const double want[] = {1.0 / 32, 5.0 / 16, 20.0 / 8, 60.0 / 4, 120.0 / 2, 120};
    for (int k = 0; k < Taylor::N; k++) EXPECT_DOUBLE_EQ(u.derivative(k), want[k]) << k;
    EXPECT_EQ(u.value(), 1.0 / 32);
    EXPECT_TRUE(t < 0.6 && t > 0.4 && t <= 0.5 && t >= 0.5);
    static_assert(std::is_trivially_copyable<Taylor>::value, "a plain value");
    static_assert(sizeof(Taylor) == Taylor::N * sizeof(double), "no hidden storage");
}
