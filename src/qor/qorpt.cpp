// qorpt.cpp: the viewer of the res-file. Each sweep reads the file again: phase 0 sets the
// scale and draws the axes and the cross, phase 1 the lines, phase 2 the points, phase 3 the
// special points enlarged; then a key or the mouse changes the view or the cross.
#include "qor/qorpt.h"

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "gen/draw.h"
#include "gen/drawplus.h"
#include "gen/dumpscr.h"
#include "gen/ground.h"
#include "gen/printplot.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

static int textaty;    // row of the next help-screen line
static int lastcol;    // colour of the previous point
static int pure;       // the point's composition is exactly 0 or 1
static int pass;       // drawing phase 0..3 of the current sweep
static int markpoint;  // the point is a special point, drawn again larger in phase 3

void keycolor(int key, int lineflag, int kind) {
    int c = 12, mark = 0;
    if (kind == 3) {
        c = 15 - ((key % 6) + 6) % 6;
        int f = keystat(key);
        mark = f == 0 || (f & 0x60) == 0x60;
    } else if (kind == 2) {
        switch (key) {
        case 0: c = 13; break;
        case 2: c = 14; break;
        case 4:
        case 5: c = 9; break;
        case 6: c = pure ? 15 : 10; break;
        case 7: c = 11; break;
        case 13: c = pure ? 12 : 14; break;
        default: mark = 1; break;
        }
    } else if (key == 5) {
        c = 15;
    } else {
        mark = 1;
    }
    markpoint = mark;
    setcolor(lineflag && mark ? lastcol : c);
    lastcol = c;
}

int viewermarked() { return markpoint; }

// The marker of a point of key in the p-T diagram.
static int pTshape(int key) {
    switch (key) {
    case 3: return pure ? 'o' : 'd';
    case 8: return pure ? '^' : 'v';
    case 9: return 239;
    case 17: return 's';
    case 24: return 228;
    case 34: return 243;
    default: return pass == 2 ? 239 : '*';
    }
}

int keyshape(int key) {
    if (diagram == 3) {
        keycolor(key, 0, 3);
        return 239;
    }
    if (diagram == 2) return pTshape(key);
    if (key != 5) keycolor(key, 0, 2);
    return 239;
}

// What a kind of line or point is called in the legend of a picture: names for the common
// ones, the key table's name for the others.
static std::string legendname(int key, bool purepoint) {
    switch (key) {
    case 0: return "metastable";
    case 2: return "critical line";
    case 3: return purepoint ? "pure-species critical point" : "critical azeotrope";
    case 4: return "state";
    case 5: return "two-phase equilibrium";
    case 6: return purepoint ? "vapour pressure" : "azeotropic line";
    case 7: return "three-phase line";
    case 8: return purepoint ? "pure azeotropic point" : "azeotropic end point";
    case 9: return "critical end point";
    case 13: return purepoint ? "pure-species critical point" : "critical point";
    case 14: return "tricritical point";
    case 15: return "critical point at given p and T";
    case 19: return "double critical end point";
    case 36: return "critical azeotropic end point";
    case 49: return "double azeotropic cusp";
    case 64: return "tricritical end point";
    case 17: return "quadruple point";
    case 24: return "critical cusp";
    case 34: return "azeotropic cusp";
    default: break;
    }
    const char* info = keyinfo(key);
    const char* eq = strchr(info, '=');
    std::string name = eq ? eq + 1 : info;
    while (!name.empty() && name.back() == ' ') name.pop_back();
    if (name.empty() || name == "?") name = "key " + std::to_string(key);
    return name;
}

// The title of an axis: the quantity and its units.
static std::string axistitle(const std::string& name) {
    if (name == "T") return red ? "T / Tref" : "T (model units)";
    if (name == "p") return red ? "p / pref" : "p (model units)";
    if (name == "x") return "x (mole fraction of species 1)";
    return name + " (model units)";
}

