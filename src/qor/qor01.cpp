// The G(x) explorer: the Gibbs energy (key 0) or its composition derivative (key 1) of every
// volume root against x at fixed p and T. Markers with tangents show common tangents, the
// panel launches the next computation, and the picture is refined between key presses.
#include "qor/qor01.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gen/diff.h"
#include "gen/draw.h"
#include "gen/drawplus.h"
#include "gen/dumpscr.h"
#include "gen/ground.h"
#include "gen/printplot.h"
#include "qor/qor.h"
#include "qor/qorap.h"
#include "qor/qorfunc.h"
#include "qor/qorglob.h"
#include "qor/qorgui.h"
#include "qor/qorimg.h"
#include "qor/qorpt.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

int tangent = 1;
int drawlevel = 0;
int writemode = 0;
int graphmode = 9;
int rootcolor[5] = {14, 11, 13, 10, 12};
Picture01 pic = {0, 0, 1, 0, 1, 0, 1, 0.5, 1.0, 0, 1};

namespace {

double* P01 = &p;  // the pressure and temperature the explorer works at
double* T01 = &T;
int suppresstangent = 0;    // keys waiting: tangents are not recomputed
char oldch[8] = "       ";  // the last seven hot keys
double hderiv = 1e-5;       // relative step of the explorer's own central difference
const int MAXAREAS = 100;   // click areas: the key menu needs more than the panels
const int MAXN = 10000;     // most intervals of a curve
bool rememberrange = true;  // the next computed range is the one Enter and leaving restore

// What the tangent of a marker was drawn from, so that xor drawing can erase it.
struct TangentLine {
    double a, G, dG;
    int ok;
};
TangentLine tangents[4];

int letterindex(int letter) {
    switch (letter) {
    case 'x': return 0;
    case 'y': return 1;
    case 'z': return 2;
    default: return 3;
    }
}

// A world point drawn only inside the plot area.
void plotpoint(double s, double v) {
    if (!std::isfinite(v)) return;
    int px = SX(s), py = SY(v);
    if (px < wx0 || px > wx1 || py < wy0 || py > wy1) return;
    point(s, v, 239);
}

}  // namespace

int keywaiting() {
    Imworking(-1);  // kbhit must not sleep on the event queue: the explorer waits itself
    return mouseon ? mykbhit() : kbhit();
}

int waitkey() {
    while (!keywaiting() && windowopen()) {
        testsig();
        waitinput(100);
    }
    return mykey();
}

int* Iaddr(int letter) {
    switch (letter) {
    case 'x': return &I.x;
    case 'y': return &I.y;
    case 'z': return &I.z;
    default: return &I.w;
    }
}

void refreshtoggles() {
    // the marker size comes from an image too: it sizes the loops that paint a marker
    if (grstat.dot < 0) grstat.dot = 0;
    if (grstat.dot > 2) grstat.dot = 2;
    pointsize = 0.8 * grstat.dot;
    sortg = sort;
    setEps();
}

int curvepoint(double s, double v[5]) {
    double G[5], V[5];
    if (key == 1) {
        ViewPolicy use;
        double dG[5];
        int m = alldGdpTx(dG, G, V, *P01, *T01, s, 2);
        for (int i = 0; i < m; i++) v[i] = dG[i];
        return m;
    }
    int m = allG(G, V, *P01, *T01, s);
    for (int i = 0; i < m; i++) v[i] = G[i] - pic.gslope * s;
    return m;
}

namespace {

// Orders and clips the range; 0..1 when it is empty.
void cliprange() {
    if (!(x0 == x0)) x0 = 0;
    if (!(x1 == x1)) x1 = 1;
    if (x0 > x1) {
        double t = x0;
        x0 = x1;
        x1 = t;
    }
    if (x0 < 0) x0 = 0;
    if (x1 > 1) x1 = 1;
    if (x0 > 1) x0 = 1;
    if (x1 < 0) x1 = 0;
    if (x0 == x1) x0 = 0, x1 = 1;
    // zooming in and out again leaves rounding noise at the pure species
    double tiny = 1e-12 * (x1 - x0);
    if (x0 < tiny) x0 = 0;
    if (x1 > 1 - tiny) x1 = 1;
}

// One point of the text file: its roots as pairs of x and value.
void writepoint(FILE* gnu, int i, double s, const double* v, int m, double first, double d) {
    fprintf(stderr, "%d\r", i);
    for (int k = 0; k < m; k++) {
        double val = v[k];
        if (sort == 3) {
            double scale = std::fabs(d) / m;
            val = (val - first) / (scale > 1e-15 ? scale : 1e-15);
        }
        fprintf(gnu, "%20.12g %22.14g", s, val);
        if (sort == 1) fputc('\n', gnu);
        if (sort >= 2) break;
    }
    if (sort != 1) fputc('\n', gnu);
}

}  // namespace

