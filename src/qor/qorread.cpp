// qorread.cpp: the res-file read back: its column header, its data lines, and the state of
// its last point (keys -3 and -33); the wrapper through which key -55 calls the viewer.
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen/ground.h"
#include "gen/rfile.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorpt.h"
#include "qor/qorres.h"

FILE* resf = nullptr;
int rescomment = 0;

static int resKO = 0;         // a data line lacked fields the reader needs
static int readerr = 0;       // errno of a failed read of the res-file, -1 too long, 0 none
static bool stopped = false;  // an interrupt ended the reading
static long bytesread = 0;    // since the file was opened or rewound
static const long resbytesmax = 1L << 30;  // what one pass reads at most
static std::string tokline;                // the current line, cut into tokens in place
static size_t tokpos = 0;                  // where nexttok goes on
static const char* separ = " \t\r";
// The model parameter named by each parameter column of the first column header, and, for
// each column of the header now in force, the column of the first header that names the same
// parameter (-1: none). Targets are given for the first header's columns.
static double* firstparm[4];
static int colmap[4];
// The parameters named by the header now in force, and whether the parameter columns go to
// them (key -33: each header restores its own parameters) instead of the targets.
static double* curparm[4];
static bool ownparms = false;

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

// The next line into tokline, whatever its length: false at the end of the file, after a
// read error (readerr), past resbytesmax, or when an interrupt stops the reading. A line
// longer than RESLINEMAX is read to its end and marked by *overlong; no line is split in two.
// A zero byte ends the line's text.
bool nextline(bool* overlong) {
    static char buf[RESLINEMAX + 2];
    tokline.clear();
    tokpos = 0;
    *overlong = false;
    if (readerr || stopped) return false;
    if (testsig()) {
        stopped = true;
        return false;
    }
    bool any = false;
    for (;;) {
        errno = 0;
        if (!fgets(buf, sizeof buf, resf)) {
            if (ferror(resf)) {
                if (errno == EINTR) {
                    clearerr(resf);
                    if (!testsig()) continue;
                    stopped = true;
                    return false;
                }
                readerr = errno ? errno : EIO;
                return false;
            }
            break;
        }
        any = true;
        size_t n = strlen(buf);
        bytesread += (long)n;
        if (bytesread > resbytesmax) {
            readerr = -1;
            return false;
        }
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

// One data line as parsed, before anything of it is stored: a line is taken whole or not at
// all.
struct Record {
    int k = 0;
    double v[7] = {};     // T, p, x and the four parameter columns
    long nx = 0;          // further compositions in the line
    double comp[3] = {};  // the first three of them
    int nrho = 0;         // densities read (at most 5)
    double rho[5] = {};
};

// The data line in tokline into r; false when it lacks fields it needs.
bool parse(Record* r) {
    long l;
    if (!integer(nexttok(), &l)) return false;
    r->k = (int)l;
    for (double& v : r->v)
        if (!number(nexttok(), &v)) return false;
    if (!integer(nexttok(), &r->nx) || r->nx < 0) return false;
    // The line's length bounds this loop: a count beyond its tokens runs out of them.
    for (long i = 0; i < r->nx; i++) {
        double v;
        if (!number(nexttok(), &v)) return false;
        if (i < 3) r->comp[i] = v;
    }
    // From here on the line is complete: the densities are optional.
    long nrho;
    if (!integer(nexttok(), &nrho)) return true;
    for (long i = 0; i < nrho && i < 5; i++) {
        if (!number(nexttok(), &r->rho[i])) break;
        r->nrho = (int)i + 1;
    }
    return true;
}

// A whole line into the targets and the volumes.
void commit(const Record& r, int* k, double* targets[RESTARGETS]) {
    *k = r.k;
    for (int i = 0; i < 7; i++) {
        double* t = nullptr;
        if (i < 3)
            t = targets[i];
        else if (ownparms)
            t = curparm[i - 3];
        else if (colmap[i - 3] >= 0)
            t = targets[3 + colmap[i - 3]];
        if (t) *t = r.v[i];
    }
    for (long i = 0; i < r.nx && i < 3; i++)
        if (targets[7 + i]) *targets[7 + i] = r.comp[i];
    for (int i = 0; i < r.nrho; i++)
        if (r.rho[i] > 0) vs[i] = crit.V / r.rho[i];
}

// The report of a read that failed or was stopped; false when there is none.
bool readfailure() {
    if (stopped) {
        MYERROR(0, "qorread", "%s: reading interrupted", resfile);
        return true;
    }
    if (readerr == -1) {
        MYERROR(1, "qorread", "%s: longer than %ld bytes", resfile, resbytesmax);
        return true;
    }
    if (readerr) {
        MYERROR(1, "qorread", "read %s: %s", resfile, strerror(readerr));
        return true;
    }
    return false;
}

// What a read of the res-file can change, kept to be put back when the read fails.
struct Saved {
    static constexpr int codes[11] = {1, 2, 3, 11, 12, 21, 22, 23, 31, 32, 33};
    double T, p, x, y, z, w, vs[5], parm[11];
    Saved() : T(::T), p(::p), x(::x), y(::y), z(::z), w(::w) {
        for (int i = 0; i < 5; i++) vs[i] = ::vs[i];
        for (int i = 0; i < 11; i++) parm[i] = *tosolve(codes[i]);
    }
    void restore() const {
        ::T = T, ::p = p, ::x = x, ::y = y, ::z = z, ::w = w;
        for (int i = 0; i < 5; i++) ::vs[i] = vs[i];
        for (int i = 0; i < 11; i++) *tosolve(codes[i]) = parm[i];
    }
};

}  // namespace

void endreadres() {
    if (resf) fclose(resf);
    resf = nullptr;
}

void rewindres() {
    if (resf) rewind(resf);
    readerr = 0;
    stopped = false;
    bytesread = 0;
    for (int j = 0; j < 4; j++) colmap[j] = j, curparm[j] = firstparm[j];
}

int beginreadres(double* targets[RESTARGETS]) {
    endreadres();
    resf = resfile ? ropen(resfile, "rt") : nullptr;
    if (!resf) {
        if (!resfile || rerrno() == ENOENT)
            MYERROR(1, "qorread", "no res-file");
        else
            MYERROR(1, "qorread", "res-file %s: %s", resfile, rfailure());
        return 1;
    }
    double* fixed[RESTARGETS] = {&T, &p, &x, nullptr, nullptr, nullptr, nullptr, &y, &z, &w};
    for (int i = 0; i < RESTARGETS; i++) targets[i] = fixed[i];
    for (double*& a : firstparm) a = nullptr;
    readerr = 0;
    stopped = false;
    bytesread = 0;
    bool overlong;
    while (nextline(&overlong)) {
        if (iscomment(tokline.c_str()) != 'k') continue;
        std::string line = tokline;
        if (headerparms(line, firstparm))
            for (int j = 0; j < 4; j++) targets[3 + j] = firstparm[j];
        break;
    }
    if (readerr || stopped) {
        // Closed before the report: an error that ends the run must not leave it open.
        endreadres();
        readfailure();
        return 1;
    }
    rewindres();
    if (!targets[3] && !targets[4] && !targets[5] && !targets[6]) {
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
                    curparm[j] = parm[j];
                    colmap[j] = -1;
                    for (int i = 0; i < 4 && parm[j]; i++)
                        if (firstparm[i] == parm[j]) colmap[j] = i;
                }
            continue;
        }
        tokpos = 0;
        Record r;
        if (parse(&r)) {
            commit(r, k, targets);
            return (int)r.nx;
        }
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
    Saved saved;
    ownparms = flag != 0;
    int k = 0, lines = 0;
    while (readresline(&k, targets) >= 0) lines++;
    ownparms = false;
    key = oldkey;
    bool failed = readerr || stopped;
    endreadres();
    if (failed) {
        // Nothing half-read: the state is that from before the file.
        saved.restore();
        readfailure();
        return;
    }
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
