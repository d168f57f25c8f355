// Fuzzes the command line: arbitrary bytes split at line ends into arguments are read as the
// program reads its options, then a point is written to the res-file (here /dev/null) with the
// column formats the options left, which prints every format and its header label.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gen/draw.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

namespace {

// Thrown by the exit hook: a report that would end a batch run ends this input instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

// What the options may point into the arguments, restored after each input: the arguments
// of the real program live as long as it does, the fuzzer's do not.
const char* savedcomment;
const char* savedexe[5];
WindowHints savedhints;
char devnull[] = "/dev/null";

bool setup() {
    out = fopen("/dev/null", "w");
    in = fopen("/dev/null", "r");
    exithook = ended;
    realprec = machprec();
    savedcomment = gcomment;
    memcpy(savedexe, exelist, sizeof savedexe);
    savedhints = xwindowhints;
    setconst();
    setEps();
    return true;
}

// The column formats must stay one floating conversion of bounded width and precision: the
// largest double takes at most 309 digits, a sign, a point and 99 decimals beside the text.
void checkformats() {
    for (const ParmColumn& c : parms) {
        if (!c.format) continue;
        int w = snprintf(nullptr, 0, c.format, -1.7976931348623157e308);
        if (w < 0 || w > (int)strlen(c.format) + 420) abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setup();
    (void)ready;
    std::string text((const char*)data, size);
    std::vector<std::string> args{"qor"};
    size_t at = 0;
    while (at <= text.size() && args.size() < 64) {
        size_t nl = text.find('\n', at);
        if (nl == std::string::npos) nl = text.size();
        args.push_back(text.substr(at, nl - at));
        at = nl + 1;
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);

    setparms();
    try {
        readoptions((int)args.size(), argv.data());
        checkformats();
        char* saved = resfile;
        resfile = devnull;  // whatever -o named, nothing is written outside
        key = 4;
        resprthdr = 1;
        try {
            write2res(p, T, &Ttvp);
        } catch (...) {
            resfile = saved;
            throw;
        }
        resfile = saved;
    } catch (const Ended&) {
    } catch (const JumpError&) {}
    gcomment = savedcomment;
    memcpy(exelist, savedexe, sizeof savedexe);
    xwindowhints = savedhints;
    return 0;
}
