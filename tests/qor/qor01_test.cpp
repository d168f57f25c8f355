// The explorer's curves against the model written again in modeltest.h: G of every root from
// the closed-form volume roots, dG/dx from Taylor-series arithmetic; the text file's layout;
// the value box text and the toggle cycles of the panels.
#include "qor/qor01.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "gen/drawplus.h"
#include "modeltest.h"
#include "qor/qorglob.h"
#include "qor/qorgui.h"

using namespace modeltest;

namespace {

// A van der Waals mixture of unlike species at a state with a two-phase region in
// x = 0.35..0.5 (liquid and gas roots there, one root elsewhere).
class Explorer : public ::testing::Test {
  protected:
    Model m;
    std::string dir, cwd;
    void SetUp() override {
        resetmodel();
        m.a2 = 2.5, m.s2 = 1.3;
        m.install();
        char tmpl[] = "/tmp/qor01XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        char buf[4096];
        ASSERT_NE(getcwd(buf, sizeof buf), nullptr);
        cwd = buf;
        ASSERT_EQ(chdir(dir.c_str()), 0);
        p = 0.06, T = 0.55;
        x0 = 0.02, x1 = 0.98, n = 48;
        gr = 0, zoom = -1, sort = 0, key = 0, history = 0;
        trace = 22;
        crit = {1, 1, 1};
    }
    void TearDown() override {
        if (chdir(cwd.c_str())) ADD_FAILURE() << "chdir";
        std::filesystem::remove_all(dir);
        resetmodel();
        gr = 1, zoom = 0, key = 99, x0 = 0, x1 = 1, n = 25;
    }
    // The rows of "gnu": the numbers of each line.
    std::vector<std::vector<double>> rows() {
        std::ifstream f(dir + "/gnu");
        std::vector<std::vector<double>> r;
        std::string line;
        while (std::getline(f, line)) {
            std::istringstream is(line);
            std::vector<double> v;
            for (double d; is >> d;) v.push_back(d);
            r.push_back(v);
        }
        return r;
    }
    // The mechanically stable roots (dP/dV < 0), ascending in V: what the explorer shows.
    std::vector<real> stableroots(real xx) {
        std::vector<real> r;
        for (real V : trueroots(m, p, T, xx))
            if (scal_dP(m, V, T, xx) < 0) r.push_back(V);
        return r;
    }
};

}  // namespace

// Every value of key 0 (no tilt) is G = A + pV of one root; all roots are there, by volume.
TEST_F(Explorer, GOfEveryRootAgreesWithTheModel) {
    std::string said = written([] { EXPECT_EQ(qor01(&p, &T, trace), 0); });
    EXPECT_NE(said.find("gnu written"), std::string::npos);
    auto r = rows();
    ASSERT_EQ(r.size(), (size_t)n + 1);
    int twophase = 0;
    for (int i = 0; i <= n; i++) {
        real xx = 0.02L + i * (0.96L / n);
        std::vector<real> V = stableroots(xx);
        ASSERT_EQ(r[i].size(), 2 * V.size()) << "x=" << (double)xx;
        twophase += V.size() == 2;
        for (size_t k = 0; k < V.size(); k++) {
            EXPECT_NEAR(r[i][2 * k], (double)xx, 1e-12);
            real d[NJ];
            gibbsderivs(m, p, T, xx, V[k], d);
            // roots refined to Eps.root in V; G is stationary in V, so the error is second order
            EXPECT_NEAR(r[i][2 * k + 1], (double)d[0], 1e-11 * (1 + std::fabs((double)d[0])))
                << "x=" << (double)xx << " root " << k;
        }
    }
    EXPECT_GE(twophase, 5);  // the test state does have a two-phase region
}

// Key 1: dG/dx of every root against the analytic composition derivative, within the
// truncation error of the central difference (estimated from the analytic higher derivative)
// and its rounding error.
TEST_F(Explorer, DerivativeOfEveryRootAgreesWithTheAnalyticOne) {
    struct {
        int order;
    } cases[] = {{4}, {2}, {0}};
    for (auto c : cases) {
        key = 1, order = c.order;
        setEps();
        written([] { qor01(&p, &T, trace); });
        EXPECT_EQ(key, 1);
        auto r = rows();
        ASSERT_EQ(r.size(), (size_t)n + 1) << "order " << c.order;
        int work = c.order == 4 ? 4 : 2;
        for (int i = 0; i <= n; i++) {
            real xx = 0.02L + i * (0.96L / n);
            std::vector<real> V = stableroots(xx);
            ASSERT_EQ(r[i].size(), 2 * V.size()) << "x=" << (double)xx;
            double f = Eps.d[1] * (double)xx * (1 - (double)xx);
            for (size_t k = 0; k < V.size(); k++) {
                real d[NJ];
                gibbsderivs(m, p, T, xx, V[k], d);
                double trunc = work == 4 ? std::pow(f, 4) / 30 * std::fabs((double)d[5])
                                         : f * f / 6 * std::fabs((double)d[3]);
                double round = 100 * prec * (1 + std::fabs((double)d[0])) / f;
                EXPECT_NEAR(r[i][2 * k + 1], (double)d[1], 3 * trunc + round)
                    << "order " << c.order << " x=" << (double)xx << " root " << k;
            }
        }
    }
    order = 4;
}

