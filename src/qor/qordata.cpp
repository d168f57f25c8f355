// qordata.cpp: the user variables with their defaults, data entry over them with its checks
// and corrections, and the status display.
#include "qor/qor.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

#include "gen/ground.h"
#include "gen/minimize.h"
#include "gen/solve2.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

const char* qorversion = "5.72";

TpV ref;  // starts from the defaults of its fields in the table

// Only the first nv entries (clamped to 0..5) are shown by PutData, as v= and as pack = minV /
// vs[i].
double vs[5] = {1, 1, 1, 0, 0};
TpV crit = {1, 1, 1};
// Its magnitude is the iteration limit handed to the solver and its sign says whether MsgSolver
// was set; GetData recomputes it from maxit and msglev after every entry.
int s2maxit = -25;
int oldkey = 99;
int nres = 0;

// ---- Data entry ----------------------------------------------------------------------------

namespace {

double lastsmallprec = HUGE_VAL;  // the last prec reported as below realprec; none yet

}  // namespace

// Each identifier read is matched against every user variable with its bounds, then _CheckData
// runs; the corrections below come after the whole entry, so a value is checked only as it ends
// up.
void GetData() {
    _GetStart();
    do {
        if (_GetId()) {
            for (const VarField& u : uservars)
                if (_GetCmpIn(u.name, varvalue(u), u.lo, u.hi)) setvar(u, _Id.val);
            _CheckData();
        }
    } while (!_GetEnd());

    if (maxit <= 0) {
        MYERROR(1, "qordata", "invalid maxit");
        maxit = 25;
    }
    // Derived only after maxit was corrected, so its magnitude is never zero or negative.
    s2maxit = (msglev & MsgSolver) ? maxit : -maxit;
    gr = std::abs(gr);
    // The negated test also warns on a NaN prec; the warning repeats only for a new value, e.g.
    // entering prec=1e-20 twice warns once, then 1e-21 warns again.
    if (!(prec >= realprec) && prec != lastsmallprec) {
        MYERROR(0, "qordata", "prec=%g < realprec=%g (reoccurence not reported)", prec, realprec);
        lastsmallprec = prec;
    }
    // A NaN eps fails this test too; e.g. with prec=1e-16 eps becomes 1e-8.
    if (!(eps > 0 && eps <= 0.01)) {
        MYERROR(0, "qordata", "eps=%g: replaced by %g", eps, std::sqrt(prec));
        eps = std::sqrt(prec);
    }
    // Zero aspect, like zero q below, is exempt from the range check.
    if (aspect != 0 && !(aspect >= 0.0001 && aspect <= 10000))
        MYERROR(0, "qordata", "aspect=%g is suspicious", aspect);
    if (q != 0 && !(q >= 1e-6 && q <= 1000)) MYERROR(0, "qordata", "q=%g is suspicious", q);
    if (!(std::fabs(qq) <= 1000)) MYERROR(0, "qordata", "qq=%g is suspicious", qq);
    if (predlevel < 2) {
        MYERROR(1, "qordata", "bad predlevel=%d, changed to 3", predlevel);
        predlevel = 3;
    }
    if (predlevel >= 11) MYERROR(0, "qordata", "too slow with predlevel=%d", predlevel);
    globchecks();
    // globchecks runs first, so roots is checked as globchecks left it.
    if (roots >= 4) {
        MYERROR(1, "qordata", "roots=%d too big", roots);
        roots = 2;
    }
    // Zero or negative tvp passes unchanged; a positive value must be 1 or 13.
    if (tvp > 0 && tvp != 1 && tvp != 13) {
        MYERROR(1, "qordata", "invalid tvp");
        tvp = 1;
    }
    checkindices();
}

// Root indices and the history length index arrays and name files: keep them in range.
void checkindices() {
    // The pointers and the names are parallel tables, so one loop reports and resets each root
    // index by name.
    int* fields[] = {&I.x, &I.xx, &I.y, &I.z, &I.w};
    const char* names[] = {"I.x", "I.xx", "I.y", "I.z", "I.w"};
    for (int k = 0; k < 5; k++)
        if (*fields[k] < 0 || *fields[k] > 4) {
            MYERROR(1, "qordata", "%s=%d out of range 0..4, set to 0", names[k], *fields[k]);
            *fields[k] = 0;
        }
    if (history < 0 || history > 59) {
        MYERROR(1, "qordata", "history=%d out of range 0..59, set to 3", history);
        history = 3;
    }
    // Unlike the checks above, an out-of-range nv is reset without a message.
    if (nv < 0 || nv > 5) nv = 0;
}

// ---- Status display ------------------------------------------------------------------------

const char* diagraminfo(int flag) {
    // Static buffer: each call overwrites the text returned by the previous one.
    static char text[48];
    static const char* kinds[] = {":T:x", ":p:x", ":p:T", ":GPD"};
    if (diagram < 0 || diagram > 3) {
        MYERROR(1, "qordata", "invalid diagram");
        diagram = 3;
    }
    // Only flag nonzero with diagram 3 names the two solvers; PutData passes 0 and skips the
    // leading colon by adding 1 to the pointer.
    if (flag && diagram == 3)
        snprintf(text, sizeof text, ":%s:%s", solveinfo(solve), solveinfo(trace));
    else
        snprintf(text, sizeof text, "%s", kinds[diagram]);
    return text;
}

