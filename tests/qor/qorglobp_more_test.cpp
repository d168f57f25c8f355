// Further one-parameter points of the global phase diagram, judged by their defining
// conditions written again from the model's formulas: exact composition series in long double,
// and the Newton step that those conditions still ask for at the program's point (a distance
// to the true point, not just a small residual). Then the retries and the stability rule of
// the critical point at given p and T, and the reports of the bad inputs.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <vector>

#include "globtest.h"
#include "qor/qoreq.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"

using namespace modeltest;

namespace {

class GlobMore : public GlobalPointTest {};

typedef std::vector<real> Vec;

// The Newton step -J^-1 F(u) of the conditions F at u, with J from central differences of
// relative size 1e-6 (long double: the truncation is far below the tolerances asked).
Vec newtonstep(const std::function<Vec(const Vec&)>& F, const Vec& u) {
    size_t n = u.size();
    Vec f = F(u);
    std::vector<Vec> J(n, Vec(n + 1));
    for (size_t j = 0; j < n; j++) {
        real h = 1e-6L * (u[j] != 0 ? std::fabs(u[j]) : 1);
        Vec a = u, b = u;
        a[j] += h, b[j] -= h;
        Vec fa = F(a), fb = F(b);
        for (size_t i = 0; i < n; i++) J[i][j] = (fa[i] - fb[i]) / (2 * h);
    }
    for (size_t i = 0; i < n; i++) J[i][n] = -f[i];
    for (size_t c = 0; c < n; c++) {  // Gauss-Jordan with partial pivoting
        size_t piv = c;
        for (size_t r = c + 1; r < n; r++)
            if (std::fabs(J[r][c]) > std::fabs(J[piv][c])) piv = r;
        std::swap(J[c], J[piv]);
        for (size_t r = 0; r < n; r++) {
            if (r == c) continue;
            real q = J[r][c] / J[c][c];
            for (size_t k = c; k <= n; k++) J[r][k] -= q * J[c][k];
        }
    }
    Vec s(n);
    for (size_t i = 0; i < n; i++) s[i] = J[i][n] / J[i][i];
    return s;
}

// The root nearest V0 at p, T, x, by Newton steps on the pressure.
real rootnear(const Model& m, real p, real T, real x, real V0) {
    real V = V0;
    for (int it = 0; it < 60; it++) V -= (scal_P(m, V, T, x) - p) / scal_dP(m, V, T, x);
    return V;
}

// G of the phase near V0 and its composition derivatives at p, T, x.
void gseries(const Model& m, real p, real T, real x, real V0, real d[NJ]) {
    gibbsderivs(m, p, T, x, rootnear(m, p, T, x, V0), d);
}

// Delta = G(liquid) - G(vapour) at the pure end x0 and its composition derivatives (orders
// 0..3). The ideal mixing terms are the same in both phases and cancel: only the residual
// part is written, which is analytic at x = 0 and 1.
void deltaseries(const Model& m, real p, real T, real x0, real Vl, real Vv, real d[4]) {
    Jet x(x0);
    x.c[1] = 1;
    auto Gres = [&](real V0) {
        Jet V(rootnear(m, p, T, x0, V0));
        for (int it = 0; it < 6; it++)
            V = V - (pressure(m, V, T, x) - Jet(p)) / dpressure(m, V, T, x);
        Jet a = amix(m, x), b = bmix(m, x);
        Jet A = Jet(-T) * log(V - b) - a / V;
        return A + Jet(p) * V;
    };
    Jet D = Gres(Vl) - Gres(Vv);
    real f = 1;
    for (int k = 0; k < 4; k++) {
        if (k) f *= k;
        d[k] = D.c[k] * f;
    }
}

}  // namespace

