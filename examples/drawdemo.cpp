// drawdemo: a plot of a few curves with grid, labels and markers, a panel of buttons and a
// wheel, every button with its key; "@" and one more key dump the window (m = PPM, p = PS).
#include <cmath>
#include <cstdio>
#include <cstring>

#include "gen/draw.h"
#include "gen/drawplus.h"
#include "gen/dumpscr.h"

namespace {

// Only the x range moves; ylo and yhi stay fixed, and xinit0, xinit1 are what the i key restores
// and what textmode tabulates.
const double xinit0 = 0, xinit1 = 10, ylo = -1.6, yhi = 2.6;
double xlo = xinit0, xhi = xinit1;  // the x range shown
int gridmode = 1;                   // 0 none, 1 grey, 2 bright (makegrid's modes)
int markers = 1;                    // markers on the parabola
int shape = 0;                      // index into shapes
// Eight shapes, matching the % 8 of the s key.
const char shapes[] = "osd^v+x*";
// status keeps only the pointer, so the text must stay alive; every caller passes a literal or a
// saved earlier value.
const char* info = "";  // one line in the status box

// colour goes to setcolor; f may return NaN outside its domain, and plotcurve then skips the
// segments touching that sample.
struct Curve {
    const char* name;
    int colour;
    double (*f)(double);
};
const Curve curves[] = {
    {"sin x", 14, [](double x) { return std::sin(x); }},
    {"cos x e^-x/5", 11, [](double x) { return std::cos(x) * std::exp(-x / 5); }},
    {"x^2/40-1", 12, [](double x) { return x * x / 40 - 1; }},
    {"sqrt x/2", 10, [](double x) { return x >= 0 ? std::sqrt(x) / 2 : NAN; }},
};

// Clips the segment to the plot range (Liang-Barsky); false when nothing is left.
bool clip(double& ax, double& ay, double& bx, double& by) {
    // The segment is a + t·(b - a) with t in [0, 1]; each of the four edges (left, right, bottom,
    // top) raises t0 or lowers t1. Example with xlo = 0, xhi = 10: from (-2, 0) to (2, 0), dx = 4,
    // the left edge gives r = -2 / -4 = 0.5, so t0 = 0.5 and a moves to (0, 0).
    double t0 = 0, t1 = 1, dx = bx - ax, dy = by - ay;
    const double p[4] = {-dx, dx, -dy, dy}, q[4] = {ax - xlo, xhi - ax, ay - ylo, yhi - ay};
    for (int i = 0; i < 4; i++) {
        // A segment parallel to an edge is dropped whole if it lies outside it; otherwise that
        // edge puts no bound on t.
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0 && r > t0) t0 = r;
        if (p[i] > 0 && r < t1) t1 = r;
    }
    if (t0 > t1) return false;
    // b is moved first because both ends are computed from the unmoved a.
    bx = ax + t1 * dx;
    by = ay + t1 * dy;
    ax += t0 * dx;
    ay += t0 * dy;
    return true;
}

// 400 intervals, 401 samples; the first sample has no predecessor (px, py are NaN), so no segment
// is drawn for it.
void plotcurve(const Curve& c) {
    setcolor(c.colour);
    const int n = 400;
    double px = NAN, py = NAN;
    for (int i = 0; i <= n; i++) {
        double x = xlo + (xhi - xlo) * i / n, y = c.f(x);
        double ax = px, ay = py, bx = x, by = y;
        if (std::isfinite(ay) && std::isfinite(by) && clip(ax, ay, bx, by)) lline(ax, ay, bx, by);
        px = x;
        py = y;
    }
    up();
}

