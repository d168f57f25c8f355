// Volume roots, phase bookkeeping, the Gibbs energy and its derivatives.
#include "qor/qorfunc.h"

#include "gen/func.h"
#include "modeltest.h"

using namespace modeltest;

namespace {

class Func : public ::testing::Test {
  protected:
    void SetUp() override { resetmodel(); }
    void TearDown() override { resetmodel(); }
};

// The mixtures of the tables: unequal species, so that every mixing rule differs.
Model mixture(int eos, int rule) {
    Model m;
    m.eos = eos;
    m.rule = rule;
    m.a2 = 1.6;
    m.aX = 0.95;
    m.s2 = 1.15;
    m.epsX = 1.05;
    return m;
}

// Kinds of state, placed relative to the critical point and the spinodals of the fluid at x.
enum Kind {
    Super,        // above the critical temperature: one root
    HighP,        // very high pressure: one dense root close to the co-volume
    AboveLoop,    // subcritical, above the gas spinodal: one (liquid) root
    BelowLoop,    // subcritical, below the liquid spinodal: one (gas) root
    Three,        // in the middle of the loop: three roots
    NearGasSpin,  // just below the gas spinodal: the middle and the gas root are close
    NearLiqSpin,  // just above the liquid spinodal: the liquid and the middle root are close
    NearCrit,     // a hair below the critical temperature: three roots close together
    VeryLowP,     // the gas root far out (several 16-fold expansions of the search)
    BeyondRange,  // the gas root beyond the search range: no result
    Tension,      // negative pressure: a liquid root, no gas root
};

struct State {
    Kind kind;
    double Tr, q;  // reduced temperature; a parameter of the kind
};

const State states[] = {
    {Super, 1.5, 1.0},         {Super, 1.02, 1.1},         {HighP, 1.2, 60},
    {HighP, 0.6, 300},         {AboveLoop, 0.8, 1.5},      {BelowLoop, 0.93, 0.5},
    {Three, 0.85, 0.5},        {Three, 0.6, 0.2},          {NearGasSpin, 0.85, 1e-3},
    {NearLiqSpin, 0.93, 1e-3}, {NearCrit, 1 - 1e-4, 0.5},  {NearCrit, 1 - 1e-6, 0.5},
    {NearCrit, 1 - 1e-9, 0.5}, {NearCrit, 1 - 1e-12, 0.5}, {VeryLowP, 0.5, 1e-5},
    {VeryLowP, 0.7, 3e-4},     {BeyondRange, 0.5, 1e-9},   {Tension, 0.5, 0.5},
};

// The pressure of a state; false when the kind does not exist at this temperature.
bool statepressure(const Model& m, const State& s, real x, real* T, real* p) {
    real a = scal_a(m, x), b = scal_b(m, x), Tc, pc, pmin = 0, pmax = 0;
    pseudocrit(m.eos, a, b, &Tc, &pc);
    *T = s.Tr * Tc;
    bool loop = s.Tr < 1 && spinodals(m, *T, x, &pmin, &pmax);
    switch (s.kind) {
    case Super:
    case HighP:
    case VeryLowP:
    case BeyondRange: *p = s.q * pc; return true;
    case AboveLoop: *p = s.q * pmax; return loop;
    case BelowLoop: *p = s.q * pmin; return loop && pmin > 0;
    case Three: *p = std::max(pmin, (real)0) + s.q * (pmax - std::max(pmin, (real)0)); return loop;
    case NearCrit:  // the critical volume lies between the spinodals, O(Tc - T) off the middle
        *p = scal_P(m, m.eos == 2 ? b / (std::cbrt((real)2) - 1) : 3 * b, *T, x);
        return true;
    case NearGasSpin: *p = pmax * (1 - s.q); return loop;
    case NearLiqSpin: *p = pmin * (1 + s.q); return loop && pmin > 0;
    case Tension: *p = s.q * pmin; return loop && pmin < 0;
    }
    return false;
}

// Where a computed root may lie: refined to Eps.root in the density, and P itself is only
// known to a few rounding errors of its two terms.
real roottol(const Model& m, real V, real T, real x) {
    real b = scal_b(m, x), a = scal_a(m, x);
    real noise =
        8 * realprec * (T / (V - b) + (m.eos == 2 ? a / (std::sqrt(T) * V * V) : a / (V * V)));
    return 2 * Eps.root * V + noise / std::fabs(scal_dP(m, V, T, x));
}

std::string describe(const Model& m, const State& s, real x, real p, real T) {
    char buf[200];
    snprintf(buf, sizeof buf,
             "eos=%d rule=%d kind=%d Tr=%g q=%g x=%g p=%.17Lg T=%.17Lg roots=%d allv=%d", m.eos,
             m.rule, (int)s.kind, s.Tr, s.q, (double)x, p, T, roots, allv);
    return buf;
}

}  // namespace

