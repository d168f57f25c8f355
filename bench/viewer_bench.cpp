// One picture of a res-file of 100,000 points (a critical line written as the program writes
// it): the viewer's four drawing phases, each a sweep over the file. Without a display the
// drawing calls cost nothing and the figure is that of reading and scaling; with DISPLAY set
// the same picture is drawn into a window. The file backend draws it into PNG, SVG and PDF.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen/draw.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorpt.h"

namespace {

std::string bigfile() {
    static std::string name;
    if (!name.empty()) return name;
    name = "/tmp/qorbench" + std::to_string(getpid()) + ".res";
    FILE* f = fopen(name.c_str(), "w");
    fprintf(f, "# key=2\n#k------T----------p----------x---------aX--------a2---------s2----/-"
               "nx-[y...]--nrho--rho--[rho...]\n");
    for (int i = 0; i < 100000; i++) {
        double s = i / 99999.0;
        fprintf(f, " 2 %10.7f %10.7f %10.7f %9.7f %10.7f %9.7f %1.0f 0 1 %10.7f\n", 0.56 + 0.08 * s,
                0.13 - 0.06 * s + 0.01 * std::sin(9 * s), 0.99 - 0.97 * s, 1.0, 2.5, 1.3, 0.0,
                0.6 - 0.3 * s);
    }
    fclose(f);
    atexit([] { remove(name.c_str()); });
    return name;
}

void setup() {
    setparms();
    static std::string name = bigfile();
    resfile = &name[0];
    crit = {1, 1, 1};
    diagram = 2;
    T = 0.6, p = 0.1, x = 0.5;
    out = fopen("/dev/null", "w");
}

void BM_ViewerPicture(benchmark::State& state) {
    setup();
    if (state.range(0) && (!getenv("DISPLAY") || startgraph(9) < 0)) {
        state.SkipWithError("no display");
        return;
    }
    int n = 0;
    for (auto _ : state) n = qorptdraw();
    if (state.range(0)) closegraph();
    if (n != 100000) state.SkipWithError("not all points drawn");
    state.counters["points"] = n;
}
BENCHMARK(BM_ViewerPicture)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The same picture into a PNG, an SVG and a PDF file, written whole each time.
void BM_ViewerFile(benchmark::State& state) {
    setup();
    static const char* const ext[] = {".png", ".svg", ".pdf"};
    std::string name = "/tmp/qorbench" + std::to_string(getpid()) + ext[state.range(0)];
    int n = 0;
    for (auto _ : state) n = qorptfile(name.c_str(), 640, 480);
    remove(name.c_str());
    if (n != 100000) state.SkipWithError("not all points drawn");
    state.SetLabel(ext[state.range(0)] + 1);
}
BENCHMARK(BM_ViewerFile)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
