// drawcairo.cpp: the picture-file backend of the drawing layer. A replica of the window in PNG
// is drawn pixel by pixel on a buffer of colour indices, as the window is, and written by
// cairo; a PNG for print and every PDF are drawn by cairo as antialiased shapes with real text;
// SVG is written here as plain elements, because cairo's SVG surface turns text into glyph
// outlines and a paper wants <text>.
#include "gen/drawcairo.h"

#include <cairo-pdf.h>
#include <cairo.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <algorithm>
#include <string>
#include <vector>

#include "gen/draw.h"
#include "gen/wfile.h"

char filedrawerror[300];

namespace {

enum Kind { NONE, PNG, SVG, PDF };

// The colours of the screen dump: a picture file looks like the dump of the window.
const unsigned char rgb[16][3] = {{0, 0, 0},    {0, 0, 127},   {0, 127, 0},   {0, 127, 127},
                                  {127, 0, 0},  {127, 0, 127}, {127, 63, 0},  {150, 150, 150},
                                  {80, 80, 80}, {0, 0, 255},   {0, 255, 0},   {0, 255, 255},
                                  {255, 0, 0},  {255, 0, 255}, {255, 255, 0}, {255, 255, 255}};

// The palette of a picture for print: white paper, black text and frame, light grey grid, and
// for the colours of the lines the palette of Okabe and Ito, which colour-blind readers tell
// apart (yellow, unreadable on white, becomes blue).
const unsigned char printrgb[16][3] = {
    {255, 255, 255}, {0, 54, 107},    {0, 90, 60},   {30, 100, 130},
    {139, 37, 0},    {122, 59, 105},  {140, 90, 0},  {217, 217, 217},
    {140, 140, 140}, {86, 180, 233},  {0, 158, 115}, {230, 159, 0},
    {213, 94, 0},    {204, 121, 167}, {0, 114, 178}, {0, 0, 0}};
const char* const printface = "DejaVu Sans";

Kind kind = NONE;
bool print = false;                              // the open picture is one for print
const unsigned char (*pal)[3] = rgb;             // the palette of the open picture
bool raster() { return kind == PNG && !print; }  // drawn on the buffer of colour indices
std::string target, tmpname;
int W = 0, H = 0;
int savedw = 0, savedh = 0;
int dashed = 0;                      // 1: on-off dashes of 1 and 3 pixels
std::vector<unsigned char> idx;      // PNG: the colour index of every pixel
std::string svg;                     // SVG: the elements drawn so far
cairo_surface_t* surface = nullptr;  // PDF
cairo_t* cr = nullptr;
bool groupopen = false;  // SVG: a <g> of filegroup is open
bool clipping = false;   // shapes are cut to cut[0..3]: x0, y0, x1, y1
double cut[4];

// The file that cairo writes a PNG or PDF into, keeping the system's reason of the first
// failed write: cairo itself only knows that a write failed.
struct Sink {
    FILE* f = nullptr;
    int err = 0;
};
Sink sink;

cairo_status_t sinkwrite(void* closure, const unsigned char* data, unsigned int length) {
    Sink* s = (Sink*)closure;
    if (s->err) return CAIRO_STATUS_WRITE_ERROR;
    errno = 0;
    if (fwrite(data, 1, length, s->f) != length) {
        s->err = errno ? errno : EIO;
        return CAIRO_STATUS_WRITE_ERROR;
    }
    return CAIRO_STATUS_SUCCESS;
}

bool sinkopen(const char* name) {
    sink.err = 0;
    sink.f = fopen(name, "wb");
    if (!sink.f) sink.err = errno ? errno : EIO;
    return sink.f != nullptr;
}

// Closes the sink: 0, or the system's reason of its first failed write or of the close.
int sinkclose() {
    int e = wclose(sink.f);
    sink.f = nullptr;
    return sink.err ? sink.err : e;
}

void fail(const char* format, ...) __attribute__((format(printf, 1, 2)));
void fail(const char* format, ...) {
    va_list a;
    va_start(a, format);
    vsnprintf(filedrawerror, sizeof filedrawerror, format, a);
    va_end(a);
}

int colour(int c) { return c >= 0 && c < 16 ? c : -1; }

void add(const char* format, ...) __attribute__((format(printf, 1, 2)));
void add(const char* format, ...) {
    char buf[512];
    va_list a;
    va_start(a, format);
    int n = vsnprintf(buf, sizeof buf, format, a);
    va_end(a);
    if (n > 0) svg.append(buf, (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1);
}

// The colour as "#rrggbb", made once for each of the 16 of both palettes.
const char* hexc(int c) {
    static char text[2][16][8];
    char* t = text[print][c];
    if (!t[0]) snprintf(t, 8, "#%02x%02x%02x", pal[c][0], pal[c][1], pal[c][2]);
    return t;
}
struct Hex {
    const char* s;
    const char* c_str() const { return s; }
};
Hex hex(int c) { return Hex{hexc(c)}; }

void source(int c) {
    cairo_set_source_rgb(cr, pal[c][0] / 255., pal[c][1] / 255., pal[c][2] / 255.);
}

// ---- PNG: the pixels ---------------------------------------------------------------------

void setpix(int x, int y, int c) {
    if (x < 0 || y < 0 || x >= W || y >= H) return;
    unsigned char& p = idx[(size_t)y * W + x];
    p = xormode ? (unsigned char)((p ^ c) & 15) : (unsigned char)c;
}

// Both end points included; a dashed line is on at every fourth pixel, two into the pattern.
void rasterline(int x1, int y1, int x2, int y2, int c) {
    long dx = std::labs((long)x2 - x1), dy = -std::labs((long)y2 - y1);
    int sx = x1 < x2 ? 1 : -1, sy = y1 < y2 ? 1 : -1;
    long err = dx + dy;
    // Lines far outside the picture are cut to a bounded number of steps.
    for (long k = 0; k <= 70000; k++) {
        if (!dashed || (k + 2) % 4 == 0) setpix(x1, y1, c);
        if (x1 == x2 && y1 == y2) break;
        long e2 = 2 * err;
        if (e2 >= dy) err += dy, x1 += sx;
        if (e2 <= dx) err += dx, y1 += sy;
    }
}

bool writepng(const char* name) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
    if (cairo_surface_status(s) != CAIRO_STATUS_SUCCESS) {
        fail("no memory for a %dx%d picture", W, H);
        cairo_surface_destroy(s);
        return false;
    }
    cairo_surface_flush(s);
    unsigned char* data = cairo_image_surface_get_data(s);
    int stride = cairo_image_surface_get_stride(s);
    for (int y = 0; y < H; y++) {
        uint32_t* row = (uint32_t*)(data + (size_t)y * stride);
        for (int x = 0; x < W; x++) {
            const unsigned char* c = rgb[idx[(size_t)y * W + x]];
            row[x] = (uint32_t)c[0] << 16 | (uint32_t)c[1] << 8 | c[2];
        }
    }
    cairo_surface_mark_dirty(s);
    cairo_status_t st = CAIRO_STATUS_WRITE_ERROR;
    if (sinkopen(name)) st = cairo_surface_write_to_png_stream(s, sinkwrite, &sink);
    cairo_surface_destroy(s);
    int e = sinkclose();
    if (e)
        fail("cannot write \"%s\": %s", target.c_str(), strerror(e));
    else if (st != CAIRO_STATUS_SUCCESS)
        fail("cannot write \"%s\": %s", target.c_str(), cairo_status_to_string(st));
    return !e && st == CAIRO_STATUS_SUCCESS;
}

// ---- SVG and PDF: shapes -----------------------------------------------------------------

// A character of the bitmap font as UTF-8: ASCII itself, the PC symbols that the screens use
// (arrows, triangles, degree, plus-minus), "?" for the rest.
std::string glyph(unsigned char c) {
    if (c >= 32 && c < 127) return std::string(1, (char)c);
    switch (c) {
    case 16: return "\u25ba";
    case 17: return "\u25c4";
    case 24: return "\u2191";
    case 25: return "\u2193";
    case 26: return "\u2192";
    case 27: return "\u2190";
    case 30: return "\u25b2";
    case 31: return "\u25bc";
    case 241: return "\u00b1";
    case 248: return "\u00b0";
    case 250: return "\u00b7";
    default: return "?";
    }
}

// The width of lines: one pixel in a replica of the window.
double lw() { return print && filelinewidth > 0 ? filelinewidth : 1; }

// The stroke-width attribute of an SVG line that is not one pixel wide.
std::string svgwidth() {
    char t[40] = "";
    if (lw() != 1) snprintf(t, sizeof t, " stroke-width=\"%.3g\"", lw());
    return t;
}

std::string xmlescape(const std::string& t) {
    std::string e;
    for (char ch : t) {
        switch (ch) {
        case '&': e += "&amp;"; break;
        case '<': e += "&lt;"; break;
        case '>': e += "&gt;"; break;
        case '"': e += "&quot;"; break;
        default: e += ch;
        }
    }
    return e;
}

std::string utf8(const char* text) {
    std::string t;
    for (const unsigned char* p = (const unsigned char*)text; *p; p++) t += glyph(*p);
    return t;
}

// The part of the line a[0..3] inside the cut (Liang and Barsky); false when none is.
bool cutline(double a[4]) {
    double t0 = 0, t1 = 1, dx = a[2] - a[0], dy = a[3] - a[1];
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a[0] - cut[0], cut[2] - a[0], a[1] - cut[1], cut[3] - a[1]};
    for (int i = 0; i < 4; i++) {
        if (p[i] == 0) {
            if (q[i] < 0) return false;
            continue;
        }
        double r = q[i] / p[i];
        if (p[i] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
        if (t0 > t1) return false;
    }
    a[2] = a[0] + t1 * dx, a[3] = a[1] + t1 * dy;
    a[0] += t0 * dx, a[1] += t0 * dy;
    return true;
}

void vline(int x1, int y1, int x2, int y2, int c) {
    bool pixel = x1 == x2 && y1 == y2 && !print;
    if (kind == SVG && pixel) {
        add("<rect x=\"%d\" y=\"%d\" width=\"1\" height=\"1\" fill=\"%s\"/>\n", x1, y1,
            hex(c).c_str());
    } else if (kind == SVG) {
        double a[4] = {x1 + 0.5, y1 + 0.5, x2 + 0.5, y2 + 0.5};
        if (clipping && !cutline(a)) return;
        // Pixel centres; the square caps cover the end pixels as the window's lines do.
        add("<line x1=\"%g\" y1=\"%g\" x2=\"%g\" y2=\"%g\" stroke=\"%s\"%s%s/>\n", a[0], a[1], a[2],
            a[3], hex(c).c_str(), dashed ? " stroke-dasharray=\"1 3\" stroke-dashoffset=\"2\"" : "",
            svgwidth().c_str());
    } else if (pixel) {
        source(c);
        cairo_rectangle(cr, x1, y1, 1, 1);
        cairo_fill(cr);
    } else {
        source(c);
        double d[2] = {1, 3};
        cairo_set_line_width(cr, lw());
        cairo_set_dash(cr, d, dashed ? 2 : 0, 2);
        cairo_move_to(cr, x1 + 0.5, y1 + 0.5);
        cairo_line_to(cr, x2 + 0.5, y2 + 0.5);
        cairo_stroke(cr);
    }
}

void vbar(int x1, int y1, int x2, int y2, int c, bool filled) {
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    if (kind == SVG) {
        if (filled)
            add("<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"%s\" "
                "stroke=\"none\"/>\n",
                x1, y1, x2 - x1 + 1, y2 - y1 + 1, hex(c).c_str());
        else
            add("<rect x=\"%g\" y=\"%g\" width=\"%d\" height=\"%d\" fill=\"none\" "
                "stroke=\"%s\"%s/>\n",
                x1 + 0.5, y1 + 0.5, x2 - x1, y2 - y1, hex(c).c_str(), svgwidth().c_str());
        return;
    }
    source(c);
    if (filled) {
        cairo_rectangle(cr, x1, y1, x2 - x1 + 1, y2 - y1 + 1);
        cairo_fill(cr);
    } else {
        cairo_set_dash(cr, nullptr, 0, 0);
        cairo_set_line_width(cr, lw());
        cairo_rectangle(cr, x1 + 0.5, y1 + 0.5, x2 - x1, y2 - y1);
        cairo_stroke(cr);
    }
}

// The vertices of a filled marker around (cx, cy), or a circle when n is 0.
void vshape(int shape, double cx, double cy, double r, int c) {
    double pts[4][2];
    int n = 0;
    switch (shape) {
    case 's':
        n = 4, pts[0][0] = cx - r, pts[0][1] = cy - r, pts[1][0] = cx + r, pts[1][1] = cy - r,
        pts[2][0] = cx + r, pts[2][1] = cy + r, pts[3][0] = cx - r, pts[3][1] = cy + r;
        break;
    case 'd':
        n = 4, pts[0][0] = cx, pts[0][1] = cy - r, pts[1][0] = cx + r, pts[1][1] = cy,
        pts[2][0] = cx, pts[2][1] = cy + r, pts[3][0] = cx - r, pts[3][1] = cy;
        break;
    case '^':
        n = 3, pts[0][0] = cx, pts[0][1] = cy - r, pts[1][0] = cx + 0.866 * r,
        pts[1][1] = cy + r / 2, pts[2][0] = cx - 0.866 * r, pts[2][1] = cy + r / 2;
        break;
    case 'v':
        n = 3, pts[0][0] = cx, pts[0][1] = cy + r, pts[1][0] = cx + 0.866 * r,
        pts[1][1] = cy - r / 2, pts[2][0] = cx - 0.866 * r, pts[2][1] = cy - r / 2;
        break;
    default: break;
    }
    if (kind == SVG) {
        if (!n) {
            add("<circle cx=\"%.2f\" cy=\"%.2f\" r=\"%.2f\" fill=\"%s\" stroke=\"none\"/>\n", cx,
                cy, r, hex(c).c_str());
            return;
        }
        add("<polygon points=\"");
        for (int i = 0; i < n; i++) add("%s%.2f,%.2f", i ? " " : "", pts[i][0], pts[i][1]);
        add("\" fill=\"%s\" stroke=\"none\"/>\n", hex(c).c_str());
        return;
    }
    source(c);
    if (!n) {
        cairo_arc(cr, cx, cy, r, 0, 2 * M_PI);
    } else {
        cairo_move_to(cr, pts[0][0], pts[0][1]);
        for (int i = 1; i < n; i++) cairo_line_to(cr, pts[i][0], pts[i][1]);
        cairo_close_path(cr);
    }
    cairo_fill(cr);
}

void vstroke(double x1, double y1, double x2, double y2, int c) {
    if (kind == SVG) {
        add("<line x1=\"%.2f\" y1=\"%.2f\" x2=\"%.2f\" y2=\"%.2f\" stroke=\"%s\"%s/>\n", x1, y1, x2,
            y2, hex(c).c_str(), svgwidth().c_str());
        return;
    }
    source(c);
    cairo_set_dash(cr, nullptr, 0, 0);
    cairo_set_line_width(cr, lw());
    cairo_move_to(cr, x1, y1);
    cairo_line_to(cr, x2, y2);
    cairo_stroke(cr);
}

// The temporary file beside the target: created here, so that its directory is known to be
// writable before anything is drawn.
// A run that ends while a picture is drawn (an error report in batch mode) leaves no
// temporary file behind.
void removetemp() {
    if (kind != NONE && !tmpname.empty()) remove(tmpname.c_str());
}

bool maketemp() {
    static bool registered = false;
    if (!registered) registered = atexit(removetemp) == 0;
    tmpname = target + ".XXXXXX";
    std::vector<char> t(tmpname.begin(), tmpname.end());
    t.push_back('\0');
    int fd = mkstemp(t.data());
    if (fd < 0) {
        fail("cannot write \"%s\": %s", target.c_str(), strerror(errno));
        return false;
    }
    // A picture is an ordinary file: the permissions that the umask gives, not mkstemp's 0600.
    mode_t mask = umask(0);
    umask(mask);
    if (fchmod(fd, 0666 & ~mask)) {}
    close(fd);
    tmpname = t.data();
    return true;
}

void reset() {
    if (cr) cairo_destroy(cr);
    if (surface) cairo_surface_destroy(surface);
    if (sink.f) sinkclose();  // an abandoned picture: its file is removed anyway
    cr = nullptr;
    surface = nullptr;
    idx.clear();
    idx.shrink_to_fit();
    svg.clear();
    svg.shrink_to_fit();
    groupopen = false;
    clipping = false;
    if (kind != NONE) {
        x_xsize = savedw;
        x_ysize = savedh;
    }
    kind = NONE;
}

}  // namespace

