// The exact mode (order=-1): derivatives of G along a root from Taylor series, against an
// independent high-precision reference (gseries_ref.py, mpmath at 80 digits).
#include "gen/func.h"
#include "gen/taylor.h"
#include "qor/cubic/cubic.h"
#include "qor/qoreq.h"
#include "qor/qorfunc.h"

#include "modeltest.h"

using namespace modeltest;

namespace {

struct RefState {
    int body1, body2;
    double a1, a2, aX, s1, s2, epsX, T, V, x, p;
    double Vroot;
    double d[9];  // dG/dx .. d5G/dx5 along the root, dP/dV, d2P/dV2, dP/dx, dG/dT
};
const RefState refstates[] = {
#include "gseries_ref.inc"
};

class ExactMode : public ::testing::Test {
  protected:
    void SetUp() override { resetmodel(); }
    void TearDown() override { resetmodel(); }
};

void install(const RefState& s) {
    body1 = s.body1;
    body2 = s.body2;
    a1 = s.a1, a2 = s.a2, aX = s.aX, s1 = s.s1, s2 = s.s2, epsX = s.epsX;
    setconst();
    order = -1;
    setEps();
}

}  // namespace

// Every derivative to a relative 1e-12 of the reference: vdW and RK, the four co-volume
// rules, x from 1e-6 to 1 - 1e-6, a soft phase next to a critical point, deep liquid and gas.
// Where the state itself is ill-conditioned the bound widens by what ten units in the last
// place of p change (the soft phase, dP/dV = -6e-5, knows its root to ~1e-13 only): that is
// rounding of the problem, not an error of the method.
TEST_F(ExactMode, DerivativesMatchTheReference) {
    for (const RefState& s : refstates) {
        install(s);
        ASSERT_TRUE(Exact);
        sortg = 0;
        allv = 1;
        double Gs[5], V[5];
        int n = allG(Gs, V, s.p, s.T, s.x);
        ASSERT_GT(n, 0) << "no root at x=" << s.x;
        int i = 0;
        for (int k = 1; k < n; k++)
            if (std::fabs(V[k] - s.Vroot) < std::fabs(V[i] - s.Vroot)) i = k;
        ASSERT_NEAR(V[i], s.Vroot, 1e-6 * s.Vroot) << "no root near the reference";
        I.x = i;
        x_d = s.x;
        double Vi = 0;
        auto items = [&](double p, double out[9]) {
            double dG[5], Go[5], Vo[5];
            ASSERT_GT(alldGdpTx(dG, Go, Vo, p, s.T, s.x, 1), i);
            Vi = Vo[i];
            double got[9] = {dGdx(i, nullptr, p, s.T, s.x),
                             d2Gdx2(p, s.T, s.x),
                             d3Gdx3(p, s.T, s.x),
                             d4Gdx4(p, s.T, s.x),
                             d5Gdx5(p, s.T, s.x),
                             dPdV(Vi, s.T),
                             d2PdV2(Vi, s.T),
                             dPdx(Vi, s.T, s.x),
                             dG[i]};
            for (int k = 0; k < 9; k++) out[k] = got[k];
        };
        double moved[9], got[9];
        items(s.p * (1 + 2e-15), moved);
        items(s.p, got);
        // The polished root to rounding, which a soft phase (small dP/dV) magnifies.
        EXPECT_NEAR(Vi, s.Vroot, 4e-16 * s.Vroot / std::min(1.0, std::fabs(s.d[5])));
        for (int k = 0; k < 9; k++)
            EXPECT_NEAR(got[k], s.d[k], 1e-12 * std::fabs(s.d[k]) + std::fabs(moved[k] - got[k]))
                << "body1=" << s.body1 << " body2=" << s.body2 << " x=" << s.x << " item " << k;
    }
}

// order=-1 is accepted quietly and selects the exact mode; the stencils left (the pressure
// check, the azeotropes) keep order 4. (Refused values end in a report: the death test of
// qorfunc_test.)
TEST_F(ExactMode, OrderSelectsTheMode) {
    struct {
        int order, kept, Order;
        bool exact;
        int view;  // the explorer's stencils: order 0 counts as 2 there
    } cases[] = {
        {-1, -1, 4, true, 2}, {4, 4, 4, false, 4}, {2, 2, 2, false, 2}, {0, 0, 4, false, 2}};
    for (const auto& c : cases) {
        order = c.order;
        std::string said = written([] { setEps(); });
        EXPECT_EQ(order, c.kept) << c.order;
        EXPECT_EQ(Order, c.Order) << c.order;
        EXPECT_EQ(Exact, c.exact) << c.order;
        EXPECT_EQ(ViewOrder, c.view) << c.order;
        EXPECT_EQ(said, "") << c.order;
    }
}

