// One point that fixes two parameters: the tricritical end point of the example vdw_tcep
// (key 64: aX and a2 solved at s2 = 1.209) from the example's start, with the pressure
// evaluations one point costs.
#include <benchmark/benchmark.h>

#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorglobp.h"
#include "qor/qorsys.h"

namespace {

void BM_tricriticalendpoint(benchmark::State& state) {
    body1 = body2 = 1;
    a1 = s1 = epsX = 1;
    s2 = 1.2089539740;
    realprec = machprec();
    prec = 7;
    eps = 2.3;
    order = 4;
    roots = 2;
    setEps();
    sort = sortg = 0;
    I = {0, 1, 1, 0, 0};  // the liquid x is root 0, the vapour y root 1
    msglev = 0;
    minkey = (int)state.range(0);
    minpar = 0;
    pexp = 6;
    maxit = 25;
    deps = 6;
    deps2 = 12;
    bump = 0;
    s2maxit = -25;
    solve2 = 1;
    minT = 0;
    crit = {1, 1, 1};
    addrtosolve = &a2;
    addrtotrace = &aX;
    FILE* saved = out;
    out = fopen("/dev/null", "w");  // the progress lines of the minimizer are not measured
    unsigned long before = Pcount;
    for (auto _ : state) {
        aX = 0.6698692270;
        a2 = 2.1139279935;
        setconst();
        double p = 0.0506614930, T = 0.4281453138, x = 0.6716495559, y = 0.77;
        if (tricriticleendpoint(&p, &T, &x, &y)) state.SkipWithError("no tricritical end point");
        benchmark::DoNotOptimize(y);
    }
    state.counters["P/point"] =
        benchmark::Counter(double(Pcount - before) / double(state.iterations()));
    fclose(out);
    out = saved;
}
BENCHMARK(BM_tricriticalendpoint)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