int fileactive() { return kind != NONE; }

const char* vectordump(int key) {
    if (key != 's' && key != 'f' && key != 'n') return nullptr;
    const char* env = getenv("PRTSCR");
    if (env && *env) return env;
    return key == 's' ? "prtscr.svg" : key == 'f' ? "prtscr.pdf" : "prtscr.png";
}

const char* fileformat(const char* name) {
    const char* dot = strrchr(name, '.');
    const char* slash = strrchr(name, '/');
    if (!dot || (slash && dot < slash)) return nullptr;
    if (!strcmp(dot, ".png")) return "png";
    if (!strcmp(dot, ".svg")) return "svg";
    if (!strcmp(dot, ".pdf")) return "pdf";
    return nullptr;
}

int startfile(const char* name, int w, int h) {
    abortfile();
    filedrawerror[0] = '\0';
    if (!name || !*name) {
        fail("no picture file name");
        return -1;
    }
    if (strlen(name) > 1000) {
        fail("picture file name too long (%zu characters)", strlen(name));
        return -1;
    }
    const char* f = fileformat(name);
    if (!f) {
        fail("unknown picture format of \"%s\": .png, .svg or .pdf", name);
        return -1;
    }
    if (w < 16 || h < 16 || w > 8192 || h > 8192) {
        fail("picture size %dx%d outside 16..8192", w, h);
        return -1;
    }
    target = name;
    if (!maketemp()) return -1;
    W = w, H = h;
    kind = f[1] == 'n' ? PNG : f[0] == 's' ? SVG : PDF;
    print = !filescreen;
    pal = print ? printrgb : rgb;
    if (raster()) idx.assign((size_t)W * H, 0);
    if (kind == SVG) {
        svg.clear();
        add("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg xmlns=\"http://www.w3.org/2000/svg\" "
            "width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\">\n"
            "<g shape-rendering=\"%s\" stroke-width=\"1\" stroke-linecap=\"%s\">\n",
            W, H, W, H, print ? "geometricPrecision" : "crispEdges", print ? "round" : "square");
        add("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"none\"/>\n", W,
            H, hex(0).c_str());
    }
    if (kind == PDF || (kind == PNG && print)) {
        if (kind == PNG) {
            sink.err = 0;
            surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, W, H);
        } else if (sinkopen(tmpname.c_str())) {
            surface = cairo_pdf_surface_create_for_stream(sinkwrite, &sink, W, H);
        } else {
            surface = cairo_pdf_surface_create_for_stream(nullptr, nullptr, W, H);
        }
        cr = cairo_create(surface);
        if (sink.err || cairo_status(cr) != CAIRO_STATUS_SUCCESS) {
            int e = sinkclose();
            fail("cannot write \"%s\": %s", name,
                 e ? strerror(e) : cairo_status_to_string(cairo_status(cr)));
            remove(tmpname.c_str());
            kind = NONE;
            reset();
            return -1;
        }
        cairo_set_line_width(cr, 1);
        cairo_set_line_cap(cr, print ? CAIRO_LINE_CAP_ROUND : CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
        source(0);
        cairo_paint(cr);
    }
    savedw = x_xsize, savedh = x_ysize;
    x_xsize = W, x_ysize = H;
    dashed = 0;
    return 0;
}