void myouttext(int shape, const char* text) {
    textaty += 12;
    double saved = pointsize;
    settextjustify(0, 1);
    if (shape == 0) {
        setcolor(15);
        outtextxy(8, textaty, text);
        return;
    }
    if (shape <= 16) {
        pointsize = 3.2;
        setcolor(shape);
        point(24, textaty, 239);
        if (shape != 12) lline(14, textaty, 34, textaty);
    } else {
        pointsize = 4.6;
        setcolor(12);
        insidecolor = 0;
        point(24, textaty, shape);
        if (shape == 'O') {
            pointsize = 2.5;
            setcolor(9);
            point(24, textaty, 239);
        }
    }
    setcolor(15);
    pointsize = saved;
    outtextxy(40, textaty, text);
}

namespace {

// One run of the viewer over the res-file.
struct Viewer {
    double h = 0, v = 0, px = 0;  // the point read: horizontal, vertical, its composition
    double* ch = nullptr;         // the cross variables: horizontal, vertical
    double* cv = nullptr;
    double uh = 0, uv = 0;  // their values for undo
    double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
    double ixmin = 0, ixmax = 0, iymin = 0, iymax = 0;  // the initial ranges
    int linemode = 2;                                   // 2 colour, 1 grey, 0 no lines
    int swap = 0;                                       // axes of the global diagram exchanged
    int count = 0;                                      // cross placements and moves
    int points = 0;                                     // data lines of the last sweep
    bool seen[100] = {};                                // the keys (0..99) that the file holds
    double* header[4] = {};                             // the parameters the column header names
    double* t[RESTARGETS] = {};

    int subsweeps() const { return diagram < 2 ? 3 : 1; }

    // Where the columns go in sub-sweep s: y and z overwrite the composition over x, so that a
    // line with fewer phases shows its last composition again.
    void targets(int s) {
        for (auto& a : t) a = nullptr;
        switch (diagram) {
        case 0:
        case 1:
            t[diagram == 0 ? 0 : 1] = &v;
            t[2] = &h;
            if (s >= 1) t[7] = &h;
            if (s >= 2) t[8] = &h;
            break;
        case 2:
            t[0] = &h;
            t[1] = &v;
            t[2] = &px;
            break;
        default:
            t[2] = &px;
            for (int j = 0; j < 4; j++) {
                if (header[j] && header[j] == addrtotrace) t[3 + j] = swap ? &v : &h;
                if (header[j] && header[j] == addrtosolve) t[3 + j] = swap ? &h : &v;
            }
            break;
        }
    }

    bool start() {
        if (beginreadres(t)) return false;
        for (int j = 0; j < 4; j++) header[j] = t[3 + j];
        return true;
    }

    // The cross variables by the diagram (and the swap of the global diagram's axes).
    bool crossvars() {
        switch (diagram) {
        case 0: ch = &x, cv = &T; break;
        case 1: ch = &x, cv = &p; break;
        case 2: ch = &T, cv = &p; break;
        default:
            ch = swap ? addrtosolve : addrtotrace;
            cv = swap ? addrtotrace : addrtosolve;
            bool hastrace = false, hassolve = false;
            for (double* a : header) {
                if (a && a == addrtotrace) hastrace = true;
                if (a && a == addrtosolve) hassolve = true;
            }
            if (!hastrace || !hassolve) return false;
        }
        uh = *ch;
        uv = *cv;
        return true;
    }

    // Reads every point of sub-sweep s and hands it to f(key, newline).
    template <class F>
    void each(int s, F f) {
        targets(s);
        rewindres();
        int k = 0;
        while (readresline(&k, t) >= 0) {
            if (diagram < 2) px = h;
            pure = px == 0 || px == 1;
            f(k, rescomment != 0);
        }
    }