int computecurve(double* vals, unsigned char* nroots, FILE* gnu) {
    refreshtoggles();
    cliprange();
    if (rememberrange) {
        pic.rx0 = x0;
        pic.rx1 = x1;
        rememberrange = false;
    }
    if (!(grstat.step >= 1)) grstat.step = 1.001;  // also a step that is not a number
    if (grstat.step > 1000) grstat.step = 1000;
    pushhistory(0);
    sortg = 1;
    if (key == 1) {
        if (x0 <= 0) x0 = Eps.sq;
        if (x1 >= 1) x1 = 1 - Eps.sq;
    } else if (zoom == 0) {
        double G0[5], G1[5], V[5];
        int m0 = allG(G0, V, *P01, *T01, x0), m1 = allG(G1, V, *P01, *T01, x1);
        if (m0 > 0 && m1 > 0 && x1 > x0) pic.gslope = (G1[0] - G0[0]) / (x1 - x0);
    } else if (zoom < 0) {
        pic.gslope = 0;
    }
    sortg = sort;
    if (zoom < 2) {
        pic.gmin = 9e99;
        pic.gmax = -9e99;
    } else {
        pic.gmin = pic.Gmin;
        pic.gmax = pic.Gmax;
    }
    int good = 0;
    double first = 0, d = 0;
    for (int i = 0; i <= n; i++) {
        double s = i == n ? x1 : x0 + i * (x1 - x0) / n;
        double v[5];
        int m = curvepoint(s, v);
        if (nroots) nroots[i] = (unsigned char)(m > 0 ? m : 0);
        if (m <= 0) {
            if (vals) vals[i] = 0;
            continue;
        }
        if (vals) vals[i] = v[0];
        if (i == 0) first = v[0];
        if (i == 1) d = v[0] - first;
        good++;
        if (zoom < 2) {
            int top = sort < 1 ? m : 1;
            for (int k = 0; k < top; k++) {
                if (!std::isfinite(v[k])) continue;
                if (v[k] < pic.gmin) pic.gmin = v[k];
                if (v[k] > pic.gmax) pic.gmax = v[k];
            }
        }
        if (gnu) {
            // the scaled form needs the step between the first two points
            if (sort == 3 && i == 0) {
                double v1[5];
                double s1 = n > 0 ? x0 + (x1 - x0) / n : x1;
                if (curvepoint(s1, v1) > 0) d = v1[0] - first;
            }
            writepoint(gnu, i, s, v, m, first, d);
        }
        if (testsig()) break;
    }
    if (!(pic.gmax >= pic.gmin)) pic.gmin = pic.gmax = 0;
    pic.dg = pic.gmax - pic.gmin;
    if (good < 2)
        MYERROR(1, "qor01", "EOS not solved for enough points");
    else if (good < n + 1)
        snprintf(qor01info, sizeof qor01info, "%cEOS failed", 4);
    return good;
}

void startmygraphics() {
    // room for the key menu: a button for each of the 84 cells of the key table
    if (!startgraphics(graphmode, MAXAREAS)) JMPERROR("qor01", "cannot start graphics, using gr=0");
}

void attentions() {
    int y = 11 * butt.lineh + 44;
    setwritemode(0);
    setfillstyle(1, qq < 1 || qq > 1.5 ? 12 : 8);
    bar(43, y, 46, y + 5);
    bar(43, y + 7, 46, y + 8);
}

void endpanel() {
    int y0 = butt.y, xx = butt.x;
    butt.x = 2;
    butt.y = x_ysize - 3 * butt.lineh + 2;
    butt.type = AREA_BUTTON;
    createbutton("YIx:", 0);
    int at = butt.right + 4;
    for (int i = 0; i < 5; i++) {
        char digit[2] = {(char)('0' + i), 0};
        setcolor(rootcolor[i]);
        outtextxy(at + 9 * i, butt.y + 1, digit);
    }
    butt.y = y0;
    butt.x = xx;
}

void drawhotkey(int k) {
    static const char hot[] = "2C43aA@vceEBkKUiTtPpGg^jJIOqQsolY";
    if (k > 0 && k < 128 && strchr(hot, k)) {
        memmove(oldch, oldch + 1, 6);
        oldch[6] = (char)k;
    }
    setwritemode(0);
    setfillstyle(1, 0);
    bar(0, 0, 56, 7);
    setcolor(12);
    int sj = yjust;
    yjust = 2;
    outtextxy(0, 0, oldch);
    yjust = sj;
}