void abortfile() {
    if (kind == NONE) return;
    reset();
    remove(tmpname.c_str());
}

int endfile() {
    if (kind == NONE) {
        fail("no picture file open");
        return -1;
    }
    bool ok = true;
    if (raster()) {
        ok = writepng(tmpname.c_str());
    } else if (kind == PNG) {
        cairo_destroy(cr);
        cr = nullptr;
        cairo_status_t st = CAIRO_STATUS_WRITE_ERROR;
        if (sinkopen(tmpname.c_str()))
            st = cairo_surface_write_to_png_stream(surface, sinkwrite, &sink);
        int e = sinkclose();
        if (e || st != CAIRO_STATUS_SUCCESS) {
            ok = false;
            fail("cannot write \"%s\": %s", target.c_str(),
                 e ? strerror(e) : cairo_status_to_string(st));
        }
    } else if (kind == SVG) {
        if (groupopen) svg += "</g>\n";
        svg += "</g>\n</svg>\n";
        FILE* f = fopen(tmpname.c_str(), "wb");
        ok = f && fwrite(svg.data(), 1, svg.size(), f) == svg.size();
        if (f && fclose(f) != 0) ok = false;
        if (!ok) fail("cannot write \"%s\": %s", target.c_str(), strerror(errno));
    } else {
        cairo_show_page(cr);
        cairo_destroy(cr);
        cr = nullptr;
        cairo_surface_finish(surface);
        cairo_status_t st = cairo_surface_status(surface);
        int e = sinkclose();
        if (e || st != CAIRO_STATUS_SUCCESS) {
            ok = false;
            fail("cannot write \"%s\": %s", target.c_str(),
                 e ? strerror(e) : cairo_status_to_string(st));
        }
    }
    reset();
    if (ok && rename(tmpname.c_str(), target.c_str()) != 0) {
        fail("cannot write \"%s\": %s", target.c_str(), strerror(errno));
        ok = false;
    }
    if (!ok) remove(tmpname.c_str());
    return ok ? 0 : -1;
}

