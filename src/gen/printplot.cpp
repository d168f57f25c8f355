// The frame of a plot for print. Every text box is placed by measure: the tick labels of the
// vertical axis end left of the frame, those of the horizontal axis start below the lowest of
// them, and the legend's columns are as wide as their widest entry, so no text covers another.
#include "gen/printplot.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "gen/draw.h"

namespace {

// Vertical extent of a line of text about its baseline, in font sizes: digits and capitals
// reach 0.76 above it, descenders 0.24 below.
const double ASCENT = 0.76, DESCENT = 0.24;

struct Ticks {
    std::vector<double> at;
    std::vector<std::string> text;
    double width = 0;  // of the widest label
};

Ticks maketicks(double lo, double hi, double step, double fs) {
    Ticks t;
    double i0 = std::ceil(lo / step - 1e-9), i1 = std::floor(hi / step + 1e-9);
    int dec = std::max(0, (int)-std::floor(std::log10(step) + 1e-9));
    bool sci = std::fabs(lo) >= 1e6 || std::fabs(hi) >= 1e6 || step < 1e-5;
    for (double i = i0; i <= i1 && i - i0 < 100; i++) {
        double v = i * step;
        if (std::fabs(v) < 1e-9 * step) v = 0;
        char b[40];
        if (sci)
            snprintf(b, sizeof b, "%g", v);
        else
            snprintf(b, sizeof b, "%.*f", std::min(dec, 15), v);
        t.at.push_back(v);
        t.text.push_back(b);
        t.width = std::max(t.width, fileprinttextwidth(b, fs));
    }
    return t;
}

// The finest steps of 1, 2 or 5 times a power of ten whose labels keep their distance: the
// width of the widest label and one font size apart horizontally, 1.6 font sizes vertically.
// Where no two labels fit, one is enough.
Ticks chooseticks(double lo, double hi, double length, double fs, bool horizontal) {
    Ticks best;
    if (!(hi > lo) || !(length > 0)) return best;
    double e = std::floor(std::log10((hi - lo) / 100));
    for (int k = 0; k < 30; k++) {
        static const double m[3] = {1, 2, 5};
        double step = m[k % 3] * std::pow(10.0, e + k / 3);
        Ticks t = maketicks(lo, hi, step, fs);
        if (t.at.size() < 2) {
            if (t.at.size() == 1) {
                best = t;
            } else if (!best.at.empty()) {
                // the coarser step has no multiple in the range: one label of the finer one
                size_t mid = best.at.size() / 2;
                best.at = {best.at[mid]};
                best.text = {best.text[mid]};
            }
            break;
        }
        best = t;
        double apart = step * length / (hi - lo);
        if (apart >= (horizontal ? t.width + fs : 1.6 * fs)) break;
    }
    return best;
}

void text(double x, double y, const std::string& s, double fs, int colour) {
    setcolor(colour);
    fileprinttext(x, y, s.c_str(), fs);
}

}  // namespace

double printfontsize() { return std::max(11.0, x_xsize / 22.0); }
double printlinewidth() { return std::max(1.5, x_xsize / 300.0); }