void xyzline(double a, int letter, int again) {
    double tol = 1e-9 * (x1 - x0);  // a range end shown after rounding noise of zooming
    bool inside = a >= x0 - tol && a <= x1 + tol && std::isfinite(a);
    if (!inside) {
        if (drawlevel == 0) {
            butt.type = AREA_SILENT;
            registerclickarea(32000, 0, 32002, x_ysize - 30, letter);
            butt.type = AREA_BUTTON;
        }
        return;
    }
    int col = SX(a);
    if (drawlevel == 0) {
        butt.type = AREA_SILENT;
        registerclickarea(col - 1, 0, col + 1, x_ysize - 30, letter);
        butt.type = AREA_BUTTON;
    }
    line(col, 0, col, x_ysize - 31);
    char text[2] = {(char)letter, 0};
    outtextxy(col - 3, x_ysize - 30, text);
    if (!tangent || !strchr("xyzw", letter) || !(a > 0 && a < 1)) return;
    TangentLine& t = tangents[letterindex(letter)];
    if (!again) {
        t.ok = 0;
        if (suppresstangent) return;
        double dG[5], G[5], V[5];
        int m;
        {
            ViewPolicy use;
            m = alldGdpTx(dG, G, V, *P01, *T01, a, 2);
        }
        int idx = *Iaddr(letter);
        if (idx < 0 || idx >= m) return;
        t = {a, G[idx], dG[idx], 1};
    }
    if (!t.ok || t.a != a) return;
    if (key == 1) {
        if (!std::isfinite(t.dG)) return;
        lline(x0, t.dG, x1, t.dG);
        return;
    }
    // in the tilted picture; cut where the line leaves the bottom of the scale
    auto value = [&t](double s) { return (s - t.a) * t.dG + t.G - s * pic.gslope; };
    double s0 = x0, s1 = x1, v0 = value(s0), v1 = value(s1);
    if (!std::isfinite(v0) || !std::isfinite(v1)) return;
    if (v0 < pic.gminm && v1 < pic.gminm) return;
    if (v0 < pic.gminm) s0 = s0 + (s1 - s0) * (pic.gminm - v0) / (v1 - v0);
    if (v1 < pic.gminm) s1 = s0 + (s1 - s0) * (pic.gminm - value(s0)) / (v1 - value(s0));
    lline(s0, value(s0), s1, value(s1));
}

