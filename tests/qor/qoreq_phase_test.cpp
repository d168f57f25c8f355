// Two coexisting phases, pure vapour pressures and the search for a further phase, judged by
// equal p, mu1 and mu2 written from the model's own formulas in long double (modeltest.h).
#include <cmath>
#include <string>

#include "gen/func.h"
#include "modeltest.h"
#include "qor/qoreq.h"

using namespace modeltest;

namespace {

class Phase : public ::testing::Test {
  protected:
    void SetUp() override {
        resetmodel();
        msglev = 0;
        forT = 0;
        minT = 0;
        stable = 1;
        maxit = 25;
        s2maxit = -25;
        solve2 = 1;
        bump = 0;
        sort = 1;
        sortg = 1;
        I = {0, 1, 0, 0, 0};
        crit = {1, 1, 1};
    }
    void TearDown() override { resetmodel(); }
};

Model mixture(int eos, int rule, real a2, real aX, real s2) {
    Model m;
    m.eos = eos, m.rule = rule, m.a2 = a2, m.aX = aX, m.s2 = s2;
    return m;
}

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

// The chemical potentials of the phase of volume V at p, T, x: G + (1 - x) G' and G - x G'.
void chempot(const Model& m, real p, real T, real x, real V, real mu[2]) {
    real d[NJ];
    gibbsderivs(m, p, T, x, V, d);
    mu[0] = d[0] + (1 - x) * d[1];
    mu[1] = d[0] - x * d[1];
}

// The largest difference of mu1 or mu2 between two phases (each on its stable root at p, T).
real mugap(const Model& m, real p, real T, real x, real y) {
    real a[2], b[2];
    chempot(m, p, T, x, stableroot(m, p, T, x), a);
    chempot(m, p, T, y, stableroot(m, p, T, y), b);
    return std::max(std::fabs(a[0] - b[0]), std::fabs(a[1] - b[1]));
}

// G = A + pV of a pure species (the mixing terms vanish) on the volume V.
real purefree(const Model& m, real p, real T, real x, real V) {
    real a = scal_a(m, x), b = scal_b(m, x);
    real A = m.eos == 2 ? -T * std::log(V - b) + a / (b * std::sqrt(T)) * std::log(V / (V + b))
                        : -T * std::log(V - b) - a / V;
    return A + p * V;
}

}  // namespace

// ---- The secant search -------------------------------------------------------------------

TEST(Secant, ConvergesOnlyOnSmallSteps) {
    // u^2 = 2 from 1: converged after two steps below e, at sqrt 2 to within e.
    Secant s(1, 1e-9);
    int n = 0;
    while (!s.converged(1) && n++ < 50) ASSERT_TRUE(s.step(s.u * s.u - 2));
    EXPECT_LT(std::fabs(s.u - std::sqrt(2.0)), 1e-9);
    EXPECT_LT(n, 20);
    // The first two trials are u0 + e and u0 - e.
    Secant t(5, 0.25);
    EXPECT_EQ(t.u, 5.25);
    t.step(3);
    EXPECT_EQ(t.u, 4.75);
    // Not a number stops the search; an unchanged residual is never a small step.
    Secant nan(1, 1e-3);
    EXPECT_FALSE(nan.step(std::nan("")));
    EXPECT_FALSE(nan.converged(0));
    // A start at zero has no scale: no step counts as small.
    Secant zero(0, 0);
    EXPECT_FALSE(zero.step(1));
    Secant flat(1, 1e-3);
    for (int i = 0; i < 50; i++) {
        if (!flat.step(0.5)) break;
        EXPECT_FALSE(flat.converged(0)) << i;
    }
    // Unchanged at the rounding level of the terms whose difference it is (1.5e-22 beside
    // terms of 0.3): a root, u stays. The same value beside terms of 1e-12 is not.
    for (double scale : {0.3, 1e-12}) {
        Secant r(0.652, 1e-9);
        ASSERT_TRUE(r.step(1.5e-22, scale));
        double u = r.u;
        for (int i = 0; i < 3 && !r.converged(1); i++) ASSERT_TRUE(r.step(1.5e-22, scale));
        EXPECT_EQ(r.converged(1), scale == 0.3) << scale;
        if (scale == 0.3) {
            EXPECT_EQ(r.u, u);
        }
    }
}

// ---- Two phases ----------------------------------------------------------------------------

struct PECase {
    int eos, rule;
    real a2, aX, s2;
    double p, T, x, y;  // the point and the start compositions
};
const PECase peCases[] = {
    {1, 1, 1.1, 0.7, 1, 0.05, 0.35, 0.1, 0.9},     // two liquids
    {1, 1, 1.2, 1, 1, 0.05, 0.47, 0.64, 0.74},     // liquid and vapour
    {1, 3, 1.1, 0.7, 1.02, 0.05, 0.32, 0.1, 0.9},  // the cubic rule of diameters
    {2, 1, 1.1, 0.7, 1, 0.3, 0.4, 0.12, 0.88},     // Redlich-Kwong liquids
};