// ---- The primitives of the drawing layer while a file is open -----------------------------

void fileclear() {
    if (raster()) std::fill(idx.begin(), idx.end(), 0);
    if (kind == SVG) {
        size_t body = svg.find("<rect x=\"0\" y=\"0\"");
        if (body != std::string::npos) svg.resize(body);
        groupopen = clipping = false;
        add("<rect x=\"0\" y=\"0\" width=\"%d\" height=\"%d\" fill=\"%s\" stroke=\"none\"/>\n", W,
            H, hex(0).c_str());
    }
    if (cr) {
        cairo_reset_clip(cr);
        source(0);
        cairo_paint(cr);
    }
}

void filelinestyle(int style) { dashed = style != 0; }

void fileline(int x1, int y1, int x2, int y2, int c) {
    if (colour(c) < 0) return;
    if (raster())
        rasterline(x1, y1, x2, y2, c);
    else
        vline(x1, y1, x2, y2, c);
}

void filebar(int x1, int y1, int x2, int y2, int c) {
    if (colour(c) < 0) return;
    if (!raster()) {
        vbar(x1, y1, x2, y2, c, true);
        return;
    }
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    x1 = std::max(x1, 0), y1 = std::max(y1, 0), x2 = std::min(x2, W - 1), y2 = std::min(y2, H - 1);
    for (int y = y1; y <= y2; y++)
        for (int x = x1; x <= x2; x++) setpix(x, y, c);
}

