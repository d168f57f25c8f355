// The viewer's colours and markers by key, and its picture drawn into a PNG file: points where
// the scale puts them, the ranges of degenerate files, the global diagram's columns.
#include "qor/qorpt.h"

#include <cairo.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "gen/draw.h"
#include "modeltest.h"
#include "qor/qorglob.h"

using namespace modeltest;

// kind 2 serves the p-T diagram; 3 the global diagram (15 - key mod 6, marked when the key has
// no flags or is of the two-parameter class); 0 and 1 the composition diagrams.
TEST(ViewerColours, ByKeyAndKind) {
    struct {
        int key, kind, colour, marked;
    } cases[] = {
        {0, 2, 13, 0}, {2, 2, 14, 0},  {4, 2, 9, 0},   {5, 2, 9, 0},   {6, 2, 10, 0},
        {7, 2, 11, 0}, {13, 2, 14, 0}, {3, 2, 12, 1},  {17, 2, 12, 1}, {64, 3, 11, 1},
        {2, 3, 13, 0}, {20, 3, 13, 1}, {61, 3, 14, 1}, {12, 3, 15, 0}, {5, 0, 15, 0},
        {2, 1, 12, 1}, {7, 0, 12, 1},
    };
    for (auto c : cases) {
        keycolor(c.key, 0, c.kind);
        EXPECT_EQ(x_color, c.colour) << c.key << " kind " << c.kind;
        EXPECT_EQ(viewermarked(), c.marked) << c.key << " kind " << c.kind;
    }
    // A line drawn to a marked point keeps the colour of the point before.
    keycolor(2, 1, 2);
    EXPECT_EQ(x_color, 14);
    keycolor(3, 1, 2);
    EXPECT_EQ(x_color, 14);
    keycolor(6, 1, 2);
    EXPECT_EQ(x_color, 10);
}

TEST(ViewerShapes, ByKeyAndDiagram) {
    int saved = diagram;
    struct {
        int diagram, key, shape, colour;  // colour -1: not set by keyshape
    } cases[] = {
        {3, 64, 239, 11}, {3, 2, 239, 13},  {2, 3, 'd', -1},  {2, 8, 'v', -1}, {2, 9, 239, -1},
        {2, 17, 's', -1}, {2, 24, 228, -1}, {2, 34, 243, -1}, {0, 5, 239, -1}, {1, 2, 239, 14},
    };
    for (auto c : cases) {
        diagram = c.diagram;
        setcolor(1);
        EXPECT_EQ(keyshape(c.key), c.shape) << c.diagram << " " << c.key;
        EXPECT_EQ(x_color, c.colour < 0 ? 1 : c.colour) << c.diagram << " " << c.key;
    }
    diagram = saved;
}

namespace {

struct Ended {};
[[noreturn]] void ended(int) { throw Ended{}; }

class ViewerPicture : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        resetmodel();
        setparms();
        char tmpl[] = "/tmp/qorptXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        free(resfile);
        resfile = strdup((dir + "/v.res").c_str());
        crit = {1, 1, 1};
        grstat.lbl = 0;
        diagram = 2;
        solve = 2, trace = 3;
        addrtosolve = tosolve(solve);
        addrtotrace = tosolve(trace);
        T = p = 1e-3;    // the cross far outside
        filescreen = 1;  // the window's look, whose scale is known; the style for print below
    }
    void TearDown() override {
        filescreen = 0;
        std::filesystem::remove_all(dir);
        free(resfile);
        resfile = nullptr;
        diagram = 2;
    }
    void file(const std::string& lines) {
        FILE* f = fopen(resfile, "w");
        fputs("#k------T----------p----------x---------aX--------a2---------s2----/-nx-\n", f);
        fputs(lines.c_str(), f);
        fclose(f);
    }
    // The picture as PNG: the colour of each pixel; empty when none was written.
    std::vector<unsigned> draw(int* n) {
        std::string name = dir + "/v.png";
        FILE* saved = out;
        out = tmpfile();
        exithook = ended;
        try {
            *n = qorptfile(name.c_str(), 200, 100);
        } catch (const Ended&) {
            *n = -1;  // an error report that ends a batch run
        }
        exithook = nullptr;
        fclose(out);
        out = saved;
        std::vector<unsigned> pix;
        cairo_surface_t* s = cairo_image_surface_create_from_png(name.c_str());
        if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
            const unsigned char* d = cairo_image_surface_get_data(s);
            int stride = cairo_image_surface_get_stride(s);
            for (int y = 0; y < 100; y++)
                for (int x = 0; x < 200; x++)
                    pix.push_back(*(const uint32_t*)(d + (size_t)y * stride + 4 * x) & 0xffffff);
        }
        cairo_surface_destroy(s);
        remove(name.c_str());
        return pix;
    }
};