    // Minimum and maximum over all points; false when there is no range to show.
    bool ranges() {
        double lo[2] = {HUGE_VAL, HUGE_VAL}, hi[2] = {-HUGE_VAL, -HUGE_VAL};
        points = 0;
        for (int s = 0; s < subsweeps(); s++)
            each(s, [&](int k, bool) {
                points++;
                if (k >= 0 && k < 100) seen[k] = true;
                lo[0] = std::fmin(lo[0], h), hi[0] = std::fmax(hi[0], h);
                lo[1] = std::fmin(lo[1], v), hi[1] = std::fmax(hi[1], v);
            });
        if (!points) {
            MYERROR(0, "qorpt", "%s: no points to show", resfile ? resfile : "");
            return false;
        }
        for (int i = 0; i < 2; i++) {
            // All points on one value: from 0 to twice that value.
            if (lo[i] == hi[i]) {
                double a = 2 * hi[i];
                lo[i] = std::fmin(0, a), hi[i] = std::fmax(0, a);
            }
            if (!(hi[i] > lo[i]) || !std::isfinite(hi[i] - lo[i])) return false;
        }
        xmin = lo[0], xmax = hi[0], ymin = lo[1], ymax = hi[1];
        ixmin = xmin, ixmax = xmax, iymin = ymin, iymax = ymax;
        return true;
    }

    // The axis names "vertical:horizontal" of the diagram.
    void axisnames(std::string* hn, std::string* vn) {
        std::string info = diagraminfo(1) + 1;
        size_t colon = info.find(':');
        *vn = info.substr(0, colon);
        *hn = colon == std::string::npos ? "" : info.substr(colon + 1);
        if (swap) std::swap(*hn, *vn);
    }

    // Phase 0: the frame of the plot, the axes and the cross.
    bool frame(bool fromdata) {
        if (fromdata && !ranges()) return false;
        if (!(xmax > xmin && ymax > ymin)) return false;
        clearviewport();
        setwritemode(0);
        int lbl = grstat.lbl;
        lwindow(lbl ? 48 : 4, x_xsize - 5, 4, x_ysize - (lbl ? 12 : 5));
        scale(xmin, xmax, ymin, ymax);
        std::string hn, vn;
        axisnames(&hn, &vn);
        settextstyle(0, 0, 3);
        settextjustify(0, 2);
        setcolor(2);
        outtextxy(25, 2, vn.c_str());
        outtextxy(x_xsize - 24 * (int)hn.size() - 1, x_ysize - 37, hn.c_str());
        settextstyle(0, 0, 1);
        makegrid(lbl, 3, 1, xmin, xmax, ymin, ymax, x_ysize - 10);
        makegrid(lbl, 2, 0, ymin, ymax, xmin, xmax, 1);
        setcolor(linemode == 2 ? (lbl == 2 ? 15 : 7) : 8);
        lline(*ch, ymin, *ch, ymax);
        lline(xmin, *cv, xmax, *cv);
        up();
        return true;
    }

    void drawpoint(int k) {
        keycolor(k, 0, diagram);
        insidecolor = px == 1 && (k == 3 || k == 8) ? 9 : 0;
        int shape = keyshape(k);
        point(h, v, shape);
    }

    // ---- The picture for print ----------------------------------------------------------
    // Lines and points in the colours of their kinds (those of the p-T lines in every diagram
    // but the global one), the phases of a point of a composition diagram joined by a tie
    // line, special points as large markers, a legend of every kind drawn, and no cross.

    struct Look {
        int colour, shape;
        bool marked;
    };
    Look look(int k) {
        int saved = pass;
        pass = 3;
        keycolor(k, 0, diagram == 3 ? 3 : 2);
        Look l{x_color, 239, markpoint != 0};
        if (diagram < 3 && l.marked) l.shape = pTshape(k);
        pass = saved;
        return l;
    }

    double cx = 0, cy = 0, cz = 0;  // the compositions of the phases of a point

    // Reads every line of the file and hands it to f(key, newline, nx).
    template <class F>
    void eachline(F f) {
        targets(0);
        if (diagram < 2) t[2] = &cx, t[7] = &cy, t[8] = &cz;
        rewindres();
        int k = 0, nx;
        while ((nx = readresline(&k, t)) >= 0) {
            if (diagram < 2) px = cx;
            pure = px == 0 || px == 1;
            f(k, rescomment != 0, nx);
        }
    }

    // The horizontal coordinate of phase b of the line just read.
    double phasex(int b) const { return diagram < 2 ? (b == 0 ? cx : b == 1 ? cy : cz) : h; }
    int phases(int nx) const { return diagram < 2 ? std::min(nx, 2) + 1 : 1; }