// EOS against the closed-form roots of the cubic, over every equation of state, mixing rule,
// kind of state, roots 1..3 and allv 0/1.
TEST_F(Func, EOSFindsTheRootsOfTheCubic) {
    int checked = 0, kinds[Tension + 1] = {};
    for (int eos : {1, 2})
        for (int rule : {1, 2, 3, 4})
            for (double xd : {0.0, 0.35, 1.0})
                for (const State& s : states) {
                    Model m = mixture(eos, rule);
                    m.install();
                    real x = xd, T, p;
                    if (!statepressure(m, s, x, &T, &p)) continue;
                    kinds[s.kind]++;
                    std::vector<real> truth = trueroots(m, p, T, x);
                    // Within 1e-8 of Tc the three roots lie closer than the rounding noise of P
                    // lets them be told apart (it moves a near-triple root by ~(1e-16)^(1/3)):
                    // every root returned must still be a root, but the count is not defined.
                    bool delicate = s.kind == NearCrit && s.Tr > 1 - 1e-8;
                    for (int r = 1; r <= 3; r++)
                        for (int av = 0; av <= 1; av++) {
                            roots = r;
                            allv = av;
                            double V[5] = {0, 0, 0, 0, 0};
                            int n = EOS(V, (double)p, (double)T, (double)x);
                            std::string what = describe(m, s, x, p, T);
                            checked++;
                            // Every root returned is a root, in ascending volume.
                            for (int i = 0; i < n; i++) {
                                real tol = roottol(m, V[i], T, x);
                                real resid = scal_P(m, V[i], T, x) - p;
                                EXPECT_LE(std::fabs(resid),
                                          tol * std::fabs(scal_dP(m, V[i], T, x)) * 1.0001L)
                                    << what << " V=" << V[i];
                                if (i) {
                                    EXPECT_LT(V[i - 1], V[i]) << what;
                                }
                            }
                            // Which roots: by the closed form.
                            std::vector<real> want;
                            if (s.kind == BeyondRange) {
                            } else if (s.kind == Tension) {
                                if (r >= 2) want.push_back(truth[0]);
                            } else if (r == 1) {
                                EXPECT_EQ(n, 1) << what;
                                if (n != 1) continue;
                                real best = 1e300;
                                for (real t : truth) best = std::min(best, std::fabs(t - V[0]));
                                EXPECT_LE(best, roottol(m, V[0], T, x)) << what;
                                continue;
                            } else if (truth.size() == 3 && !av) {
                                want = {truth[0], truth[2]};
                            } else {
                                want = truth;
                            }
                            if (delicate) {
                                EXPECT_GE(n, 1) << what;
                                continue;
                            }
                            EXPECT_EQ(n, (int)want.size()) << what;
                            if (n != (int)want.size()) continue;
                            for (int i = 0; i < n; i++)
                                EXPECT_NEAR(V[i], (double)want[i],
                                            (double)roottol(m, want[i], T, x))
                                    << what << " root " << i;
                        }
                }
    EXPECT_GT(checked, 1000);
    for (int k = Super; k <= Tension; k++) EXPECT_GE(kinds[k], 16) << "kind " << k;
}

namespace {

// States of the derivative tables: a one-phase state and both phases of a three-root state.
struct DerivState {
    double Tr, q;  // reduced temperature; pressure: q times pc above Tc, else q across the loop
    int phase;     // 0 the dense, 1 the gas-like root (volume order)
};
const DerivState derivstates[] = {{1.3, 1.2, 0}, {0.85, 0.5, 0}, {0.85, 0.5, 1}, {0.7, 0.3, 1}};

// p, T and the volume of the phase, by the test's own formulas; false if there is no such
// phase.
bool derivpoint(const Model& m, const DerivState& s, real x, real* p, real* T, real* V) {
    real a = scal_a(m, x), b = scal_b(m, x), Tc, pc, pmin, pmax;
    pseudocrit(m.eos, a, b, &Tc, &pc);
    *T = s.Tr * Tc;
    if (s.Tr > 1) {
        *p = s.q * pc;
    } else {
        if (!spinodals(m, *T, x, &pmin, &pmax)) return false;
        pmin = std::max(pmin, (real)0);
        *p = pmin + s.q * (pmax - pmin);
    }
    std::vector<real> r = trueroots(m, *p, *T, x);
    if (r.size() == 1 && s.phase == 0)
        *V = r[0];
    else if (r.size() == 3)
        *V = s.phase ? r[2] : r[0];
    else
        return false;
    return true;
}

}  // namespace

