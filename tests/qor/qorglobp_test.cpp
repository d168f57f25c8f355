// Special points of the global phase diagram, judged by their defining conditions written
// again from the model's formulas (exact composition derivatives in long double, closed-form
// pure critical points), and the reports of their bad inputs.
#include "qor/qorglobp.h"

#include <cmath>
#include <cstring>

#include "globtest.h"
#include "qor/qorglob.h"

using namespace modeltest;

namespace {

class GlobP : public GlobalPointTest {};

// The phase at p, T, x: the root of lowest G, as the program takes it with sort = 1.
real stableroot(const Model& m, real p, real T, real x) {
    real best = 0, Gbest = 0;
    for (real V : trueroots(m, p, T, x)) {
        real d[NJ];
        gibbsderivs(m, p, T, x, V, d);
        if (best == 0 || d[0] < Gbest) best = V, Gbest = d[0];
    }
    return best;
}

// The composition derivatives of orders 2..kmax, the k-th scaled by (x(1 - x))^(k-1), from
// the exact series; their root sum of squares is what ff14 (kmax 5) and ff24 (4) minimize.
real scaledrms(const Model& m, real p, real T, real x, int kmax, real* worst = nullptr) {
    real d[NJ], s = 0, scale = 1, w = 0;
    gibbsderivs(m, p, T, x, stableroot(m, p, T, x), d);
    for (int k = 2; k <= kmax; k++) {
        scale *= x * (1 - x);
        s += d[k] * scale * d[k] * scale;
        w = std::max(w, std::fabs(d[k] * scale));
    }
    if (worst) *worst = w;
    return std::sqrt(s);
}

}  // namespace

// The stencils of ff14 and ff24 against the exact series at ordinary points, both orders.
// Truncation ~h^4 (order 4) or h^2 (order 2) times the higher derivatives, which the ideal
// mixing term makes grow like (1 - x)^-(k+3) near a pure end: 2e-4 and 8e-4 relative at worst
// here. A wrong stencil coefficient gives errors of order one.
TEST_F(GlobP, StencilsMatchExactDerivatives) {
    struct Case {
        real a2, aX, s2, p, T, x;
    } cases[] = {
        {1.3, 0.8, 1.1, 0.1, 0.5, 0.3},
        {1, 0.6, 1, 0.16, 0.44, 0.5},
        {2.5, 1, 1.3, 0.13, 0.57, 0.9},
    };
    for (int ord : {4, 2}) {
        order = ord;
        setEps();
        for (const auto& c : cases) {
            Model m;
            m.a2 = c.a2, m.aX = c.aX, m.s2 = c.s2;
            m.install();
            solving(3, 2);
            double v4[4] = {std::pow((double)c.p, 1 / pexp), (double)c.T, (double)c.x,
                            (double)c.aX};
            real e5 = scaledrms(m, c.p, c.T, c.x, 5), e4 = scaledrms(m, c.p, c.T, c.x, 4);
            double tol = ord == 4 ? 5e-4 : 3e-3;
            EXPECT_NEAR(std::sqrt(ff14(v4)), (double)e5, tol * (double)e5) << ord << " " << c.x;
            EXPECT_NEAR(std::sqrt(ff24(v4)), (double)e4, tol * (double)e4) << ord << " " << c.x;
        }
    }
}

// A symmetric mixture: at x = 1/2 the odd derivatives vanish, so key 24's point is where the
// symmetric critical line has d4G/dx4 = 0, at x = 1/2 exactly. Independent reference (mpmath,
// 30 digits, G2 = G4 = 0 at x = 1/2 with aX = 0.6): p = 0.165714138389623524,
// T = 0.438197027205304049. There the root in x is triple, which the minimum of the sum of
// squares (flat to sixth order) cannot place; the equations solved after it must.
TEST_F(GlobP, Key24SymmetricMixture) {
    const double pref = 0.165714138389623524, Tref = 0.438197027205304049;
    Model m;
    m.aX = 0.6;
    m.install();
    solving(2, 22);
    diagram = 3;
    key = 24;
    for (double x0 : {0.48, 0.53}) {
        p = 0.17, T = 0.44, x = x0;
        written([] { EXPECT_EQ(SwitchKey(), 0); });
        // the solver tolerance of the composition, and of p and T
        EXPECT_NEAR(x, 0.5, eps * x * (1 - x)) << x0;
        EXPECT_NEAR(p, pref, eps * pref) << x0;
        EXPECT_NEAR(T, Tref, eps * Tref) << x0;
        real worst;
        scaledrms(m, p, T, x, 4, &worst);
        EXPECT_LT((double)worst, 1e-9) << x0;
    }
    // The stencils of ff24 there: at the point itself what is left is their rounding, about
    // prec |G| 27/h^4 in the fourth derivative (h = Eps.d[4]/4; scaled by 1/64), far below the
    // value 0.01 away, and mirrored points give one value.
    auto f24 = [&](double u) {
        double v[3] = {std::pow(pref, 1 / pexp), Tref, u};
        return std::sqrt(ff24(v));
    };
    double h = Eps.d[4] / 4, rounding = 100 * prec / std::pow(h, 4) / 64;
    EXPECT_LT(f24(0.5), rounding);
    EXPECT_GT(f24(0.51), 10 * rounding);
    EXPECT_NEAR(f24(0.51), f24(0.49), rounding);
}