    bool printpicture() {
        const double fs = printfontsize(), lw = printlinewidth();
        const double big = 0.3 * fs, small = 0.9 * lw;
        std::vector<int> kinds;  // key and purity of the points, in the order they come
        eachline([&](int k, bool, int) {
            int kind = 2 * k + pure;
            if (std::find(kinds.begin(), kinds.end(), kind) == kinds.end()) kinds.push_back(kind);
        });
        std::string hn, vn;
        axisnames(&hn, &vn);
        PrintPlot plot{xmin, xmax, ymin, ymax, axistitle(hn), axistitle(vn), {}, 1.5 * big + lw};
        for (int kind : kinds) {
            pure = kind & 1;
            Look l = look(kind / 2);
            plot.legend.push_back({l.colour, l.shape, l.marked ? big : 1.5 * small,
                                   !l.marked && linemode != 0, legendname(kind / 2, pure)});
        }
        if (!printframe(&plot)) return false;
        double savedwidth = filelinewidth, savedsize = pointsize;
        setwritemode(0);
        if (linemode) {
            // Tie lines first, thin, under the lines along each phase.
            if (diagram < 2) {
                filelinewidth = 0.5 * lw;
                eachline([&](int k, bool, int nx) {
                    Look l = look(k);
                    if (l.marked || nx < 1) return;
                    double lo = cx, hi = cx;
                    for (int b = 1; b < phases(nx); b++)
                        lo = std::min(lo, phasex(b)), hi = std::max(hi, phasex(b));
                    setcolor(l.colour);
                    lline(lo, v, hi, v);
                });
            }
            filelinewidth = lw;
            for (int b = 0; b < (diagram < 2 ? 3 : 1); b++) {
                up();
                int last = -1;
                eachline([&](int k, bool newline, int nx) {
                    Look l = look(k);
                    if (l.marked) return;
                    if (newline || k != last || b >= phases(nx)) up();
                    last = k;
                    if (b >= phases(nx)) return;
                    setcolor(l.colour);
                    draw(phasex(b), v);
                });
            }
        }
        for (int special = 0; special < 2; special++)
            eachline([&](int k, bool, int nx) {
                Look l = look(k);
                if (l.marked != (special == 1)) return;
                pointsize = l.marked ? big : small;
                insidecolor = px == 1 && (k == 3 || k == 8) ? 9 : 0;
                for (int b = 0; b < phases(nx); b++) {
                    setcolor(l.colour);
                    point(phasex(b), v, l.shape);
                }
            });
        printframeend();
        up();
        insidecolor = 0;
        filelinewidth = savedwidth;
        pointsize = savedsize;
        return true;
    }

    // Phases 1 to 3 of one sweep.
    void phase(int ph, double size) {
        pass = ph;
        if (ph == 1 && linemode == 0) return;
        pointsize = ph == 3 ? 2 * size + 1 : size;
        for (int s = 0; s < subsweeps(); s++) {
            if (ph == 1 && s == 2) continue;  // the lines of the x and y branches only
            up();
            lastcol = 12;
            each(s, [&](int k, bool newline) {
                if (ph == 1) {
                    if (newline) up();
                    if (linemode == 1)
                        setcolor(grstat.lbl ? 7 : 8);
                    else
                        keycolor(k, 1, diagram);
                    draw(h, v);
                } else if (ph == 2) {
                    drawpoint(k);
                } else {
                    keycolor(k, 0, diagram);
                    if (markpoint) drawpoint(k);
                }
            });
        }
        up();
        insidecolor = 0;
        pointsize = size;
    }

