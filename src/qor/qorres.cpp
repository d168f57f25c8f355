// qorres.cpp: the key table, the res-file with its companion .tvp file, and the plot files.
#include "qor/qorres.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdarg>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <sys/stat.h>

#include "gen/ground.h"
#include "gen/wfile.h"
#include "qor/qor.h"
#include "qor/qoreq.h"
#include "qor/qorglob.h"
#include "qor/qorsys.h"

// One flag byte per key: bits 0-2 phases, 0x08 critical, 0x10 azeotrope, 0x60 class
// (0x00 line, 0x40 point, 0x20 one-parameter point, 0x60 two-parameter point).
static const unsigned char keyflags[90] = {
    0,    0,    0x09, 0x49, 0x01, 0x02, 0x11, 0x03, 0x52, 0x4A,  //  0- 9
    0,    0,    0x21, 0x49, 0x29, 0x20, 0x39, 0x44, 0x32, 0x2A,  // 10-19
    0,    0,    0x41, 0x21, 0x49, 0x24, 0x21, 0x24, 0x32, 0x2A,  // 20-29
    0,    0,    0x2A, 0,    0x51, 0,    0x3A, 0x31, 0x33, 0x2B,  // 30-39
    0,    0,    0,    0x39, 0x31, 0,    0x31, 0,    0x32, 0x31,  // 40-49
    0,    0,    0,    0,    0,    0,    0,    0,    0,    0,     // 50-59
    0,    0x7A, 0,    0,    0x6A, 0,    0x7B, 0,    0x73, 0x6B,  // 60-69
    0x72, 0x72, 0x6A, 0x6A, 0,    0,    0,    0,    0,    0,     // 70-79
    0x52, 0x52, 0x4A, 0x4A, 0,    0,    0,    0,    0,    0,     // 80-89
};

// A key and the key 100 higher share their flags.
int keystat(int key) {
    if (key < 2) return 0;
    int r = key % 100;
    return r > 89 ? 0 : keyflags[r];
}

void keylist() {
    header("key=phenomenon        #ph x  f");
    for (int i = 0; i < 99; i++) {
        int flags = keystat(i);
        if (!flags) continue;
        int f = i == 4 || i == 5                 ? 2
                : (flags & KeyClass) == KeyClass ? -2
                : flags & KeyPoint               ? 0
                : flags & KeySolved              ? -1
                                                 : 1;
        prt(" %-21s %d %c%c %2d", keyinfo(i), flags & KeyPhases, flags & KeyCritical ? 'C' : ' ',
            flags & KeyAzeotrope ? 'A' : ' ', f);
    }
    header("");
}

// ---- Res-file ------------------------------------------------------------------------------

int resprthdr = 1;
int resnewset = 0;
const char* resnote = nullptr;
static int resprtparm = 1;  // the parameter block goes before the next headers
static std::string fn;      // the .tvp file name, derived once from resfile
static size_t dot;          // where its extension starts