// The exact derivatives agree with the order-4 differences where those are good (away from
// the ends and from soft phases), to what the differences promise.
TEST_F(ExactMode, AgreesWithTheDifferences) {
    a2 = 1.6, aX = 0.95, s2 = 1.15;
    setconst();
    const double p = 0.1, T = 0.4, x = 0.3;
    double num[5], ex[5];
    for (int o : {4, -1}) {
        order = o;
        setEps();
        double* d = o == 4 ? num : ex;
        d[0] = dGdx(0, nullptr, p, T, x);
        d[1] = d2Gdx2(p, T, x);
        d[2] = d3Gdx3(p, T, x);
        d[3] = d4Gdx4(p, T, x);
        d[4] = d5Gdx5(p, T, x);
    }
    const double tol[5] = {1e-9, 1e-7, 1e-6, 1e-4, 1e-2};  // relative, as measured for order 4
    for (int k = 0; k < 5; k++) EXPECT_NEAR(num[k], ex[k], tol[k] * std::fabs(ex[k])) << k + 1;
}

// The derivatives of A and P that the start of a critical line, the pressure check and the
// azeotropes take follow the policy too: exact, they meet the closed forms of the van der
// Waals model (linear rule) to rounding, and the order-4 differences to what those promise.
TEST_F(ExactMode, EveryDerivativeFollowsThePolicy) {
    a2 = 1.6, aX = 0.95, s2 = 1.15;
    setconst();
    const double T = 0.4, V = 2.1, x = 0.3;
    const double am = x * x * a1 + 2 * x * (1 - x) * aX * std::sqrt(a1 * a2) + sqr(1 - x) * a2;
    const double amx = 2 * x * a1 + 2 * (1 - 2 * x) * aX * std::sqrt(a1 * a2) - 2 * (1 - x) * a2;
    const double b = minimumV(T, x), bx = mixconst.b1 - mixconst.b2;
    const double Pv = -T / sqr(V - b) + 2 * am / cub(V), Px = T * bx / sqr(V - b) - amx / sqr(V);
    struct {
        double exact, order4;
    } r[6];
    const double p = 0.02;  // liquid and gas at x: two roots for Delta
    sortg = 0;
    I.x = 0, I.xx = 1;
    azeqkey = 2;
    x_d = x;
    for (int o : {-1, 4}) {
        order = o;
        setEps();
        double v[6] = {AVV(V, T, x), AVx(V, T, x), Axx(V, T, x),
                       Pd(V, T, x),  -azeq2(p, T), azeq3(p, T)};
        for (int k = 0; k < 6; k++) (o < 0 ? r[k].exact : r[k].order4) = v[k];
    }
    EXPECT_NEAR(r[0].exact, -Pv, 1e-14 * std::fabs(Pv));
    EXPECT_NEAR(r[1].exact, -Px, 1e-14 * std::fabs(Px));
    EXPECT_NEAR(r[3].exact, P(V, T, x), 1e-14 * std::fabs(P(V, T, x)));
    const double tol[6] = {1e-8, 1e-8, 1e-7, 1e-9, 1e-8, 1e-6};
    for (int k = 0; k < 6; k++)
        EXPECT_NEAR(r[k].order4, r[k].exact, tol[k] * std::fabs(r[k].exact)) << k;
}

// The p and T derivatives of d2G/dx2 and d3G/dx3 at fixed x (the slope of a critical line by
// implicit functions) against differences of order 4 of the exact composition derivatives
// over 1e-6 of p and T (a wider step is truncated where the phase is soft), at the reference
// states away from the pure ends (there d2G/dx2 ~ T/x leaves a difference only its rounding)
// and from the softest phase: vdW and RK, the co-volume rules, liquid and gas.
TEST_F(ExactMode, CompositionDerivativesInPAndT) {
    int checked = 0;
    for (const RefState& s : refstates) {
        if (std::fabs(s.d[5]) < 1e-3 || s.x < 0.01 || s.x > 0.99) continue;
        install(s);
        sortg = 0;
        allv = 1;
        double Gs[5], V[5];
        int n = allG(Gs, V, s.p, s.T, s.x);
        int i = 0;
        for (int k = 1; k < n; k++)
            if (std::fabs(V[k] - s.Vroot) < std::fabs(V[i] - s.Vroot)) i = k;
        I.x = i;
        double d[4];
        dGxxdpT(s.p, s.T, s.x, d);
        auto diff4 = [](auto f, double h) {
            return (8 * (f(1) - f(-1)) - (f(2) - f(-2))) / (12 * h);
        };
        double hp = 1e-6 * s.p, hT = 1e-6 * s.T;
        double num[4] = {diff4([&](int j) { return d2Gdx2(s.p + j * hp, s.T, s.x); }, hp),
                         diff4([&](int j) { return d2Gdx2(s.p, s.T + j * hT, s.x); }, hT),
                         diff4([&](int j) { return d3Gdx3(s.p + j * hp, s.T, s.x); }, hp),
                         diff4([&](int j) { return d3Gdx3(s.p, s.T + j * hT, s.x); }, hT)};
        for (int k = 0; k < 4; k++)
            EXPECT_NEAR(d[k], num[k], 1e-6 * std::fabs(num[k]) + 1e-9)
                << "body1=" << s.body1 << " body2=" << s.body2 << " x=" << s.x << " item " << k;
        checked++;
    }
    EXPECT_GT(checked, 0);  // the filter left states to check
}