    // A picture for a paper says what its lines are: a box in the upper right corner with a
    // sample of every key the file holds (at most ten), in the colours of the picture.
    void legend(double size) {
        std::string rows[10];
        int keys[10], n = 0, width = 0;
        for (int k = 0; k < 100 && n < 10; k++) {
            if (!seen[k]) continue;
            std::string t = legendname(k, false) + " (key=" + std::to_string(k) + ")";
            rows[n] = t;
            keys[n++] = k;
            width = std::max(width, (int)t.size());
        }
        if (!n) return;
        int x1 = x_xsize - 5, x0 = x1 - 8 * width - 40, y0 = 6;
        if (x0 < 0) return;
        setwritemode(0);
        setfillstyle(1, 0);
        bar(x0, y0, x1, y0 + 12 * n + 6);
        setcolor(8);
        rectangle(x0, y0, x1, y0 + 12 * n + 6);
        lwindow(0, 0, 0, 0);
        scale(0, x_xsize - 1, x_ysize - 1, 0);
        settextstyle(0, 0, 1);
        settextjustify(0, 1);
        for (int i = 0; i < n; i++) {
            double y = y0 + 9 + 12 * i;
            pure = 0;
            pass = 2;
            px = 0.5;
            keycolor(keys[i], 0, diagram);
            if (diagram == 2 && !markpoint) lline(x0 + 6, y, x0 + 26, y);
            pointsize = size + 1.5;
            insidecolor = 0;
            keycolor(keys[i], 0, diagram);
            point(x0 + 16, y, keyshape(keys[i]));
            pointsize = size;
            setcolor(15);
            outtextxy(x0 + 34, (int)y, rows[i].c_str());
        }
        settextjustify(0, 2);
        up();
    }

    // All four phases; false when there is nothing to show.
    bool sweep(bool fromdata, double size) {
        pass = 0;
        if (!frame(fromdata)) return false;
        for (int ph = 1; ph <= 3; ph++) phase(ph, size);
        return true;
    }

    void zoom(bool horizontal, bool vertical, double f) {
        if (horizontal) {
            double s = xmax - xmin;
            xmin -= f * s, xmax += f * s;
        }
        if (vertical) {
            double s = ymax - ymin;
            ymin -= f * s, ymax += f * s;
        }
    }

    // The left button went down in the window: a rectangle follows the pointer until it is
    // released. No movement places the cross; a rectangle becomes the new range.
    void rubberband() {
        int x0 = Last.x, y0 = Last.y, x1 = x0, y1 = y0;
        setwritemode(1);
        setcolor(15);
        bool shown = false;
        // The wait is bounded: a release that never comes (a lost server) ends it too.
        for (long i = 0; i < 6000000 && windowopen() && !getButton(1); i++) {
            int mx = getMouseX(), my = getMouseY();
            if (mx != x1 || my != y1) {
                if (shown) rectangle(x0, y0, x1, y1);
                x1 = mx, y1 = my;
                rectangle(x0, y0, x1, y1);
                shown = true;
            }
            usleep(2000);
        }
        if (shown) rectangle(x0, y0, x1, y1);
        setwritemode(0);
        x1 = getMouseX(), y1 = getMouseY();
        if (x1 == x0 && y1 == y0) {
            *ch = iSX(x0);
            *cv = iSY(y0);
            count++;
        } else if (x1 == x0 || y1 == y0) {
            fputc('\a', stderr);
        } else {
            xmin = iSX(std::min(x0, x1)), xmax = iSX(std::max(x0, x1));
            ymin = iSY(std::max(y0, y1)), ymax = iSY(std::min(y0, y1));
        }
    }

