// The step control of traced lines: the ramp that starts a line with negative pred.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "capture.h"
#include "modeltest.h"
#include "qor/qor.h"

namespace {

struct RampCase {
    int predlevel;  // ramp steps
    double q;       // the user's step
};
const RampCase rampCases[] = {
    {3, 1.02},
    {5, 0.98},  // a falling line ramps downwards
    {2, 1.5},
};

}  // namespace

// A line followed with pred=-1: the first point is the start (no step); the logarithm of the
// step then starts at ln(1 + dpredq*eps) and grows by one factor qq per point, qq taken so
// that predlevel steps reach ln(q) (to the ratio ln(1 + dpredq*eps)/(dpredq*eps)); then the
// user's q returns. Prediction starts with the third point, the res-file with the last step
// of the ramp.
TEST(StepControl, RampReachesTheUsersStep) {
    for (const RampCase& c : rampCases) {
        modeltest::resetmodel();
        eps = 1e-7;
        pline = 10, predlevel = c.predlevel, q = c.q, qq = 1, pred = -1, res = 3;
        diagram = 2, forT = 0, aspect = 0, history = 0, msglev = 0;
        nfollow = ifollow = 0;
        p = 0.5, T = 0.7, x = 0.3;
        pr = old = {T, p, x, y, z, w};
        const double s = c.q < 1 ? -1 : 1;
        const double first = std::log(1 + s * dpredq * eps);
        const double growth = std::pow(std::log(c.q) / (s * dpredq * eps), 1.0 / c.predlevel);
        written([&] {
            for (int point = 1; point <= c.predlevel + 3; point++) {
                std::string what =
                    "predlevel=" + std::to_string(c.predlevel) + " point " + std::to_string(point);
                double before = p;
                ASSERT_TRUE(traceline()) << what;
                double want = point == 1                 ? 0
                              : point <= c.predlevel + 1 ? first * std::pow(growth, point - 1)
                                                         : std::log(c.q);
                // a step is a power of a number near 1: a few roundings of ln q, relative 1e-9
                EXPECT_NEAR(std::log(p / before), want, 1e-9 * std::fabs(want) + 1e-15) << what;
                EXPECT_EQ(pred != 0, point >= 3) << what;
                EXPECT_EQ(res, point >= c.predlevel + 1 ? 3 : 0) << what;
                pr = old;  // the point succeeded: it becomes the previous one
                old = {T, p, x, y, z, w};
            }
        });
    }
    modeltest::resetmodel();
}