namespace {

// Where the background refinement stands: a picture file of the screen draws the same samples
// again from the phase they started at.
struct Phase {
    double xgold;  // pic.xgold
    int rotate;    // the root drawn first at the next sample
};
int rotate = 0;
Phase refinefrom = {0.5, 0};  // the phase when the screen was last drawn
long refined = 0;             // samples drawn since

void showvalue(double v, bool* pending, double* pendingvalue) {
    *pending = true;
    *pendingvalue = v;
    infostep(v);
}

// The picture: plot frame, grid, markers, the first root's points and the panel.
void drawscreen(const std::vector<double>& vals, const std::vector<unsigned char>& nr) {
    startmygraphics();
    butt.gap = (x_xsize - 171) / 50;
    if (butt.gap > 18) butt.gap = 18;
    butt.lineh = (x_ysize - 65) / 23;
    if (butt.lineh > 24) butt.lineh = 24;
    setwritemode(0);
    writemode = 0;
    pic.Gmin = pic.gmin;
    pic.Gmax = pic.gmax;
    butt.n = 0;
    drawlevel = 0;
    butt.rightkey = 13;
    butt.first = 0;
    lwindow(96, x_xsize - 5, 8, x_ysize - 31);
    if (pic.dg <= 0) pic.gmax += 1;
    pic.dg = pic.gmax - pic.gmin;
    pic.gminm = pic.gmin - (0.2 / n + 0.01) * pic.dg;
    scale(x0, x1, pic.gminm, pic.gmax);
    if (key == 0) pic.gminm -= pic.dg * 12 / (x_ysize - 1);
    setcolor(12);
    xyzline(x, 'x', 0);
    xyzline(y, 'y', 0);
    xyzline(z, 'z', 0);
    xyzline(w, 'w', 0);
    int t = tangent;
    tangent = 0;
    setcolor(13);
    xyzline(pic.rx0, '0', 0);
    xyzline(pic.rx1, '1', 0);
    tangent = t;
    if (grstat.lbl) {
        if (key == 1) {
            setcolor(grstat.lbl == 2 ? 7 : 8);
            for (int i = 0; i <= 20; i++) {
                double g = pic.gmin + i * (pic.gmax - pic.gmin) / 20;
                lline(x0, g, x1, g);
            }
        }
        makegrid(grstat.lbl, 3, 1, x0, x1, pic.gmin, pic.gmax, 0);
    }
    setcolor(rootcolor[0]);
    for (int i = 0; i <= n; i++)
        if (nr[i]) plotpoint(i == n ? x1 : x0 + i * (x1 - x0) / n, vals[i]);
    info0(q == 1 && !pred && !pline ? "BBOL" : "EEOL");
    drawhotkey(128);
    refinefrom = {pic.xgold, rotate};
    refined = 0;
}

// The next sample of the background refinement: its composition and the values of its roots
// (their number; 0 when there are none).
int nextsample(double* at, double v[5]) {
    pic.xgold += 0.6180339887498948;
    if (pic.xgold >= 1) pic.xgold -= 1;
    double c = std::cos(M_PI * pic.xgold);
    double s = *at = x0 + (x1 - x0) * c * c;
    if (key == 1 && order == 0) {
        double d = hderiv * s * (1 - s);
        if (!(d > 0)) return 0;
        double Gs[3][5], V[5];
        int mm = allG(Gs[0], V, *P01, *T01, s - d), mp = allG(Gs[2], V, *P01, *T01, s + d);
        if (mp != mm) return 0;
        const Stencil& st = *centralStencil(1, 2);
        for (int k = 0; k < mp; k++) {
            double f[3] = {Gs[0][k], 0, Gs[2][k]};
            v[k] = applyStencil(st, f, d);
        }
        return mp;
    }
    if (key == 1 && !(s > 0 && s < 1)) return 0;
    return curvepoint(s, v);
}

// One more sample of the background refinement, every root in its colour.
void refineone() {
    refined++;
    double s, v[5];
    int m = nextsample(&s, v);
    if (m <= 0) return;
    rotate = (rotate + 1) % 5;
    setwritemode(0);
    for (int j = 0; j < m; j++) {
        int k = (j + rotate) % m;
        setcolor(rootcolor[k < 5 ? k : 4]);
        plotpoint(s, v[k]);
    }
}

// The screen once more, into the open picture file: as drawscreen draws it, with the pending
// value, then the given number of refinement samples from the phase from. The window's state
// (its refinement under way included) is left as it was.
void drawintofile(const std::vector<double>& vals, const std::vector<unsigned char>& nr,
                  bool pending, double pendingvalue, Phase from, long samples) {
    Phase now = {pic.xgold, rotate}, start = refinefrom;
    long done = refined;
    drawscreen(vals, nr);
    if (pending) infostep(pendingvalue);
    pic.xgold = from.xgold, rotate = from.rotate;
    for (long i = 0; i < samples && !testsig(); i++) refineone();
    pic.xgold = now.xgold, rotate = now.rotate;
    refinefrom = start, refined = done;
}

// The picture for print, into the open picture file: the curve of every root in its colour,
// from the computed points and the given number of refinement samples from the phase from,
// with the axes, their titles and a legend of the roots; neither the panel nor the markers.
// false when the picture has no room for the plot.
bool drawforprint(const std::vector<double>& vals, const std::vector<unsigned char>& nr, Phase from,
                  long samples) {
    struct Sample {
        double s, v;
        int root;
    };
    std::vector<Sample> all;
    for (int i = 0; i <= n; i++)
        if (nr[i] && std::isfinite(vals[i]))
            all.push_back({i == n ? x1 : x0 + i * (x1 - x0) / n, vals[i], 0});
    Phase now = {pic.xgold, rotate};
    pic.xgold = from.xgold;
    for (long i = 0; i < samples && !testsig(); i++) {
        double s, v[5];
        int m = nextsample(&s, v);
        for (int k = 0; k < m && k < 5; k++)
            if (std::isfinite(v[k])) all.push_back({s, v[k], k});
    }
    pic.xgold = now.xgold, rotate = now.rotate;
    if (all.empty()) return true;
    double lo = all[0].v, hi = lo;
    int roots = 0;
    for (const Sample& a : all) {
        lo = std::min(lo, a.v), hi = std::max(hi, a.v);
        roots = std::max(roots, a.root + 1);
    }
    const double fs = printfontsize(), dot = 0.6 * printlinewidth();
    std::string ytitle = key == 1   ? "dG/dx (model units)"
                         : zoom < 0 ? "G (model units)"
                                    : "G tilted by the chord (model units)";
    PrintPlot plot{x0, x1, lo, hi, "x (mole fraction of species 1)", ytitle, {}, dot + 1};
    for (int k = 0; k < roots; k++)
        plot.legend.push_back({rootcolor[k], 239, 0.25 * fs, 0, "root " + std::to_string(k)});
    // The window goes on refining in its own scale after a dump.
    int view[4] = {wx0, wx1, wy0, wy1};
    Scaling saved = scaling;
    bool room = printframe(&plot);
    if (room) {
        double size = pointsize;
        pointsize = dot;
        for (const Sample& a : all) {
            setcolor(rootcolor[a.root]);
            point(a.s, a.v, 239);
        }
        pointsize = size;
        printframeend();
    }
    lwindow(view[0], view[1], view[2], view[3]);
    scaling = saved;
    return room;
}

// Key "@" and 's', 'f' or 'n' in the window: the picture on the screen, its refinement so far
// included, into a picture file; the window stays as it is.
void dumpfile(const char* name, const std::vector<double>& vals,
              const std::vector<unsigned char>& nr, bool pending, double pendingvalue) {
    if (startfile(name, x_xsize, x_ysize)) {
        fprintf(stderr, "%s\n", filedrawerror);
        return;
    }
    fprintf(stderr, "dumping %s file \"%s\"\n", fileformat(name), name);
    try {
        if (fileprint() && !drawforprint(vals, nr, refinefrom, refined)) {
            abortfile();
            fprintf(stderr, "no room for a plot in %dx%d\n", x_xsize, x_ysize);
            return;
        }
        if (!fileprint()) drawintofile(vals, nr, pending, pendingvalue, refinefrom, refined);
    } catch (...) {
        abortfile();
        throw;
    }
    if (endfile()) fprintf(stderr, "%s\n", filedrawerror);
}

// Without a window (batch mode, no display) the picture is drawn once into the file that
// picturename names, at the size of the window, with a fixed number of refinement samples so
// that every root shows as a curve; nothing waits for a key.
void picturefile() {
    std::string name = picturename(key == 1 ? "_dGdx.png" : "_Gx.png");
    WindowGeometry g = windowgeometry(xwindowhints.geometry, 8192, 8192);
    int np = (n > 200 ? n : 200) + 1;
    std::vector<double> vals((size_t)np, 0.0);
    std::vector<unsigned char> nr((size_t)np, 0);
    if (computecurve(vals.data(), nr.data(), nullptr) < 2) return;
    if (startfile(name.c_str(), g.width, g.height)) {
        MYERROR(1, "qor01", "%s", filedrawerror);
        return;
    }
    // A picture for a paper needs numbers on its axes: style 0 (none) becomes 1.
    int lbl = grstat.lbl;
    if (!grstat.lbl) grstat.lbl = 1;
    bool room = true;
    try {
        if (fileprint())
            room = drawforprint(vals, nr, Phase{pic.xgold, rotate}, 8L * g.width);
        else
            drawintofile(vals, nr, false, 0, Phase{pic.xgold, rotate}, 8L * g.width);
    } catch (...) {
        grstat.lbl = lbl;
        abortfile();
        throw;
    }
    grstat.lbl = lbl;
    if (!room) {
        abortfile();
        MYERROR(1, "qor01", "no room for a plot with its text in %dx%d (-g sets the size)", g.width,
                g.height);
        return;
    }
    if (endfile()) {
        MYERROR(1, "qor01", "%s", filedrawerror);
        return;
    }
    prt("%s drawn into \"%s\"", key == 1 ? "dG/dx" : "G(x)", name.c_str());
}

// Rubber band from the click point: the rectangle while the left button is held.
void rubberband(bool* recompute) {
    int sx = clickx, sy = clicky;
    if (sx <= 0 && sy <= 0) sx = New.x, sy = New.y;
    int ex = sx, ey = sy;
    setwritemode(1);
    setcolor(15);
    rectangle(sx, sy, ex, ey);
    bool label = false;
    for (int guard = 0; guard < 1000000 && windowopen(); guard++) {
        if (getButton(1)) break;  // released
        int mx = getMouseX(), my = getMouseY();
        if (mx != ex || my != ey) {
            rectangle(sx, sy, ex, ey);
            ex = mx, ey = my;
            rectangle(sx, sy, ex, ey);
            bool big = std::abs(ex - sx) >= 2 && std::abs(ey - sy) >= 2;
            if (big != label || big) {
                setwritemode(0);
                setfillstyle(1, big ? 6 : 0);
                bar(0, 0, 60, 8);
                if (big) {
                    setcolor(15);
                    outtextxy(2, 0, ey > sy ? "rescale" : "zoom to");
                }
                setwritemode(1);
                setcolor(15);
                label = big;
            }
        }
        hit(1);
    }
    rectangle(sx, sy, ex, ey);
    setwritemode(0);
    keybufptr = 0;
    if (std::abs(ex - sx) < 2 || std::abs(ey - sy) < 2) return;
    double a = iSX(sx < ex ? sx : ex), b = iSX(sx < ex ? ex : sx);
    x0 = a, x1 = b;
    if (ey < sy - 1) {
        zoom = 2;
        pic.Gmin = iSY(sy > ey ? sy : ey);
        pic.Gmax = iSY(sy > ey ? ey : sy);
    }
    *recompute = true;
}

// Keeps the width of a shifted range while one end stops at 0 or 1.
void shiftrange(double by) {
    double wdt = x1 - x0;
    x0 += by;
    x1 += by;
    if (x0 < 0) x0 = 0, x1 = wdt;
    if (x1 > 1) x1 = 1, x0 = 1 - wdt;
    if (x0 < 0) x0 = 0;
}

// The help pages of the current screen from the help file.
void helppages() {
    butt.n = 0;
    FILE* f = openext("k99");
    if (!f) return;
    const char* want = drawlevel ? "@1" : "@0";
    char line[256];
    bool found = false;
    while (fgets(line, sizeof line, f))
        if (!strncmp(line, want, 2) && (line[2] == '\n' || line[2] == '\r' || !line[2])) {
            found = true;
            break;
        }
    auto clear = [] {
        setwritemode(0);
        setfillstyle(1, 15);
        bar(91, 9, x_xsize - 1, x_ysize - 21);
    };
    clear();
    int y0 = 11, row = y0;
    bool quit = false;
    while (found && !quit && fgets(line, sizeof line, f)) {
        line[strcspn(line, "\r\n")] = 0;
        if (line[0] == '@' && (unsigned char)line[1] >= 50) break;
        if (line[0] == '@' && line[1] > ' ') {
            setcolor(13);
            outtextxy(93, row, "... Esc=quit, any other key=next page");
            if (waitkey() == 27) quit = true;
            clear();
            row = y0;
            continue;
        }
        setcolor(0);
        outtextxy(93, row, line);
        row += 12;
        if (row > x_ysize - 45) {
            setcolor(13);
            outtextxy(93, row, "... Esc=quit, any other key=next page");
            if (waitkey() == 27) quit = true;
            clear();
            row = y0;
        }
    }
    fclose(f);
    if (!quit) {
        setcolor(13);
        outtextxy(93, row, "... Press any key or mouse button to redraw graphics");
        waitkey();
    }
}

}  // namespace