TEST_F(Phase, TwoPhasesHaveEqualChemicalPotentials) {
    real worst = 0;
    for (const PECase& c : peCases) {
        Model m = mixture(c.eos, c.rule, c.a2, c.aX, c.s2);
        m.install();
        double x = c.x, y = c.y;
        int r = -9;
        std::string out = written([&] { r = phaseequilibrium(c.p, c.T, &x, &y); });
        std::string what = "eos " + std::to_string(c.eos) + " rule " + std::to_string(c.rule);
        ASSERT_EQ(r, 0) << what << "\n" << out;
        EXPECT_GT(std::fabs(x - y), 0.01) << what;
        // The steps stop below x(1 - x) eps, and the last secant step leaves far less:
        // measured 4e-12. mu moves by d2G/dx2 (O(1..10)) times the error of x.
        EXPECT_LT(mugap(m, c.p, c.T, x, y), eps) << what << " x " << x << " y " << y;
        worst = std::max(worst, mugap(m, c.p, c.T, x, y));
    }
    printf("two phases, largest difference of mu1 or mu2: %.2Lg\n", worst);
}

TEST_F(Phase, TwoPhaseFailuresKeepTheStart) {
    Model m = mixture(1, 1, 1.1, 0.7, 1);
    m.install();
    struct Bad {
        double x, y;
        int code;
        const char* why;
    } bad[] = {
        {0.3, 0.3, 2, "equal start compositions: the trivial solution"},
        {0, 0.9, 1, "a pure species has no composition scale"},
        {0.2, 1.5, 1, "outside the unit interval"},
    };
    for (const Bad& b : bad) {
        double x = b.x, y = b.y;
        EXPECT_EQ(phaseequilibrium(0.05, 0.35, &x, &y), b.code) << b.why;
        EXPECT_EQ(x, b.x) << b.why;
        EXPECT_EQ(y, b.y) << b.why;
    }
    // A stable pair is rejected when only unstable ones are wanted.
    stable = -1;
    double x = 0.1, y = 0.9;
    EXPECT_EQ(phaseequilibrium(0.05, 0.35, &x, &y), 4);
    EXPECT_EQ(x, 0.1);
}

// ---- Vapour pressure of a pure species ---------------------------------------------------

TEST_F(Phase, VapourPressureHasEqualG) {
    real worst = 0;  // |G_l - G_g| / ((Vg - Vl) p): the relative error of p
    for (int eos : {1, 2})
        for (double xe : {0.0, 1.0})
            for (int ft : {0, 1}) {
                Model m = mixture(eos, 1, 1.2, 1, 1.1);
                m.install();
                forT = ft;
                // A start from the pressure halfway between the spinodals, at Tr about 0.75.
                real Tc, pc;
                pseudocrit(eos, scal_a(m, xe), scal_b(m, xe), &Tc, &pc);
                real T0 = 0.75L * Tc, pmin, pmax;
                ASSERT_TRUE(spinodals(m, T0, xe, &pmin, &pmax));
                double p = (double)(std::max(pmin, (real)0) + pmax) / 2, T = (double)T0;
                if (!ft) T *= 1.01;  // T is the unknown: start it off the curve
                setIaz(p, T, xe, 1, vs);
                int r = -9;
                std::string out = written([&] { r = VLE(&p, &T, xe); });
                std::string what = "eos " + std::to_string(eos) + " x " + std::to_string(xe) +
                                   " forT " + std::to_string(ft);
                ASSERT_EQ(r, 0) << what << "\n" << out;
                std::vector<real> V = trueroots(m, p, T, xe);
                ASSERT_GE(V.size(), 2u) << what;
                real dG = purefree(m, p, T, xe, V.front()) - purefree(m, p, T, xe, V.back());
                // dG/dp = Vg - Vl: the tolerance is a relative error of p of eps (measured
                // 1.4e-11: the secant stops one step after the step fell below eps).
                EXPECT_LT(std::fabs(dG), eps * p * (V.back() - V.front())) << what;
                worst = std::max(worst, std::fabs(dG) / (p * (V.back() - V.front())));
                EXPECT_EQ(nv, 2) << what;  // the display record holds both roots
            }
    printf("vapour pressures, largest relative error of p: %.2Lg\n", worst);
}