// The plot with label style 1 (a picture file always has numbers on its axes): pixels 48 to
// 195 across, 4 to 88 down.
int px(double v, double lo, double hi) { return (int)(48 + (v - lo) * 147 / (hi - lo) + 0.5); }
int py(double v, double lo, double hi) { return (int)(4 + (hi - v) * 84 / (hi - lo) + 0.5); }

}  // namespace

// Points on one temperature: that axis runs from 0 to twice it, so they lie in its middle.
TEST_F(ViewerPicture, OneValueSpansFromZero) {
    file(" 2 0.5 0.10 0.5 1 2.5 1.3 0 0 1 0.5\n 2 0.5 0.30 0.5 1 2.5 1.3 0 0 1 0.5\n");
    int n;
    auto pix = draw(&n);
    ASSERT_EQ(n, 2);
    ASSERT_EQ(pix.size(), 200u * 100);
    for (double pp : {0.1, 0.2, 0.3})
        EXPECT_EQ(pix[py(pp, 0.1, 0.3) * 200 + px(0.5, 0, 1)], 0xffff00u) << pp;
}

// In the global diagram the columns of the trace (aX) and solve (a2) parameters are the axes;
// without a column for one of them there is no picture.
TEST_F(ViewerPicture, GlobalDiagramColumns) {
    diagram = 3;
    file(" 64 0.5 0.1 0.5 0.8 2.0 1.3 0 1 0.5 3 1 1 1\n 64 0.5 0.1 0.5 1.0 3.0 1.3 0 1 0.5 3 1 1 "
         "1\n");
    int n;
    auto pix = draw(&n);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(pix[py(2.0, 2, 3) * 200 + px(0.8, 0.8, 1.0)], 0x00ffffu);
    EXPECT_EQ(pix[py(3.0, 2, 3) * 200 + px(1.0, 0.8, 1.0)], 0x00ffffu);
    EXPECT_EQ(pix[py(2.5, 2, 3) * 200 + px(0.9, 0.8, 1.0)], 0x00ffffu);  // the line between
    trace = 33;                                                          // epsX: no column
    addrtotrace = tosolve(trace);
    draw(&n);
    EXPECT_EQ(n, -1);
}

// The composition diagrams show every phase of a line: y over x, at the line's T.
TEST_F(ViewerPicture, PhasesInTheTxDiagram) {
    diagram = 0;
    file(" 5 0.50 0.1 0.2 1 2.5 1.3 0 1 0.8 2 1 1\n 5 0.60 0.1 0.3 1 2.5 1.3 0 1 0.7 2 1 1\n");
    int n;
    auto pix = draw(&n);
    ASSERT_EQ(n, 6);  // two lines, three sub-sweeps
    for (auto xy : {std::make_pair(0.2, 0.5), {0.8, 0.5}, {0.3, 0.6}, {0.7, 0.6}})
        EXPECT_EQ(pix[py(xy.second, 0.5, 0.6) * 200 + px(xy.first, 0.2, 0.8)], 0xffffffu)
            << xy.first;
}

// A picture for print too small for its text is refused with an error, and nothing is written.
TEST_F(ViewerPicture, PrintNeedsRoom) {
    filescreen = 0;
    file(" 2 0.5 0.10 0.5 1 2.5 1.3 0 0 1 0.5\n 2 0.6 0.30 0.5 1 2.5 1.3 0 0 1 0.5\n");
    int n;
    EXPECT_TRUE(draw(&n).empty());
    EXPECT_EQ(n, -1);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir), {}), 1);  // v.res alone
}
