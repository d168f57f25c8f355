// qor.cpp: start-up, the command line, the main loop with its failure recovery, and the step
// control of traced lines.
#include "qor/qor.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>

#include "gen/alloc.h"
#include "gen/draw.h"
#include "gen/mouselib.h"
#include "gen/filemenu.h"
#include "gen/func.h"
#include "gen/lineedit.h"
#include "gen/predict.h"
#include "gen/solve2.h"
#include "qor/qorglob.h"
#include "qor/qorimg.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

FILE* oldin = nullptr;
FILE* img = nullptr;
char userfile[32] = "qor.***";
char* fileext = userfile + 4;  // checkhlp checks the extension and sets it again
char* resfile = nullptr;
int mouse = 1;
int removenl = 81;
int reverse = 0;
int batchmode = 0;
const char* gcomment = "#";

State6 old = {0, 0, 0, 0, 0, 0};
State6 pr = {0, 0, 0, 0, 0, 0};
GlobState oldgl = {0, 0};
GlobState prgl = {0, 0};
int failed = 0;
int keybackto01 = NoKeyBack;
int nfollow = 0;
int ifollow = 0;
double oldq = 1, oldqq = 1;
int oldpred = 0, oldres = 0;
char qor01info[40] = "";
int lastkey = 0;
GrStat grstat = {0, 0, 0};

// Command-line state.
static int iscr = 100;               // scroll-back size in KiB; negative selects batch mode
static const char* imgfn = nullptr;  // the system name: stem of the image and batch files
static bool ansiset = false;         // -a was given: colours as asked, terminal or not

// Loop state of one pass.
static int tracing = 0;  // key flags while this pass advances a traced line, else 0
static int ks = 0;       // key flags of the current key

// What a traced point is checked against: the composition predicted in this pass (when
// predicted is set), and the volumes of the critical phase at the last two points of the line
// with the compositions they belong to.
static int predicted = 0;
static double xpred = 0, rpred = 0;
static double vcold = 0, xvold = -1, vcpr = 0, xvpr = -1;

// What a failure before the first computation restores: the state as it is now.
static void keepstate() {
    addrtosolve = tosolve(solve);
    addrtotrace = tosolve(trace);
    old = {T, p, x, y, z, w};
    oldgl = {*addrtotrace, *addrtosolve};
}

static void reportjump(const JumpError& e);

static void setresfile(const char* name) {
    if (resfile) myfree(&resfile);
    int len = (int)strlen(name) + 1;
    mymalloc(&resfile, len, 0);
    if (resfile) memcpy(resfile, name, (size_t)len);
}

// The name of a file beside the system name: NAME followed by an extension.
static char* systemfile(const char* ext) {
    char* name = nullptr;
    int len = (int)(strlen(imgfn) + strlen(ext) + 1);
    mymalloc(&name, len, 0);
    snprintf(name, (size_t)len, "%s%s", imgfn, ext);
    return name;
}

static void usage(FILE* f) {
    fputs("usage: qor [OPTION...] [NAME]\n"
          "       qor -s-1 [OPTION...] NAME      batch mode\n"
          "\n"
          "Computes critical points, azeotropes and their lines for binary mixtures with a cubic\n"
          "equation of state. At a terminal it shows the state and reads statements until ';'\n"
          "(key=99; opens the help, key=-99; leaves). NAME.img is the state to start from.\n"
          "Batch mode reads NAME.img and the statements of NAME.get, writes the listing\n"
          "NAME.prt and the points to NAME.res; the exit status is 0 after key=-99.\n"
          "\n"
          "options:\n"
          "  -h, --help    this text\n"
          "  -aN           colours: 0 none, 1-3 colour tables (negative: not bold); without\n"
          "                -a only when the output is a terminal\n"
          "  -b COLOUR     background colour of the graphics window\n"
          "  -cTEXT        comment prefix of the res-file and the plot files (default #)\n"
          "  -g GEOMETRY   geometry of the graphics window (default 640x480)\n"
          "  -kD=CMD       the command of key -D, D from 4 to 8 (-4 is the shell)\n"
          "  -mN           mouse in the graphics window (0 off)\n"
          "  -nN           the help pager cuts lines after N characters (10-81)\n"
          "  -o FILE, -oFILE  the res-file (default qor.res, in batch mode NAME.res)\n"
          "  -pCOLUMN      a parameter column of the res-file, e.g. -p2:a2%10.7f\n"
          "  -rN           byte order of images: 1 reverses the start image, 2 all images\n"
          "  -sN           scroll-back buffer of N KiB (default 100); N<0: batch mode, -1\n"
          "                rewrites NAME.prt, -2 appends to it\n"
          "  -tN           idle seconds after which the graphics window waits for events\n"
          "\n"
          "environment:\n"
          "  QOR       the directory of the help file qor.k99 and the default data qor.def\n"
          "  SCROLL    size of the pager screen, e.g. L40C100\n"
          "  MOUSEMAP  order of the mouse buttons\n"
          "  PRTSCR    the file of a screen dump (default prtscr.ppm) and of the pictures\n"
          "            drawn without a window by keys -55, 0 and 1\n"
          "  SHELL     the shell of key -4 when csh is not installed\n"
          "  HOME      the line history of data entry at a terminal is ~/.qor_history\n"
          "\n"
          "qor.k99 and qor.def are looked for in the current directory, then in $QOR (without\n"
          "it: the directory of the program), then in ../share/qor beside that directory, then\n"
          "in the installed data directory " QOR_DATADIR ".\n",
          f);
}

