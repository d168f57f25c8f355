// The explorer's first picture: n = 200 intervals of G(x) (key 0) or dG/dx (key 1) of every
// volume root at a state with a two-phase region, as computed before anything is drawn.
#include <benchmark/benchmark.h>

#include <vector>

#include "qor/qor.h"
#include "qor/qor01.h"
#include "qor/qorsys.h"

namespace {

void FirstPicture(benchmark::State& state) {
    body1 = 1, body2 = 1;
    a1 = 1, a2 = 2.5, aX = 1, s1 = 1, s2 = 1.3, epsX = 1;
    setconst();
    realprec = machprec();
    prec = 7, order = 4, roots = 2, allv = 0, sort = 0, history = 0;
    setEps();
    p = 0.06, T = 0.55;
    n = 200, zoom = 0;
    key = (int)state.range(0);
    std::vector<double> vals(n + 1);
    std::vector<unsigned char> nr(n + 1);
    for (auto _ : state) {
        x0 = 0, x1 = 1;
        benchmark::DoNotOptimize(computecurve(vals.data(), nr.data(), nullptr));
        benchmark::ClobberMemory();
    }
    state.SetLabel(key ? "dG/dx" : "G");
}

}  // namespace

BENCHMARK(FirstPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
