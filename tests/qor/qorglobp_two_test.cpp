// Points of the global phase diagram that fix two model parameters, judged by their defining
// conditions written again from the model's formulas (exact composition derivatives in long
// double), and the failures of their inner computations and of a wrong pair of parameters.
#include <cmath>
#include <cstring>

#include "globtest.h"
#include "qor/qoreq.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"

using namespace modeltest;

namespace {

// A tricritical point of the line of the example vdw_tricritical (aX = 0.6, s2 = 1.209) moved
// to aX = 0.66987: close to where the vapour reaches its tangent (aX = 0.6695, mpmath scan).
struct TcepStart {
    double aX = 0.6698692270, a2 = 2.1139279935, s2 = 1.2089539740;
    double p = 0.0506614930, T = 0.4281453138, x = 0.6716495559, y = 0.77;
};

class GlobTwo : public GlobalPointTest {
  protected:
    void SetUp() override {
        GlobalPointTest::SetUp();
        // The phases by volume: x the liquid (root 0), y the vapour (root 1 of the two).
        sort = sortg = 0;
        I = {0, 1, 1, 0, 0};
        TcepStart s;
        aX = s.aX, a2 = s.a2, s2 = s.s2;
        setconst();
        solving(2, 3);
    }
};

}  // namespace

// The tricritical end point: at x the composition derivatives of G of orders 2..5 vanish
// (the k-th scaled by (x(1 - x))^(k-1)), and the vapour at y lies on the tangent at x with
// its slope (equal chemical potentials). The outer secant stops on a relative step of
// deps2*eps = 5.7e-6 in aX, where the height changes by 5 per unit of aX: heights to 2e-5;
// the tricritical conditions are met to the minimizer's sqrt(eps) level.
TEST_F(GlobTwo, TricriticalEndPointMeetsItsConditions) {
    TcepStart s;
    double lp = s.p, lT = s.T, lx = s.x, ly = s.y;
    int r = 1;
    written([&] { r = tricriticleendpoint(&lp, &lT, &lx, &ly); });
    ASSERT_EQ(r, 0);
    Model m = current();
    std::vector<real> rx = trueroots(m, lp, lT, lx), ry = trueroots(m, lp, lT, ly);
    ASSERT_EQ(ry.size(), 3u);  // a vapour exists at y beside the liquid
    real dx[NJ], dy[NJ];
    gibbsderivs(m, lp, lT, lx, rx.front(), dx);
    real worst = 0, scale = 1;
    for (int k = 2; k <= 5; k++) {
        scale *= lx * (1 - lx);
        worst = std::max(worst, std::fabs(dx[k] * scale));
    }
    EXPECT_LT((double)worst, 30 * std::sqrt(eps));
    gibbsderivs(m, lp, lT, ly, ry.back(), dy);
    real height = dy[0] - (dx[0] + dx[1] * (ly - lx));
    EXPECT_LT(std::fabs((double)height), 2e-5);
    EXPECT_LT(std::fabs((double)(dy[1] - dx[1])), 1e-5);
    // a different phase, not the tricritical liquid found again
    EXPECT_GT(ly - lx, 0.05);
    EXPECT_GT((double)(ry.back() / rx.front()), 3);
    // both parameters moved, to where the scan of the line puts the crossing
    EXPECT_NEAR(aX, 0.6695, 5e-4);
    EXPECT_NE(a2, s.a2);
}

