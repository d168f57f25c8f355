// One point of each kind of computation, in exact mode (order=-1 eps=1e-10, the settings of
// qor.def) and in numerical mode (order=4 eps=2.3, the variable table's), in one run so that
// the ratios are measured under the same load. Each point is one pass of the main loop on a
// traced line (the ramp start included), as the request key=K line=N pred=-1 runs it: the
// critical line and vapour-pressure curve of examples vdw_typeI and vdw_vapour, an isotherm
// of two phases (key 5, diagram 1), the three-phase line of vdw_threephase, the tricritical
// line of vdw_tricritical (key 14) and the tricritical end point of vdw_tcep (key 64, one
// point). Counters: microseconds and pressure evaluations per point.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorsys.h"

namespace {

struct Kind {
    const char* name;
    int key, diagram, forT, line;
    double q;
    void (*state)();
};

const Kind kinds[] = {
    {"critical line", 2, 2, 0, 60, 0.995,
     [] {
         a2 = 2.5, aX = 1, s2 = 1.3;
         x = 0.99, T = 0.5661344216, p = 0.1338561673;
     }},
    {"vapour pressure", 6, 2, 1, 40, 1.01,
     [] {
         a2 = 1, aX = 1, s2 = 1;
         x = 0, T = 0.3, p = 0.0055;
     }},
    {"isotherm, two phases", 5, 1, 0, 25, 0.98,
     [] {
         a2 = 1.2, aX = 1, s2 = 1, sort = 1;
         x = 0.968, y = 0.980, T = 0.451, p = 0.05;
     }},
    {"three phases", 7, 2, 1, 25, 1.01,
     [] {
         a2 = 1.1, aX = 0.7, s2 = 1, sort = 1;
         x = 0.11, y = 0.87, z = 0.6, T = 0.35, p = 0.0224;
     }},
    {"tricritical (key 14)", 14, 3, 0, 20, 1.01,
     [] {
         a2 = 1, aX = 0.6, s2 = 1, sort = 1, solve = 2, trace = 22;
         x = 0.5, T = 0.438197027205, p = 0.165714138390;
     }},
    {"tricritical end point (key 64)", 64, 3, 0, 0, 1,
     [] {
         a2 = 2.1139279935, aX = 0.6698692270, s2 = 1.2089539740;
         sort = 0, I.x = 0, I.y = 1, solve = 2, trace = 3;
         x = 0.6716495559, y = 0.77, T = 0.4281453138, p = 0.0506614930;
     }},
};

void start(const Kind& k, bool exact) {
    setdefaults();
    body1 = body2 = 1;
    k.state();
    if (exact) order = -1, eps = 1e-10;
    key = k.key, diagram = k.diagram, forT = k.forT, pline = k.line, q = k.q, qq = 1, res = 0;
    pred = k.line ? -1 : 0;
    history = 0, msglev = 0;
    nfollow = ifollow = 0;
    pr = {0, 0, 0, 0, 0, 0};
    failed = 0;
}

// range(0): the kind; range(1): 1 exact, 0 numerical.
void BM_Point(benchmark::State& state) {
    const Kind& k = kinds[state.range(0)];
    bool exact = state.range(1) != 0;
    state.SetLabel(std::string(k.name) + (exact ? ", exact" : ", order 4"));
    realprec = machprec();
    setparms();
    FILE* saved = out;
    out = fopen("/dev/null", "w");
    unsigned long before = Pcount;
    int points = 0;
    for (auto _ : state) {
        start(k, exact);
        LoopEntry e = keyagain();
        points++;
        while (e == KEYAGAIN) {
            e = keyagain();
            points++;
        }
        if (failed || nfollow) {
            state.SkipWithError("a point failed");
            break;
        }
    }
    fclose(out);
    out = saved;
    state.counters["us/point"] = benchmark::Counter(
        double(points), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["P/point"] = benchmark::Counter(double(Pcount - before) / points);
}
BENCHMARK(BM_Point)->ArgsProduct({{0, 1, 2, 3, 4, 5}, {1, 0}})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