bool printframe(PrintPlot* P) {
    const double W = x_xsize, H = x_ysize, fs = printfontsize(), pad = 0.4 * fs;
    const double thin = std::max(1.0, 0.45 * printlinewidth());

    // The legend: columns as many as fit side by side, filled row by row.
    size_t n = P->legend.size(), cols = n;
    std::vector<double> w(n), colw;
    for (size_t i = 0; i < n; i++)
        w[i] = 2.4 * fs + fileprinttextwidth(P->legend[i].text.c_str(), fs) + 1.2 * fs;
    for (; cols > 1; cols--) {
        colw.assign(cols, 0);
        for (size_t i = 0; i < n; i++) colw[i % cols] = std::max(colw[i % cols], w[i]);
        double total = -1.2 * fs;
        for (double c : colw) total += c;
        if (total <= W - 2 * pad) break;
    }
    if (cols <= 1) colw.assign(1, n ? *std::max_element(w.begin(), w.end()) : 0);
    size_t rows = n ? (n + cols - 1) / cols : 0;

    const int top = (int)std::ceil(pad + 1.5 * fs);
    const int bottom = (int)std::floor(H - pad - DESCENT * fs - 2.7 * fs - 1.3 * fs * rows);
    if (bottom - top < 3 * fs) return false;

    // Room for the markers: the ranges grow by their reach and 2% of the plot.
    auto widen = [&](double* lo, double* hi, double length) {
        if (!(*hi > *lo)) *lo -= 1, *hi += 1;
        double r = P->reach + 0.02 * length;
        if (length <= 2 * r + 1) return false;
        double k = (length - 2 * r) / (*hi - *lo);
        *lo -= r / k, *hi += r / k;
        return true;
    };
    if (!widen(&P->ymin, &P->ymax, bottom - top)) return false;
    Ticks yt = chooseticks(P->ymin, P->ymax, bottom - top, fs, false);
    const int left = (int)std::ceil(pad + yt.width + 0.45 * fs);
    // The last label of the horizontal axis may stand at the right edge: half of it beyond.
    double xlo = P->xmin, xhi = P->xmax, right = W - pad - fs;
    Ticks xt;
    for (int pass = 0; pass < 2; pass++) {
        double lo = P->xmin, hi = P->xmax;
        if (right - left < 3 * fs || !widen(&lo, &hi, right - left)) return false;
        xt = chooseticks(lo, hi, right - left, fs, true);
        xlo = lo, xhi = hi;
        if (pass == 0) right = std::floor(W - pad - 0.5 * xt.width - 1);
    }
    P->xmin = xlo, P->xmax = xhi;
    const int r = (int)right;

    clearviewport();
    lwindow(left, r, top, bottom);
    scale(P->xmin, P->xmax, P->ymin, P->ymax);
    double savedwidth = filelinewidth, savedsize = pointsize;

    filegroup("grid");
    filelinewidth = thin;
    setcolor(7);
    for (double v : xt.at) line(SX(v), top, SX(v), bottom);
    for (double v : yt.at) line(left, SY(v), r, SY(v));

    filegroup("frame");
    filelinewidth = std::max(1.0, 0.6 * printlinewidth());
    setcolor(15);
    rectangle(left, top, r, bottom);
    int tick = (int)std::lround(0.25 * fs);
    for (double v : xt.at) line(SX(v), bottom, SX(v), bottom + tick);
    for (double v : yt.at) line(left - tick, SY(v), left, SY(v));

    filegroup("ticks");
    for (size_t i = 0; i < xt.at.size(); i++) {
        double tw = fileprinttextwidth(xt.text[i].c_str(), fs);
        text(SX(xt.at[i]) - tw / 2, bottom + 1.45 * fs, xt.text[i], fs, 15);
    }
    for (size_t i = 0; i < yt.at.size(); i++) {
        double tw = fileprinttextwidth(yt.text[i].c_str(), fs);
        text(left - 0.45 * fs - tw, SY(yt.at[i]) + 0.365 * fs, yt.text[i], fs, 15);
    }

    filegroup("titles");
    text(pad, pad + ASCENT * fs, P->ytitle, fs, 15);
    double tw = fileprinttextwidth(P->xtitle.c_str(), fs);
    double tx = std::max(pad, std::min((left + r - tw) / 2, W - pad - tw));
    text(tx, bottom + 2.7 * fs, P->xtitle, fs, 15);

    if (n) {
        filegroup("legend");
        double total = -1.2 * fs;
        for (double c : colw) total += c;
        double x0 = std::max(pad, std::min((double)left, W - pad - total));
        lwindow(0, 0, 0, 0);
        scale(0, W - 1, H - 1, 0);
        for (size_t i = 0; i < n; i++) {
            const LegendEntry& e = P->legend[i];
            double x = x0;
            for (size_t c = 0; c < i % cols; c++) x += colw[c];
            double y = bottom + 2.7 * fs + 1.3 * fs * (double)(i / cols + 1);
            double mid = y - 0.3 * fs;
            setcolor(e.colour);
            if (e.line) {
                filelinewidth = printlinewidth();
                line((int)x, (int)mid, (int)(x + 2 * fs), (int)mid);
            }
            if (e.shape) {
                pointsize = e.size;
                insidecolor = 0;
                setcolor(e.colour);
                point(x + fs, (int)mid, e.shape);
            }
            text(x + 2.4 * fs, y, e.text, fs, 15);
        }
        lwindow(left, r, top, bottom);
        scale(P->xmin, P->xmax, P->ymin, P->ymax);
    }
    filelinewidth = savedwidth;
    pointsize = savedsize;
    fileclip(left, top, r + 1, bottom + 1);
    filegroup("data");
    up();
    return true;
}

void printframeend() {
    filegroup(nullptr);
    fileclip(0, 0, -1, -1);
}
