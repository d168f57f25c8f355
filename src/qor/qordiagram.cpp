// qordiagram.cpp: key 90, the whole p-T diagram of a mixture. It finds the start of every
// line itself (the pure critical points, a scan for three-phase states, the azeotropic end
// points on the vapour-pressure curves), follows each line with the point solvers of the
// keys that compute its kind, checks every point for a further phase below its tangent (the
// end of a stable line at a critical end point), and writes each line as one data set.
#include "qor/qordiagram.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "gen/ground.h"
#include "gen/solve2.h"
#include "qor/cubic/cubic.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorfunc.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

DiagramResult lastdiagram = {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};

namespace {

// A point of a line: the phases x, y, z as far as the line has them.
struct Pt {
    double T, p, x, y, z;
};

enum Mode { FixT, FixP, FixX };

// The same point of the p-T plane.
bool samepT(const Pt& a, const Pt& b) {
    return std::fabs(a.T / b.T - 1) < 1e-5 && std::fabs(a.p / b.p - 1) < 1e-4;
}

// Solves a point of a line with one coordinate fixed at its value in s; the others start
// from s. true with s the solution.
using PointSolver = std::function<bool(Pt& s, Mode m)>;
// Why a line ends at s (s not on it), or an empty text while it goes on.
using LineCheck = std::function<std::string(const Pt& s)>;

// Everything the search keeps: the bounds and what was found.
struct Search {
    double Tc[2], pc[2];  // species 1 (x = 1) and species 2 (x = 0)
    double Tlow, pmax;
    double pfloor;      // the lowest pressure at which the root search is asked
    bool stop = false;  // an interrupt ends the search
    int written = 0;
};
Search srch;

// ---- The state of the program, restored however key 90 ends -----------------------------

struct Keep {
    double T0 = T, p0 = p, x0 = x, y0 = y, z0 = z, w0 = w, eps0 = eps;
    int order0 = order, forT0 = forT, sort0 = sort, sortg0 = sortg, stable0 = stable, bump0 = bump,
        key0 = key;
    RootIndex I0 = I;
    ~Keep() {
        T = T0, p = p0, x = x0, y = y0, z = z0, w = w0, eps = eps0;
        order = order0, forT = forT0, sort = sort0, sortg = sortg0, stable = stable0;
        bump = bump0, key = key0, I = I0;
        resnote = nullptr;
        setEps();
    }
};

// A point solver that abandons its computation by a long jump has failed; an interrupt
// still goes to the main loop.
bool guarded(const std::function<bool()>& f) {
    try {
        return f();
    } catch (const JumpError& e) {
        if (e.line == JumpInterrupt) throw;
        return false;
    }
}

// Each phase the stable root at its composition.
void stableroots() {
    sort = 1;
    sortg = 1;
    I = {0, 1, 0, 0, 0};
}

// ---- Tangent-plane scan --------------------------------------------------------------------

// Compositions dense near both pure ends (down to 1e-8) and even in between.
const std::vector<double>& grid() {
    static std::vector<double> X;
    if (X.empty()) {
        const int n = 160;
        double U = std::asinh(6.0);
        for (int i = 0; i <= n; i++) {
            double s = 3 * std::sinh(-U + 2 * U * i / n);
            X.push_back(1 / (1 + std::exp(-s)));
        }
    }
    return X;
}

// The lowest G of the roots at (p, T, x); NaN without a root.
double gmin(double pp, double TT, double xx) {
    double G[5], V[5];
    int n = allG(G, V, pp, TT, xx);
    double g = NAN;
    for (int i = 0; i < n; i++)
        if (!(G[i] >= g)) g = G[i];
    return g;
}

// The lowest height of any phase above the tangent G0 + slope (u - x0) over the grid, and
// where it is. Negative: the tangent's phases are not stable.
double tpd(double pp, double TT, double x0, double G0, double slope, double* where) {
    int keep = sortg;
    sortg = 1;
    double lo = HUGE_VAL;
    for (double u : grid()) {
        double g = gmin(pp, TT, u);
        if (!std::isfinite(g)) continue;
        double h = g - (G0 + slope * (u - x0));
        if (h < lo) lo = h, *where = u;
    }
    sortg = keep;
    return lo;
}

// A height below this is a phase under the tangent (G is of order T).
double tpdtol(double TT) { return 1e-9 * std::fmax(TT, 1e-3); }

// The tie lines of the convex hull of the lowest G over the grid at p, T: the pairs of
// compositions between which the hull bridges the curve.
struct Tie {
    double a, b;
};
std::vector<Tie> ties(double pp, double TT) {
    int keep = sortg;
    sortg = 1;
    std::vector<double> X, G;
    for (double u : grid()) {
        double g = gmin(pp, TT, u);
        if (std::isfinite(g)) X.push_back(u), G.push_back(g);
    }
    sortg = keep;
    std::vector<int> h;  // lower hull, monotone chain
    for (int i = 0; i < (int)X.size(); i++) {
        while (h.size() >= 2) {
            int a = h[h.size() - 2], b = h.back();
            double cross = (X[b] - X[a]) * (G[i] - G[a]) - (G[b] - G[a]) * (X[i] - X[a]);
            if (cross <= 0)
                h.pop_back();
            else
                break;
        }
        h.push_back(i);
    }
    std::vector<Tie> t;
    for (size_t k = 1; k < h.size(); k++) {
        int a = h[k - 1], b = h[k];
        if (b - a < 2) continue;
        double most = 0;
        for (int i = a + 1; i < b; i++) {
            double chord = G[a] + (G[b] - G[a]) * (X[i] - X[a]) / (X[b] - X[a]);
            most = std::fmax(most, G[i] - chord);
        }
        if (most > 1e-7 * std::fmax(TT, 1e-3)) t.push_back({X[a], X[b]});
    }
    return t;
}

// ---- Point solvers of the kinds of line ------------------------------------------------

// A critical point at fixed T, p or x.
bool critpoint(Pt& s, Mode m) {
    if (!(s.x > 0 && s.x < 1) || !(s.p > 0) || !(s.T > 0)) return false;
    return guarded([&] {
        stableroots();
        double pp = s.p, TT = s.T, xx = s.x;
        if (m == FixX) {
            // At fixed x the two conditions are solved to a coarse tolerance only (the
            // secant planes do not start from steps at the exact one); the point is then
            // refined at its temperature, where x moves by a little.
            x_d = xx;
            if (Solve2(eqd2Gdx2pT, eqd3Gdx3pT, &pp, 0, NoBound, 1e-6 * pp, &TT, minT, NoBound,
                       1e-6 * TT, s2maxit, solve2))
                return false;
            forT = 1;
            double x1 = xx;
            if (solvecrit(&pp, &TT, &x1) || !(std::fabs(x1 - xx) < 1e-3)) return false;
            xx = x1;
        } else {
            forT = m == FixT;
            if (solvecrit(&pp, &TT, &xx)) return false;
        }
        if (!(xx > 0 && xx < 1)) return false;
        s.p = pp, s.T = TT, s.x = xx;
        return true;
    });
}

// The height of the lowest phase under the tangent at the critical point (negative: the
// critical point is not stable), and the composition of that phase.
double crittpd(const Pt& s, double* where) {
    stableroots();
    double G0;
    double slope = dGdx(I.x, &G0, s.p, s.T, s.x);
    return tpd(s.p, s.T, s.x, G0, slope, where);
}

// The vapour pressure of a pure species at fixed T.
bool vlepoint(Pt& s, Mode m) {
    if (m != FixT) return false;
    return guarded([&] {
        double pp = s.p, TT = s.T;
        sort = 1;
        setIaz(pp, TT, s.x, 1, nullptr);
        forT = 1;
        if (VLE(&pp, &TT, s.x)) return false;
        // Two roots of one volume are no two phases.
        double V[5];
        int n = EOS(V, pp, TT, s.x);
        if (n < 2 || std::fabs(V[n - 1] / V[0] - 1) < 1e-6) return false;
        s.p = pp;
        return true;
    });
}

// Three phases at fixed T or p.
bool threepoint(Pt& s, Mode m) {
    if (m == FixX) return false;
    return guarded([&] {
        stableroots();
        forT = m == FixT;
        double pp = s.p, TT = s.T, xx = s.x, yy = s.y, zz = s.z;
        if (triplepoint(&pp, &TT, &xx, &yy, &zz)) return false;
        double d = std::fmin(std::fabs(xx - yy), std::fmin(std::fabs(xx - zz), std::fabs(yy - zz)));
        if (!(d > 1e-9)) return false;
        s = {TT, pp, xx, yy, zz};
        return true;
    });
}

// An azeotrope at fixed T, p or x.
bool azpoint(Pt& s, Mode m) {
    if (!(s.x > 0 && s.x < 1) || !(s.p > 0)) return false;
    return guarded([&] {
        sort = 1;
        double pp = s.p, TT = s.T, xx = s.x;
        if (setIaz(pp, TT, xx, 1, nullptr) < 2) return false;
        if (m == FixX) {
            azeqkey = 2;
            x_d = xx, p_d = pp, T_d = TT;
            if (Solve2(azeq1, azeq2, &pp, 0, NoBound, eps * pp, &TT, minT, NoBound, eps * TT,
                       s2maxit, solve2))
                return false;
        } else {
            forT = m == FixT;
            if (solveaz(&pp, &TT, &xx)) return false;
        }
        if (!(xx > 0 && xx < 1)) return false;
        // The two phases must stay apart: where their volumes meet the line has ended.
        double V[5];
        int n = EOS(V, pp, TT, xx);
        if (n < 2 || std::fabs(V[n - 1] / V[0] - 1) < 1e-4) return false;
        s.p = pp, s.T = TT, s.x = xx;
        return true;
    });
}

// Points of a line near a start (a pure species' critical point, a critical end point, an
// azeotropic end point): solved at a pressure or a temperature moved a little either way, from
// the composition xs. Each solution that keeps near xs and passes ok.
std::vector<Pt> near(const Pt& start, double xs, const PointSolver& solve,
                     const std::function<bool(const Pt&)>& ok) {
    std::vector<Pt> found;
    for (double d : {1e-5, 1e-4, 1e-3, 1e-2, 3e-2})
        for (int m = 0; m < 2; m++)
            for (int sign = -1; sign <= 1; sign += 2) {
                Pt s = start;
                s.x = xs;
                if (m == 0)
                    s.p *= 1 + sign * d;
                else  // p along the slope of a vapour-pressure curve
                    s.T *= 1 + sign * d, s.p *= std::pow(1 + sign * d, 6);
                if (!solve(s, m == 0 ? FixP : FixT)) continue;
                if (!(std::fabs(s.x - xs) < 0.02) || !ok(s)) continue;
                bool dup = false;
                for (const Pt& f : found)
                    if (std::fabs(f.x - s.x) < 1e-12 && samepT(f, s)) dup = true;
                if (!dup) found.push_back(s);
            }
    return found;
}

// The height of the lowest phase under the tangent of the azeotrope.
double aztpd(const Pt& s, double* where) {
    stableroots();
    double G0;
    double slope = dGdx(0, &G0, s.p, s.T, s.x);
    return tpd(s.p, s.T, s.x, G0, slope, where);
}

// ---- Following a line ----------------------------------------------------------------------

// The coordinates of the step control, with weights that make a step of one size move a line
// by a similar visible amount in each.
const double W[3] = {4, 1, 2};
void coords(const Pt& s, double u[3]) {
    u[0] = std::log(s.T);
    u[1] = std::log(s.p);
    u[2] = s.x;
}
double wdist(const double a[3], const double b[3]) {
    double d = 0;
    for (int i = 0; i < 3; i++) d = std::fmax(d, W[i] * std::fabs(a[i] - b[i]));
    return d;
}

struct Traced {
    std::vector<Pt> pts;
    std::string why;  // why it ended
    Pt beyond{};      // the first point not on the line, when a check ended it
    bool checked = false;
    Mode last = FixT;  // the coordinate fixed at the last step
};

// Follows a line from b in the direction from a to b (both solved points; a is not part of
// the line). Modes: the coordinates that may be fixed (bit 1 << Mode). The bounds of T and p
// end a line at the bound itself.
Traced follow(Pt a, Pt b, const PointSolver& solve, int modes, const LineCheck& check,
              bool mixture) {
    Traced t;
    t.pts.push_back(b);
    double ua[3], ub[3];
    coords(a, ua);
    coords(b, ub);
    const double hmax = 0.08, hmin = 1e-8;
    double h = std::fmin(hmax, std::fmax(wdist(ua, ub), 1e-4));
    for (int n = 0;; n++) {
        if (testsig()) {
            srch.stop = true;
            t.why = "interrupted";
            return t;
        }
        if (n > 4000 || t.pts.size() > 1500) {
            t.why = "the point limit reached";
            return t;
        }
        if (h < hmin) {
            t.why = "the step fell below its limit";
            return t;
        }
        double du = wdist(ua, ub);
        if (!(du > 0)) {
            t.why = "two equal points";
            return t;
        }
        double r = h / du;
        double d[3];
        for (int i = 0; i < 3; i++) d[i] = ub[i] + r * (ub[i] - ua[i]);
        Mode m = FixT;
        double best = -1;
        for (int i = 0; i < 3; i++)
            if ((modes >> i & 1) && W[i] * std::fabs(d[i] - ub[i]) > best)
                best = W[i] * std::fabs(d[i] - ub[i]), m = (Mode)i;
        Pt s = {std::exp(d[0]), std::exp(d[1]), d[2], b.y + r * (b.y - a.y), b.z + r * (b.z - a.z)};
        if (mixture && !(s.x > 0 && s.x < 1)) {
            t.why = s.x <= 0 ? "species 2" : "species 1";
            return t;
        }
        bool bound = false;
        if (s.p > srch.pmax) s.p = srch.pmax, m = FixP, bound = true;
        if (s.p < srch.pfloor) s.p = srch.pfloor, m = FixP, bound = true;
        if (s.T < srch.Tlow) s.T = srch.Tlow, m = FixT, bound = true;
        Pt pred = s;
        if (!solve(s, m)) {
            h /= 2;
            continue;
        }
        double us[3], up[3];
        coords(s, us);
        coords(pred, up);
        // A point far from its prediction lies on another branch.
        if (!(wdist(us, up) <= 0.5 * h + 1e-9)) {
            h /= 2;
            continue;
        }
        std::string why = check ? check(s) : "";
        if (!why.empty()) {
            t.why = why;
            t.beyond = s;
            t.checked = true;
            t.last = m;
            return t;
        }
        t.pts.push_back(s);
        t.last = m;
        if (bound) {
            t.why = s.p >= srch.pmax     ? "the pressure bound"
                    : s.p <= srch.pfloor ? "the low-pressure bound"
                                         : "the temperature bound";
            return t;
        }
        a = b, b = s;
        std::copy(ub, ub + 3, ua);
        std::copy(us, us + 3, ub);
        h = std::fmin(hmax, 1.5 * h);
    }
}

// ---- Writing -------------------------------------------------------------------------------

std::string notebuf;

// One data set: the points with the key of their kind, after a comment naming the line.
void writeset(int k, const std::vector<Pt>& pts, const std::string& note) {
    if (pts.empty()) return;
    notebuf = note;
    resnewset = 1;
    resnote = notebuf.c_str();
    key = k;
    for (const Pt& s : pts) {
        T = s.T, p = s.p, x = s.x, y = s.y, z = s.z;
        w = -1;
        write2res(p, T, &Ttvp);
        srch.written++;
    }
    resnote = nullptr;
}

void commentline(const std::string& text) {
    FILE* f = openres("at");
    if (!f) return;
    fprintf(f, "%s %s\n", gcomment, text.c_str());
    fclose(f);
}

// ---- Critical end points -----------------------------------------------------------------

struct Cep {
    Pt s;  // critical phase x, the other phase y
    bool onthreephase = false;
    bool oncritical = false;
};
std::vector<Cep> ceps;

// Key 9 from a critical point s next to the end of a stable critical line, with the phase
// that appears at about y. true with the end point in c.
bool endpoint(const Pt& s, double yy, Mode m, Pt* c) {
    // A liquid-liquid critical point hardly moves with p: where the line came in steps of
    // T, its end point may only be found at a given p, and the other way round.
    for (Mode k : {m, m == FixT ? FixP : FixT}) {
        bool ok = guarded([&] {
            stableroots();
            forT = k == FixT;
            double pp = s.p, TT = s.T, xx = s.x, y1 = yy;
            if (Solve89(1, &pp, &TT, &xx, &y1)) return false;
            if (!(std::fabs(xx - y1) > 1e-6) || !(y1 > 0 && y1 < 1)) return false;
            *c = {TT, pp, xx, y1, -1};
            return true;
        });
        if (ok) return true;
    }
    return false;
}

// Records a critical end point once; its index.
int addcep(const Pt& c) {
    for (size_t i = 0; i < ceps.size(); i++)
        if (samepT(ceps[i].s, c)) return (int)i;
    ceps.push_back({c});
    std::vector<Pt> one = {c};
    char note[160];
    snprintf(note, sizeof note, "critical end point, critical phase x=%.6g, other phase y=%.6g",
             c.x, c.y);
    writeset(9, one, note);
    prt("critical end point at T=%.8g p=%.8g x=%.6g y=%.6g", c.T, c.p, c.x, c.y);
    return (int)ceps.size() - 1;
}

// ---- Critical lines --------------------------------------------------------------------------

// How a critical line ends. EndMeet: where another critical line stopped, at one p and T
// and nearly one x: the two are one line, cut where the solver could not go on (at a
// critical azeotrope, where the line touches an azeotropic line).
enum End { EndNone, EndSpecies, EndCep, EndBound, EndOther, EndMeet };
struct CritLine {
    int from;  // 0 species 1, 1 species 2, 2 a critical end point
    End end;
    Pt last;
};
int nmeet = 0;            // pairs of critical lines that are one
std::vector<Pt> critazs;  // critical azeotropes found where critical lines stop
std::vector<CritLine> critlines;

std::string critcheck(const Pt& s) {
    double where = 0;
    if (crittpd(s, &where) < -tpdtol(s.T)) return "tpd";
    return "";
}

// Follows a critical line from a to b and writes it. fromtext names its start.
End critline(Pt a, Pt b, int from, const std::string& fromtext) {
    Traced t = follow(a, b, critpoint, 3, critcheck, true);
    std::string to;
    End end = EndOther;
    if (t.why == "tpd") {
        // The critical point under a further phase: the line ends at a critical end point
        // between its last point and this one.
        double where = 0;
        crittpd(t.beyond, &where);
        Pt c;
        if (endpoint(t.pts.back(), where, t.last, &c)) {
            t.pts.push_back(c);
            int i = addcep(c);
            ceps[i].oncritical = true;
            to = "a critical end point";
            end = EndCep;
        } else {
            to = "a further phase (no critical end point solved)";
        }
    } else if (t.why == "species 1" || t.why == "species 2") {
        int k = t.why == "species 1" ? 0 : 1;
        const Pt& e = t.pts.back();
        if (std::fabs(e.T / srch.Tc[k] - 1) < 0.05 && std::fabs(e.p / srch.pc[k] - 1) < 0.2) {
            t.pts.push_back({srch.Tc[k], srch.pc[k], k == 0 ? 1.0 : 0.0, -1, -1});
            to = t.why;
            end = EndSpecies;
        } else {
            to = "the edge of the composition range";
        }
    } else if (t.why == "the pressure bound" || t.why == "the temperature bound") {
        to = t.why;
        end = EndBound;
    } else {
        to = "where it stopped: " + t.why;
        const Pt& e = t.pts.back();
        for (CritLine& c : critlines)
            if (c.end == EndOther && samepT(c.last, e) && std::fabs(c.last.x - e.x) < 0.02) {
                c.end = end = EndMeet;
                nmeet++;
                to = "the end of the line from " + std::string(c.from == 0   ? "species 1"
                                                               : c.from == 1 ? "species 2"
                                                                             : "an end point");
                double V[5], TT = e.T, xx = 0.5 * (e.x + c.last.x);
                bool ok = guarded([&] {
                    sort = 1;
                    return critaz(V, &TT, &xx, e.p) == 0;
                });
                if (ok && std::fabs(TT / e.T - 1) < 1e-3 && std::fabs(xx - e.x) < 0.02) {
                    std::vector<Pt> one = {{TT, P(V[0], TT, xx), xx, -1, -1}};
                    writeset(3, one, "critical azeotrope");
                    critazs.push_back(one[0]);
                    lastdiagram.n.critaz++;
                    to += " at a critical azeotrope";
                }
                break;
            }
    }
    char note[200];
    snprintf(note, sizeof note, "critical line from %s to %s", fromtext.c_str(), to.c_str());
    writeset(2, t.pts, note);
    prt("%s: %d points, ends at T=%.8g p=%.8g x=%.6g", note, (int)t.pts.size(), t.pts.back().T,
        t.pts.back().p, t.pts.back().x);
    critlines.push_back({from, end, t.pts.back()});
    return end;
}

// ---- Vapour pressure and azeotropic end points -------------------------------------------

struct Aep {
    Pt s;
};
std::vector<Aep> aeps;

// The slope of Delta G between liquid and gas into the mixture at the pure end x0: its sign
// change along the vapour-pressure curve is an azeotropic end point.
double pureslope(double pp, double TT, double x0) {
    double h = 1e-6, u = x0 == 0 ? h : 1 - h, V[5], G[5];
    int keep = sortg;
    sortg = 0;  // by volume: liquid first, gas last
    int n0 = allG(G, V, pp, TT, x0);
    double d0 = n0 >= 2 ? G[0] - G[n0 - 1] : NAN;
    int n1 = allG(G, V, pp, TT, u);
    double d1 = n1 >= 2 ? G[0] - G[n1 - 1] : NAN;
    sortg = keep;
    return (d1 - d0) / (u - x0);
}

void vapourcurve(int k) {
    double x0 = k == 0 ? 1 : 0;
    Pt a = {srch.Tc[k], srch.pc[k], x0, -1, -1};
    // From 0.4 Tc up to just below the critical point, in steps that shrink towards it: the
    // pressures at which both roots exist close in there, and ln p, nearly linear in 1/T, is
    // extrapolated from the last two points.
    std::vector<Pt> down;
    std::string why = "0.4 Tc";
    const int n = 60;
    double TT = 0.4 * srch.Tc[k], pp = srch.pc[k] * std::exp(6 * (1 - srch.Tc[k] / TT));
    for (int i = 0; i <= n; i++) {
        if (testsig()) {
            srch.stop = true;
            break;
        }
        // The distance to Tc falls from 0.6 Tc to 1e-6 Tc, geometrically.
        TT = srch.Tc[k] * (1 - 0.6 * std::pow(1e-6 / 0.6, (double)i / n));
        if (down.size() >= 2) {
            const Pt &u = down[down.size() - 2], &v = down.back();
            double slope = std::log(v.p / u.p) / (1 / v.T - 1 / u.T);
            pp = v.p * std::exp(slope * (1 / TT - 1 / v.T));
        } else if (down.size() == 1) {
            pp = down[0].p * std::exp(6 * srch.Tc[k] * (1 / down[0].T - 1 / TT));
        }
        Pt s = {TT, pp, x0, -1, -1};
        // Far below Tc the liquid exists at every low pressure: a start above the gas's
        // spinodal comes down until both roots exist.
        bool ok = vlepoint(s, FixT);
        for (int j = 0; !ok && j < 12; j++) {
            s.p = pp * std::pow(0.6, j + 1);
            ok = vlepoint(s, FixT);
        }
        if (!ok) {
            why = "stops below its critical point";
            break;
        }
        down.push_back(s);
    }
    std::vector<Pt> line = down;
    line.push_back(a);
    char note[160];
    snprintf(note, sizeof note,
             "vapour-pressure curve of species %d from T=%.6g to its critical point", k + 1,
             line.front().T);
    writeset(6, line, note);
    prt("vapour-pressure curve of species %d: %d points from T=%.8g (%s) to its critical point",
        k + 1, (int)line.size(), line.front().T, why.c_str());
    lastdiagram.n.vapour++;
    // Azeotropic end points: where the slope of Delta G into the mixture changes sign.
    for (size_t i = 1; i < down.size(); i++) {
        double s0 = pureslope(down[i - 1].p, down[i - 1].T, x0);
        double s1 = pureslope(down[i].p, down[i].T, x0);
        if (!(std::isfinite(s0) && std::isfinite(s1)) || (s0 > 0) == (s1 > 0)) continue;
        double f = s0 / (s0 - s1);
        double pp2 = std::exp(std::log(down[i - 1].p) + f * (std::log(down[i].p / down[i - 1].p)));
        double TT2 = down[i - 1].T + f * (down[i].T - down[i - 1].T);
        bool ok = guarded([&] {
            sort = 1;
            setIaz(pp2, TT2, x0, 1, nullptr);
            x_d = x0;
            return azendvle(&pp2, &TT2, x0) == 0;
        });
        if (!ok) {
            prt("azeotropic end point of species %d near T=%.6g not solved", k + 1, TT2);
            continue;
        }
        aeps.push_back({{TT2, pp2, x0, -1, -1}});
    }
}

// ---- Three-phase lines -----------------------------------------------------------------------

struct ThreeLine {
    double Tlo, Thi;
};
std::vector<ThreeLine> threelines;

// The vapour pressure of species k at T, or its critical pressure above Tc (a scale only).
double pscale(int k, double TT) {
    if (TT >= srch.Tc[k]) return srch.pc[k];
    return srch.pc[k] * std::exp(5 * srch.Tc[k] * (1 / srch.Tc[k] - 1 / TT) / 1.2);
}

// Pressures with one tie line (a, b) on one side and two ties inside it on the other.
bool split(const std::vector<Tie>& one, const std::vector<Tie>& two, Pt* s) {
    for (const Tie& t : one)
        for (size_t i = 0; i + 1 < two.size(); i++) {
            const Tie &l = two[i], &r = two[i + 1];
            double d = 0.3 * (t.b - t.a);
            if (std::fabs(l.a - t.a) < d && std::fabs(r.b - t.b) < d && l.b <= r.a && l.b > t.a &&
                r.a < t.b) {
                s->x = l.a, s->y = r.b, s->z = 0.5 * (l.b + r.a);
                return true;
            }
        }
    return false;
}

// A three-phase state at T from a scan of the tie lines over p. true with a point in s.
bool findthree(double TT, Pt* s) {
    double plo = std::fmax(srch.pfloor, 1e-3 * std::fmin(pscale(0, TT), pscale(1, TT)));
    double phi = std::fmin(srch.pmax, 30 * std::fmax(pscale(0, TT), pscale(1, TT)));
    const int np = 20;
    std::vector<Tie> prev;
    double pprev = 0;
    for (int i = 0; i <= np; i++) {
        double pp = plo * std::pow(phi / plo, (double)i / np);
        std::vector<Tie> cur = ties(pp, TT);
        if (i > 0) {
            Pt c{TT, 0, 0, 0, 0};
            bool lowtwo = split(cur, prev, &c), hightwo = !lowtwo && split(prev, cur, &c);
            if (lowtwo || hightwo) {
                // Bisection in ln p keeps the two-tie side.
                double a = pprev, b = pp;  // a: the side with two ties when lowtwo
                if (hightwo) std::swap(a, b);
                Pt best = c;
                best.p = a;
                for (int j = 0; j < 30; j++) {
                    double m = std::sqrt(a * b);
                    std::vector<Tie> tm = ties(m, TT);
                    Pt cm{TT, m, 0, 0, 0};
                    bool two = false, onetie = false;
                    // Two ties at m, like side a?
                    std::vector<Tie> tb = ties(b, TT);
                    if (split(tb, tm, &cm))
                        two = true;
                    else {
                        std::vector<Tie> ta = ties(a, TT);
                        Pt cx{TT, m, 0, 0, 0};
                        if (split(tm, ta, &cx)) onetie = true;
                    }
                    if (two) {
                        a = m;
                        best = cm;
                        best.p = m;
                    } else if (onetie) {
                        b = m;
                    } else {
                        break;
                    }
                    if (std::fabs(std::log(b / a)) < 1e-6) break;
                }
                *s = best;
                s->T = TT;
                if (threepoint(*s, FixT)) return true;
            }
        }
        prev = cur;
        pprev = pp;
    }
    return false;
}

std::string threecheck(const Pt& s) {
    // A fourth phase under the tangent of the three.
    double where = 0;
    stableroots();
    resettang(s.p, s.T, 3, s.x, s.y, s.z, 0);
    double G0 = G(I.x, s.p, s.T, s.x);
    if (tpd(s.p, s.T, s.x, G0, tang.slope, &where) < -tpdtol(s.T)) return "a fourth phase";
    return "";
}

// The end of a three-phase line at s: two of its phases about to merge give a critical end
// point. Its index, or -1.
int threeend(const Pt& s, Mode m) {
    double d[3] = {std::fabs(s.x - s.y), std::fabs(s.x - s.z), std::fabs(s.y - s.z)};
    int k = (int)(std::min_element(d, d + 3) - d);
    if (!(d[k] < 0.2)) return -1;
    double xc = k == 0 ? 0.5 * (s.x + s.y) : k == 1 ? 0.5 * (s.x + s.z) : 0.5 * (s.y + s.z);
    double yo = k == 0 ? s.z : k == 1 ? s.y : s.x;
    Pt c;
    if (!endpoint({s.T, s.p, xc, -1, -1}, yo, m, &c)) return -1;
    int i = addcep(c);
    ceps[i].onthreephase = true;
    return i;
}

// Follows the three-phase line through s both ways and writes it.
void threeline(const Pt& s0) {
    Pt s = s0;
    std::vector<Pt> both[2];
    std::string why[2];
    int cep[2] = {-1, -1};
    for (int dir = 0; dir < 2; dir++) {
        Pt a = s;
        a.T *= dir ? 1 - 1e-4 : 1 + 1e-4;
        if (!threepoint(a, FixT)) {
            why[dir] = "no second point";
            both[dir] = {s};
            continue;
        }
        Traced t = follow(a, s, threepoint, 3, threecheck, false);
        both[dir] = t.pts;
        why[dir] = t.why;
        if (t.why != "the temperature bound" && t.why != "the pressure bound" &&
            t.why != "the low-pressure bound" && t.why != "interrupted") {
            cep[dir] = threeend(t.pts.back(), t.last);
            const Pt& e = t.pts.back();
            double d = std::fmin(std::fabs(e.x - e.y),
                                 std::fmin(std::fabs(e.x - e.z), std::fabs(e.y - e.z)));
            if (cep[dir] >= 0) {
                both[dir].push_back(ceps[cep[dir]].s);
                why[dir] = "a critical end point";
            } else if (d < 1e-3) {
                why[dir] = "two phases merging (the critical end point not solved)";
            }
        }
        if (srch.stop) break;
    }
    // From the end at lower T to the end at higher T.
    std::vector<Pt> line(both[1].rbegin(), both[1].rend());
    line.insert(line.end(), both[0].begin() + (both[0].empty() ? 0 : 1), both[0].end());
    if (line.size() < 2) return;
    // The critical end point's own phases are not the three: written as key 9 only.
    bool lo = line.front().T < line.back().T;
    const Pt& first = lo ? line.front() : line.back();
    const Pt& last = lo ? line.back() : line.front();
    std::string wlo = lo ? why[1] : why[0], whi = lo ? why[0] : why[1];
    std::vector<Pt> pts;
    for (const Pt& q : line)
        if (q.z >= 0) pts.push_back(q);
    char note[240];
    snprintf(note, sizeof note, "three-phase line from %s (T=%.6g) to %s (T=%.6g)", wlo.c_str(),
             first.T, whi.c_str(), last.T);
    writeset(7, pts, note);
    prt("%s: %d points", note, (int)pts.size());
    threelines.push_back({first.T, last.T});
    lastdiagram.n.threephase++;
}

// The temperature grid of the three-phase scan, from the top down to Tlow.
void threescan() {
    double Thi = std::fmax(srch.Tc[0], srch.Tc[1]);
    const int nt = 16;
    prt("three-phase scan: %d temperatures from T=%.6g down to T=%.6g", nt + 1, Thi, srch.Tlow);
    for (int i = 0; i <= nt && !srch.stop; i++) {
        double TT = Thi * std::pow(srch.Tlow / Thi, (double)i / nt) * (i == 0 ? 0.999 : 1);
        bool covered = false;
        for (const ThreeLine& l : threelines)
            if (TT >= l.Tlo * (1 - 1e-9) && TT <= l.Thi * (1 + 1e-9)) covered = true;
        if (covered) continue;
        Pt s;
        if (findthree(TT, &s)) threeline(s);
        if (testsig()) srch.stop = true;
    }
    prt("three-phase scan down to T=%.8g done", srch.Tlow);
}

// A three-phase line from a critical end point found on a critical line, when the scan has
// not met it: started on both sides of the end point with the critical phase split in two.
void threefromcep(const Cep& c) {
    for (double dT : {-1e-3, 1e-3})
        for (double dx : {0.01, 0.03, 0.08}) {
            Pt s = {c.s.T * (1 + dT), c.s.p, c.s.x - dx, c.s.x + dx, c.s.y};
            if (s.x <= 0 || s.y >= 1) continue;
            if (threepoint(s, FixT) && std::fabs(s.x - s.y) > 1e-4) {
                threeline(s);
                return;
            }
        }
    prt("no three-phase line found at the critical end point T=%.8g", c.s.T);
}

// ---- Azeotropic lines ---------------------------------------------------------------------

std::string azcheck(const Pt& s) {
    double where = 0;
    if (aztpd(s, &where) < -tpdtol(s.T)) return "a three-phase line";
    return "";
}

// The sign of an azeotrope: 1 a pressure maximum, -1 a minimum, 0 unknown.
int azsign(const Pt& s) {
    int r = 0;
    guarded([&] {
        sort = 1;
        setIaz(s.p, s.T, s.x, 1, vs);
        double d2[5], G0[5], V[5], dG[5];
        int n = alld2Gdx2(d2, V, s.p, s.T, s.x);
        double D2 = d2[I.xx] - d2[I.x];
        int m = alldGdpTx(dG, G0, V, s.p, s.T, s.x, 0);
        double D1 = dG[I.xx] - dG[I.x];
        if (m == n && m >= 2 && D2 * D1 != 0) r = D2 * D1 > 0 ? 1 : -1;
        return true;
    });
    return r;
}

std::vector<Pt> azends;  // both ends of every azeotropic line written

// Follows the azeotropic line from its end a (an azeotropic end point at a pure species or a
// critical azeotrope) through b, and writes it.
void azfollow(const Pt& a, const Pt& b, const std::string& fromtext) {
    Traced t = follow(a, b, azpoint, 3, azcheck, true);
    std::vector<Pt> pts = {a};
    pts.insert(pts.end(), t.pts.begin(), t.pts.end());
    std::string to = "where it stopped: " + t.why;
    if (t.why == "species 1" || t.why == "species 2") {
        Pt f = t.pts.back();
        double xe = t.why == "species 1" ? 1 : 0;
        bool ok = guarded([&] {
            sort = 1;
            setIaz(f.p, f.T, xe, 1, nullptr);
            x_d = xe;
            return azendvle(&f.p, &f.T, xe) == 0;
        });
        if (ok) {
            f.x = xe;
            pts.push_back(f);
            std::vector<Pt> one = {f};
            writeset(8, one, "azeotropic end point");
            lastdiagram.n.aep++;
            to = "an azeotropic end point of " + t.why;
        }
    } else if (t.why == "a three-phase line" || t.why == "the pressure bound" ||
               t.why == "the temperature bound" || t.why == "the low-pressure bound") {
        to = t.why;
    }
    int sg = azsign(t.pts.size() > 1 ? t.pts[1] : t.pts[0]);
    std::string note = std::string(sg > 0   ? "positive "
                                   : sg < 0 ? "negative "
                                            : "") +
                       "azeotropic line from " + fromtext + " to " + to;
    writeset(6, pts, note);
    prt("%s: %d points", note.c_str(), (int)pts.size());
    azends.push_back(pts.front());
    azends.push_back(pts.back());
    lastdiagram.n.azeotropic++;
    int& s = lastdiagram.azsign;
    if (sg) s = s == 0 ? sg : s == sg ? s : 2;
}

bool azdone(const Pt& e) {
    for (const Pt& q : azends)
        if (samepT(q, e) && std::fabs(q.x - e.x) < 0.02) return true;
    return false;
}

void azline(const Aep& e) {
    if (azdone(e.s)) return;
    double x0 = e.s.x;
    std::vector<Pt> c =
        near(e.s, x0 == 0 ? 1e-3 : 1 - 1e-3, azpoint, [](const Pt&) { return true; });
    if (c.empty()) {
        prt("azeotropic line at species %d: no point next to the end point", x0 == 0 ? 2 : 1);
        return;
    }
    std::vector<Pt> one = {e.s};
    writeset(8, one, "azeotropic end point");
    lastdiagram.n.aep++;
    azfollow(e.s, c[0], x0 == 0 ? "species 2" : "species 1");
}

void azfromcritaz(const Pt& ca) {
    if (azdone(ca)) return;
    std::vector<Pt> c = near(ca, ca.x, azpoint, [](const Pt&) { return true; });
    if (c.empty()) {
        prt("no azeotropic line at the critical azeotrope T=%.8g", ca.T);
        return;
    }
    azfollow(ca, c[0], "a critical azeotrope");
}

// ---- The class of the mixture -----------------------------------------------------------

int classify() {
    End e[2] = {EndNone, EndNone};
    for (const CritLine& c : critlines)
        if (c.from < 2) e[c.from] = c.end;
    int nthree = lastdiagram.n.threephase;
    if (e[0] == EndSpecies || e[1] == EndSpecies || (e[0] == EndMeet && e[1] == EndMeet))
        return nthree ? 2 : 1;
    bool cep0 = e[0] == EndCep, cep1 = e[1] == EndCep;
    bool high0 = e[0] == EndBound, high1 = e[1] == EndBound;
    if ((cep0 && high1) || (cep1 && high0)) return 3;
    if (cep0 && cep1) return nthree >= 2 ? 4 : 5;
    return 0;
}

}  // namespace