// The number after an option's letter (1 when there is none), as atoi reads it but without
// its undefined overflow: a number outside +-IntRange is refused, so that the scroll-back size
// in KiB and every other count stays far from the int range.
static int optionnumber(const char* a) {
    if (!a[1] || !a[2]) return 1;
    errno = 0;
    long N = strtol(a + 2, nullptr, 10);
    if (errno == ERANGE || N < -IntRange || N > IntRange) {
        MYERROR(1, "qor", "%s: number out of range", a);
        return 1;
    }
    return (int)N;
}

void readoptions(int argc, char** argv) {
    bool resnext = false;  // the previous option was a bare -o
    for (int i = 1; i < argc; i++) {
        const char* a = argv[i];
        if (a[0] != '-' || resnext) {
            if (resnext)
                setresfile(a);
            else
                imgfn = a;
            resnext = false;
            continue;
        }
        int N = optionnumber(a);
        switch (a[1]) {
        case 'a':
            ansi = N;
            ansiset = true;
            break;
        case 'b':
            if (i + 1 < argc) xwindowhints.background = argv[i + 1];
            i++;
            break;
        case 'c': gcomment = a + 2; break;
        case 'g':
            if (i + 1 < argc) xwindowhints.geometry = argv[i + 1];
            i++;
            break;
        case 'k': setexec(a); break;
        case 'm': mouse = N; break;
        case 'n': removenl = N; break;
        case 'o':
            if (a[2])
                setresfile(a + 2);
            else
                resnext = true;
            break;
        case 'p': setparm(a); break;
        case 'r': reverse = N; break;
        case 's': iscr = N; break;
        case 't': Imworking(N); break;
        default: MYERROR(1, "qor", "unknown option %s (qor --help lists the options)", a); break;
        }
    }
}

// Line editing at a terminal, with the lines kept in ~/.qor_history as readline tools do.
static void startlineediting() {
    const char* home = getenv("HOME");
    std::string history;
    if (home && *home) history = std::string(home) + "/.qor_history";
    LineEditStart(history.empty() ? nullptr : history.c_str());
}