void filerectangle(int x1, int y1, int x2, int y2, int c) {
    if (colour(c) < 0) return;
    if (!raster()) {
        vbar(x1, y1, x2, y2, c, false);
        return;
    }
    if (x2 < x1) std::swap(x1, x2);
    if (y2 < y1) std::swap(y1, y2);
    int d = dashed;
    dashed = 0;
    rasterline(x1, y1, x2, y1, c);
    rasterline(x2, y1 + 1, x2, y2, c);
    rasterline(x2 - 1, y2, x1, y2, c);
    rasterline(x1, y2 - 1, x1, y1 + 1, c);
    dashed = d;
}

void filepixel(int x, int y, int c) {
    if (colour(c) < 0) return;
    if (raster())
        setpix(x, y, c);
    else if (x >= 0 && y >= 0 && x < W && y < H)
        vline(x, y, x, y, c);
}

int filetext(int x, int y, const char* text) {
    if (kind == NONE || raster()) return 0;
    int c = colour(x_color);
    if (c < 0) return 1;
    int s = textsize > 0 ? textsize : 1;
    int n = (int)strlen(text);
    // The same box as the bitmap font: 8 s pixels a character, capitals on rows 0..6.
    x -= xjust * (4 * n - 1) * s;
    y -= (6 - 3 * yjust) * s;
    std::string t = utf8(text);
    if (kind == SVG) {
        std::string e = xmlescape(t);
        // A monospace face advances 0.6 em, 6.6 pixels at this size: stretched to the 8 of the
        // bitmap font about the start of the text, so that a text stays in its box also where
        // a renderer ignores textLength (librsvg does) and a box drawn over a character hides it.
        const double stretch = 8 / 6.6;
        add("<text x=\"%d\" y=\"%d\" transform=\"matrix(%.6g 0 0 1 %.6g 0)\" "
            "font-family=\"DejaVu Sans Mono, monospace\" font-size=\"%d\" textLength=\"%.6g\" "
            "lengthAdjust=\"spacingAndGlyphs\" xml:space=\"preserve\" fill=\"%s\">",
            x, y + 7 * s, stretch, x * (1 - stretch), 11 * s, (8 * n * s - s) / stretch,
            hex(c).c_str());
        svg += e;
        svg += "</text>\n";
        return 1;
    }
    cairo_select_font_face(cr, "DejaVu Sans Mono", CAIRO_FONT_SLANT_NORMAL,
                           CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, 10);
    cairo_text_extents_t ext;
    cairo_text_extents(cr, "M", &ext);
    double size = ext.x_advance > 0 ? 10 * 8 * s / ext.x_advance : 13 * s;
    cairo_set_font_size(cr, size);
    source(c);
    cairo_move_to(cr, x, y + 7 * s);
    cairo_show_text(cr, t.c_str());
    return 1;
}