// The same pair of parameters for solve and trace: every two-parameter point refuses before
// it computes anything and leaves the state alone.
TEST_F(GlobTwo, SolveEqualTraceJumps) {
    typedef int (*Run)(double*, double*, double*, double*, double*);
    const Run runs[] = {
        [](double* p, double* T, double* x, double* y, double*) {
            return tricriticleendpoint(p, T, x, y);
        },
        [](double* p, double* T, double* x, double* y, double* z) {
            return doubleendend(0, p, T, x, y, z);
        },
        [](double* p, double* T, double* x, double* y, double* z) {
            return doubleendend(1, p, T, x, y, z);
        },
        [](double* p, double* T, double* x, double* y, double* z) { return DCA_EE(p, T, x, y, z); },
        [](double* p, double* T, double* x, double* y, double* z) {
            double V[5] = {1.7, 0, 0, 0, 0};
            return CAEE(p, V, T, x, y, z);
        },
        [](double* p, double* T, double* x, double* y, double*) {
            return CorAeqCorA(0, 1, p, T, x, y);
        },
    };
    solving(2, 2);
    for (Run run : runs) {
        TcepStart s;
        double lp = s.p, lT = s.T, lx = s.x, ly = s.y, lz = 0.2;
        unsigned long before = Pcount;
        std::string what = jumpmessage([&] { run(&lp, &lT, &lx, &ly, &lz); });
        EXPECT_EQ(what, "solve==trace: wrong key table");
        EXPECT_EQ(Pcount, before);
        EXPECT_EQ(lp, s.p);
        EXPECT_EQ(lx, s.x);
        EXPECT_EQ(a2, s.a2);
    }
}

// A failing inner computation ends the outer secant with its own code and keeps the caller's
// point: no tricritical point (minimization leaves the mixtures), no vapour found within the
// budget, no crossing of the two lines.
TEST_F(GlobTwo, InnerFailuresGiveTheirCodes) {
    struct Case {
        const char* what;
        double x, y;
        int maxit, code;
        bool cross;
    } cases[] = {
        {"no tricritical point", 1.2, 0.77, 25, 2, false},
        {"no vapour within one secant step", 0.6716495559, 0.72, 1, 3, false},
        {"no crossing", 0.6716495559, 0.77, -1, 2, true},
    };
    for (const auto& c : cases) {
        TcepStart s;
        maxit = c.maxit;
        double lp = s.p, lT = s.T, lx = c.x, ly = c.y;
        int r = 0;
        written([&] {
            r = c.cross ? CorAeqCorA(0, 1, &lp, &lT, &lx, &ly)
                        : tricriticleendpoint(&lp, &lT, &lx, &ly);
        });
        EXPECT_EQ(r, c.code) << c.what;
        EXPECT_EQ(lp, s.p) << c.what;
        EXPECT_EQ(lT, s.T) << c.what;
        EXPECT_EQ(lx, c.x) << c.what;
        EXPECT_EQ(ly, c.y) << c.what;
    }
}

// Inner failures that report: the reports of the inner points and the codes of the outer ones.
TEST(GlobTwoDeathTest, InnerReportsAndCodes) {
    struct Case {
        const char* report;
        int (*run)();
        int result;
    } cases[] = {
        {"must be 0<=y<=1",
         [] {
             bump = 0;
             double lp = 0.1, lT = 0.5, lx = 0.3, ly = 1.5, lz = 0.1;
             int r = doubleendend(1, &lp, &lT, &lx, &ly, &lz);
             return ly == 1.5 && lp == 0.1 && aX == 1 && a2 == 1 ? r : 99;
         },
         -1},
        {"I.y=0 and I.xx=1 not the same",
         [] {
             sort = sortg = 0;
             I = {0, 1, 0, 0, 0};
             double lp = 0.1, lT = 0.5, lx = 0.3, ly = 0.3, lz = 0.1;
             int r = DCA_EE(&lp, &lT, &lx, &ly, &lz);
             return lx == 0.3 && lT == 0.5 && aX == 1 && a2 == 1 ? r : 99;
         },
         -1},
    };
    for (const auto& c : cases) {
        EXPECT_EXIT(
            {
                feedstdin("i\ni\ni\ni\n");
                initscroll(1 << 16);
                modeltest::resetmodel();
                msglev = 0;
                addrtosolve = &aX;
                addrtotrace = &a2;
                int r = c.run();
                bool said = strstr(_S_buf, c.report) != nullptr;
                fprintf(stderr, said && r == c.result ? "reported" : "wrong %d", r);
                exit(42);
            },
            ::testing::ExitedWithCode(42), "reported")
            << c.report;
    }
}