// Redraws only the plot area to the right of the button panel (bar from x = 94), so a range change
// leaves the buttons alone.
void plot() {
    lwindow(134, x_xsize - 6, 8, x_ysize - 42);
    setfillstyle(1, 0);
    bar(94, 0, x_xsize - 1, x_ysize - 29);
    scale(xlo, xhi, ylo, yhi);
    makegrid(gridmode, 3, 1, xlo, xhi, ylo, yhi, wy1 + 6);
    makegrid(gridmode, 3, 0, ylo, yhi, xlo, xhi, 98);
    setcolor(8);
    rectangle(wx0, wy0, wx1, wy1);
    for (const Curve& c : curves) plotcurve(c);
    if (markers) {
        setcolor(12);
        insidecolor = 4;
        pointsize = 3.5;
        // Markers at each whole x in range on the parabola, curves[2]; e.g. x = 10 gives 100/40 -
        // 1 = 1.5, inside ylo..yhi.
        for (double x = std::ceil(xlo); x <= xhi; x += 1) {
            double y = curves[2].f(x);
            if (y >= ylo && y <= yhi) point(x, y, shapes[shape]);
        }
    }
    // legend, right-aligned in the top right corner of the plot
    settextjustify(2, 2);
    // Four rows, one per entry of curves, 12 pixels apart.
    for (int i = 0; i < 4; i++) {
        setcolor(curves[i].colour);
        outtextxy(wx1 - 4, wy0 + 4 + 12 * i, curves[i].name);
    }
    settextjustify(0, 2);
    char range[40];
    snprintf(range, sizeof range, "x %.3g .. %.3g", xlo, xhi);
    // The range text is right-aligned by estimating 8 pixels a character.
    printinfo(x_xsize - 8 * (int)strlen(range) - 10, x_ysize - 20, range, 2);
}

// The status box holds 11 characters.
void status(const char* text) {
    info = text;
    setfillstyle(1, 1);
    bar(0, 0, 91, 25);
    setcolor(14);
    outtextxy(4, 3, "drawdemo");
    setcolor(15);
    outtextxy(4, 14, info);
}

// Rebuilds the whole window; setting butt.first back to 0 makes the buttons count again after the
// help screen. The first character of each button label is the key that main's switch handles (27,
// h, +, -, g, m, s, i, r, @, and 5 for the wheel); buttons go two to a row, at offsets 0 and 50.
void screen() {
    clearviewport();
    butt.n = butt.first = 0;
    butt.type = AREA_BUTTON;
    butt.rightkey = 27;
    butt.lineh = 16;
    butt.gap = 6;
    status(info);
    butt.x = 4;
    butt.y = 32;
    panel(10, 7, 8);
    createbutton("\033esc", 0);
    createbutton("hhelp", 50);
    buttnl();
    createbutton("+in+", 0);
    createbutton("-out-", 50);
    buttnl();
    createbutton("ggrid", 0);
    createbutton("mmark", 50);
    buttnl();
    createbutton("sshape", 0);
    createbutton("iinit", 50);
    buttnl();
    createbutton("rredraw", 0);
    buttnl();
    createbutton("@@dump", 0);
    buttnl();
    createcolbutton("\xCB \x11 ", 0, 11);  // the keys of Left and Right: 203, 205
    createcolbutton("\xCD \x10 ", 50, 11);
    // bottom bar: a wheel that drags the range
    butt.x = 2;
    butt.y = x_ysize - 20;
    panel(30, 1, 8);
    // The type is set back so that any button made after the wheel is a plain button again.
    butt.type = AREA_WHEEL;
    createcolbutton("\005\x11 drag to move \x10", -1, 15);
    butt.type = AREA_BUTTON;
    plot();
}

void help() {
    setfillstyle(1, 8);
    bar(100, 20, 540, 330);
    setcolor(15);
    const char* lines[] = {
        "MOUSE: click a button, drag the wheel, right: quit",
        "",
        "KEYBOARD:",
        "  + -          zoom in, out",
        "  Left Right   move the range (also , and .)",
        "  g            grid: none, grey, bright",
        "  m s          markers on/off, next shape",
        "  i            initial range",
        "  r            redraw",
        "  @ m / @ M    dump to prtscr.ppm (M inverted)",
        "  @ p / @ P    dump to prtscr.ps, gray (P inverted)",
        "  @ s / f / n  the picture as prtscr.svg / .pdf / .png",
        "  h ?          this help",
        "  esc q        quit",
        "",
        "...press any key or button",
    };
    int y = 30;
    for (const char* l : lines) outtextxy(112, y += 18, l);
    butt.first = butt.n;  // only keys count now
    // A click anywhere gives the key ' ', which main treats as leaving help, since butt.first is
    // now above 0.
    registerclickarea(0, 0, x_xsize - 1, x_ysize - 1, ' ');
}

void zoom(double factor) {
    // Zooms about the centre: the range 0..10 with factor 0.618 has c = 5, h = 3.09, giving
    // 1.91..8.09; the - key's 1/0.618 undoes it up to rounding.
    double c = (xlo + xhi) / 2, h = (xhi - xlo) / 2 * factor;
    xlo = c - h;
    xhi = c + h;
}

void pan(double fraction) {
    // fraction is of the current width: 0.1 on 0..10 moves by 1.
    double d = (xhi - xlo) * fraction;
    xlo += d;
    xhi += d;
}