// Key 15 puts the critical point of a2 = 2.5, s2 = 1.3 at p = 0.0961, T = 0.6032 by solving
// aX: the Newton step of d2G/dx2 = d3G/dx3 = 0 in (aX, x) at the result is below the
// solver's tolerance, and p and T are left as given.
TEST_F(GlobMore, Key15CriticalAtGivenPT) {
    Model m;
    m.a2 = 2.5, m.s2 = 1.3;
    m.install();
    solving(3, 2);
    double lx = 0.5;
    int r = 1;
    std::string said = written([&] { r = solvecritglob(0.0961, 0.6032, &lx); });
    ASSERT_EQ(r, 0) << said;
    EXPECT_NE(said.find("d4G_dx4"), std::string::npos);
    EXPECT_EQ(p_d, 0.0961);
    EXPECT_EQ(T_d, 0.6032);
    real V0 = trueroots(current(), 0.0961L, 0.6032L, lx).front();
    auto F = [&](const Vec& u) {
        Model mm = m;
        mm.aX = u[0];
        real d[NJ], s = u[1] * (1 - u[1]);
        gseries(mm, 0.0961L, 0.6032L, u[1], V0, d);
        return Vec{d[2] * s, d[3] * s * s};
    };
    Vec step = newtonstep(F, {(real)aX, (real)lx});
    EXPECT_LT(std::fabs((double)step[0]), 1e-5) << aX;
    EXPECT_LT(std::fabs((double)step[1]), 1e-5) << lx;
    EXPECT_NEAR(aX, 1.000708, 1e-5);  // where the closed-form check above puts it
}

// The stability rule: at the critical points of the symmetric mixture (x = 1/2 by symmetry)
// the sign of d4G/dx4 changes at the tricritical point (aX = 0.6 at T = 0.4382). stable = 1
// rejects the unstable ones, stable = -1 the stable ones, stable = 0 none; the sign is taken
// from the exact series, not from the program.
TEST_F(GlobMore, Key15StabilityRule) {
    solving(3, 2);
    bool seen[2] = {false, false};
    for (double T0 : {0.43, 0.4485}) {
        for (int st : {1, -1, 0}) {
            resetmodel();
            solving(3, 2);
            aX = 0.6;
            setconst();
            stable = st;
            double lx = 0.5;
            int r = 9;
            written([&] { r = solvecritglob(0.1657, T0, &lx); });
            ASSERT_NE(r, 9);
            Model m = current();
            real V0 = trueroots(m, 0.1657L, T0, lx).front();
            real d[NJ];
            gseries(m, 0.1657L, T0, lx, V0, d);
            // the point is critical whatever the rule says (the rule only judges it)
            ASSERT_LT(std::fabs((double)(d[3] / d[4])), 1e-5) << T0;
            bool unstable = d[4] < 0 || scal_dP(m, rootnear(m, 0.1657L, T0, lx, V0), T0, lx) > 0;
            seen[unstable] = true;
            int want = st > 0 ? unstable : st == -1 ? !unstable : 0;
            EXPECT_EQ(r, want) << "T=" << T0 << " stable=" << st << " d4=" << (double)d[4];
        }
    }
    EXPECT_TRUE(seen[0] && seen[1]) << "both kinds of critical point must occur";
}

// The retries of key 15: with dx = 0.1 the start compositions zig-zag, each step
// -(1.15 previous + sign(previous) |dx|), seven in all; a start outside (0, 1) is announced
// but not tried. With one solver step allowed every try fails: the solver's code, and the
// parameter back where it was. With dx = 0 there is one try and no announcement.
TEST_F(GlobMore, Key15RetriesZigZag) {
    solving(3, 2);
    msglev = 0x10;
    for (double x0 : {0.5, 0.95}) {
        dx = 0.1;
        s2maxit = -1;  // no try can succeed
        double lx = x0;
        int r = 0;
        std::string said = written([&] { r = solvecritglob(0.0961, 3.0, &lx); });
        EXPECT_NE(r, 0);
        EXPECT_EQ(aX, 1);
        EXPECT_EQ(lx, x0);
        std::vector<double> tried;
        for (const char* s = said.c_str(); (s = strstr(s, "cr:trying x=")); s++)
            tried.push_back(atof(s + 12));
        std::vector<double> want;
        double u = x0, b = 0.1;
        for (;;) {
            want.push_back(u);
            if (std::fabs(b) > 1) break;
            u += b;
            b = -(1.15 * b + (b > 0 ? 0.1 : -0.1));
        }
        ASSERT_EQ(tried.size(), 7u) << said;
        ASSERT_EQ(want.size(), 7u);
        for (size_t i = 0; i < want.size(); i++) EXPECT_NEAR(tried[i], want[i], 1e-6) << i;
    }
    dx = 0;
    double lx = 0.5;
    int r = 0;
    std::string said = written([&] { r = solvecritglob(0.0961, 3.0, &lx); });
    EXPECT_NE(r, 0);
    EXPECT_EQ(said.find("cr:trying"), std::string::npos);
}