void prtparm(FILE* stream) {
    const char* fmt = "%5s=%-13.6g %5s=%-13.6g %5s=%-13.6g %5s=%-13.6g";
    // The screen output takes two plain lines, while a file gets gcomment before each line so the
    // block reads as a comment there.
    if (stream == out) {
        prt(fmt, "s1", s1, "s2", s2, "epsX", epsX, "body1", (double)body1);
        prt(fmt, "a1", a1, "a2", a2, "aX", aX, "body2", (double)body2);
        return;
    }
    fprintf(stream, "%s ", gcomment);
    fprintf(stream, fmt, "s1", s1, "s2", s2, "epsX", epsX, "body1", (double)body1);
    fprintf(stream, "\n%s ", gcomment);
    fprintf(stream, fmt, "a1", a1, "a2", a2, "aX", aX, "body2", (double)body2);
    fputc('\n', stream);
}

void PutData() {
    color(11);
    if (msglev & MsgDataHelp)
        prt("=== data help: ?  QOR help: key=99;  start GUI: key=0;  exit QOR: key=-99; ====");
    // The system name is userfile cut at its last dot, e.g. "mix.sys" shows as "mix".
    char sysname[sizeof userfile];
    snprintf(sysname, sizeof sysname, "%s", userfile);
    if (char* dot = strrchr(sysname, '.')) *dot = 0;
    int n0 = prt_("=== %s + %s === V%s (%s) PRECISION=%d === %s ", bodyinfo[0], bodyinfo[1],
                  qorversion, sysname, 1, resfile ? resfile : "");
    // Pads the heading with '=' up to 79 columns after the n0 characters already printed.
    putline('=', 79 - n0);
    if (msglev & MsgModel) {
        color(15);
        prtparm(out);
    }
    // minV is refreshed on every call, even when the units block below is not printed.
    minV = minimumV(T, x) / crit.V;
    if (msglev & MsgUnits) {
        color(11);
        prt_(_putformat, "Eps.sq", Eps.sq);
        prt(_putformat, "maxpack", maxpack);
        prt_(_putformat, "msglev", (double)msglev);
        prt(_putformat, "minT", minT);
        prt_(_putformat, "crit.p", crit.p);
        prt_(_putformat, "crit.T", crit.T);
        prt(_putformat, "crit.V", crit.V);
        int nshow = nv < 0 ? 0 : nv > 5 ? 5 : nv;
        prt_("   v=");
        for (int i = 0; i < nshow; i++) prt_("%.15g ", vs[i]);
        prt_("\npack=");
        for (int i = 0; i < nshow; i++) prt_("%.15g ", minV / vs[i]);
        // Compressibility factor from the reduced p, V, T scaled back by the critical values;
        // skipped when T is not positive so nothing is divided by zero.
        if (T > 0) prt_("Z=%.15g", (p * crit.p) * (V * crit.V) / (T * crit.T));
        prt("\nmaxrho(T,x)=%.15g minV(x)=%.15g", 1 / minV, minV);
    }
    if (msglev & MsgSettings) {
        color(14);
        prt("maxit=%d -- eps=%.3g -- prec=%.3g -- deps=%.3g -- deps2=%.3g -- dx=%.3g", maxit, eps,
            prec, deps, deps2, dx);
        if (bump < 0) {
            color(12);
            prt_("!");
        }
        prt("       pexp=%-8.4gipred=%-7.5g bump=%-8dminpar=%d", pexp, ipred, bump, minpar);
        color(14);
        prt("     solve2=%d (%s)  minkey=%d (%s)", solve2, Solve2Name(solve2), minkey,
            MinimizeName(minkey));
        if (stable != 1 || sort != 1) {
            color(12);
            prt_("!");
        }
        prt("       sort=%-7dstable=%-7dorder=%-9droots=%-12dpn=%d", sort, stable, order, roots,
            pn);
        color(red ? 11 : 9);
        prt("        red=%-11dgr=%-8dnres=%-9d allv=%-7dhistory=%d", red, gr, nres, allv, history);
    }
    color(15);
    prt_("  p=%-13.6g x0=%-13.6g  x=%-12.6g[%d/%d]       q=", p, x0, x, I.x, I.xx);
    // A q within 1e-6 of 1 is shown as its deviation, e.g. q=1.0000002 prints "1+2e-07", so the
    // tiny offset is not rounded away.
    if (q == 1)
        prt("1");
    else if (std::fabs(q - 1) >= 1e-6)
        prt("%.10g", q);
    else
        prt("1%+.4g", q - 1);
    prt("  V=%-13.6g x1=%-13.6g  y=%-12.6g[%d]        qq=%-13.6g", V, x1, y, I.y, qq);
    prt("  T=%-13.6g  n=%-13d  z=%-12.6g[%d]   line=%d  pred=%d", T, n, z, I.z, pline, pred);
    // w appears only while it lies in 0..1; otherwise its line is left out.
    if (w >= 0 && w <= 1) prt("%37s=%-12.6g[%d]", "w", w, I.w);
    color(10);
    int n1 = prt_("key=%d  res=%d  tvp=%d  forT=%d  solve=%d (%s)  trace=%d (%s)  diagram=%d (%s)",
                  key, res, tvp, forT, solve, solveinfo(solve), trace, solveinfo(trace), diagram,
                  diagraminfo(0) + 1);
    putline(' ', n1 < 79 ? -(79 - n1) : 0);
    prtc('\n');
    color(15);
}