TEST_F(Phase, VapourPressureFailures) {
    Model m = mixture(1, 1, 1, 1, 1);
    m.install();
    // Above the critical temperature (0.566) there is one root: 1, nothing changed.
    for (int ft : {0, 1}) {
        forT = ft;
        double p = 0.2, T = 0.6;
        setIaz(p, T, 0, 1, vs);
        EXPECT_EQ(VLE(&p, &T, 0), 1) << ft;
        EXPECT_EQ(p, 0.2);
        EXPECT_EQ(T, 0.6);
    }
    // A start so far below that the first secant step leaves p > 0: 2, nothing changed.
    forT = 1;
    double p = 0.0446, T = 0.4;
    a2 = 1.1;
    setconst();
    setIaz(p, T, 0, 1, vs);
    EXPECT_EQ(VLE(&p, &T, 0), 2);
    EXPECT_EQ(p, 0.0446);
    // The iteration limit.
    maxit = 1;
    p = 0.015;
    EXPECT_EQ(VLE(&p, &T, 0), 2);
    EXPECT_EQ(p, 0.015);
    // A start at p = 0 has no step scale; it must not converge where it stands.
    maxit = 25;
    p = 0;
    int r = VLE(&p, &T, 0);
    EXPECT_NE(r, 0);
    EXPECT_EQ(p, 0);
}

// ---- A further phase relative to a tangent -----------------------------------------------

// A single liquid phase; the tangent touches its G at 0.4, so the height above it is least
// there, where dG/dx equals the slope.
TEST_F(Phase, FindbumpFindsTheTouchingPoint) {
    Model m = mixture(1, 1, 1.2, 1, 1);
    m.install();
    const double p = 0.2, T = 0.5, xt = 0.4;
    real d[NJ];
    gibbsderivs(m, p, T, xt, stableroot(m, p, T, xt), d);
    for (int b : {0, 1, 2, 3, 5}) {
        bump = b;
        tang = {xt, (double)d[0], (double)d[1]};
        double z = 0.3;
        int r = -9;
        written([&] { r = findbump(0, &z, p, T, 25); });
        ASSERT_EQ(r, 0) << "bump " << b;
        // bump 0 stops on steps of x(1 - x) eps; the parabola on a distance z(1 - z) sqrt(eps).
        double tol = b == 0 ? 10 * Xeps(xt) : 10 * xt * (1 - xt) * std::sqrt(eps);
        EXPECT_LT(std::fabs(z - xt), tol) << "bump " << b;
    }
    // At a composition bound, and a budget used up.
    bump = 0;
    double z = 0;
    EXPECT_EQ(findbump(0, &z, p, T, 25), 2);
    z = 0.3;
    EXPECT_EQ(findbump(0, &z, p, T, 0), 1);
    bump = 2;
    z = 0.3;
    EXPECT_EQ(findbump(0, &z, p, T, 0), 1);
}

TEST_F(Phase, FindbumpAtAPureEnd) {
    bump = -1;
    struct Case {
        double z, want;
        bool warns;
    } cases[] = {
        {0.3, Eps.xlo, true},
        {0.7, Eps.xhi, true},
        {Eps.d[6], Eps.xlo, false},  // closer to 0 than 2 Eps.d[6]
        {1 - Eps.d[6], Eps.xhi, false},
    };
    for (const Case& c : cases) {
        double z = c.z;
        int r = -9;
        std::string out = written([&] { r = findbump(0, &z, 0.1, 0.5, 25); });
        EXPECT_EQ(r, 0);
        EXPECT_EQ(z, c.want) << c.z;
        EXPECT_EQ(out.find("bump<0 and x=") != std::string::npos, c.warns) << c.z << out;
    }
}

// The tangent through the outermost phases, whatever their order; tang.x stays x.
TEST_F(Phase, ResettangSortsThePhases) {
    Model m = mixture(1, 1, 1.2, 1, 1);
    m.install();
    const double p = 0.2, T = 0.5, x = 0.5, y = 0.8, zc = 0.2;
    resettang(p, T, 3, x, y, zc, 0);
    real Gy[NJ], Gz[NJ], Gx[NJ];
    gibbsderivs(m, p, T, y, stableroot(m, p, T, y), Gy);
    gibbsderivs(m, p, T, zc, stableroot(m, p, T, zc), Gz);
    gibbsderivs(m, p, T, x, stableroot(m, p, T, x), Gx);
    EXPECT_NEAR(tang.slope, (double)((Gy[0] - Gz[0]) / (y - zc)), 1e-12);
    EXPECT_EQ(tang.x, x);
    EXPECT_NEAR(tang.G, (double)Gx[0], 1e-12);
    // Two phases, x the right one: G of the last pair is taken.
    resettang(p, T, 2, y, zc, 0, 0);
    EXPECT_EQ(tang.x, y);
    EXPECT_NEAR(tang.G, (double)Gy[0], 1e-12);
}
