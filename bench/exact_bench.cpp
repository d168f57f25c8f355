// Exact (order=-1) against numerical (order=4) derivatives in one run, so that the ratio is
// measured under the same load: G with its five composition derivatives, one critical point,
// and 100 points of the critical line of the van der Waals example (a2 = 2.5, aX = 1,
// s2 = 1.3, linear rule) from x = 0.99 in steps of 0.5 % in p. Counters: microseconds and
// pressure evaluations per point.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorglob.h"
#include "qor/qorsys.h"

namespace {

const double x0 = 0.99, T0 = 0.5661344216, p0 = 0.1338561673;  // a critical point

void model(int ord) {
    realprec = machprec();
    body1 = body2 = 1;
    a1 = s1 = epsX = 1;
    a2 = 2.5, aX = 1, s2 = 1.3;
    setconst();
    prec = 7, eps = 2.3, order = ord;
    setEps();
    sort = 1, stable = 1, msglev = 0, dx = 0, sortg = 0, allv = 0;
    I.x = 0;
}

void perpoint(benchmark::State& state, double points, unsigned long before) {
    state.counters["us/point"] =
        benchmark::Counter(points, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["P/point"] = benchmark::Counter(double(Pcount - before) / points);
}

// G and its derivatives of orders 1 to 5 at one state (near the critical point, x = 0.5).
void BM_G5(benchmark::State& state) {
    model((int)state.range(0));
    const double p = 0.12, T = 0.56;
    unsigned long before = Pcount;
    int i = 0;
    for (auto _ : state) {
        // A new state each time: the exact mode keeps the series of the last one.
        double x = 0.5 + 1e-9 * (i++ % 2);
        double G = 0, d = dGdx(0, &G, p, T, x) + d2Gdx2(p, T, x) + d3Gdx3(p, T, x) +
                          d4Gdx4(p, T, x) + d5Gdx5(p, T, x);
        benchmark::DoNotOptimize(G + d);
    }
    perpoint(state, double(state.iterations()), before);
}
BENCHMARK(BM_G5)->Arg(-1)->Arg(4)->Unit(benchmark::kMicrosecond);

// One critical point (key 2 at fixed p) from a start 1e-5 off in x and 1e-6 in T.
void BM_CriticalPoint(benchmark::State& state) {
    model((int)state.range(0));
    forT = 0;
    unsigned long before = Pcount;
    for (auto _ : state) {
        double p = p0, T = T0 * (1 + 1e-6), x = x0 - 1e-5;
        if (solvecrit(&p, &T, &x)) {
            state.SkipWithError("no critical point");
            break;
        }
    }
    perpoint(state, double(state.iterations()), before);
}
BENCHMARK(BM_CriticalPoint)->Arg(-1)->Arg(4)->Unit(benchmark::kMicrosecond);

// 100 points of the traced line through the main loop, as key=2 line=100 pred=-1 runs it.
void BM_CriticalLine100(benchmark::State& state) {
    int ord = (int)state.range(0);
    setparms();
    FILE* saved = out;
    out = fopen("/dev/null", "w");
    unsigned long before = Pcount;
    int points = 0;
    for (auto _ : state) {
        model(ord);
        x = x0, T = T0, p = p0;
        key = 2, diagram = 2, forT = 0, pline = 100, pred = -1, q = 0.995, qq = 1, res = 0;
        history = 0;
        nfollow = ifollow = 0;
        pr = {0, 0, 0, 0, 0, 0};
        failed = 0;
        LoopEntry e = keyagain();
        points++;
        while (e == KEYAGAIN) {
            e = keyagain();
            points++;
        }
        if (failed || nfollow) {
            state.SkipWithError("the line did not reach 100 points");
            break;
        }
    }
    fclose(out);
    out = saved;
    perpoint(state, double(points), before);
    state.counters["final x"] = x;
}
BENCHMARK(BM_CriticalLine100)->Arg(-1)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