// The composition derivatives of G against the exact derivatives of the model (Taylor series
// of G = A + pV along the root V(x)), at both orders. The tolerance is the error the order
// promises: with the step h = Eps.d[s] x(1-x), truncation ~ h^order and rounding
// ~ prec G/h^k; both scale as prec^(order/(order+s)) (the second derivative uses the step of
// the first, s = 1, so its rounding part grows to prec^((order-1)/(order+1))).
TEST_F(Func, CompositionDerivativesAreExact) {
    double worst[2][6] = {};   // the largest error/scale per order and derivative
    double logerr[2][6] = {};  // the mean log10 of the relative error
    int count = 0;
    for (int eos : {1, 2})
        for (int rule : {1, 2, 3, 4})
            for (double xd : {0.1, 0.35, 0.8})
                for (const DerivState& s : derivstates) {
                    Model m = mixture(eos, rule);
                    m.install();
                    real x = xd, p, T, V;
                    if (!derivpoint(m, s, x, &p, &T, &V)) continue;
                    real d[NJ];
                    gibbsderivs(m, p, T, x, V, d);
                    I.x = s.phase;
                    sortg = 0;
                    for (int ord : {2, 4}) {
                        order = ord;
                        setEps();
                        double got[6] = {0,
                                         dGdx(s.phase, nullptr, (double)p, (double)T, xd),
                                         d2Gdx2((double)p, (double)T, xd),
                                         d3Gdx3((double)p, (double)T, xd),
                                         d4Gdx4((double)p, (double)T, xd),
                                         d5Gdx5((double)p, (double)T, xd)};
                        for (int k = 1; k <= 5; k++) {
                            int st = k == 2 ? 1 : k;
                            double h = Eps.d[st] * xd * (1 - xd);
                            double trunc = std::pow(h, ord), round = prec / std::pow(h, k);
                            // sizes: of G for rounding, of the derivatives for truncation
                            double scale = round * (std::fabs((double)d[0]) + (double)T) +
                                           trunc * (std::fabs((double)d[k]) +
                                                    (double)T / std::pow(xd * (1 - xd), k + ord));
                            double err = std::fabs(got[k] - (double)d[k]);
                            worst[ord / 4][k] = std::max(worst[ord / 4][k], err / scale);
                            logerr[ord / 4][k] +=
                                std::log10(err / std::fabs((double)d[k]) + 1e-300);
                            if (ord == 4 && k == 1) count++;
                            EXPECT_LE(err, 30 * scale)
                                << "eos=" << eos << " rule=" << rule << " x=" << xd
                                << " Tr=" << s.Tr << " phase=" << s.phase << " order=" << ord
                                << " k=" << k << " got=" << got[k] << " exact=" << (double)d[k];
                        }
                    }
                }
    // Order 4 is more than a decade better than order 2 for every derivative (measured:
    // mean relative errors 1e-10, 2e-5, 3e-6, 7e-5, 2e-4 at order 2 and 1e-12, 3e-9, 1e-8,
    // 4e-7, 1e-5 at order 4 for the first to fifth derivative).
    ASSERT_GT(count, 40);
    for (int k = 1; k <= 5; k++) {
        EXPECT_LT(logerr[1][k] / count, logerr[0][k] / count - 1) << k;
        EXPECT_LT(worst[0][k], 30);
        EXPECT_LT(worst[1][k], 30);
    }
}

