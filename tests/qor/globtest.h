// globtest.h: the fixture of the global-point tests: a clean model with quiet, default solver
// settings, the phases sorted by G, and the solve and trace parameters named for a test.
#pragma once
#include "modeltest.h"
#include "qor/qorglob.h"

namespace modeltest {

class GlobalPointTest : public ::testing::Test {
  protected:
    void SetUp() override {
        resetmodel();
        msglev = 0;
        sig = 0;
        forT = 0;
        minT = 0;
        stable = 1;
        maxit = 25;
        s2maxit = -25;
        solve2 = 1;
        minkey = 0;
        minpar = 0;
        pexp = 6;
        deps = 6;
        deps2 = 12;
        bump = 0;
        dx = 0;
        sort = 1;
        sortg = 1;
        I = {0, 1, 0, 0, 0};
        crit = {1, 1, 1};
        setparms();
    }
    void TearDown() override {
        resetmodel();
        addrtosolve = addrtotrace = nullptr;
    }
    void solving(int s, int t) {
        solve = s, trace = t;
        addrtosolve = tosolve(s);
        addrtotrace = tosolve(t);
    }
};

// The model as the program holds it now (a solved parameter included).
inline Model current() {
    Model m;
    m.a1 = a1, m.a2 = a2, m.aX = aX, m.s1 = s1, m.s2 = s2, m.epsX = epsX;
    m.eos = body1, m.rule = body2;
    return m;
}

}  // namespace modeltest