// Start-up steps; they may be abandoned by a jump (the interrupt menu at one of its questions).
static void startsteps(int argc, char** argv) {
    oldin = in = stdin;
    out = stderr;
    colorhook = ansicolor;
    checkhlp(argv[0]);
    installsig();
    ref = {1, 1, 1};
    crit = ref;
    T = ref.T;
    p = ref.p;
    for (double& v : vs) v = crit.V;
    iscr = 100;
    setparms();
    keepstate();
    readoptions(argc, argv);
    // The colour escapes go to the standard error stream: into a pipe or a file they are
    // noise, unless asked for.
    if (!ansiset && !isatty(STDERR_FILENO)) ansi = 0;

    if (imgfn) {
        char* name = systemfile(".img");
        const char* open = name;
        if (strpbrk(name, "?*")) open = fmenu(name, graphics_mode);
        errno = 0;
        img = open ? fopen(open, "rb") : nullptr;
        if (!img)
            MYERROR(1, "qor", "open %s: %s", open ? open : name,
                    errno ? strerror(errno) : "none chosen");
        myfree(&name);
    }

    if (iscr < 0) {
        if (!imgfn) MYERROR(1, "qor", "no image and batch file names");
        batchmode = 1;
        installsig();
        char* get = systemfile(".get");
        in = fopen(get, "rt");
        if (!in) {
            in = stdin;
            MYERROR(1, "qor", "open %s file: %s", get, strerror(errno));
        }
        oldin = in;
        myfree(&get);
        char* prt_name = systemfile(".prt");
        FILE* listing = fopen(prt_name, iscr == -1 ? "wt" : "at");
        if (!listing) MYERROR(1, "qor", "open %s file: %s", prt_name, strerror(errno));
        myfree(&prt_name);
        out = listing;
        if (!resfile) {
            char* r = systemfile(".res");
            setresfile(r);
            myfree(&r);
        }
        prt("QOR batch mode, system name=%s, res-file=%s", imgfn, resfile);
        ansi = 0;
    } else {
        out = stdout;
        initscroll(iscr * 1024);
        startlineediting();
        fileext[0] = 0;
        if (!resfile) {
            char r[sizeof userfile + 4];
            snprintf(r, sizeof r, "%sres", userfile);
            setresfile(r);
        }
    }

    prtexec();
    if (mouse) doMouse();
    if (img) {
        readimage(1);
        qor01info[0] = 0;
    } else {
        FILE* def = opendatafile("def");
        if (def) {
            in = def;
        } else {
            MYERROR(0, "qor", "WARNING no default file \"%s\"", userfile);
            in = oldin;
        }
    }
    setconst();
    if (reverse == 1) reverse = 0;
    keepstate();
}

void startup(int argc, char** argv) {
    // Asked for the usage, the program does nothing else.
    for (int i = 1; i < argc; i++)
        if (!strcmp(argv[i], "--help") || !strcmp(argv[i], "-h")) {
            usage(stdout);
            exit(fflush(stdout) == 0 && !ferror(stdout) ? 0 : 1);
        }
    try {
        startsteps(argc, argv);
    } catch (const JumpError& e) {
        reportjump(e);  // the main loop starts with the failure recovery
    }
}

// ---- Line tracing --------------------------------------------------------------------------

void predictpTx(double r) {
    T = old.T + r * (old.T - pr.T);
    p = old.p + r * (old.p - pr.p);
    x = old.x + r * (old.x - pr.x);
    y = old.y + r * (old.y - pr.y);
    z = old.z + r * (old.z - pr.z);
    w = old.w + r * (old.w - pr.w);
    if (msglev & MsgStep) prt("predicted");
}

void prtlineinfo() {
    prt_("LINE >>> %d/", ifollow);
    if (nfollow > 0)
        prt("%d", nfollow);
    else
        prt("infty");
}

// The bookkeeping of a followed line before its next point.
static void linebookkeeping() {
    if (nfollow) {
        ifollow += 1;
        prtlineinfo();
        if (nfollow > 0 && ifollow >= nfollow) {
            qq = oldqq;
            q = oldq;
            nfollow = 0;
        }
        if (sig) nfollow = 0;
        if (oldpred) {
            // The ramp: a line started with negative pred begins at its first point with steps
            // far below the user's q, because the prediction needs two points before it can
            // place a point on the line. The first step is 1 + dpredq*eps; the logarithm of
            // the step then grows by the factor qq at every point, qq chosen so that after
            // predlevel steps it reaches ln(q) (half of it with line=1). Prediction starts once
            // two points exist, the res-file takes the points from the end of the ramp on, and
            // the user's q and qq return after it.
            if (ifollow == 2 - predlevel) {
                double s = oldq < 1 ? -1 : 1;
                q = s * dpredq * eps;
                double k = pline == 1 ? 2 : 1;
                qq = std::pow(std::log(oldq) / (k * q), 1.0 / predlevel);
                q = 1 + q;
                if (msglev & MsgStep) prt("init prediction: q=%.15f qq=%g", q, qq);
            } else if (ifollow == 3 - predlevel) {
                pred = std::abs(oldpred);
            }
            if (ifollow == 1) {
                res = oldres;
            } else if (ifollow == 2) {
                qq = oldqq;
                q = oldq;
            }
        } else {
            qq = oldqq;
            q = oldq;
        }
    } else if (pred < 0) {
        oldq = q;
        oldqq = qq;
        oldres = res;
        nfollow = pline;
        oldpred = pred;
        q = qq = 1;
        ifollow = 1 - predlevel;
        pred = 0;
        res = 0;
        resnewset = 1;
        prtlineinfo();
    } else if (pline >= 2 || pline < 0) {
        oldqq = qq;
        oldq = q;
        oldres = res;
        oldpred = pred;
        nfollow = pline;
        ifollow = 1;
        resnewset = 1;
        prtlineinfo();
    }
}

