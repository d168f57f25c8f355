// Fuzzes the res-file reader and the viewer's sweep: arbitrary bytes are the res-file that
// keys -33 and -3 read back and that the viewer draws (without a window) in all four diagrams
// and into a picture file.
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "gen/draw.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorpt.h"

namespace {

// Thrown by the exit hook: a report that would end a batch run ends this input instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* devnull = fopen("/dev/null", "w");
    static std::string name = "/tmp/qorfuzz" + std::to_string(getpid()) + ".res";
    static bool once = false;
    if (!once) {
        once = true;
        setparms();
        resfile = &name[0];
        solve = 2;
        trace = 3;
        addrtosolve = tosolve(solve);
        addrtotrace = tosolve(trace);
    }
    exithook = ended;
    out = devnull;
    FILE* f = fopen(name.c_str(), "wb");
    if (!f) return 0;
    fwrite(data, 1, size, f);
    fclose(f);
    crit = {0.5, 0.25, 2};
    T = 1, p = 1, x = 0.5, y = z = w = 0.5;
    a2 = aX = s2 = 1;
    for (double& v : vs) v = 1;
    for (int flag = 0; flag < 2; flag++) {
        try {
            readres(flag);
        } catch (const Ended&) {}
        if (resf) abort();  // every way out closes the file
    }
    // Line by line: a line is taken whole or not at all. Before each call the state is set to
    // a mark; a call that finds no whole line leaves every value marked, and one that does
    // leaves the compositions its line does not hold.
    const double mark = -12345.678;
    double* t[RESTARGETS];
    bool open = false;
    try {
        open = beginreadres(t) == 0;
    } catch (const Ended&) {}
    for (int n = 0; open && n < 100000; n++) {
        T = p = x = y = z = w = mark;
        for (double& v : vs) v = mark;
        int k = 0, nx;
        try {
            nx = readresline(&k, t);
        } catch (const Ended&) {
            break;
        }
        double* comps[3] = {&y, &z, &w};
        if (nx < 0) {
            if (T != mark || p != mark || x != mark) abort();
            for (double* c : comps)
                if (*c != mark) abort();
            for (double v : vs)
                if (v != mark) abort();
            break;
        }
        for (int i = nx; i < 3; i++)
            if (*comps[i] != mark) abort();
    }
    endreadres();
    for (int d = 0; d < 4; d++) {
        diagram = d;
        double before[5];
        for (int i = 0; i < 5; i++) before[i] = vs[i];
        try {
            qorptdraw();
        } catch (const Ended&) {}
        if (resf) abort();
        for (int i = 0; i < 5; i++)
            if (!(vs[i] == before[i] || (std::isnan(vs[i]) && std::isnan(before[i])))) abort();
    }
    // The same picture into a small PNG file: written whole or not at all, the backend closed.
    static std::string png = "/tmp/qorfuzz" + std::to_string(getpid()) + ".png";
    diagram = 2;
    try {
        qorptfile(png.c_str(), 64, 48);
    } catch (const Ended&) {}
    if (fileactive() || resf) abort();
    remove(png.c_str());
    return 0;
}