namespace {

// A file that is closed however the writer is left (a long jump included).
struct File {
    FILE* f;
    explicit File(FILE* file) : f(file) {}
    File(const File&) = delete;
    File& operator=(const File&) = delete;
    ~File() { close(); }
    void close() {
        FILE* g = f;
        f = nullptr;
        if (g) fclose(g);
    }
    // The file for its checked end (wclose); this holder no longer closes it.
    FILE* release() {
        FILE* g = f;
        f = nullptr;
        return g;
    }
};

// Ends writing the file name: a failed write or close is reported with the system's reason.
// An append (start >= 0) is cut back to start first, so that the file keeps whole lines
// only. False after a report.
bool endwrite(FILE* f, const char* name, long start = -1) {
    int err = wclose(f);
    if (!err) return true;
    wcutback(name, start);
    MYERROR(1, "qorres", "write \"%s\": %s", name, strerror(err));
    return false;
}

// Appends printf output to s, whatever its length.
void addf(std::string& s, const char* format, ...) GEN_PRINTF(2, 3);
void addf(std::string& s, const char* format, ...) {
    char buf[512];
    va_list a, b;
    va_start(a, format);
    va_copy(b, a);
    int n = vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    if (n > 0 && (size_t)n < sizeof buf) {
        s.append(buf, (size_t)n);
    } else if (n > 0) {
        std::string big((size_t)n + 1, 0);
        vsnprintf(&big[0], big.size(), format, b);
        s.append(big, 0, (size_t)n);
    }
    va_end(b);
}

// The format and name of a column; a table not yet set up still gives text.
const char* colfmt(int e) { return parms[e].format ? parms[e].format : "%g"; }
const char* colname(int e) { return parms[e].name ? parms[e].name : "?"; }
double colvalue(int e) { return parms[e].value ? *parms[e].value : 0; }

// One value of column e, preceded by a blank. The formats are checked to hold one floating
// conversion when they are set.
void addcol(std::string& s, int e, double v) {
    s += ' ';
    addf(s, colfmt(e), v);
}

void smallheader(FILE* f) {
    time_t now = time(nullptr);
    const char* when = ctime(&now);
    fprintf(f, "%s order=%d prec=%.3e eps=%.3e\n%s key=%s at %s", gcomment, order, prec, eps,
            gcomment, keyinfo(key), when ? when : "?\n");
}

// The dashed label of a column: one character wider than the values that the format gives.
void addlabel(std::string& s, const char* name, int e) {
    char buf[64];
    int w = snprintf(buf, sizeof buf, colfmt(e), 3.141592653589793);
    int k = w - (int)strlen(name) + 1;
    if (k < 1) k = 1;
    for (int i = 1; i <= k; i++) {
        s += '-';
        if (i == k / 2 + 1) s += name;
    }
}

void columnheader(FILE* f) {
    // A parameter column that shows none is a constant 0: say so, so that it is not taken for
    // a result.
    for (int e = 1; e <= 4; e++)
        if (!strcmp(colname(e), "/")) {
            fprintf(f,
                    "%s the column headed / shows no parameter (always 0); -p%d:NAME%%FORMAT "
                    "puts one there\n",
                    gcomment, e);
            break;
        }
    std::string s = gcomment;
    s += 'k';
    addlabel(s, "T", 5);
    addlabel(s, "p", 6);
    for (int e = 0; e <= 4; e++) addlabel(s, colname(e), e);
    s += "-nx-[y...]--nrho--rho--[rho...]\n";
    fputs(s.c_str(), f);
}

int inunit(double c) { return c >= 0 && c <= 1; }

// What the last headers written describe: the model parameters and the units.
struct HeaderState {
    double model[8];  // s1 s2 epsX body1 a1 a2 aX body2, in the order of the parameter block
    int red;
    TpV ref;
};

HeaderState headerstate() {
    return {{s1, s2, epsX, (double)body1, a1, a2, aX, (double)body2}, red, ref};
}

// True when the headers last written no longer describe the lines that follow: a model
// parameter (other than one the line shows in its own column) or the units have changed.
// A file without headers (none written yet) is left to resprthdr.
bool headerstale(const HeaderState& last, const HeaderState& now) {
    double* const addr[8] = {&s1, &s2, &epsX, nullptr, &a1, &a2, &aX, nullptr};
    for (int i = 0; i < 8; i++) {
        bool shown = false;
        for (int e = 1; e <= 4; e++)
            if (addr[i] && parms[e].value == addr[i]) shown = true;
        // Compared as bits: a NaN that stays a NaN is no change.
        if (!shown && memcmp(&last.model[i], &now.model[i], sizeof(double))) return true;
    }
    if (last.red != now.red) return true;
    return now.red &&
           (last.ref.T != now.ref.T || last.ref.p != now.ref.p || last.ref.V != now.ref.V);
}

// The units line after the small header, when values are written relative to ref.
void unitsline(FILE* f) {
    if (red)
        fprintf(f, "%s red=%d ref.T=%.10g ref.p=%.10g ref.V=%.10g\n", gcomment, red, ref.T, ref.p,
                ref.V);
}

bool lastvalid = false;  // headers have been written in this run
HeaderState last;        // what they describe

// Before a line is written: new headers when the old ones no longer describe it, and the
// blank lines that separate data sets (two, as gnuplot's index counts them) when a new one
// starts in a file that already holds lines.
void startdataset(FILE* f) {
    HeaderState now = headerstate();
    if (lastvalid && headerstale(last, now)) resprthdr = resprtparm = 1;
    if (resprthdr) resnewset = 1;
    if (resnewset) {
        if (fseek(f, 0, SEEK_END) == 0 && ftell(f) > 0) fputs("\n\n", f);
        resnewset = 0;
    }
    if (resprthdr) {
        last = now;
        lastvalid = true;
    }
}

// The key answered to write request -10; false when there is none or it is -99.
bool askkey() {
    fprintf(stderr, "write with key (-99:don't write) = ");
    char line[80];
    if (!readln(line, sizeof line, in)) return false;
    // Data entry stops at the ';' of "key=-10;": what is left of that line is only its end
    // when the answer is typed on the next line, so that line is read once more.
    if (line[strspn(line, " \t\r\n")] == 0 && !readln(line, sizeof line, in)) return false;
    // The rest of an over-long answer is not the next statement.
    if (!strchr(line, '\n') && strlen(line) == sizeof line - 1) skipline(in);
    errno = 0;
    char* end;
    long k = strtol(line, &end, 10);
    if (end == line || errno || k < -IntRange || k > IntRange) return false;  // as key's range
    key = (int)k;
    return key != -99;
}

// At the critical point of a pure species the volume is a triple root, which the root finder
// places only to the cube root of its tolerance: there the closed form's volume is written.
static void purecritical(double x, double p, double T, double* V) {
    if (x != 0 && x != 1) return;
    double Vc, pc, Tc;
    if (key13(&Vc, &pc, &Tc, x) != 3) return;
    if (std::fabs(T / Tc - 1) < 1e-12 && std::fabs(p / pc - 1) < 1e-12) *V = Vc;
}

// The data line of the current point. The densities come from allG, which leaves the roots
// in vs; a composition outside [0, 1] or a missing root gives the density 0.
std::string dataline(double p, double T, int flags) {
    int nph = flags & KeyPhases;
    // A key listed with no phase still computed a point at x: it is written as one phase.
    if (nph < 1) nph = 1;
    if (nph > 4) nph = 4;
    bool az = flags & KeyAzeotrope;
    parms[0].value = &x;
    std::string s;
    addf(s, "%2d", key);
    addcol(s, 5, T / crit.T);
    addcol(s, 6, p / crit.p);
    addcol(s, 0, x);
    for (int e = 1; e <= 4; e++) addcol(s, e, colvalue(e));
    const double comp[4] = {x, y, z, w};
    // Roots ordered by G: the phase is the first root. Roots numbered by the user (sortg <= 0,
    // by volume): the phase's own index, so that a gas on the tangent is not written with the
    // density of the liquid at its composition.
    const int index[4] = {I.x, I.y, I.z, I.w};
    addf(s, " %d", nph - 1);
    for (int i = 1; i < nph; i++) addcol(s, 0, comp[i]);
    addf(s, " %d", az ? nph + 1 : nph);
    for (int i = 0; i < nph; i++) {
        int n = inunit(comp[i]) ? allG(gs, vs, p, T, comp[i]) : 0;
        int r = sortg > 0 ? 0 : index[i];
        double V = n >= 1 && r >= 0 && r < n ? vs[r] : 0;
        if (V > 0) purecritical(comp[i], p, T, &V);
        addcol(s, 7, V > 0 ? crit.V / V : 0);
        if (i == 0) {
            nv = n;
            // The second root at x: the coexisting phase of the same composition.
            if (az) addcol(s, 7, n >= 2 ? crit.V / vs[1] : 0);
        }
    }
    s += '\n';
    return s;
}

// The line of reduced critical properties of the pure species at x = 0.
void tvpline(FILE* f, double T, double* Ttvp) {
    double Vc = vs[0], Tc = *Ttvp, pc = 0;
    if (Tc <= 0) {
        MYERROR(0, "qorres", "Ttvp<=0: current T will be used");
        Tc = T;
    }
    if (tvp == 13) {
        if (key13(&Vc, &pc, &Tc, 0) != 3) MYERROR(0, "qorres", "key13 does not return 3");
    } else {
        pc = pcrit(&Vc, &Tc, 0, tvp < 0 ? -tvp : 0);
    }
    *Ttvp = Tc;
    std::string s;
    double v = Vc / crit.V;
    addcol(s, 5, Tc / crit.T);
    addcol(s, 7, v);
    addcol(s, 6, pc / crit.p);
    addcol(s, 7, std::cbrt(v));
    addcol(s, 5, std::log(Tc / crit.T));
    addcol(s, 7, std::log(v) / 3);
    s += '\n';
    fputs(s.c_str(), f);
}

}  // namespace