// dG/dp is the volume and dG/dT the negative entropy -S = dA/dT at fixed V, of every root.
TEST_F(Func, PressureAndTemperatureDerivatives) {
    for (int eos : {1, 2})
        for (int av : {0, 1}) {
            Model m = mixture(eos, 3);
            m.install();
            real x = 0.4, p, T, V;
            DerivState s = {0.85, 0.5, 0};
            ASSERT_TRUE(derivpoint(m, s, x, &p, &T, &V));
            std::vector<real> truth = trueroots(m, p, T, x);
            ASSERT_EQ(truth.size(), 3u);
            allv = av;
            for (int ord : {2, 4}) {
                order = ord;
                setEps();
                double dG[5], Gs[5], Vs[5];
                int n = alldGdpTx(dG, Gs, Vs, (double)p, (double)T, (double)x, 0);
                ASSERT_EQ(n, av ? 3 : 2);  // every root, or the stable alternation
                EXPECT_EQ(allv, av);       // restored
                double tol = 20 * std::pow(prec, ord / (ord + 1.0));
                for (int i = 0; i < n; i++) {
                    real Vt = truth[av ? i : 2 * i];
                    EXPECT_NEAR(Vs[i], (double)Vt, 1e-8 * (double)Vt);
                    EXPECT_NEAR(dG[i], (double)Vt, tol * (double)Vt) << i << " order " << ord;
                    EXPECT_NEAR(Gs[i], GV((double)p, Vs[i], (double)T, (double)x), 1e-14);
                }
                n = alldGdpTx(dG, Gs, Vs, (double)p, (double)T, (double)x, 1);
                ASSERT_EQ(n, av ? 3 : 2);
                for (int i = 0; i < n; i++) {
                    real Vt = truth[av ? i : 2 * i], b = scal_b(m, x);
                    // dA/dT at fixed V: the T-proportional terms, plus the 1/sqrt(T) of RK
                    real dAdT = x * std::log(x) + (1 - x) * std::log(1 - x) - std::log(Vt - b);
                    if (eos == 2)
                        dAdT -= scal_a(m, x) / (2 * b * T * std::sqrt(T)) * std::log(Vt / (Vt + b));
                    // G(T) at fixed p bends strongly inside the loop (the spinodal is a few
                    // per cent of T away), so the truncation is larger here than in p.
                    EXPECT_NEAR(dG[i], (double)dAdT, 1e-7 * (1 + std::fabs((double)dAdT)))
                        << "eos=" << eos << " allv=" << av << " order=" << ord << " root " << i;
                }
            }
        }
}