// Key 14 solves a2 of a mixture of unequal sizes: the derivatives of orders 2..5 vanish.
TEST_F(GlobP, Key14DerivativesVanish) {
    for (int mk : {0, 4}) {
        Model m;
        m.aX = 0.6, m.s2 = 1.0208135, m.a2 = 1.08;
        m.install();
        solving(2, 22);
        minkey = mk;
        double lp = 0.1625, lT = 0.442, lx = 0.519;
        if (mk > 3) {
            // The nested secants solve critical points at fixed x from the start: they want
            // it as close as a traced line predicts it (1e-4 here).
            a2 = 1.0811037 * (1 + 1e-4);
            setconst();
            lp = 0.1624661 * (1 + 1e-4), lT = 0.4418427, lx = 0.5192791;
        }
        int r = 1;
        written([&] { r = key14(&lp, &lT, &lx); });
        ASSERT_EQ(r, 0) << mk;
        real worst;
        scaledrms(current(), lp, lT, lx, 5, &worst);
        EXPECT_LT((double)worst, 30 * std::sqrt(eps)) << mk;
        EXPECT_NEAR(a2, 1.0811037, 1e-4) << mk;
    }
}

// A minimization that ends outside the mixtures is refused and changes nothing.
TEST_F(GlobP, Key14OutOfRange) {
    solving(3, 2);
    double lp = 0.1625, lT = 0.442, lx = 1.2;
    int r = 0;
    std::string said = written([&] { r = key14(&lp, &lT, &lx); });
    EXPECT_EQ(r, 1);
    EXPECT_NE(said.find("x out of range"), std::string::npos);
    EXPECT_EQ(lp, 0.1625);
    EXPECT_EQ(lT, 0.442);
    EXPECT_EQ(lx, 1.2);
    EXPECT_EQ(aX, 1);
}

// Key 21 fits a2 and s2 so that species 2 has the critical T and p of a2 = 2, s2 = 1.2:
// van der Waals Tc = 8a/27b, pc = a/27b^2 with b = pi/6 s^3.
TEST_F(GlobP, Key21FitsPureCriticalPoint) {
    real Tc, pc;
    pseudocrit(1, 2, pi6 * 1.728L, &Tc, &pc);
    Model m;
    m.a2 = 1.8, m.s2 = 1.1;
    m.install();
    solving(2, 22);
    forT = 1;
    double lT = (double)Tc, lp = (double)pc, lvs[5] = {3 * (double)(pi6 * 1.331L), 0, 0, 0, 0};
    int r = 1;
    written([&] { r = key21(lvs, &lT, &lp); });
    EXPECT_EQ(r, 0);
    EXPECT_NEAR(a2, 2, 1e-4);
    EXPECT_NEAR(s2, 1.2, 1e-4);
    // the program's own closed form at the fitted parameters (key 13) agrees
    double Vc, pc13, Tc13;
    key13(&Vc, &pc13, &Tc13, 0);
    EXPECT_NEAR(Tc13, (double)Tc, 1e-6);
    EXPECT_NEAR(pc13, (double)pc, 1e-6);
}