// The chord tilt (zoom=0) makes the first root equal at both ends of the range; x0 > x1 is
// swapped, x0 = x1 shows 0..1, and key 1 keeps sqrt(prec) away from the pure species.
TEST_F(Explorer, RangeAndTilt) {
    struct {
        int k, zoom;
        double a, b, first, last;
    } cases[] = {
        {0, 0, 0.9, 0.1, 0.1, 0.9},
        {0, 0, 0.3, 0.3, 0, 1},
        {0, -1, -1, 2, 0, 1},
        {1, 0, 0, 1, -1, -1},  // -1: sqrt(prec) from the end, the range kept as entered
    };
    for (auto c : cases) {
        key = c.k, zoom = c.zoom, x0 = c.a, x1 = c.b, sort = 2;  // roots by G, first only
        written([] { qor01(&p, &T, trace); });
        auto r = rows();
        ASSERT_EQ(r.size(), (size_t)n + 1);
        double first = c.first < 0 ? Eps.sq : c.first, last = c.last < 0 ? 1 - Eps.sq : c.last;
        EXPECT_NEAR(r[0][0], first, 1e-12 * first) << c.a << " " << c.b;  // 12 digits written
        EXPECT_NEAR(r[n][0], last, 1e-12) << c.a << " " << c.b;
        if (c.k == 0 && c.zoom == 0) {
            EXPECT_NEAR(r[0][1], r[n][1], 1e-12 * std::fabs(r[0][1]));
        }
        // leaving restores the range as it was shown at first (ordered and clipped)
        EXPECT_EQ(x0, c.first < 0 ? 0 : c.first);
        EXPECT_EQ(x1, c.last < 0 ? 1 : c.last);
    }
}

// zoom=2 keeps the vertical range; zoom=0 takes it from the first root (sort >= 1) or from all
// roots (sort < 1) of the computed points.
TEST_F(Explorer, VerticalRange) {
    std::vector<double> vals(n + 1);
    std::vector<unsigned char> nr(n + 1);
    zoom = 2, pic.Gmin = -5, pic.Gmax = 7;
    written([&] { computecurve(vals.data(), nr.data(), nullptr); });
    EXPECT_EQ(pic.gmin, -5);
    EXPECT_EQ(pic.gmax, 7);
    for (int s : {1, 0}) {
        zoom = 0, sort = s;
        written([&] { computecurve(vals.data(), nr.data(), nullptr); });
        double lo = 9e99, hi = -9e99;
        for (int i = 0; i <= n; i++) {
            double xx = i == n ? x1 : x0 + i * (x1 - x0) / n, v[5];
            int m = curvepoint(xx, v);
            ASSERT_EQ(m, nr[i]);
            EXPECT_EQ(vals[i], v[0]);
            for (int k = 0; k < (s < 1 ? m : 1); k++)
                lo = std::min(lo, v[k]), hi = std::max(hi, v[k]);
        }
        EXPECT_EQ(pic.gmin, lo) << "sort " << s;
        EXPECT_EQ(pic.gmax, hi) << "sort " << s;
        EXPECT_EQ(pic.dg, hi - lo);
    }
}

// Drawing settings read from an image are brought into range before they are used.
TEST_F(Explorer, DrawingSettingsFromAnImage) {
    struct {
        int dot;
        double step;
        int dotnow;
        double stepnow;
    } cases[] = {
        {1000000, 1.01, 2, 1.01}, {-3, 0.5, 0, 1.001}, {1, NAN, 1, 1.001}, {2, 1e300, 2, 1000}};
    for (auto c : cases) {
        grstat.dot = c.dot, grstat.step = c.step;
        written([] { qor01(&p, &T, trace); });
        EXPECT_EQ(grstat.dot, c.dotnow) << c.dot;
        EXPECT_DOUBLE_EQ(pointsize, 0.8 * c.dotnow);
        EXPECT_EQ(grstat.step, c.stepnow) << c.step;
    }
    grstat = {0, 0, 0};
}