FILE* openres(const char* mode) {
    errno = 0;
    FILE* f = resfile ? fopen(resfile, mode) : nullptr;
    if (!f)
        MYERROR(1, "qorres", "open \"%s\": %s", resfile ? resfile : "",
                errno ? strerror(errno) : "no name");
    return f;
}

// The .tvp file for appending, without a report: its name is derived at the first call.
static FILE* tvpfile() {
    if (fn.empty()) {
        fn = resfile ? resfile : "";
        size_t slash = fn.rfind('/');
        size_t d = fn.rfind('.');
        dot = d != std::string::npos && (slash == std::string::npos || d > slash) ? d : fn.size();
        fn.replace(dot, std::string::npos, ".tvp");
    }
    return fopen(fn.c_str(), "at");
}

FILE* opentvp() {
    FILE* f = tvpfile();
    if (!f) MYERROR(1, "qorres", "open \"%s\": %s", fn.c_str(), strerror(errno));
    return f;
}

long respoints(const char* name) {
    FILE* f = name ? fopen(name, "r") : nullptr;
    if (!f) return -1;
    // Only a plain file is counted: a device or a pipe may never end, or be read only once.
    struct stat st;
    if (fstat(fileno(f), &st) != 0 || !S_ISREG(st.st_mode)) {
        fclose(f);
        return -2;
    }
    long points = 0;
    bool linestart = true;
    for (int c; (c = getc(f)) != EOF;) {
        // A data line starts, after blanks, with its key: a digit or a minus sign.
        if (linestart && c != ' ') points += (c >= '0' && c <= '9') || c == '-';
        linestart = c == '\n' || (linestart && c == ' ');
    }
    fclose(f);
    return points;
}

