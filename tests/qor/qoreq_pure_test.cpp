// The critical point of a pure species from the equation of state, against the closed form;
// the loop test behind its bracketing; key 33, which makes it the reference; and the failures
// of the cusp and crossing searches.
#include <cmath>
#include <cstring>
#include <string>

#include "modeltest.h"
#include "qor/qoreq.h"

using namespace modeltest;

namespace {

class Pure : public ::testing::Test {
  protected:
    void SetUp() override {
        resetmodel();
        msglev = 0;
        forT = 0;
        minT = 0;
        minpar = 0;
        dx = 0;
        stable = 1;
        maxit = 25;
        s2maxit = -25;
        solve2 = 1;
        crit = {1, 1, 1};
        red = 0;
    }
    void TearDown() override { resetmodel(); }
};

}  // namespace

// Every equation of state and mixing rule, both species, three fineness settings: T and p as
// key13 gives them in closed form, to the solver tolerance eps.
TEST_F(Pure, CriticalPointAgreesWithTheClosedForm) {
    double worstT = 0, worstp = 0;
    for (int eos : {1, 2})
        for (int rule = 1; rule <= 4; rule++)
            for (double xe : {0.0, 1.0})
                for (int mp : {0, -3, 2}) {
                    resetmodel(eos, rule);
                    a2 = 2, s2 = 1.2;
                    setconst();
                    double Vk = 1, pk = 0, Tk = 0.5;
                    ASSERT_EQ(key13(&Vk, &pk, &Tk, xe), 3);
                    double V = 1, T = 0.3;
                    double pc = 0;
                    std::string out = written([&] { pc = pcrit(&V, &T, xe, mp); });
                    std::string what = "eos " + std::to_string(eos) + " rule " +
                                       std::to_string(rule) + " x " + std::to_string(xe) + " mp " +
                                       std::to_string(mp);
                    EXPECT_LT(std::fabs(T / Tk - 1), 10 * eps) << what;
                    EXPECT_LT(std::fabs(pc / pk - 1), 10 * eps) << what;
                    // V is fixed only to about the cube root of the noise of P.
                    EXPECT_LT(std::fabs(V / Vk - 1), 1e-4) << what;
                    EXPECT_EQ(x_d, xe);
                    EXPECT_NE(out.find("rholoop="), std::string::npos) << what;
                    worstT = std::max(worstT, std::fabs(T / Tk - 1));
                    worstp = std::max(worstp, std::fabs(pc / pk - 1));
                }
    printf("pure critical points, largest relative errors: T %.2g p %.2g\n", worstT, worstp);
    // The edge case in numbers: a = s = 1, van der Waals.
    resetmodel();
    double V = 1, T = 0.5;
    double pc = 0;
    written([&] { pc = pcrit(&V, &T, 1, 0); });
    EXPECT_NEAR(T, 0.5658842421045168, 5 * eps);
    EXPECT_NEAR(pc, 0.13509491152311703, 5 * eps * 0.135);
}

// |mp| = 1: no bracketing, the final solve starts from the values given.
TEST_F(Pure, NoBracketingFromAGoodStart) {
    double V = 1.57 * 1.01, T = 0.5658842421045168 * 1.001;
    std::string out = written([&] { pcrit(&V, &T, 0, 1); });
    EXPECT_EQ(out.find("rholoop="), std::string::npos);
    EXPECT_NEAR(T, 0.5658842421045168, 5 * eps);
}

// A negative attraction has no loop at any temperature: the bracketing ends with the report
// (it must not walk T towards zero for ever).
TEST_F(Pure, NegativeAttractionHasNoCriticalPoint) {
    a2 = -1;
    setconst();
    double V = 1, T = 0.5;
    std::string j;
    written([&] { j = jumpmessage([&] { pcrit(&V, &T, 0, 0); }); });
    EXPECT_EQ(j, "cannot find crit. point of pure species\ntry key=13 or bigger minpar [or -tvp] "
                 "and/or pn");
    EXPECT_EQ(T, 0.5);
}

// Above the critical temperature there is no loop and rholoop stays; below, the loop's
// density lies between the spinodal densities.
TEST_F(Pure, LoopTest) {
    rholoop = 123;
    EXPECT_EQ(isloop(0.6, 1), 0);
    EXPECT_EQ(rholoop, 123);
    EXPECT_EQ(isloop(0.5, 1), 1);
    Model m;
    real pmin, pmax, b = scal_b(m, 1);
    ASSERT_TRUE(spinodals(m, 0.5L, 1, &pmin, &pmax));
    // The loop is found where P stops falling as the density falls: inside the unstable
    // range, below 1/b and above the critical density 1/(3b).
    EXPECT_LT(rholoop, 1 / (double)b);
    EXPECT_GT(rholoop, 1 / (3 * (double)b));
}

// Key 33 makes the pure critical point the reference; crit follows only with red set.
TEST_F(Pure, Key33SetsTheReference) {
    for (int r : {0, 1}) {
        red = r;
        crit = {1, 1, 1};
        ref = {7, 7, 7};
        key = 33;
        x = 1;
        T = 0.5;
        vs[0] = 1;
        int res = -9;
        std::string out = written([&] { res = SwitchKey(); });
        EXPECT_EQ(res, 0);
        EXPECT_EQ(key, 3);
        EXPECT_NEAR(ref.T, 0.5658842421045168, 5 * eps);
        EXPECT_NEAR(ref.p, 0.13509491152311703, 5 * eps);
        EXPECT_EQ(ref.T, T);
        EXPECT_EQ(ref.p, p);
        EXPECT_EQ(ref.V, vs[0]);
        EXPECT_NE(out.find("(ref.p,ref.T,ref.V) set to CP of species 1"), std::string::npos);
        EXPECT_EQ(out.find("select red=1") != std::string::npos, r == 0) << out;
        EXPECT_EQ(crit.T, r ? ref.T : 1.0);
    }
}

// Key 33 at a mixture composition: the error, answered with (i)gnore, and the failure.
TEST(PureDeathTest, Key33NeedsAPureSpecies) {
    auto run = [] {
        resetmodel();
        feedstdin("i\n");
        initscroll(1 << 16);
        key = 33;
        x = 0.5;
        int res = SwitchKey();
        bool ok = res == -1 && strstr(_S_buf, "must x=0 or 1") && ref.T != 0;
        fprintf(stderr, ok ? "refused" : "wrong");
        exit(42);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(42), "refused");
}

// A crossing or a cusp whose point solver fails reports 2 and keeps the caller's values; the
// iteration limit reports 1.
TEST_F(Pure, CrossingAndCuspFailures) {
    double p = 0.1, T = 0.5, x = 0, y = 0.5;
    EXPECT_EQ(CorAxCorA(1, 1, &p, &T, &x, &y), 2);  // no critical point at a pure end
    EXPECT_EQ(p, 0.1);
    EXPECT_EQ(x, 0);
    maxit = -1;
    EXPECT_EQ(CorAxCorA(1, 1, &p, &T, &x, &y), 1);
    double pa = 0.05, Ta = 0.45, xa = 0.4;
    maxit = -1;
    written([&] { EXPECT_EQ(azcusp(&pa, &Ta, &xa), 1); });
    EXPECT_EQ(pa, 0.05);
    EXPECT_EQ(xa, 0.4);
}