// Key 32 moves the upper critical end point of the three-phase line of a2 = 1.1, aX = 0.7 to
// T = 0.4008 by solving aX. At the result, with T fixed, the Newton step of the four
// conditions in (aX, p, x, y) is small: d2G/dx2 = d3G/dx3 = 0 for the liquid at x, and the
// vapour y on the tangent of x with the same slope.
TEST_F(GlobMore, Key32EndPointAtGivenT) {
    Model m;
    m.a2 = 1.1, m.aX = 0.7;
    m.install();
    solving(3, 2);
    sort = 0, sortg = 0;
    I = {0, 1, 1, 0, 0};
    forT = 1;
    double lp = 0.0451927675740, lT = 0.4008, lx = 0.4304227204125, ly = 0.5761673794071;
    int r = 1;
    std::string said = written([&] { r = key32(&lp, &lT, &lx, &ly); });
    ASSERT_EQ(r, 0) << said;
    EXPECT_EQ(lT, 0.4008);
    Model cur = current();
    real Vl = trueroots(cur, lp, lT, lx).front(), Vv = trueroots(cur, lp, lT, ly).back();
    auto F = [&](const Vec& u) {
        Model mm = m;
        mm.aX = u[0];
        real dx_[NJ], dy[NJ], s = u[2] * (1 - u[2]);
        gseries(mm, u[1], lT, u[2], Vl, dx_);
        gseries(mm, u[1], lT, u[3], Vv, dy);
        return Vec{dx_[2] * s, dx_[3] * s * s, (dy[1] - dx_[1]) / lT,
                   (dy[0] - dx_[0] - dx_[1] * (u[3] - u[2])) / lT};
    };
    Vec step = newtonstep(F, {(real)aX, (real)lp, (real)lx, (real)ly});
    EXPECT_LT(std::fabs((double)step[0]), 1e-6) << "aX " << aX;
    EXPECT_LT(std::fabs((double)(step[1] / lp)), 1e-6) << "p " << lp;
    EXPECT_LT(std::fabs((double)step[2]), 1e-6) << "x " << lx;
    EXPECT_LT(std::fabs((double)step[3]), 1e-6) << "y " << ly;
    EXPECT_GT(std::fabs(ly - lx), 0.1);  // a real second phase
}

// Key 46: the azeotropic line of a2 = 1.2825, s2 = 1.10521 ends at species 1 (x = 1); aX is
// solved so that there also d2(Delta)/dx2 = 0. Newton step of Delta = dDelta/dx =
// d2Delta/dx2 = 0 at x = 1 in (aX, p, T), Delta from the residual Helmholtz energy.
TEST_F(GlobMore, Key46PureAzeotropicCusp) {
    Model m;
    m.a2 = 1.2825, m.s2 = 1.10521, m.aX = 1.0121740306655;
    m.install();
    solving(3, 2);
    double lp = 0.0026604458199, lT = 0.2692239123214;
    int r = 1;
    std::string said = written([&] { r = pureazcusp(&lp, &lT, 1); });
    ASSERT_EQ(r, 0) << said;
    Model cur = current();
    std::vector<real> V = trueroots(cur, lp, lT, 1);
    ASSERT_GE(V.size(), 2u);
    real Vl = V.front(), Vv = V.back();
    auto F = [&](const Vec& u) {
        Model mm = m;
        mm.aX = u[0];
        real d[4];
        deltaseries(mm, u[1], u[2], 1, Vl, Vv, d);
        return Vec{d[0] / u[2], d[1] / u[2], d[2] / u[2]};
    };
    Vec step = newtonstep(F, {(real)aX, (real)lp, (real)lT});
    EXPECT_LT(std::fabs((double)step[0]), 1e-5) << "aX " << aX;
    // Here the end of the azeotropic line moves ten times as fast as aX: p and T must be
    // those of the aX kept (measured 3e-9 relative in T, 2e-8 in p).
    EXPECT_LT(std::fabs((double)(step[2] / lT)), 1e-6) << "T " << lT;
    EXPECT_LT(std::fabs((double)(step[1] / lp)), 1e-6) << "p " << lp;
    EXPECT_NEAR(aX, 1.01224, 1e-4);
}

