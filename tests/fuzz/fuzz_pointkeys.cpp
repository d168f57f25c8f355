// Fuzzes the state checks of the point keys: arbitrary values of the state (T, p, x, the
// other compositions, the volume, a model parameter, the diagram), then each quick key
// through the main loop. A key that fails leaves the state as it was before; a point that a
// key writes to the res-file is one the equation of state can hold: finite, x in [0, 1],
// T > 0.
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorfunc.h"
#include "qor/qorglob.h"
#include "qor/qorsys.h"

namespace {

// Thrown by the exit hook: a report that would end a batch run ends this input instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

// The next value of the input: a raw double for one byte in four, else one on a scale that
// reaches the interesting ranges (compositions near the ends, temperatures about 1).
struct Input {
    const uint8_t* d;
    size_t n;
    double next(double scale) {
        if (n < 1) return scale;
        uint8_t kind = d[0];
        d++, n--;
        if (kind % 4 == 0 && n >= 8) {
            double v;
            memcpy(&v, d, 8);
            d += 8, n -= 8;
            return v;
        }
        if (n < 2) return scale;
        int v = d[0] | d[1] << 8;
        d += 2, n -= 2;
        return scale * (v - 16384) / 8192.0;  // -2 .. 6 scales
    }
};

// T, p, x, y, z, w and the solved and traced parameters.
struct State {
    double v[8];
    static State now() { return {{T, p, x, y, z, w, *addrtosolve, *addrtotrace}}; }
    bool same(const State& o) const {
        for (int i = 0; i < 8; i++)
            if (!(v[i] == o.v[i] || (std::isnan(v[i]) && std::isnan(o.v[i])))) return false;
        return true;
    }
};

// The size of the res-file: it grows by the points written.
long ressize() {
    struct stat st;
    return stat(resfile, &st) == 0 ? (long)st.st_size : 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static FILE* devnull = fopen("/dev/null", "w");
    static std::string name = "/tmp/qorfuzzkeys" + std::to_string(getpid()) + ".res";
    static bool once = false;
    if (!once) {
        once = true;
        setparms();
        resfile = &name[0];
    }
    exithook = ended;
    out = devnull;
    remove(resfile);  // the points of the last input
    static const int keys[] = {4, 10, 2, 3, 5, 6, 13, 33};
    Input in{data, size};
    int diag = size ? data[0] % 4 : 0;
    for (int k : keys) {
        // Every key from the same fuzzed state.
        Input v = in;
        setparms();
        a2 = 2.5, aX = 1, s2 = 1.3;
        diagram = diag;
        res = 1, nres = 0, history = 0, pline = 0, nfollow = 0, red = 0, sort = 1, minkey = 0;
        maxit = 25;
        failed = 0;
        T = v.next(1), p = v.next(1), x = v.next(0.25), y = v.next(0.25), z = v.next(0.25);
        w = v.next(0.25);
        vs[0] = v.next(2);
        aX = v.next(1);
        key = k;
        addrtosolve = tosolve(solve);
        addrtotrace = tosolve(trace);
        State before = State::now();
        long size0 = ressize();
        bool ended = false;
        try {
            if (keyagain() == AGAIN && failed) {
                again();
                if (!State::now().same(before)) abort();  // a failure restores the state
                continue;
            }
        } catch (const JumpError&) {
            failed += 1;
            again();
            if (!State::now().same(before)) abort();
            continue;
        } catch (const Ended&) {
            ended = true;  // a report that ends a batch run: nothing kept
        }
        // A key that neither failed nor wrote a point (a data-entry key) has nothing to check.
        if (ended || ressize() == size0) continue;
        // A point written: one the equation of state can hold.
        if (!(x >= 0 && x <= 1) || !(T > 0) || !std::isfinite(T) || !std::isfinite(p)) abort();
    }
    exithook = nullptr;
    return 0;
}