// Key 26 solves aX or a2 so that dP/dx = 0 at the critical point of species 2; closed form
// for van der Waals: a'(0) = (2/3) a2 b'/b2, with a'(0) = 2 aX sqrt(a1 a2) - 2 a2 and
// b' = b1 - b2, so aX = (1 + c/3) sqrt(a2) with c = b'/b2. When a2 is solved the critical
// point moves with it: the point stored must be the one of the a2 stored.
TEST_F(GlobP, Key26ZeroPressureSlope) {
    const real b1 = pi6, b2 = pi6 * 1.728L, c = (b1 - b2) / b2;
    struct Case {
        int solve;
        real aX, a2;  // the start; the other one is the closed form's
    } cases[] = {{3, 1, 1.5}, {2, 0.8, 0.5}};
    for (const auto& k : cases) {
        Model m;
        m.a2 = k.a2, m.aX = k.aX, m.s2 = 1.2;
        m.install();
        solving(k.solve, k.solve == 3 ? 2 : 3);
        real a2c = k.solve == 2 ? (k.aX / (1 + c / 3)) * (k.aX / (1 + c / 3)) : k.a2;
        real aXc = k.solve == 3 ? (1 + c / 3) * std::sqrt(k.a2) : k.aX;
        real Tc, pc, T0, p0;
        pseudocrit(1, a2c, b2, &Tc, &pc);
        pseudocrit(1, k.a2, b2, &T0, &p0);
        double lT = (double)T0 * 1.001, lp = (double)p0, lvs[5] = {3 * (double)b2, 0, 0, 0, 0};
        int r = 1;
        written([&] { r = key26(0, lvs, &lT, &lp); });
        ASSERT_EQ(r, 0) << k.solve;
        EXPECT_NEAR(aX, (double)aXc, 1e-5) << k.solve;
        EXPECT_NEAR(a2, (double)a2c, 1e-5) << k.solve;
        // the critical point of the parameters stored, to the solver tolerance
        EXPECT_NEAR(lT, (double)Tc, 10 * eps * (double)Tc) << k.solve;
        EXPECT_NEAR(lp, (double)pc, 10 * eps * (double)pc) << k.solve;
        Model mm = current();
        Jet xj(0);
        xj.c[1] = 1;
        real dPdx0 = pressure(mm, Jet((real)lvs[0]), lT, xj).c[1];
        EXPECT_LT(std::fabs((double)dPdx0), 1e-5) << k.solve;
    }
}

// Bad inputs: each is reported and leaves the caller's values as they were.
TEST(GlobPDeathTest, BadInputsReported) {
    struct Case {
        const char* report;
        int (*run)();
        int result;
    } cases[] = {
        {"not pure species",
         [] {
             double lp = 0.1, lT = 0.5;
             int r = key23(&lp, &lT, 0.5);
             return lp == 0.1 && lT == 0.5 ? r : 99;
         },
         1},
        {"not pure species",
         [] {
             double lp = 0.1, lT = 0.5, lvs[5] = {1, 0, 0, 0, 0};
             int r = key26(0.5, lvs, &lT, &lp);
             return lp == 0.1 && lT == 0.5 ? r : 99;
         },
         1},
        {"solve=trace",
         [] {
             addrtosolve = addrtotrace = &a2;
             double lp = 0.1, lT = 0.5, lvs[5] = {1, 0, 0, 0, 0};
             int r = key21(lvs, &lT, &lp);
             return lp == 0.1 && lT == 0.5 && a2 == 1 ? r : 99;
         },
         1},
        {"must be 0<=y<=1",
         [] {
             addrtosolve = &aX;
             bump = 0;
             double lp = 0.1, lT = 0.5, lx = 0.3, ly = 1.5, d;
             int r = doubleendpoint(1, &lp, &lT, &lx, &ly, &d, &d);
             return ly == 1.5 && aX == 1 ? r : 99;
         },
         2},
        {"internal",
         [] {
             addrtosolve = &aX;
             Order = 6;
             double v[4] = {0.5, 0.5, 0.3, 1};
             return std::isfinite(ff14(v)) ? 0 : 99;  // reported, then computed on
         },
         0},
        {"unknown minimization method 7",
         [] {
             key = 24, minkey = 7, diagram = 3;
             p = 0.17, T = 0.44, x = 0.48;
             int r = SwitchKey();
             return x == 0.48 ? r : 99;  // the point is the start, as the minimizer left it
         },
         0},
        {"must x=0",
         [] {
             key = 21;
             x = 0.3;
             return SwitchKey();
         },
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                feedstdin("i\ni\ni\ni\ni\ni\ni\ni\n");  // a repeated minimization reports again
                initscroll(1 << 16);
                modeltest::resetmodel();
                msglev = 0;
                int r = c.run();
                bool said = strstr(_S_buf, c.report) != nullptr;
                fprintf(stderr, said && r == c.result ? "reported" : "wrong %d", r);
                exit(42);
            },
            ::testing::ExitedWithCode(42), "reported")
            << c.report;
    }
}