// The layout of the file by sort: all roots of a point on a line (0), a pair a line (1), the
// first root only (2), and sort 3 scaled so that the first step of the first root is +-roots.
TEST_F(Explorer, FileLayoutFollowsSort) {
    for (int s : {0, 1, 2, 3}) {
        sort = s;
        written([] { qor01(&p, &T, trace); });
        auto r = rows();
        size_t pairs = 0, points = 0;
        for (int i = 0; i <= n; i++) {
            real xx = 0.02L + i * (0.96L / n);
            pairs += stableroots(xx).size();
            points++;
        }
        if (s == 1) {
            EXPECT_EQ(r.size(), pairs);
            for (auto& l : r) EXPECT_EQ(l.size(), 2u);
        } else {
            EXPECT_EQ(r.size(), points) << "sort " << s;
        }
        if (s >= 2) {
            for (auto& l : r) EXPECT_EQ(l.size(), 2u) << "sort " << s;
        }
        if (s == 3) {
            EXPECT_DOUBLE_EQ(r[0][1], 0);
            EXPECT_NEAR(std::fabs(r[1][1]), 1, 1e-9);  // one root at the first two points
        }
    }
}

// n out of range is corrected with a warning: it sizes the working storage and the file.
TEST_F(Explorer, IntervalsOutOfRangeAreCorrected) {
    struct {
        int n, becomes;
        const char* said;
    } cases[] = {{1, 25, "n<2, changed to 25"},
                 {-7, 25, "n<2, changed to 25"},
                 {2000000000, 10000, "n>10000, changed to 10000"}};
    for (auto c : cases) {
        n = c.n;
        sort = 2;
        std::string said = stderrof([] { qor01(&p, &T, trace); });  // with the progress count
        EXPECT_EQ(n, c.becomes);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        EXPECT_EQ(rows().size(), (size_t)c.becomes + 1);
    }
}

// The value box: at most ten characters, the precision lowered until they fit.
TEST(ValueBox, Format) {
    struct {
        double v;
        const char* text;
    } cases[] = {
        {1.00000001, "1+1.00e-08"},
        {123456789, "1.2346e+08"},
        {0.5, "0.5       "},
        {0, "0         "},
        {-0.999999, "-0.999999 "},
        {-0.99999995, "? ? ? ? ? "},  // the distance from -1 does not fit with two digits
        {1, "1         "},
        {1e-7, "1.0000e-07"},
        {-123.456, "-123.456  "},
        {NAN, "? ? ? ? ? "},
    };
    for (auto c : cases) {
        char text[16];
        infostepformat(c.v, text);
        EXPECT_STREQ(text, c.text) << c.v;
    }
}

// A toggle advances its variable through its cycle; a value outside the cycle goes to the
// first. Drawing without a window does nothing.
TEST(Toggles, Cycle) {
    static int var;
    static const char nv[] = {':', 'I', (char)('0' + 80), (char)('0' + 200), 0};
    drawplus(75, 16, 0);
    butt.n = 0;
    ntoggles = 0;
    var = 10;
    createtoggle("nn***", 0, &var, nv, "");
    createtoggle("ssort*", 0, &sort, "/01", "/0");
    ASSERT_EQ(ntoggles, 2);
    EXPECT_EQ(var, 10);  // creating draws, it does not advance
    int seen[5];
    for (int i = 0; i < 5; i++) {
        EXPECT_EQ(toggle('n'), 3);
        seen[i] = var;
    }
    EXPECT_EQ(seen[0], 25);
    EXPECT_EQ(seen[1], 80);
    EXPECT_EQ(seen[2], 200);
    EXPECT_EQ(seen[3], 10);
    var = 30;
    toggle('n');
    EXPECT_EQ(var, 10);
    sort = 1;
    toggle('s');
    EXPECT_EQ(sort, -1);
    EXPECT_EQ(toggles[1].fix, 't');  // -1 is wider than the one-character field
    EXPECT_EQ(toggles[0].fix, 0);
    EXPECT_EQ(toggle('q'), 0);  // no toggle has this key
    for (int i = ntoggles; i < MAXTOGGLES; i++) createtoggle("ddot*", 0, &var, "012", "");
    std::string said = stderrof([] { createtoggle("LlbL*", 0, &var, "01", ""); });
    EXPECT_EQ(said, "too many toggles\n");
    EXPECT_EQ(ntoggles, MAXTOGGLES);
    ntoggles = 0;
    butt.n = 0;
    sort = 1;
}
