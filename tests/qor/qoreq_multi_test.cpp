// Three-phase points and critical end points, judged by equal p, mu1 and mu2 of every pair of
// phases and by the critical conditions, written from the model's formulas in long double.
#include <cmath>
#include <string>

#include "gen/func.h"
#include "modeltest.h"
#include "qor/qoreq.h"

using namespace modeltest;

namespace {

class Multi : public ::testing::Test {
  protected:
    void SetUp() override {
        resetmodel();
        msglev = 0;
        forT = 1;
        minT = 0;
        dx = 0;
        stable = 1;
        maxit = 25;
        s2maxit = -25;
        solve2 = 1;
        bump = 0;
        ipred = 0.8;
        sort = 1;
        sortg = 1;
        I = {0, 1, 0, 0, 0};
        crit = {1, 1, 1};
        weak().install();
    }
    void TearDown() override { resetmodel(); }
    // Weak cross attraction: two liquids and a vapour below an upper critical end point.
    static Model weak() {
        Model m;
        m.a2 = 1.1, m.aX = 0.7;
        return m;
    }
};

// mu1 and mu2 of the phase of volume V at p, T, x.
void chempot(const Model& m, real p, real T, real x, real V, real mu[2]) {
    real d[NJ];
    gibbsderivs(m, p, T, x, V, d);
    mu[0] = d[0] + (1 - x) * d[1];
    mu[1] = d[0] - x * d[1];
}

// The largest gap of mu1 or mu2 among the phases (V from the roots: liquid first, gas last).
real mugap(const Model& m, real p, real T, const double* x, const bool* gas, int n) {
    real mu[4][2];
    for (int i = 0; i < n; i++) {
        std::vector<real> r = trueroots(m, p, T, x[i]);
        chempot(m, p, T, x[i], gas[i] ? r.back() : r.front(), mu[i]);
    }
    real g = 0;
    for (int i = 1; i < n; i++)
        for (int k = 0; k < 2; k++) g = std::max(g, std::fabs(mu[i][k] - mu[0][k]));
    return g;
}

}  // namespace

// From T = 0.35 (p moves) and from p = 0.0269 (T moves); the three pairs of phases agree.
TEST_F(Multi, ThreePhasePointHasThreeEqualPairs) {
    struct Case {
        int forT;
        double p, T, x, y, z;
    } cases[] = {
        {1, 0.0224, 0.35, 0.11, 0.87, 0.6},
        {0, 0.0269, 0.362, 0.14, 0.83, 0.6},
    };
    for (const Case& c : cases) {
        forT = c.forT;
        msglev = 0x10;
        double p = c.p, T = c.T, x = c.x, y = c.y, z = c.z;
        int r = -9;
        std::string out = written([&] { r = triplepoint(&p, &T, &x, &y, &z); });
        ASSERT_EQ(r, 0) << c.forT << "\n" << out;
        EXPECT_EQ(c.forT ? T : p, c.forT ? c.T : c.p);  // the given coordinate stays
        EXPECT_NE(out.find("----- x="), std::string::npos);
        const double ph[3] = {x, y, z};
        const bool gas[3] = {false, false, true};
        // The outer secant stops on steps below eps in p or T: mu moves by V dp (or S dT),
        // and the last step leaves far less (measured 7e-11).
        EXPECT_LT(mugap(weak(), p, T, ph, gas, 3), eps) << c.forT;
        printf("three phases (forT=%d), largest difference of mu1 or mu2: %.2Lg\n", c.forT,
               mugap(weak(), p, T, ph, gas, 3));
        EXPECT_LT(x, 0.2);
        EXPECT_GT(y, 0.8);
    }
}

TEST_F(Multi, ThreePhaseFailuresKeepTheStart) {
    struct Case {
        real aX;
        double p, T;
        const char* why;
    } cases[] = {
        {1, 0.02, 0.35, "no second liquid: the two-phase solve fails or collapses"},
        {0.7, -0.01, 0.35, "a start pressure not above zero"},
    };
    for (const Case& c : cases) {
        Model m = weak();
        m.aX = c.aX;
        m.install();
        double p = c.p, T = c.T, x = 0.11, y = 0.87, z = 0.6;
        int r = 0;
        std::string j = jumpmessage([&] { written([&] { r = triplepoint(&p, &T, &x, &y, &z); }); });
        EXPECT_TRUE(r != 0 || !j.empty()) << c.why;
        EXPECT_EQ(p, c.p) << c.why;
        EXPECT_EQ(x, 0.11) << c.why;
        EXPECT_EQ(z, 0.6) << c.why;
    }
    // The iteration limit.
    maxit = 1;
    double p = 0.0224, T = 0.35, x = 0.11, y = 0.87, z = 0.6;
    EXPECT_EQ(triplepoint(&p, &T, &x, &y, &z), 1);
    EXPECT_EQ(p, 0.0224);
}