void help01() { helppages(); }

namespace {

// A marker is moved with keys, clicks and the fine-move wheel. Returns 0 back to the main
// screen, 1 to recompute, -99 to leave the explorer.
int movemarker(int letter) {
    bool horizontal = letter == 'm' || letter == 'M';
    double* obj;
    switch (letter) {
    case 'x': obj = &x; break;
    case 'y': obj = &y; break;
    case 'z': obj = &z; break;
    case 'w': obj = &w; break;
    case '0': obj = &pic.rx0; break;
    case '1': obj = &pic.rx1; break;
    case 'm': obj = &pic.Gmin; break;
    default: obj = &pic.Gmax; break;
    }
    drawlevel = 1;
    butt.rightkey = 27;
    butt.first = 6;
    int colour = strchr("01mM", letter) ? 15 : 14;
    double a = horizontal ? 1 / std::fabs(scaling.ky) : 1 / scaling.kx;
    double fine = a, coarse = 16 * a;
    bool withtangent = key == 0 && strchr("xyzw", letter);
    info1(letter);
    infostep(*obj);
    auto show = [&](int again) {
        setwritemode(1);
        writemode = 1;
        setcolor(colour);
        if (horizontal) {
            int row = SY(*obj);
            line(91, row, x_xsize - 5, row);
        } else {
            int s = tangent;
            if (!withtangent) tangent = 0;
            xyzline(*obj, letter, again);
            tangent = s;
        }
        setwritemode(0);
        writemode = 0;
    };
    int result = 0;
    for (int steps = 0;; steps++) {
        if (!horizontal) {
            if (*obj < x0) *obj = x0;
            if (*obj > x1) *obj = x1;
        }
        show(0);
        int k = waitkey();
        show(1);
        double lo = horizontal ? pic.gminm : x0, hi = horizontal ? pic.gmax : x1;
        bool done = false;
        switch (k) {
        case 3: result = -99, done = true; break;
        case 4:
            if (mouseon) *obj = horizontal ? iSY(New.y) : iSX(New.x);
            break;
        case 5:
            if (mouseon) *obj += 2 * fine * butt.wheel;
            break;
        case 13:
        case 'R':
            x0 = pic.rx0, x1 = pic.rx1;
            result = 1, done = true;
            break;
        case 27:
        case KEY_REDRAW:
        case 'e':
            if (!horizontal) reregisterxyz(SX(*obj), letter);
            result = 0, done = true;
            break;
        case '*':
        case '+':
        case 'J':
        case 'S':
            if (fine < coarse) fine *= 2;
            infostep(fine / a);
            break;
        case '-':
        case '/':
        case 'j':
        case 's':
            fine /= 2;
            infostep(fine / a);
            break;
        case '2':
        case '4':
        case 208: *obj -= fine; break;
        case '6':
        case '8':
        case 200: *obj += fine; break;
        case '[':
        case 203:
        case 209: *obj -= coarse; break;
        case ']':
        case 205:
        case 201: *obj += coarse; break;
        case 199: *obj = lo; break;
        case 207: *obj = hi; break;
        case '0':
        case '1':
            if (!horizontal) {
                *obj = k - '0';
                if (k == '0')
                    pic.rx0 = 0;
                else
                    pic.rx1 = 1;
                x0 = pic.rx0, x1 = pic.rx1;
                result = 1, done = true;
            }
            break;
        case 'd':
            if (!horizontal) {
                *obj = 2;
                result = 1, done = true;
            }
            break;
        case '?':
        case 'H':
        case 'h':
            help01();
            result = 1, done = true;
            break;
        case 'I':
            if (letter == 'x') toggle('I');
            break;
        case 'i': toggle('i'); break;
        case 't': toggle('t'); break;
        case 'z':
        case 'r': {
            double rw = pic.rx1 - pic.rx0, wdt = x1 - x0;
            if (k == 'z') {
                double gw = pic.Gmax - pic.Gmin;
                if (gw > 0) {
                    double lo2 = pic.gmin - (pic.Gmin - pic.gmin) * pic.dg / gw;
                    double hi2 = pic.gmax + (pic.gmax - pic.Gmax) * pic.dg / gw;
                    zoom = 2;
                    pic.Gmin = lo2, pic.Gmax = hi2;
                }
            }
            if (rw > 0) {
                double n0 = x0 - (pic.rx0 - x0) * wdt / rw, n1 = x1 + (x1 - pic.rx1) * wdt / rw;
                x0 = n0, x1 = n1;
            }
            result = 1, done = true;
            break;
        }
        case 'Z':
            if (pic.Gmin < pic.Gmax) zoom = 2;
            x0 = pic.rx0, x1 = pic.rx1;
            result = 1, done = true;
            break;
        default: break;
        }
        if (!std::isfinite(*obj)) *obj = horizontal ? pic.gmin : x0;
        if (k != 't') infostep(*obj);
        suppresstangent = mybufpos;
        if (done) break;
    }
    suppresstangent = 0;
    drawlevel = 0;
    setwritemode(0);
    return result;
}

}  // namespace

