// One point of a line of tricritical points (key 14, example vdw_tricritical): a2 solved at
// s2 = 1.1164487117341 from the point the line's prediction gives, with the pressure
// evaluations one point costs.
#include <benchmark/benchmark.h>

#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"
#include "qor/qorsys.h"

namespace {

void BM_tricriticalpoint(benchmark::State& state) {
    body1 = body2 = 1;
    a1 = s1 = epsX = 1;
    aX = 0.6;
    s2 = 1.1164487117341;
    realprec = machprec();
    prec = 7;
    eps = 2.3;
    order = 4;
    setEps();
    sort = 1;
    sortg = 1;
    I = {0, 1, 0, 0, 0};
    msglev = 0;
    minkey = (int)state.range(0);
    minpar = 0;
    pexp = 6;
    maxit = 25;
    deps = 6;
    s2maxit = -25;
    solve2 = 1;
    minT = 0;
    crit = {1, 1, 1};
    addrtosolve = &a2;
    addrtotrace = &s2;
    FILE* saved = out;
    out = fopen("/dev/null", "w");  // the progress lines of the minimizer are not measured
    unsigned long before = Pcount;
    for (auto _ : state) {
        // the linear prediction from the two points before, off by about 1e-4
        a2 = 1.5165625168201 * (1 + 1e-4);
        setconst();
        double p = 0.1592260696365 * (1 + 1e-4), T = 0.4599645882079, x = 0.6015553590692;
        if (key14(&p, &T, &x)) state.SkipWithError("no tricritical point");
        benchmark::DoNotOptimize(x);
    }
    state.counters["P/point"] =
        benchmark::Counter(double(Pcount - before) / double(state.iterations()));
    fclose(out);
    out = saved;
}
BENCHMARK(BM_tricriticalpoint)->Arg(0)->Arg(4)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
