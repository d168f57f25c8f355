// One point of the three-phase line and one point of the vapour-pressure curve, each from a
// start next to the solution as a traced line gives it, with the pressure evaluations one
// point costs.
#include <benchmark/benchmark.h>

#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorsys.h"

namespace {

void setup(double a2_, double aX_) {
    body1 = body2 = 1;
    a1 = s1 = s2 = epsX = 1;
    a2 = a2_;
    aX = aX_;
    setconst();
    realprec = machprec();
    prec = 7;
    eps = 2.3;
    order = 4;
    setEps();
    msglev = 0;
    stable = 1;
    bump = 0;
    minT = 0;
    maxit = 25;
    s2maxit = -25;
    solve2 = 1;
    forT = 1;
}

void report(benchmark::State& state, unsigned long before) {
    state.counters["P/point"] =
        benchmark::Counter(double(Pcount - before) / double(state.iterations()));
}

// The liquid-liquid-vapour line of the vdw_threephase example at T = 0.35, p moving.
void BM_triplepoint(benchmark::State& state) {
    setup(1.1, 0.7);
    sort = 1;
    unsigned long before = Pcount;
    for (auto _ : state) {
        sortg = 1;
        I = {0, 1, 0, 0, 0};
        double p = 0.02236782876 * (1 + 1e-4), T = 0.35, x = 0.1124, y = 0.8686, z = 0.6032;
        if (triplepoint(&p, &T, &x, &y, &z)) state.SkipWithError("no three-phase point");
        benchmark::DoNotOptimize(p);
    }
    report(state, before);
}
BENCHMARK(BM_triplepoint);

// The vapour pressure of the species a = s = 1 at T = 0.45 (Tr = 0.8).
void BM_VLE(benchmark::State& state) {
    setup(1, 1);
    unsigned long before = Pcount;
    for (auto _ : state) {
        double p = 0.0535 * (1 + 1e-3), T = 0.45;
        setIaz(p, T, 0, 1, vs);
        if (VLE(&p, &T, 0)) state.SkipWithError("no vapour pressure");
        benchmark::DoNotOptimize(p);
    }
    report(state, before);
}
BENCHMARK(BM_VLE);

}  // namespace

BENCHMARK_MAIN();