// The upper critical end point from near the end of the three-phase line: the critical
// liquid (root 0 in volume order) meets the vapour (root 1).
TEST_F(Multi, CriticalEndPoint) {
    sort = 0, sortg = 0;
    I = {0, 1, 1, 0, 0};
    forT = 0;
    double p = 0.0445, T = 0.399, x = 0.43, y = 0.576;
    int r = -9;
    std::string out = written([&] { r = Solve89(1, &p, &T, &x, &y); });
    ASSERT_EQ(r, 0) << out;
    EXPECT_NE(out.find("MS_f="), std::string::npos);
    std::vector<real> V = trueroots(weak(), p, T, x);
    real d[NJ];
    gibbsderivs(weak(), p, T, x, V.front(), d);
    // The critical conditions at the critical phase, on the scale T/(x(1 - x)) of d2G/dx2:
    // the composition is fixed to a few 1e-6 (the third derivative) and d2G by its square.
    real s = T / (x * (1 - x));
    EXPECT_LT(std::fabs(d[2]), 1e-8 * s);
    EXPECT_LT(std::fabs(d[3]), 1e-4 * s / (x * (1 - x)));
    const double ph[2] = {x, y};
    const bool gas[2] = {false, true};
    EXPECT_LT(mugap(weak(), p, T, ph, gas, 2), 10 * eps);  // measured 2.5e-9
    EXPECT_GT(y - x, 0.1);
    printf("critical end point: d2G %.2Lg d3G %.2Lg (scale %.3Lg), mu difference %.2Lg\n", d[2],
           d[3], s, mugap(weak(), p, T, ph, gas, 2));
}

TEST_F(Multi, EndPointFailuresJump) {
    sort = 0, sortg = 0;
    I = {0, 1, 1, 0, 0};
    forT = 0;
    double p = -1, T = 0.399, x = 0.43, y = 0.576;
    EXPECT_EQ(jumpmessage([&] { solve89(1, &p, &T, &x, &y); }), "p=-1<=0");
    // With bump = 0 there is one try: a search for y out of budget ends it.
    p = 0.0445, y = 0.6;
    maxit = 0;
    std::string j;
    written([&] { j = jumpmessage([&] { solve89(1, &p, &T, &x, &y); }); });
    EXPECT_EQ(j, "cannot solve y:dG(x)/dx=dG(y)/dy");
    // A pure species: no composition scale, no critical point of the mixture.
    maxit = 25;
    p = 0.0445, x = 0, y = 0.576;
    written([&] { j = jumpmessage([&] { solve89(1, &p, &T, &x, &y); }); });
    EXPECT_EQ(j, "cannot find critical point");
}

// The height of a fourth phase above the three-phase tangent, where its slope is the tangent's:
// the liquid branch between the two liquids, on the roots in volume order (the stability test
// of the vapour then looks at the liquid root, so stable = 0). Computed again from the exact G.
TEST_F(Multi, FourthPhaseHeight) {
    sort = 0, sortg = 0, stable = 0;
    I = {0, 1, 0, 1, 0};
    double p = 0.0224, T = 0.35, x = 0.11, y = 0.87, z = 0.6, w = 0.35;
    double h = 0;
    std::string j;
    written([&] { j = jumpmessage([&] { h = solveqp(&p, &T, &x, &y, &z, &w); }); });
    ASSERT_EQ(j, "");
    Model m = weak();
    real dx[NJ], dw[NJ], dyy[NJ];
    gibbsderivs(m, p, T, x, trueroots(m, p, T, x).front(), dx);
    gibbsderivs(m, p, T, y, trueroots(m, p, T, y).front(), dyy);
    gibbsderivs(m, p, T, w, trueroots(m, p, T, w).front(), dw);
    real slope = (dyy[0] - dx[0]) / (y - x);
    EXPECT_LT(std::fabs(dw[1] - slope), 1e-6);
    EXPECT_NEAR(h, (double)(dw[0] - (dx[0] + (w - x) * slope)), 1e-9);
    EXPECT_GT(h, 0);  // no fourth phase: the liquid hump lies above the tangent
    EXPECT_TRUE(w > x && w < y);
}

// No three-phase point to start from: code 2, nothing changed, forT as it was.
TEST_F(Multi, QuadruplePointWithoutThreePhases) {
    Model m = weak();
    m.aX = 1;
    m.install();
    forT = 1;
    double p = 0.02, T = 0.35, x = 0.11, y = 0.87, z = 0.6, w = 0.4;
    int r = 0;
    written([&] { r = quadruplepoint(&p, &T, &x, &y, &z, &w); });
    EXPECT_EQ(r, 2);
    EXPECT_EQ(p, 0.02);
    EXPECT_EQ(w, 0.4);
    EXPECT_EQ(forT, 1);
}