// With sortg > 0 the roots come by ascending G; the derivative follows its root.
TEST_F(Func, DerivativesFollowSortByG) {
    Model m = mixture(1, 1);
    m.install();
    real x = 0.4, p, T, V;
    ASSERT_TRUE(derivpoint(m, {0.85, 0.5, 0}, x, &p, &T, &V));
    sortg = 1;
    double G0[5], V0[5], dG[5], Gs[5], Vs[5];
    int n0 = allG(G0, V0, (double)p, (double)T, (double)x);
    ASSERT_EQ(n0, 2);
    EXPECT_LE(G0[0], G0[1]);
    int n = alldGdpTx(dG, Gs, Vs, (double)p, (double)T, (double)x, 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(sortg, 1);
    for (int i = 0; i < 2; i++) {
        EXPECT_EQ(Vs[i], V0[i]);
        EXPECT_NEAR(dG[i], V0[i], 1e-9 * V0[i]);
    }
    double d2[5], V2[5];
    ASSERT_EQ(alld2Gdx2(d2, V2, (double)p, (double)T, (double)x), 2);
    EXPECT_EQ(V2[0], V0[0]);
    sortg = -1;  // descending volume: the gas-like root first
    allG(G0, V0, (double)p, (double)T, (double)x);
    EXPECT_GT(V0[0], V0[1]);
}

// A stencil in p across the gas-side spinodal: three roots below it, one above. Only the
// liquid root goes on, and its derivative is its volume.
TEST_F(Func, DerivativeFollowsTheRootAcrossASpinodal) {
    for (int eos : {1, 2}) {
        Model m = mixture(eos, 1);
        m.install();
        real x = 0.3, a = scal_a(m, x), b = scal_b(m, x), Tc, pc, pmin, pmax;
        pseudocrit(eos, a, b, &Tc, &pc);
        real T = 0.85 * Tc;
        ASSERT_TRUE(spinodals(m, T, x, &pmin, &pmax));
        for (int av : {0, 1})
            for (int ord : {2, 4}) {
                allv = av;
                order = ord;
                setEps();
                for (double off : {-0.5, 0.5, 1.5}) {  // where the spinodal lies in the stencil
                    double p = (double)pmax * (1 + off * Eps.d[1]);
                    std::vector<real> truth = trueroots(m, p, T, x);
                    double dG[5], Gs[5], Vs[5];
                    int n = alldGdpTx(dG, Gs, Vs, p, (double)T, (double)x, 0);
                    ASSERT_EQ(n, 1) << eos << " " << off;
                    EXPECT_NEAR(Vs[0], (double)truth[0], 1e-8 * (double)truth[0]);
                    EXPECT_NEAR(dG[0], (double)truth[0], 1e-6 * (double)truth[0])
                        << eos << " " << off << " order " << ord;
                }
            }
    }
}

TEST_F(Func, PressureDerivatives) {
    for (int eos : {1, 2})
        for (int ord : {2, 4}) {
            Model m = mixture(eos, 2);
            m.install();
            order = ord;
            setEps();
            for (double xd : {0.0, 0.3, 1.0})
                for (double Vr : {1.5, 4.0, 30.0}) {
                    real x = xd, T = 0.6, V = Vr * scal_b(m, x);
                    x_d = xd;
                    Jet Vj(V);
                    Vj.c[1] = 1;
                    Jet dv = dpressure(m, Vj, T, Jet(x));  // dP/dV and its V-derivative
                    double scale =
                        (double)(T / (V - scal_b(m, x)) / V) * std::pow(Vr / (Vr - 1), ord + 1);
                    EXPECT_NEAR(dPdV((double)V, (double)T), (double)dv.c[0],
                                30 * std::pow(prec, ord / (ord + 1.0)) * scale);
                    EXPECT_NEAR(d2PdV2((double)V, (double)T), (double)dv.c[1],
                                30 * std::pow(prec, ord / (ord + 2.0)) * scale / (double)V * 10);
                    Jet xj(x);
                    xj.c[1] = 1;
                    if (xd == 0 || xd == 1) continue;  // the series log is not needed: P has none
                    real dPx = pressure(m, Jet(V), T, xj).c[1];
                    EXPECT_NEAR(dPdx((double)V, (double)T, xd), (double)dPx,
                                30 * std::pow(prec, ord / (ord + 1.0)) * scale * (double)V);
                }
            // At the pure ends: one-sided, into the mixture. The exact slope from the series.
            for (double xd : {0.0, 1.0}) {
                real V = 4 * scal_b(m, xd), T = 0.6;
                Jet xj(xd);
                xj.c[1] = 1;
                real dPx = pressure(m, Jet(V), T, xj).c[1];
                EXPECT_NEAR(dPdx((double)V, (double)T, xd), (double)dPx,
                            1e3 * std::pow(prec, ord / (ord + 1.0)) * (1 + std::fabs((double)dPx)))
                    << eos << " " << xd << " order " << ord;
            }
        }
}

TEST_F(Func, ZeroTemperatureGivesTheCoVolume) {
    double V[5];
    EXPECT_EQ(EOS(V, 1, 0, 0.3), 1);
    EXPECT_EQ(V[0], minimumV(0, 0.3));
}

// setI picks the root of lowest G; setIaz the lowest two, the denser first when ordered.
TEST_F(Func, PhaseIndices) {
    Model m = mixture(1, 1);
    m.install();
    real x = 0.4, a = scal_a(m, x), b = scal_b(m, x), Tc, pc, pmin, pmax;
    pseudocrit(1, a, b, &Tc, &pc);
    real T = 0.85 * Tc;
    ASSERT_TRUE(spinodals(m, T, x, &pmin, &pmax));
    for (double q : {0.05, 0.95}) {  // low p: the gas is stable; high p: the liquid
        double p = (double)(std::max(pmin, (real)0) + q * (pmax - std::max(pmin, (real)0)));
        double V[5];
        ASSERT_EQ(EOS(V, p, (double)T, (double)x), 2);
        int stable = GV(p, V[0], (double)T, (double)x) < GV(p, V[1], (double)T, (double)x) ? 0 : 1;
        int idx = -1;
        sort = 1;
        sortg = 1;
        EXPECT_EQ(setI(&idx, p, (double)T, (double)x), 2);
        EXPECT_EQ(idx, stable);
        EXPECT_EQ(sortg, 0);
        EXPECT_EQ(setIaz(p, (double)T, (double)x, 0, nullptr), 2);
        EXPECT_EQ(I.x, stable);
        EXPECT_EQ(I.xx, 1 - stable);
        double Vs[5];
        EXPECT_EQ(setIaz(p, (double)T, (double)x, 1, Vs), 2);
        EXPECT_EQ(I.x, 0);
        EXPECT_EQ(I.xx, 1);
        EXPECT_EQ(Vs[0], V[0]);
        // sort <= 0: the user's indices stay, the roots are ordered by sort
        sort = -1;
        idx = 7;
        I = {1, 0, 0, 0, 0};
        EXPECT_EQ(setI(&idx, p, (double)T, (double)x), 1);
        EXPECT_EQ(setIaz(p, (double)T, (double)x, 1, nullptr), 1);
        EXPECT_EQ(idx, 7);
        EXPECT_EQ(I.x, 1);
        EXPECT_EQ(sortg, -1);
    }
    // One root: I.x = 0 and I.xx the old I.x, or 1.
    sort = 1;
    I = {2, 0, 0, 0, 0};
    EXPECT_EQ(setIaz(0.5, 2, 0.4, 1, nullptr), 1);
    EXPECT_EQ(I.x, 0);
    EXPECT_EQ(I.xx, 2);
    I = {0, 0, 0, 0, 0};
    setIaz(0.5, 2, 0.4, 1, nullptr);
    EXPECT_EQ(I.xx, 1);
    std::string s = written([] {
        msglev = 0x10;
        setIaz(0.5, 2, 0.4, 1, nullptr);
    });
    EXPECT_EQ(s, "");  // one root: nothing printed
}

TEST_F(Func, MissingRootsJump) {
    sortg = 0;
    // One root only (supercritical): index 1 does not exist.
    EXPECT_EQ(jumpmessage([] { G(1, 0.5, 2, 0.4); }), "no root #1 for x=0.4");
    EXPECT_EQ(jumpmessage([] { dGdx(1, nullptr, 0.5, 2, 0.4); }), "no root #1 for x=0.4");
    I.x = 1;
    EXPECT_EQ(jumpmessage([] { d2Gdx2(0.5, 2, 0.4); }), "no root I.x=1 for x=0.4");
    EXPECT_EQ(jumpmessage([] { d3Gdx3(0.5, 2, 0.4); }), "no root I.x=1 for x=0.4");
    EXPECT_EQ(jumpmessage([] { d4Gdx4(0.5, 2, 0.4); }), "no root I.x=1 for x=0.4");
    EXPECT_EQ(jumpmessage([] { d5Gdx5(0.5, 2, 0.4); }), "no root I.x=1 for x=0.4");
    I.x = -1;  // an index typed by the user
    EXPECT_EQ(jumpmessage([] { d2Gdx2(0.5, 2, 0.4); }), "no root I.x=-1 for x=0.4");
    EXPECT_EQ(jumpmessage([] { G(-1, 0.5, 2, 0.4); }), "no root #-1 for x=0.4");
    // No root at all: setI jumps.
    sort = 1;
    int idx;
    EXPECT_EQ(jumpmessage([&] { setI(&idx, 1e-12, 2, 0.4); }),
              "EOS not solved in setI(), p=1e-12 T=2 x=0.4");
    // The user's allv survives a jump out of a derivative.
    allv = 0;
    maxpack = 2;  // densities beyond 1/b: P is asked below the co-volume
    double dG[5], Gs[5], Vs[5];
    EXPECT_EQ(jumpmessage([&] { alldGdpTx(dG, Gs, Vs, 0.5, 2, 0.4, 2); }), "V<b in P");
    EXPECT_EQ(allv, 0);
}

TEST_F(Func, SetEps) {
    EXPECT_DOUBLE_EQ(prec, 7 * realprec);
    EXPECT_DOUBLE_EQ(eps, std::pow(prec, 1 / 2.3));
    EXPECT_EQ(Order, 4);
    double p0 = prec, e0 = eps;
    setEps();  // a second time changes nothing
    EXPECT_EQ(prec, p0);
    EXPECT_EQ(eps, e0);
    EXPECT_DOUBLE_EQ(Eps.sq, std::sqrt(prec));
    EXPECT_DOUBLE_EQ(Eps.root, std::pow(prec, 0.6180339887498948));
    EXPECT_DOUBLE_EQ(Eps.xlo, 10 * std::pow(prec, 0.9));
    EXPECT_DOUBLE_EQ(Eps.xhi, 1 - Eps.xlo);
    EXPECT_DOUBLE_EQ(Eps.pred, std::pow(eps, 0.8));
    for (int k = 0; k < 7; k++) EXPECT_DOUBLE_EQ(Eps.d[k], std::pow(prec, 1.0 / (4 + k)));
    order = 0;
    setEps();
    EXPECT_EQ(Order, 4);
    EXPECT_EQ(order, 0);
    order = 2;
    setEps();
    EXPECT_EQ(Order, 2);
    EXPECT_DOUBLE_EQ(Eps.d[1], std::pow(prec, 1.0 / 3));
}

TEST(FuncDeathTest, BadOrderAndPrec) {
    EXPECT_EXIT(
        {
            resetmodel();
            out = tmpfile();
            order = 3;
            setEps();
        },
        ::testing::ExitedWithCode(1), "bad order=3 - set to 4");
    EXPECT_EXIT(
        {
            resetmodel();
            out = tmpfile();
            prec = 0.01;
            setEps();
        },
        ::testing::ExitedWithCode(1), "0.01 bad prec");
    EXPECT_EXIT(
        {
            resetmodel();
            feedstdin("i\ni\n");
            initscroll(1 << 16);  // the reports go to the console: read them back there
            order = 3;
            prec = 1e-20;
            setEps();
            bool said =
                strstr(_S_buf, "bad order=3 - set to 4") && strstr(_S_buf, "1e-20 bad prec");
            fprintf(stderr,
                    said && order == 4 && Order == 4 && prec == 1e-20 ? "went on" : "wrong");
            exit(42);
        },
        ::testing::ExitedWithCode(42), "went on");
    EXPECT_EXIT(
        {
            resetmodel();
            feedstdin("i\n");
            initscroll(1 << 16);
            prec = -1;  // not usable at all: the default precision replaces it
            setEps();
            double V[5];
            int n = EOS(V, 0.5, 2, 0.4);
            bool said = strstr(_S_buf, "-1 bad prec");
            fprintf(stderr, said && prec == 7 * realprec && n == 1 ? "went on" : "wrong");
            exit(42);
        },
        ::testing::ExitedWithCode(42), "went on");
}

TEST_F(Func, SmallHelpers) {
    // rdiff3 of four equally spaced values of a cubic is 3h times its exact slope at f[0]
    auto f = [](double t) { return 2 + 3 * t - t * t + 0.5 * t * t * t; };
    double h = 0.1, v[4] = {f(0), f(h), f(2 * h), f(3 * h)};
    EXPECT_NEAR(rdiff3(v), 3 * h * 3, 1e-13);
    double w[4] = {1, 0, 0, 4};
    interp(w, 3);
    EXPECT_DOUBLE_EQ(w[1], 2);
    EXPECT_DOUBLE_EQ(w[2], 3);
    double u[4] = {1, 9, 5, 4};
    interp(u, 2);
    EXPECT_DOUBLE_EQ(u[1], 5 + (1 - 4) / 3.0);
    EXPECT_DOUBLE_EQ(u[2], 5);
    interp(u, 1);
    EXPECT_DOUBLE_EQ(u[1], 4);
    forT = 0;
    EXPECT_EQ(written([] { clearforT(); }), "");
    forT = 1;
    EXPECT_EQ(written([] { clearforT(); }), "for technical reasons, forT:=0\n");
    EXPECT_EQ(forT, 0);
    // GV is A + pV
    EXPECT_DOUBLE_EQ(GV(0.3, 2, 0.7, 0.4), A(2, 0.7, 0.4) + 0.6);
}

// Input that is not a number finds no root and ends: no search runs on NaN residuals.
TEST_F(Func, NotANumberFindsNoRoot) {
    struct {
        int eos;
        double p, T, x;
    } cases[] = {{1, NAN, 0.5, 0.3},
                 {1, 0.05, NAN, 0.3},
                 {1, 0.05, 0.5, NAN},
                 {2, 0.05, -0.5, 0.3},  // RK below T = 0: sqrt(T) is NaN
                 {2, NAN, 0.5, 0.3}};
    for (auto c : cases)
        for (int r = 1; r <= 3; r++)
            for (int av = 0; av <= 1; av++) {
                body1 = c.eos;
                setconst();
                roots = r;
                allv = av;
                double V[5];
                EXPECT_EQ(EOS(V, c.p, c.T, c.x), 0) << c.eos << " " << c.p << " " << c.T;
            }
}