// A critical azeotrope without a third phase: phase y slides onto the critical phase. That
// trivial "end point" is a failure, and nothing changes.
TEST_F(GlobMore, Key36NoThirdPhase) {
    Model m;
    m.a2 = 1.05, m.s2 = 1.05, m.aX = 0.736157;
    m.install();
    solving(3, 2);
    for (int sg : {1, 0}) {
        sortg = sg;
        double lp = 0.102526, lT = 0.465584, lx = 0.466325, ly = 0.99;
        double lvs[5] = {1.70294, 0, 0, 0, 0};
        int r = 0;
        std::string jump;
        std::string said = written(
            [&] { jump = jumpmessage([&] { r = crazendpoint(&lp, lvs, &lT, &lx, &ly); }); });
        // a failure: reported by the result, or by the long jump of an unchanged residual
        EXPECT_TRUE(r != 0 || !jump.empty()) << sg << said;
        EXPECT_EQ(lp, 0.102526);
        EXPECT_EQ(lT, 0.465584);
        EXPECT_EQ(lx, 0.466325);
        EXPECT_EQ(ly, 0.99);
    }
}

// Bad inputs and keys without a computation: each is reported and leaves the caller's values
// and the model as they were.
TEST(GlobMoreDeathTest, BadInputsReported) {
    struct Case {
        const char* report;
        int (*run)();
        int result;
    } cases[] = {
        {"not implemented",
         [] {
             double lp = 0.1, lT = 0.5;
             int r = doublepureazp(&lp, &lT, 0);
             return lp == 0.1 && lT == 0.5 && aX == 1 ? r : 99;
         },
         1},
        {"not implemented",
         [] {
             double lp = 0.1, lT = 0.5, lx = 0.3, lvs[5] = {1, 2, 0, 0, 0};
             int r = critazcusp(lvs, &lp, &lT, &lx);
             return lp == 0.1 && lT == 0.5 && lx == 0.3 && lvs[0] == 1 && lvs[1] == 2 ? r : 99;
         },
         1},
        {"not implemented",
         [] {
             key = 37, diagram = 3;
             p = 0.1, T = 0.5, x = 0;
             int r = SwitchKey();
             return p == 0.1 && T == 0.5 && x == 0 ? r : 99;
         },
         -1},
        {"not implemented",
         [] {
             key = 43, diagram = 3;
             p = 0.1, T = 0.5, x = 0.4;
             int r = SwitchKey();
             return p == 0.1 && T == 0.5 && x == 0.4 ? r : 99;
         },
         -1},
        {"not pure species",
         [] {
             addrtosolve = &aX;
             double lp = 0.1, lT = 0.5;
             int r = pureazcusp(&lp, &lT, 0.5);
             return lp == 0.1 && lT == 0.5 && aX == 1 ? r : 99;
         },
         1},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                feedstdin("i\ni\ni\ni\n");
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

// Searches that cannot succeed end with their result code, in bounded time, and leave the
// caller's values as they were: no quadruple point in a mixture of one phase (key 25, code 3);
// at an azeotropic cusp of a2 = 1.2825, s2 = 1.10521, aX = 1.012 (key 34), phase y slides onto
// the cusp (key 48, code 2: no end point), and the fixed-p solves of keys 44 and 49 find no
// saddle or double cusp from there (code 2).
TEST_F(GlobMore, FailuresChangeNothing) {
    solving(3, 2);
    {
        double lT = 0.5, lp = 0.1, lx = 0.2, ly = 0.4, lz = 0.6, lw = 0.8, la = 0.5;
        int r = 0;
        std::string jump;
        written([&] {
            jump = jumpmessage([&] { r = quintuplepoint(&lT, &lp, &lx, &ly, &lz, &lw, &la); });
        });
        EXPECT_TRUE(r == 3 || !jump.empty()) << r;
        EXPECT_TRUE(lT == 0.5 && lp == 0.1 && lx == 0.2 && ly == 0.4 && lz == 0.6 && lw == 0.8 &&
                    la == 0.5);
    }
    struct Case {
        int key, result;
    } cases[] = {{48, 2}, {44, 2}, {49, 2}};
    for (const auto& c : cases) {
        Model m;
        m.a2 = 1.2825, m.s2 = 1.10521, m.aX = 1.012;
        m.install();
        const double p0 = 0.0027466191025, T0 = 0.2704381834427, x0 = 0.8156894815804;
        double lp = p0, lT = T0, lx = x0, ly = 0.1;
        int r = 0;
        std::string jump;
        written([&] {
            jump = jumpmessage([&] {
                r = c.key == 48   ? azcuspendp(&lp, &lT, &lx, &ly)
                    : c.key == 44 ? azsaddlepoint(&lp, &lT, &lx)
                                  : doubleazcusp(&lp, &lT, &lx);
            });
        });
        EXPECT_EQ(r, c.result) << c.key << " " << jump;
        EXPECT_TRUE(lp == p0 && lT == T0 && lx == x0 && ly == 0.1) << c.key;
    }
}
