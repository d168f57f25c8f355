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
#include "gen/rfile.h"
#include "gen/func.h"
#include "gen/lineedit.h"
#include "gen/predict.h"
#include "gen/solve2.h"
#include "qor/qoreq.h"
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
          "  -w            picture files as the window shows them (its colours, the cross,\n"
          "                the explorer's panel) instead of the style for print\n"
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
        case 'w': filescreen = 1; break;
        default: MYERROR(1, "qor", "unknown option %s (qor --help lists the options)", a); break;
        }
    }
}

// The res-file collects the points of every run: one that exists already is appended to, and
// the user is told so (a rerun would otherwise double its lines unnoticed).
static void tellappend() {
    long points = respoints(resfile);
    if (points > 0)
        prt("appending to %s, which holds %ld points already (remove it to start afresh)", resfile,
            points);
}

// Line editing at a terminal, with the lines kept in ~/.qor_history as readline tools do.
static void startlineediting() {
    const char* home = getenv("HOME");
    std::string history;
    if (home && *home) history = std::string(home) + "/.qor_history";
    LineEditStart(history.empty() ? nullptr : history.c_str());
    LineEditPrompt("qor> ");  // where to type: data entry waits for statements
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
        img = open ? imgopen(open, "rb") : nullptr;
        if (!img)
            MYERROR(1, "qor", "open %s: %s", open ? open : name, open ? rfailure() : "none chosen");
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
        tellappend();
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
        tellappend();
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
            prt("the default data of %s, read as if typed:", userfile);
        } else {
            MYERROR(0, "qor", "WARNING no default file \"%s\" in %s", userfile, lookedin());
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

// ---- End points of lines of coexisting phases ----------------------------------------------
// A three-phase line ends where two of its phases become one (a critical end point), a line
// of two phases at fixed T or p where its two phases do (a critical point of the mixture), a
// vapour-pressure curve at the critical point of its species. Near such an end the gap
// between the merging phases closes as the square root of the distance to it, so the square
// of the gap over the last two points tells where the end lies. The line's steps are cut so
// that it does not jump past that end; once the gap is small the end point itself is solved
// from the last point and written as the line's last point.

static int gapkey = 0;                  // the key of the line whose gaps are kept, 0 none
static double gapold = -1, gappr = -1;  // the gap at the last and at the previous point
static double uold = 0, upr = 0;        // the stepped variable (T or p) at those points
static int mergei = 0, mergej = 1;      // the merging pair of a three-phase point (0 x, 1 y, 2 z)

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
        gapkey = 0;  // the gaps of an earlier line say nothing about this one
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
        gapkey = 0;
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
__attribute__((format(printf, 2, 3))) static void endline(bool keep, const char* fmt, ...) {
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
    if (keep) return;
    T = old.T, p = old.p, x = old.x, y = old.y, z = old.z, w = old.w;
    *addrtosolve = oldgl.solve;
    *addrtotrace = oldgl.trace;
    setconst();
}

// The gap below which the end point is solved from the last point: a start so close to it
// that its own solver converges, far below the size of the line's steps.
static const double endgap = 0.03;

// The key of the current line when it is one with an end point of this kind, else 0.
static int endkind() {
    if (diagram == 3) return 0;
    if (key == 7 || key == 5) return key;
    if (key == 6 && (x == 0 || x == 1)) return 6;
    return 0;
}

// The volume of root idx at composition u at the current p and T; 0 where there is none.
static double phasevolume(double u, int idx) {
    double Gs[5], Vs[5];
    int n = allG(Gs, Vs, p, T, u);
    return idx >= 0 && idx < n ? Vs[idx] : 0;
}

// The distance of two phases in composition and in the logarithm of their volume.
static double phasegap(double a, double Va, double b, double Vb) {
    if (!(Va > 0 && Vb > 0)) return -1;
    return dmax(std::fabs(a - b), std::fabs(std::log(Va / Vb)));
}

// The gap of the merging phases at the point just computed (kind as endkind()); -1 none.
static double closinggap(int kind) {
    if (kind == 6) {
        if (I.x < 0 || I.xx < 0 || I.x >= nv || I.xx >= nv) return -1;
        return phasegap(0, vs[I.x], 0, vs[I.xx]);
    }
    if (kind == 5) return phasegap(x, phasevolume(x, I.x), y, phasevolume(y, I.y));
    double c[3] = {x, y, z}, V[3] = {phasevolume(x, I.x), phasevolume(y, I.y), phasevolume(z, I.z)};
    double best = -1;
    for (int i = 0; i < 3; i++)
        for (int j = i + 1; j < 3; j++) {
            double g = phasegap(c[i], V[i], c[j], V[j]);
            if (g >= 0 && (best < 0 || g < best)) best = g, mergei = i, mergej = j;
        }
    return best;
}

// After a traced point: its gap becomes the newest of the line.
static void keepgap() {
    int kind = endkind();
    if (kind != gapkey) gapold = gappr = -1;
    gapkey = kind;
    if (!kind) return;
    gappr = gapold, upr = uold;
    gapold = closinggap(kind), uold = forT ? T : p;
}

// Where the end lies in the stepped variable, from the last two gaps; 0 when the gap is not
// closing.
static double endestimate() {
    if (gapkey != endkind() || !(gapold >= 0 && gappr > gapold) || uold == upr) return 0;
    double g2 = sqr(gapold), d = sqr(gappr) - g2;
    return uold + g2 * (uold - upr) / d;
}

// The end point solved from the last point of the line (the state is that point): 0 and the
// state at the end point, or nonzero and the state unchanged.
static int solveend(int kind) {
    double lp = p, lT = T, lx = x, ly = y;
    RootIndex keepI = I;
    int keepforT = forT;
    int r = 1;
    try {
        if (kind == 6) {
            double lV[5];
            for (int i = 0; i < 5; i++) lV[i] = vs[i];
            lp = pcrit(lV, &lT, x, minpar);
            r = lp > 0 && lT > 0 ? 0 : 1;
        } else if (kind == 5) {
            // The critical point at the fixed one of T and p: the other one moves.
            lx = (x + y) / 2;
            forT = !forT;
            r = solvecrit(&lp, &lT, &lx);
            ly = lx;
        } else {
            double c[3] = {x, y, z};
            int idx[3] = {I.x, I.y, I.z}, k = 3 - mergei - mergej;
            lx = (c[mergei] + c[mergej]) / 2, ly = c[k];
            I.x = idx[mergei], I.y = idx[k];
            r = Solve89(1, &lp, &lT, &lx, &ly);
        }
    } catch (const JumpError& e) {
        if (e.line == JumpInterrupt) throw;
        prt("%s", e.text);
        r = 1;
    }
    forT = keepforT;
    if (r) {
        I = keepI;
        return r;
    }
    // The end lies ahead of the last point, not behind it.
    double u = forT ? T : p, ue = forT ? lT : lp;
    if ((ue - u) * (u - upr) < 0 && std::fabs(ue / u - 1) > 1e-6) {
        I = keepI;
        return 1;
    }
    p = lp, T = lT, x = lx, y = ly;
    if (kind == 7) z = -1;
    return 0;
}

// The end point as the last point of the line: written with the key of its kind (2 for a
// critical point of the mixture, 3 for that of a species, 9 for a critical end point).
static bool finishline(int kind) {
    if (solveend(kind)) return false;
    int linekey = key, endkey = kind == 7 ? 9 : kind == 5 ? 2 : 3;
    if (kind == 6) {
        nv = 1;
    } else {
        nv = allG(gs, vs, p, T, x);
    }
    if (res > 0 || (nfollow && oldres > 0)) {
        key = endkey;
        write2res(p, T, &Ttvp);
        key = linekey;
    }
    const char* what = kind == 7   ? "its critical end point"
                       : kind == 5 ? "the critical point of the mixture"
                                   : "the critical point of the species";
    endline(true, "the line ends at %s: T=%.10g p=%.10g x=%.10g", what, T / crit.T, p / crit.p, x);
    gapkey = 0;
    return true;
}

bool traceline() {
    linebookkeeping();
    q = std::pow(q, qq);
    if (int kind = endkind(); kind && diagram < 3) {
        // Near the end of a line of coexisting phases: solve the end point once the gap is
        // small and the next step would reach it, else step at most 60% of the way there.
        double ue = endestimate(), u = forT ? T : p;
        double frac = ue != 0 ? (u * q - u) / (ue - u) : 0;
        if (frac > 0.6) {
            if (gapold <= endgap && finishline(kind)) return false;
            if (gapold > endgap) q = 1 + 0.6 * (ue / u - 1);
        }
    }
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
            // Only a line whose last step came within reach of the species ends there: a
            // prediction thrown past it by a turning line (an isotherm near its critical
            // point) is a failed step, which cuts the step.
            double edge = x <= 0 ? 0 : 1;
            if (std::fabs(edge - old.x) <= 2 * std::fabs(old.x - pr.x)) {
                endline(false, "the line reaches species %d at x=%.7g", x <= 0 ? 2 : 1, old.x);
                return false;
            }
            color(12);
            prt("the prediction leaves (0, 1) from x=%.7g: the step is cut", old.x);
            color(15);
            failed += 1;
            return false;
        }
        // Nor is there a point beyond the largest pressure the solvers accept.
        if (!(p < NoBound && T < NoBound)) {
            endline(false, "the line reaches infinite pressure at p=%.7g T=%.7g", old.p / crit.p,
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

// Step A after a long jump: what abandoned the computation; where, for a bug report, after it.
void reportjump(const JumpError& e) {
    if (graphics_mode) stopgraph(0);
    color(12);
    if (e.line == JumpInterrupt)
        prt("\nLONG JUMP from interrupt");
    else
        prt("\n%s\n(LONG JUMP from \"%s\", line %d)", e.text, e.file, e.line);
    failed += 1;
}

// What is evidently wrong with the state a computation started from (in the user's units),
// as "; "-separated phrases; empty when nothing is.
static std::string statefaults(const State6& s, int flags) {
    std::string f;
    char b[120];
    auto add = [&](const char* text) { f += (f.empty() ? "" : "; ") + std::string(text); };
    int phases = flags & KeyPhases;
    const double comp[4] = {s.x, s.y, s.z, s.w};
    for (int i = 0; i < (phases > 0 ? phases : 1) && i < 4; i++)
        if (!(comp[i] >= 0 && comp[i] <= 1)) {
            snprintf(b, sizeof b, "%c=%g is no mole fraction (0..1)", "xyzw"[i], comp[i]);
            add(b);
        }
    if (!(s.T > 0)) {
        snprintf(b, sizeof b, "T=%g is not positive", s.T / crit.T);
        add(b);
    }
    const char* names[4] = {"a1", "a2", "s1", "s2"};
    const double vals[4] = {a1, a2, s1, s2};
    for (int i = 0; i < 4; i++)
        if (!(vals[i] > 0)) {
            snprintf(b, sizeof b, "%s=%g is not positive (attraction and size of a species)",
                     names[i], vals[i]);
            add(b);
        }
    return f;
}

// After a failure: why, as far as the state shows it, and what to try; short, so that the
// solver's own reason stays in sight just above.
static void whyfailed() {
    std::string f = statefaults(old, keystat(key));
    if (!f.empty()) prt("the state is not sound: %s", f.c_str());
    int phases = keystat(key) & KeyPhases;
    if (phases >= 2)
        prt("key=%d needs %d coexisting phases (x, y%s) near the point: start from a point of "
            "key=%d",
            key, phases, phases > 2 ? ", ..." : "", phases >= 3 ? 7 : 5);
    prt("%stry: a start nearer the point sought (key=0 shows G(x) there), a smaller step q, or "
        "key=-22 for the state before",
        f.empty() ? "no solution from this state; " : "");
}

// Steps B to D: failure recovery, stale predictions, the way back to the explorer.
LoopEntry again() {
    if (failed) {
        color(12);
        prt("\a****** FAILED ******");
        whyfailed();
        if (batchmode && sigterm) endterm();  // a failure of the point SIGTERM cut short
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
void scaleunits(bool toshown) {
    auto conv = [toshown](double& v, double unit) { v = toshown ? v / unit : v * unit; };
    conv(T, crit.T);
    conv(Ttvp, crit.T);
    conv(p, crit.p);
    for (double& v : vs) conv(v, crit.V);
}

static bool shownunits = false;  // data entry runs: T, p and the volumes are in the user's units

// The exit choices of the menus keep the work as key -99 does, in exit.img: the state before
// the computation in work (as a failure would restore it), in the program's own units.
static void keepexit() {
    if (batchmode) return;  // a batch run is its input file: nothing typed is lost
    if (inpoint) {
        T = old.T, p = old.p, x = old.x, y = old.y, z = old.z, w = old.w;
        if (addrtosolve) *addrtosolve = oldgl.solve;
        if (addrtotrace) *addrtotrace = oldgl.trace;
    }
    if (shownunits) {
        vs[0] = V;
        scaleunits(false);
        shownunits = false;
    }
    imgopen("exit.img", "wb");
    writeimage(1);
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
    shownunits = true;
    V = vs[0];
    if (minkey < -1 || minkey > 9) {
        MYERROR(1, "qor", "bad minkey - set to 0");
        minkey = 0;
    }
    // The default data file is read as if typed: the state is shown once it is read, not the
    // built-in values it is about to replace.
    if (in == oldin) PutData();
    for (;;) {
        oldkey = key;
        GetData();
        if (in == oldin) break;
        fclose(in);
        in = oldin;
        _Id.echo = (oldin == stdin && out == stdout) ? 2 : 1;
        PutData();
    }
    vs[0] = V;
    scaleunits(false);
    shownunits = false;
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
    const int dispatched = key;
    int r = SwitchKey();
    if (r == -1) {
        // A step that fails next to the end of its line: the end point from the last point.
        if (tracing && gapkey && gapkey == endkind() && gapold >= 0 && gapold <= 3 * endgap) {
            T = old.T, p = old.p, x = old.x, y = old.y, z = old.z, w = old.w;
            if (finishline(gapkey)) return AGAIN;
        }
        failed += 1;
        return AGAIN;
    }
    if (r == 1) return AGAIN;
    if (r == 2) return KEYAGAIN;
    // A point whose iterations SIGTERM cut short is no point: it is not written.
    if (sigterm) endterm();
    // A solver may leave the physical domain and still meet its equations (T through 0, a
    // composition past a pure species): such a result is no point and is not written.
    if (ks) {
        std::string f = statefaults({T, p, x, y, z, w}, ks);
        if (!f.empty() || !std::isfinite(T) || !std::isfinite(p)) {
            color(12);
            prt("the point found is no state: %s", f.empty() ? "T or p is not finite" : f.c_str());
            failed += 1;
            return AGAIN;
        }
    }
    color(15);
    if (dispatched == 13) {
        // The root finder places a triple root only to the cube root of its tolerance: the
        // closed form's volume is the point's.
        nv = 1;
        gs[0] = GV(p, vs[0], T, x);
    } else if (ks) {
        nv = allG(gs, vs, p, T, x);
        if (nv == 0) {
            // No volume is known for the state: none is shown rather than the last one's.
            for (double& v : vs) v = 0;
            std::string f = statefaults({T, p, x, y, z, w}, ks);
            MYERROR(1, "qor", "EOS failed: no volume root at this state%s%s (V is shown as 0)",
                    f.empty() ? "" : ": ", f.c_str());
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
        keepgap();
        pr = old;
        if (diagram == 3) prgl = oldgl;
        // The critical volumes of the last two points, for the next check.
        vcpr = vcold, xvpr = xvold;
        vcold = critical && I.x >= 0 && I.x < nv ? vs[I.x] : 0, xvold = x;
    }
    if (res > 0 && ++nres >= res) {
        // A point that is no step of a followed line is a data set of its own: a plot of
        // the line before it must not join it (its columns may differ too).
        if (!tracing) resnewset = 1;
        double Vclosed = vs[0];
        write2res(p, T, &Ttvp);
        nres = 0;
        if (dispatched == 13) nv = 1, vs[0] = Vclosed;  // the res-file line found the roots again
    }
    inpoint = 0;
    checklisting();
    if (sigterm) endterm();
    return nfollow ? KEYAGAIN : AGAIN;
}

void mainloop() {
    keepwork = keepexit;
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