int iscomment(const char* line) {
    size_t n = strlen(gcomment);
    if (strncmp(line, gcomment, n)) return 0;
    return line[n] ? (unsigned char)line[n] : '\n';
}

void write2res(double p, double T, double* Ttvp) {
    switch (key) {
    case -13: resprthdr = resprtparm = 0; return;
    case -12: resprthdr = resprtparm = 1; return;
    case -11: resprthdr = 1; return;
    default: break;
    }
    if (key < -10) return;
    int flags;
    if (key == -10) {
        if (!askkey()) return;
        flags = keystat(key);
        if (!flags) flags = inunit(x) + inunit(y) + inunit(z) + inunit(w);
    } else {
        flags = keystat(key);
    }
    if (!flags) return;
    // The end point at a pure species has one phase fewer.
    if (key == 8 && (x == 0 || x == 1)) flags--;

    // The line is complete before the file is opened: an abandoned root search leaves the
    // res-file as it was.
    std::string line = dataline(p, T, flags);
    // The columns hold numbers only: a letter is a printed nan or inf, which no reader of
    // the file could take back.
    if (line.find_first_of("nNiI") != std::string::npos) {
        MYERROR(1, "qorres", "a value is not a finite number: line not written to %s", resfile);
        return;
    }
    File res(openres("at"));
    if (!res.f) return;
    long resstart = wstart(res.f);
    bool wanttvp = tvp != 0 && (flags & KeySolved);
    // A .tvp file that cannot be opened is reported after the res-file line: an error ends a
    // batch run, and the line must not be lost with it.
    File tv(wanttvp ? tvpfile() : nullptr);
    int tverr = tv.f ? 0 : errno;
    long tvstart = wstart(tv.f);

    startdataset(res.f);
    if (resprthdr) {
        if (resprtparm) {
            prtparm(res.f);
            if (tv.f) prtparm(tv.f);
            resprtparm = 0;
        }
        smallheader(res.f);
        if (tv.f) smallheader(tv.f);
        unitsline(res.f);
        columnheader(res.f);
        if (tv.f)
            fprintf(tv.f,
                    "%stau=Tc/Tcref Vc/Vcref Pc/Pcref lambda=(Vc/Vcref)^1/3 ln(tau) ln(lambda)\n",
                    gcomment);
        resprthdr = 0;
    }
    if (resnote) fprintf(res.f, "%s %s\n", gcomment, resnote);
    resnote = nullptr;
    fputs(line.c_str(), res.f);
    if (!endwrite(res.release(), resfile, resstart)) {
        wclose(tv.release());  // nor do the headers of the .tvp file stay without their line
        wcutback(fn.c_str(), tvstart);
        return;
    }

    if (wanttvp && !tv.f) MYERROR(1, "qorres", "open \"%s\": %s", fn.c_str(), strerror(tverr));
    if (tv.f) {
        double local = 0;
        tvpline(tv.f, T, Ttvp ? Ttvp : &local);
        if (!endwrite(tv.release(), fn.c_str(), tvstart)) return;
    }
    snprintf(qor01info, sizeof qor01info, "%c  WRITTEN", 2);
    color(10);
    prt("WRITTEN");
    color(15);
}