int filemarker(double px, double py, double r, int shape, int solid) {
    if (kind == NONE || raster()) return 0;
    int c = colour(x_color);
    if (c < 0) return 1;
    double cx = px + 0.5, cy = py + 0.5;
    if (kind == SVG && clipping && !(cx >= cut[0] && cx <= cut[2] && cy >= cut[1] && cy <= cut[3]))
        return 1;
    if (shape == 'x' || shape == '*' || shape == '+') {
        if (shape != '+') {
            vstroke(cx - r, cy - r, cx + r, cy + r, c);
            vstroke(cx - r, cy + r, cx + r, cy - r, c);
            r *= 1.414;
        }
        vstroke(cx, cy - r, cx, cy + r, c);
        vstroke(cx - r, cy, cx + r, cy, c);
        return 1;
    }
    vshape(shape, cx, cy, r, c);
    double r2 = 0.75 * r - 1;
    if (!solid && r2 > 0 && colour(insidecolor) >= 0) vshape(shape, cx, cy, r2, insidecolor);
    return 1;
}

// ---- Pictures for print ----------------------------------------------------------------------

int filescreen = 0;
double filelinewidth = 1;

int fileprint() { return kind != NONE && print; }

double fileprinttextwidth(const char* text, double size) {
    cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_A8, 1, 1);
    cairo_t* c = cairo_create(s);
    cairo_select_font_face(c, printface, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(c, size);
    cairo_text_extents_t ext;
    cairo_text_extents(c, utf8(text).c_str(), &ext);
    cairo_destroy(c);
    cairo_surface_destroy(s);
    return ext.x_advance;
}