// Switching between steps in T and in p where the line becomes steep in the other variable.
static void switchstep() {
    if (!nfollow || ifollow < 3 || aspect <= 0) return;
    if (forT) {
        double S = ((old.p - pr.p) * pr.T) / ((old.T - pr.T) * pr.p);
        if (std::fabs(S) > 1.3 * aspect) {
            forT = 0;
            if (S < 0) q = 1 / q;
            prt_(_putformat, "forT", (double)forT);
            prt(_putformat, "q", q);
            q = std::pow(q, aspect);
        }
    } else {
        double S = ((old.T - pr.T) * pr.p) / ((old.p - pr.p) * pr.T);
        if (std::fabs(S) > 1.3 / aspect) {
            forT = 1;
            if (S < 0) q = 1 / q;
            prt_(_putformat, "forT", (double)forT);
            prt(_putformat, "q", q);
            q = std::pow(q, 1 / aspect);
        }
    }
    // The step, switched or not, becomes the line's own.
    q = std::pow(q, pow4(qq));
    oldq = q;
}

// The natural end of a line: where the curve itself ends (a pure species, infinite pressure,
// an end point written as the last point). Not a failure: the line's last point stands, the
// user's step and res-file setting return as at the end of a counted line, and the run goes
// on with its next statement.
__attribute__((format(printf, 1, 2))) static void endline(const char* fmt, ...) {
    va_list ap;
    va_start(ap, fmt);
    char why[160];
    vsnprintf(why, sizeof why, fmt, ap);
    va_end(ap);
    color(10);
    prt("%s: end of the line", why);
    color(15);
    if (nfollow) {
        nfollow = 0;
        q = oldq;
        qq = oldqq;
        res = oldres;
        if (oldpred && !pred) pred = std::abs(oldpred);
    }
    T = old.T, p = old.p, x = old.x, y = old.y, z = old.z, w = old.w;
    *addrtosolve = oldgl.solve;
    *addrtotrace = oldgl.trace;
    setconst();
}

bool traceline() {
    linebookkeeping();
    q = std::pow(q, qq);
    if (msglev & MsgStep) prt("tracing: q=%.15f qq=%g", q, qq);
    if (diagram == 3) {
        if (history && (pline < 0 || pline >= 2)) {
            imgopen(historyname(60), "wb");
            writeimage(0);
        }
        *addrtotrace *= q;
        setconst();  // the point is solved, and labelled, at the stepped parameter
        if (msglev & MsgSettings) prt("%s --> %.12g", solveinfo(trace), *addrtotrace);
    } else if (forT) {
        T *= q;
        if (msglev & MsgSettings) prt("T --> %.12g", T);
    } else {
        p *= q;
        if (msglev & MsgSettings) prt("p --> %.12g", p);
    }
    if (!pred) return true;
    double r;
    if (diagram < 3) {
        double D = forT ? old.T - pr.T : old.p - pr.p;
        r = D == 0 ? 0 : ((forT ? T - old.T : p - old.p) / D);
        if (D == 0 || !(std::fabs(r) <= 2000)) goto failure;
        predictpTx(r);  // the stepped variable stays at its new value: r was taken from it
        switchstep();
        // A line that would leave (0, 1) has reached a pure species: no mixture point lies
        // beyond, so the failure says where the line ends instead of solving for nothing. A line
        // of a pure species (vapour pressures) stays at its end.
        if (old.x > 0 && old.x < 1 && !(x > 0 && x < 1)) {
            endline("the line reaches species %d at x=%.7g", x <= 0 ? 2 : 1, old.x);
            return false;
        }
        // Nor is there a point beyond the largest pressure the solvers accept.
        if (!(p < NoBound && T < NoBound)) {
            endline("the line reaches infinite pressure at p=%.7g T=%.7g", old.p / crit.p,
                    old.T / crit.T);
            return false;
        }
        predicted = 1;
        xpred = x;
        rpred = r;
        return true;
    }
    if (prgl.trace == oldgl.trace) goto failure;
    r = (*addrtotrace - oldgl.trace) / (oldgl.trace - prgl.trace);
    if (!(std::fabs(r) <= 2000)) goto failure;
    predictpTx(r);
    *addrtosolve = oldgl.solve + r * (oldgl.solve - prgl.solve);
    setconst();
    return true;
failure:
    MYERROR(1, "qor", "prediction");
    pred = 0;
    failed += 1;
    return false;
}