// ---- Plot files ----------------------------------------------------------------------------

static FILE* opengnu() {
    FILE* f = fopen("gnu", "wt");
    if (!f) MYERROR(1, "qorres", "open \"%s\": %s", "gnu", strerror(errno));
    return f;
}

void p2gnu(double T) {
    File f(opengnu());
    if (!f.f) return;
    double Vmin = minimumV(T, x);
    prtparm(f.f);
    fprintf(f.f, "%s T=%g  maxpack=%f  maxrho=%g\n%s\n%s          rho            P\n", gcomment, T,
            maxpack, 1 / Vmin, gcomment, gcomment);
    // n is the user's: a failed write or an interrupt ends the loop.
    for (int i = 0; i < n && !ferror(f.f) && !testsig(); i++) {
        double rho = (maxpack / Vmin) / n * (i + 0.5);
        fprintf(f.f, "%20.12g %20.12g\n", rho, P(1 / rho, T, x));
    }
    endwrite(f.release(), "gnu");
}

// G, its temperature derivative and the volume of the first root at p, T, x.
static bool excessat(double p, double T, double x, double* G, double* Gt, double* V) {
    double dG[5], Gs[5];
    if (alldGdpTx(dG, Gs, vs, p, T, x, 1) <= 0) return false;
    *G = Gs[0];
    *Gt = dG[0];
    *V = vs[0];
    return true;
}

void excess2gnu(double p, double T) {
    File f(opengnu());
    if (!f.f) return;
    if (sort != 1) MYERROR(0, "qorres", "sort!=1");
    prtparm(f.f);
    fprintf(f.f, "%s\n%s     x         Gexcess        T*Sexcess        Hexcess         Vexcess\n",
            gcomment, gcomment);
    double G0, Gt0, V0, G1, Gt1, V1;
    if (!excessat(p, T, 0, &G0, &Gt0, &V0) || !excessat(p, T, 1, &G1, &Gt1, &V1)) {
        endwrite(f.release(), "gnu");
        return;
    }
    // n is the user's: a failed write or an interrupt ends the loop; i runs past n itself.
    for (long i = 0; i <= n && n > 0 && !ferror(f.f) && !testsig(); i++) {
        double xi = (double)i / n, G, Gt, V;
        double Sid = -(xi * std::log(xi + 1e-99) + (1 - xi) * std::log(1 - xi + 1e-99));
        if (!excessat(p, T, xi, &G, &Gt, &V)) break;
        double Gex = G - (xi * G1 + (1 - xi) * G0) + T * Sid;
        double TSex = T * ((xi * Gt1 + (1 - xi) * Gt0) - Gt - Sid);
        fprintf(f.f, "%9.7f %15.7g %15.7g %15.7g %15.7g\n", xi, Gex, TSex, Gex + TSex,
                V - (xi * V1 + (1 - xi) * V0));
    }
    endwrite(f.release(), "gnu");
}
