// qorread.cpp: the res-file read back: its column header, its data lines, and the state of
// its last point (keys -3 and -33); the wrapper through which key -55 calls the viewer.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorpt.h"
#include "qor/qorres.h"

FILE* resf = nullptr;
int rescomment = 0;

static int resKO = 0;        // a data line lacked fields the reader needs
static std::string tokline;  // the current line, cut into tokens in place
static size_t tokpos = 0;    // where nexttok goes on
static const char* separ = " \t\r";
// The model parameter named by each parameter column of the first column header, and, for
// each column of the header now in force, the column of the first header that names the same
// parameter (-1: none). Targets are given for the first header's columns.
static double* firstparm[4];
static int colmap[4];

const char* nexttok() {
    size_t n = tokline.size();
    while (tokpos < n && strchr(separ, tokline[tokpos])) tokpos++;
    if (tokpos >= n) return nullptr;
    size_t start = tokpos;
    while (tokpos < n && !strchr(separ, tokline[tokpos])) tokpos++;
    if (tokpos < n) tokline[tokpos++] = '\0';
    return tokline.c_str() + start;
}

namespace {

// The next line into tokline, whatever its length: false at the end of the file. A line
// longer than RESLINEMAX is read to its end and marked by *overlong; no line is split in two.
// A zero byte ends the line's text.
bool nextline(bool* overlong) {
    static char buf[RESLINEMAX + 2];
    tokline.clear();
    tokpos = 0;
    *overlong = false;
    bool any = false;
    while (fgets(buf, sizeof buf, resf)) {
        any = true;
        size_t n = strlen(buf);
        bool end = n > 0 && buf[n - 1] == '\n';
        if (end) n--;
        if (tokline.size() + n <= RESLINEMAX)
            tokline.append(buf, n);
        else
            *overlong = true;
        if (end) break;
    }
    return any;
}

// The parameters named by a column header line, or false when the line is none.
bool headerparms(const std::string& line, double* parm[4]) {
    size_t at = line.find("-T-");
    if (at == std::string::npos) return false;
    tokline = line.substr(at);
    tokpos = 0;
    const char* saved = separ;
    separ = "-=";
    const char* t;
    while ((t = nexttok()) && strcmp(t, "x")) {}
    for (int j = 0; j < 4; j++) {
        parm[j] = nullptr;
        if (!t || !(t = nexttok())) continue;
        // "?" names the invalid codes: a column so labelled holds no parameter.
        int code = whichsolve(t);
        if (code != -9999 && strcmp(solveinfo(code), "?")) parm[j] = tosolve(code);
    }
    separ = saved;
    return true;
}

bool integer(const char* t, long* v) {
    if (!t) return false;
    errno = 0;
    char* end;
    *v = strtol(t, &end, 10);
    return end != t && !*end && !errno && *v >= INT_MIN && *v <= INT_MAX;
}

bool number(const char* t, double* v) {
    if (!t) return false;
    char* end;
    *v = strtod(t, &end);
    return end != t && !*end && std::isfinite(*v);
}

// One data line already in tokline into the targets. -2: the line lacks fields it needs.
int dataline(int* k, double* targets[RESTARGETS]) {
    long l;
    if (!integer(nexttok(), &l)) return -2;
    *k = (int)l;
    for (int i = 0; i < 7; i++) {
        double v;
        if (!number(nexttok(), &v)) return -2;
        double* t = nullptr;
        if (i < 3)
            t = targets[i];
        else if (colmap[i - 3] >= 0)
            t = targets[3 + colmap[i - 3]];
        if (t) *t = v;
    }
    long nx;
    if (!integer(nexttok(), &nx) || nx < 0) return -2;
    for (long i = 0; i < nx; i++) {
        double v;
        if (!number(nexttok(), &v)) return -2;
        if (i < 3 && targets[7 + i]) *targets[7 + i] = v;
    }
    // From here on the line is complete: the densities are optional.
    long nrho;
    if (!integer(nexttok(), &nrho)) return (int)nx;
    for (long i = 0; i < nrho && i < 5; i++) {
        double rho;
        if (!number(nexttok(), &rho)) break;
        if (rho > 0) vs[i] = crit.V / rho;
    }
    return (int)nx;
}

}  // namespace

void endreadres() {
    if (resf) fclose(resf);
    resf = nullptr;
}

void rewindres() {
    if (resf) rewind(resf);
    for (int j = 0; j < 4; j++) colmap[j] = j;
}

int beginreadres(double* targets[RESTARGETS]) {
    endreadres();
    resf = resfile ? fopen(resfile, "rt") : nullptr;
    if (!resf) {
        MYERROR(1, "qorread", "no res-file");
        return 1;
    }
    double* fixed[RESTARGETS] = {&T, &p, &x, nullptr, nullptr, nullptr, nullptr, &y, &z, &w};
    for (int i = 0; i < RESTARGETS; i++) targets[i] = fixed[i];
    bool overlong;
    while (nextline(&overlong)) {
        if (iscomment(tokline.c_str()) != 'k') continue;
        std::string line = tokline;
        if (headerparms(line, firstparm))
            for (int j = 0; j < 4; j++) targets[3 + j] = firstparm[j];
        break;
    }
    rewindres();
    if (!targets[3] && !targets[4] && !targets[5] && !targets[6]) {
        // Closed before the report: an error that ends the run must not leave it open.
        endreadres();
        rescomment = 1;
        resKO = 0;
        MYERROR(1, "qorread", "bad info line `#k---T---...'");
        return 1;
    }
    return 0;
}

int readresline(int* k, double* targets[RESTARGETS]) {
    rescomment = 0;
    if (!resf) return -1;
    bool overlong;
    while (nextline(&overlong)) {
        if (overlong) {
            resKO = 1;
            rescomment = 1;
            continue;
        }
        int c = iscomment(tokline.c_str());
        if (c || !nexttok()) {
            rescomment = 1;
            // A later column header (the file continues another study) maps its columns anew.
            double* parm[4];
            if (c == 'k' && headerparms(std::string(tokline), parm))
                for (int j = 0; j < 4; j++) {
                    colmap[j] = -1;
                    for (int i = 0; i < 4 && parm[j]; i++)
                        if (firstparm[i] == parm[j]) colmap[j] = i;
                }
            continue;
        }
        tokpos = 0;
        int nx = dataline(k, targets);
        if (nx >= 0) return nx;
        resKO = 1;
    }
    return -1;
}

void readres(int flag) {
    resKO = 0;
    double* targets[RESTARGETS];
    if (beginreadres(targets)) return;
    if (!flag)
        for (int j = 3; j < 7; j++) targets[j] = nullptr;
    int k = 0, lines = 0;
    while (readresline(&k, targets) >= 0) lines++;
    key = oldkey;
    endreadres();
    if (resKO) MYERROR(0, "qorread", "%s format problems", resfile);
    // Without a data line nothing was read: the state is left in its units.
    if (lines) {
        T *= crit.T;
        p *= crit.p;
    }
}

// Runs f with T and p in the units of the file (diagrams 0 to 2), converted back afterwards
// however f is left.
template <class F>
static int inunitsoffile(F f) {
    bool reduce = diagram < 3;
    if (reduce) T /= crit.T, p /= crit.p;
    int r;
    try {
        r = f();
    } catch (...) {
        if (reduce) T *= crit.T, p *= crit.p;
        throw;
    }
    if (reduce) T *= crit.T, p *= crit.p;
    return r;
}

int qorptred() { return inunitsoffile(qorpt); }

int qorptredfile(const char* name, int w, int h) {
    return inunitsoffile([&] { return qorptfile(name, w, h); });
}