void fileprinttext(double x, double y, const char* text, double size) {
    int c = colour(x_color);
    if (kind == NONE || raster() || c < 0 || !*text) return;
    std::string t = utf8(text);
    if (kind == SVG) {
        // The width that cairo measured is given as the text's length: renderers whose face
        // differs a little (librsvg, ImageMagick, browsers) fit the text into the same box.
        add("<text x=\"%.2f\" y=\"%.2f\" font-family=\"%s, Verdana, Arial, sans-serif\" "
            "font-size=\"%.2f\" textLength=\"%.2f\" lengthAdjust=\"spacingAndGlyphs\" "
            "xml:space=\"preserve\" fill=\"%s\">",
            x, y, printface, size, fileprinttextwidth(text, size), hex(c).c_str());
        svg += xmlescape(t);
        svg += "</text>\n";
        return;
    }
    cairo_select_font_face(cr, printface, CAIRO_FONT_SLANT_NORMAL, CAIRO_FONT_WEIGHT_NORMAL);
    cairo_set_font_size(cr, size);
    source(c);
    cairo_move_to(cr, x, y);
    cairo_show_text(cr, t.c_str());
}

void filegroup(const char* name) {
    if (kind != SVG) return;
    if (groupopen) svg += "</g>\n";
    groupopen = name != nullptr;
    if (name) add("<g class=\"%s\">\n", name);
}

// SVG cuts its lines and leaves out the markers outside itself, rather than with a clip path,
// which not every renderer honours (ImageMagick's own drops the whole group).
void fileclip(double x0, double y0, double x1, double y1) {
    clipping = x1 >= x0 && y1 >= y0;
    cut[0] = x0, cut[1] = y0, cut[2] = x1, cut[3] = y1;
    if (!cr) return;
    cairo_reset_clip(cr);
    if (!clipping) return;
    cairo_rectangle(cr, x0, y0, x1 - x0, y1 - y0);
    cairo_clip(cr);
}