    void helpscreen() {
        lwindow(0, 0, 0, 0);
        scale(0, x_xsize - 1, x_ysize - 1, 0);
        clearviewport();
        setfillstyle(1, 8);
        bar(0, 0, 352, diagram == 3 ? 252 : 470);
        settextstyle(0, 0, 1);
        textaty = -4;
        static const char* const lines[] = {
            "MOUSE:",
            "  drag rectangle by left button to RESCALE",
            "  click by left button to SELECT cross",
            "  QUIT by right button",
            nullptr,
            "KEYBOARD:",
            "  u U         undo cross place",
            "  r           reload res-file",
            "  + - x X y Y rescale (both axes or x-y)",
            "  i           initial scale",
            "  cursors     move viewpoint",
            "  4 6 2 8     move cross",
            "  c           place cross to the center",
            "  d D         dot size",
            "  g SPACE     gray/color lines",
            "  l b         label style",
            "  %           swap axes (GPD only)",
            "  @           prtscr: {mMoO} DOS: {lepd}",
            "  @ s,f,n     the picture as SVG, PDF, PNG",
            "  esc enter   quit",
            nullptr,
        };
        for (const char* l : lines)
            if (l)
                myouttext(0, l);
            else
                textaty += 6;
        if (diagram < 3) {
            myouttext(0, "p:T LINES or x:T,x:p POINTS");
            static const struct {
                int shape;
                const char* text;
            } samples[] = {{14, "critical line (key=2)"},
                           {11, "3-phase line (key=7)"},
                           {10, "azeotrope (key=6)"},
                           {13, "metastable (marked by key=0)"},
                           {9, "user-defined (key=4,5)"},
                           {15, "vapor-liq.l.(key=6) or x:T,x:p (key=5)"},
                           {0, nullptr},
                           {0, "p:T POINTS:"},
                           {'O', "critical point pure 1 (ref, x=1)"},
                           {'o', "critical point pure 2 (x=0)"},
                           {239, "critical end-point"},
                           {'^', "pure azeotropic point"},
                           {'d', "critical azeotropic point"},
                           {'v', "azeotropic end-point"},
                           {'s', "quadruple point"},
                           {228, "critical cusp"},
                           {243, "azeotropic cusp"},
                           {'*', "other"}};
            for (const auto& s : samples)
                if (s.text)
                    myouttext(s.shape, s.text);
                else
                    textaty += 6;
        }
        myouttext(0, "...press any key or button");
        settextjustify(0, 2);
        mykey();
    }

    // After 50 ms the redraws that followed this one are dropped: one picture is enough.
    static void dropredraws() {
        usleep(50000);
        nextevent();
        int n = 0;
        for (int i = 0; i < mybufpos; i++)
            if (mykeybuf[i] != KEY_REDRAW) mykeybuf[n++] = mykeybuf[i];
        mybufpos = extrabufptr = n;
    }

    // Acts on one key: 1 draw again from the data, 0 draw again, -1 leave.
    int act(int k, double* size) {
        double hs = xmax - xmin, vs_ = ymax - ymin;
        switch (k) {
        case 3: rubberband(); return 0;
        case 13:
        case 27:
        case 'e': return -1;
        case KEY_REDRAW: dropredraws(); return 1;
        case ' ':
        case 'g': linemode = (linemode + 2) % 3; return 0;
        case '%':
            if (diagram != 3) return 0;
            swap = !swap;
            std::swap(ch, cv);
            uh = *ch, uv = *cv;
            return 1;
        case '+':
        case '*': zoom(true, true, -0.2); return 0;
        case '-':
        case '/': zoom(true, true, 0.5); return 0;
        case 'X': zoom(true, false, -0.2); return 0;
        case 'x': zoom(true, false, 0.5); return 0;
        case 'Y': zoom(false, true, -0.2); return 0;
        case 'y': zoom(false, true, 0.5); return 0;
        case '8': *cv += 0.1 * vs_, count++; return 0;
        case '2': *cv -= 0.0618 * vs_, count++; return 0;
        case '6': *ch += 0.1 * hs, count++; return 0;
        case '4': *ch -= 0.0618 * hs, count++; return 0;
        case 72 + 128: ymin += 0.1 * vs_, ymax += 0.1 * vs_; return 0;
        case 80 + 128: ymin -= 0.0618 * vs_, ymax -= 0.0618 * vs_; return 0;
        case 77 + 128: xmin += 0.1 * hs, xmax += 0.1 * hs; return 0;
        case 75 + 128: xmin -= 0.0618 * hs, xmax -= 0.0618 * hs; return 0;
        case 'c':
            *ch = iSX(x_xsize / 2);
            *cv = iSY(x_ysize / 2);
            count++;
            return 0;
        case 'u':
        case 'U': *ch = uh, *cv = uv; return 0;
        case 'i': xmin = ixmin, xmax = ixmax, ymin = iymin, ymax = iymax; return 0;
        case 'r': endreadres(); return start() ? 0 : -1;
        case 'l':
        case 'b': grstat.lbl = (grstat.lbl + 1) % 3; return 0;
        case 'd': *size *= 0.71; return 0;
        case 'D': *size += 1.6; return 0;
        case '@': {
            int d = mykey();
            const char* name = vectordump(d);
            if (!name) {
                DumpScr(d);
                return 0;
            }
            // The same picture once more, into the file instead of the window.
            if (startfile(name, x_xsize, x_ysize)) {
                fprintf(stderr, "%s\n", filedrawerror);
                return 0;
            }
            fprintf(stderr, "dumping %s file \"%s\"\n", fileformat(name), name);
            if (fileprint()) {
                if (!printpicture()) {
                    abortfile();
                    fprintf(stderr, "no room for a plot in %dx%d\n", x_xsize, x_ysize);
                    return 0;
                }
            } else {
                frame(false);
                for (int ph = 1; ph <= 3; ph++) phase(ph, *size);
            }
            if (endfile()) fprintf(stderr, "%s\n", filedrawerror);
            return 0;
        }
        default: helpscreen(); return 0;
        }
    }
};

// The viewer's state that a run changes and gives back: the volumes of the state (the reader
// stores each line's volumes) and the marker size.
struct Saved {
    double vs_[5];
    double size;
    Saved() : size(pointsize) { memcpy(vs_, vs, sizeof vs_); }
    ~Saved() {
        memcpy(vs, vs_, sizeof vs_);
        pointsize = size;
        setwritemode(0);
        settextstyle(0, 0, 1);
        settextjustify(0, 2);
        endreadres();
    }
};

}  // namespace