// A critical point that lies on another branch than the line it continues: its composition,
// or the volume of its critical phase, moved from the predicted value by more than the
// prediction itself moved it plus the last step did (twice that and 5% for the volume). A
// smooth line misses its prediction by the curvature times the square of the step, far less.
// Below that lies what the solver resolves: it stops on steps of eps in its unknowns, taken
// on conditions whose differences carry rounding, which leaves the composition of a point
// about sqrt(eps) x(1 - x) uncertain. Steps smaller than that (the first of a ramp) must not
// be taken for jumps; another branch lies far beyond it.
static bool offbranch() {
    double dxpred = std::fabs(xpred - old.x), dxlast = std::fabs(old.x - pr.x);
    double tolx = dxpred + dxlast + 10 * std::sqrt(eps) * x * (1 - x);
    if (!(std::fabs(x - xpred) <= tolx)) {
        color(12);
        prt("not on this line: x=%.7g where x=%.7g was predicted", x, xpred);
        color(15);
        return true;
    }
    if (xvold != old.x || xvpr != pr.x || !(vcold > 0 && vcpr > 0) || I.x < 0 || I.x >= nv)
        return false;
    double Vpred = vcold + rpred * (vcold - vcpr);
    if (!(Vpred > 0)) return false;
    double e = std::fabs(std::log(vs[I.x] / Vpred));
    // Where the critical phase is soft its volume scatters by a few percent about the line.
    double tolv =
        2 * (std::fabs(std::log(Vpred / vcold)) + std::fabs(std::log(vcold / vcpr))) + 0.05;
    if (!(e <= tolv)) {
        color(12);
        prt("not on this line: V=%.7g where V=%.7g was predicted", vs[I.x], Vpred);
        color(15);
        return true;
    }
    return false;
}

// ---- The main loop -------------------------------------------------------------------------

// Step A after a long jump: what abandoned the computation.
static void reportjump(const JumpError& e) {
    if (graphics_mode) stopgraph(0);
    color(12);
    prt_("\nLONG JUMP from ");
    if (e.line == JumpInterrupt)
        prt("interrupt");
    else
        prt("\"%s\", line %d\n%s", e.file, e.line, e.text);
    failed += 1;
}

// Steps B to D: failure recovery, stale predictions, the way back to the explorer.
LoopEntry again() {
    if (failed) {
        color(12);
        prt("\a****** FAILED ******");
        if (batchmode) {
            closegraph();
            closeexit(-1);
        }
        color(15);
        snprintf(qor01info, sizeof qor01info, "%c  FAILED", 4);
        if (nfollow) {
            nfollow = 0;
            qq = oldqq;
            if (pline) pline = 1;
            res = oldres;
        }
        T = old.T, p = old.p, x = old.x, y = old.y, z = old.z, w = old.w;
        *addrtosolve = oldgl.solve;
        *addrtotrace = oldgl.trace;
        setconst();
        if (qq >= 1.5) {
            q = std::pow(q, 1 / qq);
            qq = qq > 5 ? qq / 3 : 1.2;
        } else {
            q = std::pow(q, 0.6180339887498948);
        }
        failed = 0;
    }
    while (pred_end()) {}
    releaseall();
    if (keybackto01 != NoKeyBack) {
        key = keybackto01;
        keybackto01 = NoKeyBack;
        return KEYAGAIN;
    }
    return GETAGAIN;
}

// Between the absolute units of the computations and the units shown to the user.
static void scaleunits(bool toshown) {
    auto conv = [toshown](double& v, double unit) { v = toshown ? v / unit : v * unit; };
    conv(T, crit.T);
    conv(Ttvp, crit.T);
    conv(p, crit.p);
    for (double& v : vs) conv(v, crit.V);
}