int qor01(double* pp, double* TT, int code) {
    P01 = pp;
    T01 = TT;
    rememberrange = true;
    // However the explorer is left (a long jump included), the range is the one it showed first.
    pic.rx0 = x0, pic.rx1 = x1;
    struct RestoreRange {
        ~RestoreRange() { x0 = pic.rx0, x1 = pic.rx1; }
    } restorerange;
    if (key != 1) key = 0;
    if (n < 2) {
        MYERROR(0, "qor01", "n<2, changed to 25");
        n = 25;
    }
    // n sizes the working storage: a mistyped huge value must not exhaust the memory
    if (n > MAXN) {
        MYERROR(0, "qor01", "n>%d, changed to %d", MAXN, MAXN);
        n = MAXN;
    }
    setEps();
    hderiv = std::cbrt(prec);
    double* par = tosolve(code);
    const char* parname = solveinfo(code);
    double par0 = par ? *par : 0;
    if (gr < 1) {
        FILE* gnu = fopen("gnu", "w");
        if (!gnu) {
            MYERROR(1, "qor01", "open gnu");
            return 0;
        }
        computecurve(nullptr, nullptr, gnu);
        fclose(gnu);
        prt("gnu written");
        return 0;
    }
    // Nobody looks at a window in a batch run; without a display the picture goes to a file too.
    if (batchmode || !startgraphics(graphmode, MAXAREAS)) {
        if (!batchmode) prt("cannot start graphics, using gr=0");
        picturefile();
        return 0;
    }
    std::vector<double> vals;
    std::vector<unsigned char> nr;
    bool recompute = true, redraw = true, pending = false;
    double pendingvalue = 0;
    int result = 0;
    for (;;) {
        if (recompute) {
            int np = (n > 200 ? n : 200) + 1;
            vals.assign((size_t)np, 0.0);
            nr.assign((size_t)np, 0);
            sig = 0;
            computecurve(vals.data(), nr.data(), nullptr);
            recompute = false;
            redraw = true;
        }
        if (redraw) {
            drawscreen(vals, nr);
            if (pending) infostep(pendingvalue);
            redraw = false;
        }
        // Refine the picture until a key arrives, for as long as the drawing layer counts as
        // busy; an interrupt is answered at once and stops the refinement.
        auto clock = [] {
            return std::chrono::duration<double>(
                       std::chrono::steady_clock::now().time_since_epoch())
                .count();
        };
        double until = clock() + (worktime0 > 0 ? worktime0 : 3);
        while (!sig && !keywaiting() && windowopen()) {
            if (testsig() || clock() > until) break;
            refineone();
        }
        int k = waitkey();
        drawhotkey(k);
        bool leave = false;
        double wdt = x1 - x0;
        auto leavewith = [&](int r) {
            result = r;
            leave = true;
        };
        switch (k) {
        case 3: leavewith(-99); break;
        case 27: leavewith(0); break;
        case KEY_REDRAW: redraw = true; break;
        case 4:
            if (mouseon) rubberband(&recompute);
            break;
        case 5:
            if (mouseon) {
                shiftrange(butt.wheel * wdt);
                recompute = true;
            }
            break;
        case 6:
            if (mouseon) {
                double c = (x0 + x1) / 2, hw = wdt * std::exp(-1.39 * butt.wheel) / 2;
                x0 = c - hw, x1 = c + hw;
                recompute = true;
            } else {
                rootcolor[0] = rootcolor[0] == 14 ? 8 : 14;
                redraw = true;
            }
            break;
        case 7: showvalue(par ? *par : 0, &pending, &pendingvalue); break;
        case 10: showvalue(grstat.step, &pending, &pendingvalue); break;
        case 13:
            x0 = pic.rx0, x1 = pic.rx1;
            recompute = true;
            break;
        case 15:
        case 16:
        case 18: showvalue(*P01 / crit.p, &pending, &pendingvalue); break;
        case 17: showvalue(q, &pending, &pendingvalue); break;
        case 20: showvalue(*T01 / crit.T, &pending, &pendingvalue); break;
        case '!': leavewith(-4); break;
        case '%': leavewith(-19); break;
        case '+':
            x0 += 0.1909830056250526 * wdt, x1 -= 0.1909830056250526 * wdt;
            recompute = true;
            break;
        case '-':
            x0 -= 0.3090169943749474 * wdt, x1 += 0.3090169943749474 * wdt;
            recompute = true;
            break;
        case ',':
        case 203: shiftrange(-16 / scaling.kx), recompute = true; break;
        case '.':
        case 205: shiftrange(16 / scaling.kx), recompute = true; break;
        case '<': shiftrange(-1 / scaling.kx), recompute = true; break;
        case '>': shiftrange(1 / scaling.kx), recompute = true; break;
        case '2': leavewith(5); break;
        case '3': leavewith(7); break;
        case '4': leavewith(17); break;
        case ':':
        case ';':
            // the res-file over the explorer's window; the panel is drawn anew afterwards
            qorptred();
            redraw = true;
            break;
        case '?':
        case 'H':
        case 'h': help01(), redraw = true; break;
        case '@': {
            int d = waitkey();
            if (const char* name = vectordump(d)) {
                dumpfile(name, vals, nr, pending, pendingvalue);
            } else {
                DumpScr(d);
                redraw = true;
            }
            break;
        }
        case 'A': leavewith(8); break;
        case 'B':
            snprintf(qor01info, sizeof qor01info, "%c new line", 2);
            pred = -1, pline = 1, q = 1.01, res = 1, qq = 1;
            imgopen("bol.img", "wb");
            writeimage(0);
            redraw = true;
            break;
        case 'C': leavewith(x == 0 || x == 1 ? 3 : 9); break;
        case 'E':
            snprintf(qor01info, sizeof qor01info, "%cline ended", 4);
            pred = 0, pline = 0, q = 1, res = 0, resprthdr = 1;
            imgopen("eol.img", "wb");
            writeimage(0);
            redraw = true;
            break;
        case 'G':
        case 'g':
            if (par) {
                *par = k == 'G' ? *par * grstat.step : *par / grstat.step;
                setconst();
                showvalue(*par, &pending, &pendingvalue);
                recompute = true;
            }
            break;
        case 'I':
            q = 1 / q;
            showvalue(q, &pending, &pendingvalue);
            break;
        case 'J':
            grstat.step = grstat.step * grstat.step + realprec;
            if (grstat.step > 1000) grstat.step = 1000;
            showvalue(grstat.step, &pending, &pendingvalue);
            break;
        case 'j':
            grstat.step = std::sqrt(grstat.step);
            if (grstat.step > 1000) grstat.step = 1000;
            showvalue(grstat.step, &pending, &pendingvalue);
            break;
        case 'K': leavewith(lastkey); break;
        case 'L': allv = !allv, recompute = true; break;
        case 'O':
            if (q == 1) {
                q = pic.oldq == 1 ? 1.01 : pic.oldq;
                pic.oldq = q;
            } else {
                pic.oldq = q;
                q = 1;
            }
            showvalue(q, &pending, &pendingvalue);
            break;
        case 'P':
        case 'p':
            *P01 = k == 'P' ? *P01 * grstat.step : *P01 / grstat.step;
            showvalue(*P01 / crit.p, &pending, &pendingvalue);
            recompute = true;
            break;
        case 'Q':
            q = q * q + realprec;
            if (q < 0.1) q = 0.1;
            if (q > 10) q = 10;
            showvalue(q, &pending, &pendingvalue);
            break;
        case 'q':
            q = std::sqrt(q);
            showvalue(q, &pending, &pendingvalue);
            break;
        case 'R': redraw = true; break;
        case 'T':
        case 't':
            *T01 = k == 'T' ? *T01 * grstat.step : *T01 / grstat.step;
            showvalue(*T01 / crit.T, &pending, &pendingvalue);
            recompute = true;
            break;
        case 'U': {
            int kk = key;
            pophistory(1, 0);
            key = kk;
            recompute = true;
            break;
        }
        case 'Y':
            rootcolor[0] = rootcolor[0] == 14 ? 8 : 14;
            redraw = true;
            break;
        case '^':
            qq = qq > 1.5 ? 1 : qq > 1.19 ? 3 : qq > 1.06 ? 1.2 : qq > 1.01 ? 1.07 : 1.02;
            attentions();
            showvalue(qq, &pending, &pendingvalue);
            break;
        case '_':
            zoom = 2;
            pic.Gmax = 3 * pic.Gmax - 2 * pic.Gmin;
            pic.gmin = pic.Gmin, pic.gmax = pic.Gmax;
            recompute = true;
            break;
        case '`':
            if (x != 0 && x != 1) leavewith(3);
            break;
        case 'a':
            if (x != 0 && x != 1) leavewith(6);
            break;
        case 'c':
            if (x != 0 && x != 1) leavewith(2);
            break;
        case 'v':
            if (x == 0 || x == 1) leavewith(6);
            break;
        case 'e': leavewith(-6); break;
        case 'f': forT = !forT, redraw = true; break;
        case 'i': x0 = 0, x1 = 1, recompute = true; break;
        case 'k': {
            int r = keymenu();
            if (r == -127) {
                redraw = true;
            } else if (r == 0 || r == 1) {
                key = r;
                recompute = true;
            } else {
                leavewith(r);
            }
            break;
        }
        case 211: clearviewport(); break;
        case '[':
        case ']':
        case '0':
        case '1':
        case 'x':
        case 'y':
        case 'z':
        case 'w':
        case 'm':
        case 'M': {
            int letter = k == '[' ? '0' : k == ']' ? '1' : k;
            int r = movemarker(letter);
            if (r == -99)
                leavewith(-99);
            else if (r == 1)
                recompute = true;
            else
                redraw = true;
            break;
        }
        default: {
            int oldkey01 = key, olddot = grstat.dot;
            if (!toggle(k)) break;
            refreshtoggles();
            attentions();
            if (k == 'D') {
                snprintf(qor01info, sizeof qor01info, "%ctracing off", 4);
                pred = pline = 0;
                q = 1;
                redraw = true;
            }
            if ((k == 'd' && grstat.dot == 0 && olddot != 0) || k == 'l') redraw = true;
            if (key != oldkey01 || k == 'n' || k == '#' || k == 's' || k == 'o') recompute = true;
            break;
        }
        }
        if (leave) break;
        if (recompute) cliprange();
    }
    stopgraph(0);
    if (par && *par != par0) prt("WARNING: %s has changed", parname);
    if (result >= 2 && result <= 89) lastkey = result;
    return result;
}