int qorpt() {
    Saved saved;
    Viewer view;
    if (!view.start() || !view.crossvars()) return 0;
    double size = (2.84 * pointsize + 1 - 1) / 2;
    butt.rightkey = 27;
    bool fromdata = true;
    for (;;) {
        // The whole window is one silent area: a press starts a rectangle there.
        butt.n = butt.first = 0;
        butt.type = AREA_SILENT;
        registerclickarea(0, 0, x_xsize - 1, x_ysize - 1, 3);
        butt.type = AREA_BUTTON;
        if (!view.sweep(fromdata, size)) break;
        fromdata = false;
        int a = view.act(mykey(), &size);
        if (a < 0) break;
        fromdata = a == 1;
    }
    clearviewport();
    butt.n = 0;
    return view.count;
}

int qorptdraw() {
    Saved saved;
    Viewer view;
    if (!view.start() || !view.crossvars()) return 0;
    double size = (2.84 * pointsize + 1 - 1) / 2;
    if (fileprint()) {
        if (!view.ranges()) return 0;
        return view.printpicture() ? view.points : -1;
    }
    if (!view.sweep(true, size)) return 0;
    if (fileactive()) view.legend(size);
    return view.points;
}

int qorptfile(const char* name, int w, int h) {
    if (startfile(name, w, h)) {
        MYERROR(1, "qorpt", "%s", filedrawerror);
        return -1;
    }
    // A picture for a paper needs numbers on its axes: style 0 (none) becomes 1.
    int lbl = grstat.lbl;
    if (!grstat.lbl) grstat.lbl = 1;
    int n;
    try {
        n = qorptdraw();
    } catch (...) {
        grstat.lbl = lbl;
        abortfile();
        throw;
    }
    grstat.lbl = lbl;
    if (n < 0) {
        abortfile();
        MYERROR(1, "qorpt", "no room for a plot with its text in %dx%d (-g sets the size)", w, h);
        return -1;
    }
    if (n == 0) {
        abortfile();
        MYERROR(1, "qorpt", "nothing to draw from \"%s\": no picture written",
                resfile ? resfile : "");
        return -1;
    }
    if (endfile()) {
        MYERROR(1, "qorpt", "%s", filedrawerror);
        return -1;
    }
    return n;
}

std::string picturename(const char* ending) {
    const char* env = getenv("PRTSCR");
    if (env && *env) return env;
    std::string name = resfile ? resfile : "qor.res";
    size_t slash = name.rfind('/'), dot = name.rfind('.');
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash)) name.resize(dot);
    return name + ending;
}