// Without a window the curves are written as a table.
int textmode() {
    printf("%10s", "x");
    for (const Curve& c : curves) printf(" %14s", c.name);
    printf("\n");
    // Eleven rows, x = 0, 1, ..., 10 over the initial range.
    for (int i = 0; i <= 10; i++) {
        double x = xinit0 + (xinit1 - xinit0) * i / 10;
        printf("%10.3f", x);
        for (const Curve& c : curves) printf(" %14.6f", c.f(x));
        printf("\n");
    }
    // Returns 0, so falling back to text counts as success.
    return 0;
}

}  // namespace

// drawdemo -o FILE: the first picture into a PNG, SVG or PDF file, without a window.
static int tofile(const char* name) {
    drawplus(40, 16, 0);
    if (startfile(name, 640, 480)) {
        fprintf(stderr, "drawdemo: %s\n", filedrawerror);
        return 1;
    }
    // The picture is made by screen between startfile and endfile; on failure filedrawerror holds
    // the message and the exit code is 1.
    screen();
    if (endfile()) {
        fprintf(stderr, "drawdemo: %s\n", filedrawerror);
        return 1;
    }
    printf("drawdemo: the picture is in \"%s\"\n", name);
    return 0;
}

int main(int argc, char** argv) {
    // Only the exact form "-o FILE" is taken; any other argument is a usage error with code 2.
    if (argc == 3 && !strcmp(argv[1], "-o")) return tofile(argv[2]);
    if (argc > 1) {
        fprintf(stderr, "usage: drawdemo [-o picture.png|.svg|.pdf]\n");
        return 2;
    }
    xwindowhints.title = "drawdemo";
    xwindowhints.icon_title = "drawdemo";
    // A geometry already set is kept; 640x480 only fills in a missing one.
    if (!xwindowhints.geometry) xwindowhints.geometry = "640x480";
    if (startgraph(0) < 0) {
        fprintf(stderr, "drawdemo: cannot start graphics, writing the curves as text\n");
        return textmode();
    }
    Imworking(0);  // nothing to do between events: sleep on them at once
    drawplus(40, 16, 1);
    info = "@m: dump";
    screen();
    for (;;) {
        // Each key is printed and flushed at once, a log on stdout.
        int k = mykey();
        printf("key %d\n", k);
        fflush(stdout);
        // '@' is let through so the help screen itself can be dumped.
        if (butt.first > 0 && k != '@') {  // leaving the help screen
            screen();
            continue;
        }
        switch (k) {
        case 27:
        case 'q':
        case 3: closegraph(); return 0;
        case KEY_REDRAW: screen(); break;
        case '+':
            zoom(0.618);
            plot();
            break;
        case '-':
            zoom(1 / 0.618);
            plot();
            break;
        case 203:
        case ',':
            pan(-0.1);
            plot();
            break;
        case 205:
        case '.':
            pan(0.1);
            plot();
            break;
        case 5:
            // butt.wheel is taken as a fraction of the width and cleared so the same drag is not
            // applied again.
            pan(-butt.wheel);
            butt.wheel = 0;
            plot();
            break;
        case 'g':
            gridmode = (gridmode + 1) % 3;
            plot();
            break;
        case 'm':
            markers = !markers;
            plot();
            break;
        case 's':
            shape = (shape + 1) % 8;
            plot();
            break;
        case 'i':
            xlo = xinit0;
            xhi = xinit1;
            plot();
            break;
        case 'r': screen(); break;
        case 'h':
        case '?': help(); break;
        case '@': {
            const char* was = info;
            status("dump:mMpPsfn?");
            // The second key picks the dump kind; the status text in place before is put back
            // right after.
            int kind = mykey();
            status(was);
            // When vectordump gives a file name, the picture is drawn again into that file; any
            // other kind goes to DumpScr.
            if (const char* name = vectordump(kind)) {
                // The picture drawn once more, into the file instead of the window.
                if (startfile(name, x_xsize, x_ysize) == 0) {
                    screen();
                    if (endfile()) fprintf(stderr, "drawdemo: %s\n", filedrawerror);
                } else {
                    fprintf(stderr, "drawdemo: %s\n", filedrawerror);
                }
            } else {
                DumpScr(kind);
            }
            printf("key %d\n", kind);  // logged once the file is complete
            fflush(stdout);
            break;
        }
        // An unknown key only changes the status line.
        default: status("? see help"); break;
        }
    }
}