// A listing that can no longer be written ends a batch run now, not at its end.
static void checklisting() {
    if (int err = outflush()) MYERROR(1, "qor", "write listing: %s", strerror(err));
}

// Step E: the status display and data entry, in the user's units.
void getagain() {
    inpoint = 0;
    if (sigterm) endterm();
    checklisting();
    setEps();
    scaleunits(true);
    V = vs[0];
    if (minkey < -1 || minkey > 9) {
        MYERROR(1, "qor", "bad minkey - set to 0");
        minkey = 0;
    }
    PutData();
    for (;;) {
        oldkey = key;
        GetData();
        if (in == oldin) break;
        fclose(in);
        in = oldin;
        _Id.echo = (oldin == stdin && out == stdout) ? 2 : 1;
    }
    vs[0] = V;
    scaleunits(false);
    if (pline && q == 1) {
        MYERROR(0, "qor", "line=%d and q=1: line set to 0", pline);
        pline = 0;
    }
}

// Step F: one computation and what follows it.
LoopEntry keyagain() {
    testsig();  // an interrupt that arrived meanwhile is answered before the next computation
    if (sigterm) endterm();
    addrtosolve = tosolve(solve);
    addrtotrace = tosolve(trace);
    setconst();
    setEps();
    if (key == -55 || (key >= 2 && key != 10 && key != 11 && !nfollow)) pushhistory(1);
    if (q <= 0) {
        q = qq = 1;
        pline = 0;
        pred = 0;
    }
    old = {T, p, x, y, z, w};
    oldgl = {*addrtotrace, *addrtosolve};
    ks = tracing = keystat(key);
    // A one-parameter point followed in the global diagram would have its stepped parameter
    // overwritten by the prediction of the solved one: the line could never move.
    bool globline = diagram == 3 && (ks & KeyClass) == KeySolved && pline != 0 && key != 4;
    if (((ks & KeyClass) == KeyClass || globline) && addrtosolve == addrtotrace) {
        MYERROR(1, "qor", "solve==trace for global point");
        return AGAIN;
    }
    if (key == 4 || pline == 0) tracing = 0;
    if (tracing) {
        if (pred && q == 1) {
            MYERROR(1, "qor", "pred=%d but q=1: cannot follow line", pred);
            return AGAIN;
        }
        if ((diagram < 2 && key != 5) || (diagram == 2 && (ks & KeyClass)) ||
            (diagram == 3 && (ks & KeyClass) == KeyClass)) {
            prt("WARNING: no tracing for this key because diagram=%d", diagram);
            tracing = 0;
        }
    }
    predicted = 0;
    if (tracing && !traceline()) return AGAIN;
    crit = red ? ref : TpV{1, 1, 1};
    sortg = sort;
    if (sort == 1) I = {0, 1, 0, 0, 0};
    sig = 0;
    inpoint = 1;
    int r = SwitchKey();
    if (r == -1) {
        failed += 1;
        return AGAIN;
    }
    if (r == 1) return AGAIN;
    if (r == 2) return KEYAGAIN;
    color(15);
    if (ks) {
        nv = allG(gs, vs, p, T, x);
        if (nv == 0) {
            MYERROR(1, "qor", "EOS failed");
            return AGAIN;
        }
    }
    if (key == 10) nv = 1;
    bool critical = (ks & 0x08) && diagram < 3;
    if (tracing && critical && predicted && offbranch()) {
        failed += 1;
        return AGAIN;
    }
    if (tracing) {
        pr = old;
        if (diagram == 3) prgl = oldgl;
        // The critical volumes of the last two points, for the next check.
        vcpr = vcold, xvpr = xvold;
        vcold = critical && I.x >= 0 && I.x < nv ? vs[I.x] : 0, xvold = x;
    }
    if (res > 0 && ++nres >= res) {
        write2res(p, T, &Ttvp);
        nres = 0;
    }
    inpoint = 0;
    checklisting();
    if (sigterm) endterm();
    return nfollow ? KEYAGAIN : AGAIN;
}

void mainloop() {
    LoopEntry entry = AGAIN;  // with a failure counted when start-up was abandoned
    for (;;) {
        try {
            if (entry == AGAIN) entry = again();
            if (entry == GETAGAIN) {
                getagain();
                entry = KEYAGAIN;
            }
            entry = keyagain();
        } catch (const JumpError& e) {
            reportjump(e);
            entry = AGAIN;
        }
    }
}