const char* typename90(int type) {
    static const char* const names[] = {"not classified", "I", "II", "III", "IV", "V"};
    return type >= 0 && type <= 5 ? names[type] : names[0];
}

int key90() {
    Keep keep;
    lastdiagram = {0, 0, {0, 0, 0, 0, 0, 0, 0, 0}};
    srch = Search();
    ceps.clear();
    critlines.clear();
    aeps.clear();
    threelines.clear();
    nmeet = 0;
    critazs.clear();
    azends.clear();
    // Exact derivatives and a tight tolerance for this key's own work.
    order = -1;
    eps = 1e-10;
    setEps();
    stable = 1;
    bump = 0;
    for (int k = 0; k < 2; k++) {
        double Vc = 0, pp = 0, TT = 0;
        bool ok = guarded([&] { return key13(&Vc, &pp, &TT, k == 0 ? 1 : 0) == 3; });
        if (!ok || !(TT > 0 && pp > 0 && Vc > 0) || !std::isfinite(TT + pp + Vc)) {
            MYERROR(1, "qordiagram", "species %d has no critical point: no diagram", k + 1);
            return -1;
        }
        srch.Tc[k] = TT, srch.pc[k] = pp;
    }
    int low = srch.Tc[0] <= srch.Tc[1] ? 0 : 1;
    srch.Tlow = gTmin * srch.Tc[low];
    srch.pmax = gpmax * std::fmax(srch.pc[0], srch.pc[1]);
    // Far below this the gas root is not found reliably.
    srch.pfloor = 5e-7 * std::fmin(srch.pc[0], srch.pc[1]);
    color(13);
    prt("key 90: the p-T diagram from T=%.6g (%g Tc of species %d) up, to p=%.6g (%g pc)",
        srch.Tlow, gTmin, low + 1, srch.pmax, gpmax);
    color(15);
    char cp[120];
    for (int k = 0; k < 2 && !srch.stop; k++) {
        vapourcurve(k);
        std::vector<Pt> one = {{srch.Tc[k], srch.pc[k], k == 0 ? 1.0 : 0.0, -1, -1}};
        snprintf(cp, sizeof cp, "critical point of species %d", k + 1);
        writeset(3, one, cp);
    }
    // The critical lines from both pure critical points; one that reaches the other species
    // is not followed again from there.
    for (int k = 0; k < 2 && !srch.stop; k++) {
        bool done = false;
        for (const CritLine& c : critlines)
            if (c.end == EndSpecies) done = true;
        if (done) break;
        double x0 = k == 0 ? 1 : 0, dx = k == 0 ? -1e-4 : 1e-4;
        Pt a = {srch.Tc[k], srch.pc[k], x0, -1, -1};
        std::vector<Pt> c = near(a, x0 + dx, critpoint, [](const Pt&) { return true; });
        Pt b = c.empty() ? a : c[0];
        if (c.empty()) {
            prt("critical line from species %d: no point next to the critical point", k + 1);
            critlines.push_back({k, EndNone, a});
            continue;
        }
        snprintf(cp, sizeof cp, "species %d", k + 1);
        critline(a, b, k, cp);
    }
    if (!srch.stop) threescan();
    // Every critical end point of a three-phase line starts a critical line unless one
    // already ends there; every end point of a critical line has its three-phase line.
    for (size_t i = 0; i < ceps.size() && !srch.stop; i++) {
        Cep c = ceps[i];
        if (!c.oncritical) {
            Pt a = {c.s.T, c.s.p, c.s.x, -1, -1};
            bool found = false;
            auto stablept = [&](const Pt& b) {
                double where = 0;
                return std::fabs(b.x - a.x) > 1e-9 && crittpd(b, &where) >= -tpdtol(b.T);
            };
            for (double dx : {1e-4, -1e-4}) {
                std::vector<Pt> cs = near(a, a.x + dx, critpoint, stablept);
                if (cs.empty()) continue;
                ceps[i].oncritical = true;
                critline(a, cs[0], 2, "a critical end point");
                found = true;
                break;
            }
            if (!found) prt("no stable critical line at the critical end point T=%.8g", c.s.T);
        }
        if (!ceps[i].onthreephase) threefromcep(ceps[i]);
    }
    for (size_t i = 0; i < critazs.size() && !srch.stop; i++) azfromcritaz(critazs[i]);
    for (size_t i = 0; i < aeps.size() && !srch.stop; i++) azline(aeps[i]);

    lastdiagram.n.critical = (int)critlines.size() - nmeet;
    lastdiagram.n.cep = (int)ceps.size();
    lastdiagram.n.points = srch.written;
    lastdiagram.type = classify();
    const DiagramCounts& n = lastdiagram.n;
    int sg = lastdiagram.azsign;
    // A critical azeotrope makes a mixture azeotropic even where its line was not followed.
    if (sg == 0 && (n.azeotropic || n.critaz)) sg = 3;
    char text[400];
    snprintf(text, sizeof text,
             "type %s, %s: %d critical lines, %d three-phase lines, %d critical end points, %d "
             "azeotropic lines, %d critical azeotropes, %d vapour-pressure curves, %d points%s",
             typename90(lastdiagram.type),
             sg == 0    ? "not azeotropic"
             : sg == 1  ? "azeotropic (positive)"
             : sg == -1 ? "azeotropic (negative)"
             : sg == 2  ? "azeotropic (both signs)"
                        : "azeotropic",
             n.critical, n.threephase, n.cep, n.azeotropic, n.critaz, n.vapour, n.points,
             srch.stop ? " (interrupted: the search is incomplete)" : "");
    color(14);
    prt("%s", text);
    color(15);
    commentline(text);
    return 0;
}
