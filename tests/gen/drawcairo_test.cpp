// The picture-file backend: the pixels of a PNG read back through cairo, the elements of an
// SVG, the page of a PDF, and files that are replaced only by complete ones.
#include <cairo.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "gen/draw.h"

namespace {

class PictureFile : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        char tmpl[] = "/tmp/qorpicXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        filescreen = 1;  // the replica of the window; the style for print is printplot's
        setwritemode(0);
        setlinestyle(0, 0, 1);
        settextstyle(0, 0, 1);
        settextjustify(0, 2);
    }
    void TearDown() override {
        abortfile();
        filescreen = 0;
        std::filesystem::remove_all(dir);
    }
    std::string path(const char* name) { return dir + "/" + name; }
    static std::string text(const std::string& name) {
        std::ifstream f(name);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // The files in the directory: nothing but the pictures asked for may be there.
    size_t files() {
        size_t n = 0;
        for (auto& e : std::filesystem::directory_iterator(dir)) n += e.is_regular_file();
        return n;
    }
};

struct Png {
    cairo_surface_t* s;
    explicit Png(const std::string& name) : s(cairo_image_surface_create_from_png(name.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    bool ok() const { return cairo_surface_status(s) == CAIRO_STATUS_SUCCESS; }
    int w() const { return cairo_image_surface_get_width(s); }
    int h() const { return cairo_image_surface_get_height(s); }
    unsigned rgb(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *(const uint32_t*)(d + (size_t)y * cairo_image_surface_get_stride(s) + 4 * x) &
               0xffffff;
    }
    int count(unsigned colour) const {
        int n = 0;
        for (int y = 0; y < h(); y++)
            for (int x = 0; x < w(); x++) n += rgb(x, y) == colour;
        return n;
    }
};

const unsigned yellow = 0xffff00, red = 0xff0000, white = 0xffffff, black = 0;

}  // namespace

// Lines include both ends, bars their corners, a rectangle is its outline; xor twice restores
// the picture; the drawing layer's size is the file's while it is open, and the window's after.
TEST_F(PictureFile, PngPixels) {
    int w0 = x_xsize, h0 = x_ysize;
    std::string name = path("p.png");
    ASSERT_EQ(startfile(name.c_str(), 200, 100), 0) << filedrawerror;
    EXPECT_EQ(fileactive(), 1);
    EXPECT_EQ(x_xsize, 200);
    EXPECT_EQ(x_ysize, 100);
    setcolor(14);
    line(10, 10, 20, 10);  // 11 pixels
    line(30, 40, 30, 40);  // one pixel
    setfillstyle(1, 12);
    bar(50, 50, 59, 54);  // 10 x 5
    setcolor(15);
    rectangle(100, 20, 109, 29);  // outline: 4 * 9 pixels
    setwritemode(1);
    setcolor(15);
    line(0, 99, 199, 99);
    line(0, 99, 199, 99);  // twice in xor: nothing left
    setwritemode(0);
    putpixel(-5, 3, 15);  // outside: nothing
    ASSERT_EQ(endfile(), 0) << filedrawerror;
    EXPECT_EQ(fileactive(), 0);
    EXPECT_EQ(x_xsize, w0);
    EXPECT_EQ(x_ysize, h0);
    Png p(name);
    ASSERT_TRUE(p.ok());
    EXPECT_EQ(p.w(), 200);
    EXPECT_EQ(p.h(), 100);
    EXPECT_EQ(p.count(yellow), 12);
    EXPECT_EQ(p.rgb(10, 10), yellow);
    EXPECT_EQ(p.rgb(20, 10), yellow);
    EXPECT_EQ(p.rgb(30, 40), yellow);
    EXPECT_EQ(p.count(red), 50);
    EXPECT_EQ(p.rgb(59, 54), red);
    EXPECT_EQ(p.count(white), 36);
    EXPECT_EQ(p.rgb(105, 25), black);
    EXPECT_EQ(p.rgb(50, 99), black);
    EXPECT_EQ(files(), 1u);
}

// A dashed line is on at every fourth pixel; a disc marker of radius 4 has its centre pixel.
TEST_F(PictureFile, DashesAndMarkers) {
    std::string name = path("d.png");
    ASSERT_EQ(startfile(name.c_str(), 100, 100), 0);
    setlinestyle(1, 0, 1);
    setcolor(14);
    line(0, 5, 39, 5);
    setlinestyle(0, 0, 1);
    lwindow(0, 99, 0, 99);
    scale(0, 99, 99, 0);
    pointsize = 4;
    setcolor(12);
    point(50, 50, 239);
    pointsize = 0.798;
    ASSERT_EQ(endfile(), 0);
    Png p(name);
    EXPECT_EQ(p.count(yellow), 10);
    for (int x = 0; x < 40; x++) EXPECT_EQ(p.rgb(x, 5) == yellow, (x + 2) % 4 == 0) << x;
    EXPECT_EQ(p.rgb(50, 50), red);
    EXPECT_EQ(p.rgb(50, 45), black);
    EXPECT_GE(p.count(red), 40);  // about pi r^2 = 50
    EXPECT_LE(p.count(red), 60);
}

// In SVG the text is a text element in the box of the bitmap font, markers are shapes.
TEST_F(PictureFile, SvgElements) {
    std::string name = path("t.svg");
    ASSERT_EQ(startfile(name.c_str(), 300, 200), 0);
    setcolor(14);
    outtextxy(12, 8, "a<b&c");
    lwindow(0, 299, 0, 199);
    scale(0, 299, 199, 0);
    pointsize = 3;
    point(100, 100, 'o');
    ASSERT_EQ(endfile(), 0);
    std::string s = text(name);
    EXPECT_EQ(s.rfind("<?xml", 0), 0u);
    // top-left justified: the baseline 7 rows below y, 8 pixels a character: the text's
    // horizontal stretch a keeps its start (a x + e = x) and makes its length 39 on the page
    EXPECT_NE(s.find("<text x=\"12\" y=\"15\""), std::string::npos) << s;
    double a = 0, e = 0, length = 0;
    size_t m = s.find("transform=\"matrix("), l = s.find("textLength=\"");
    ASSERT_NE(m, std::string::npos);
    ASSERT_NE(l, std::string::npos);
    ASSERT_EQ(sscanf(s.c_str() + m, "transform=\"matrix(%lf 0 0 1 %lf 0)\"", &a, &e), 2);
    ASSERT_EQ(sscanf(s.c_str() + l, "textLength=\"%lf\"", &length), 1);
    EXPECT_NEAR(a * 12 + e, 12, 1e-4);
    EXPECT_NEAR(a * length, 39, 1e-4);
    EXPECT_NEAR(a * 0.6 * 11, 8, 1e-4);  // a monospace face's advance of 0.6 em becomes 8
    EXPECT_NE(s.find(">a&lt;b&amp;c</text>"), std::string::npos);
    EXPECT_NE(s.find("<circle cx=\"100.50\" cy=\"100.50\" r=\"3.00\" fill=\"#ffff00\" "
                     "stroke=\"none\"/>"),
              std::string::npos);
    EXPECT_NE(s.find("r=\"1.25\" fill=\"#000000\""), std::string::npos);  // the hollow inside
    EXPECT_NE(s.find("</svg>"), std::string::npos);
}

// A PDF of one page of the size asked for.
TEST_F(PictureFile, PdfPage) {
    std::string name = path("t.pdf");
    ASSERT_EQ(startfile(name.c_str(), 320, 240), 0);
    setcolor(15);
    outtextxy(10, 10, "p:T");
    line(0, 0, 319, 239);
    ASSERT_EQ(endfile(), 0);
    std::string s = text(name);
    EXPECT_EQ(s.rfind("%PDF", 0), 0u);
    EXPECT_NE(s.find("/MediaBox [ 0 0 320 240 ]"), std::string::npos);
    EXPECT_NE(s.find("/Count 1"), std::string::npos);
}

// Bad names are refused before anything is drawn, with the reason; nothing is left behind.
TEST_F(PictureFile, BadNames) {
    struct {
        std::string name;
        int w, h;
        const char* reason;
    } cases[] = {
        {"", 640, 480, "no picture file name"},
        {path("a.gif"), 640, 480, "unknown picture format"},
        {path("png"), 640, 480, "unknown picture format"},
        {path("a.png.d/b"), 640, 480, "unknown picture format"},
        {path("no/such/dir.png"), 640, 480, "cannot write"},
        {path(std::string(1200, 'a').c_str()) + ".png", 640, 480, "too long"},
        {path("a.png"), 8, 480, "picture size"},
        {path("a.png"), 640, 100000, "picture size"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(startfile(c.name.c_str(), c.w, c.h), -1) << c.name;
        EXPECT_NE(strstr(filedrawerror, c.reason), nullptr) << c.name << ": " << filedrawerror;
        EXPECT_EQ(fileactive(), 0);
    }
    EXPECT_EQ(endfile(), -1);
    EXPECT_EQ(files(), 0u);
}

// An existing picture stays as it was until the new one is complete; a dropped picture
// leaves it alone.
TEST_F(PictureFile, ReplacedOnlyWhenComplete) {
    std::string name = path("keep.svg");
    FILE* f = fopen(name.c_str(), "w");
    fputs("old", f);
    fclose(f);
    ASSERT_EQ(startfile(name.c_str(), 100, 100), 0);
    line(0, 0, 10, 10);
    EXPECT_EQ(text(name), "old");
    abortfile();
    EXPECT_EQ(text(name), "old");
    EXPECT_EQ(files(), 1u);
    ASSERT_EQ(startfile(name.c_str(), 100, 100), 0);
    line(0, 0, 10, 10);
    ASSERT_EQ(endfile(), 0);
    EXPECT_NE(text(name).find("<line"), std::string::npos);
    EXPECT_EQ(files(), 1u);
}

// A disk that fills while the picture is written (a file size limit stands in for it): the old
// picture stays, and the report gives the system's reason, in every format.
TEST_F(PictureFile, FullDiskKeepsTheOldPicture) {
    struct rlimit saved;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    void (*was)(int) = signal(SIGXFSZ, SIG_IGN);  // the write fails with EFBIG instead
    size_t n = 0;
    for (const char* name : {"full.png", "full.svg", "full.pdf"}) {
        SCOPED_TRACE(name);
        std::string file = path(name);
        FILE* f = fopen(file.c_str(), "w");
        ASSERT_NE(f, nullptr);
        fputs("old", f);
        fclose(f);
        ASSERT_EQ(startfile(file.c_str(), 800, 600), 0) << filedrawerror;
        // Noise that does not compress, so that the file must grow past the limit.
        for (int i = 0; i < 20000; i++) putpixel((i * 7919) % 800, (i * 104729) % 600, i % 16);
        struct rlimit small = saved;
        small.rlim_cur = 512;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        int r = endfile();
        setrlimit(RLIMIT_FSIZE, &saved);
        EXPECT_EQ(r, -1);
        EXPECT_NE(strstr(filedrawerror, strerror(EFBIG)), nullptr) << filedrawerror;
        EXPECT_EQ(text(file), "old");
        EXPECT_EQ(files(), ++n);  // the old pictures, no temporary file
    }
    signal(SIGXFSZ, was);
}

// The key after "@" that asks for a picture file, and its name: $PRTSCR, else by the format;
// the toolkit's own dumps (PPM, PostScript) are not picture files.
TEST(VectorDump, NameByKey) {
    struct Case {
        int key;
        const char* prtscr;  // null: unset
        const char* name;    // null: not a picture file
    };
    const Case cases[] = {
        {'s', nullptr, "prtscr.svg"},      {'f', nullptr, "prtscr.pdf"},
        {'n', nullptr, "prtscr.png"},      {'m', nullptr, nullptr},
        {'M', nullptr, nullptr},           {'p', nullptr, nullptr},
        {'S', nullptr, nullptr},           {'n', "", "prtscr.png"},  // empty counts as unset
        {'s', "/tmp/a.svg", "/tmp/a.svg"}, {'m', "/tmp/a.svg", nullptr},
    };
    const char* saved = getenv("PRTSCR");
    std::string keep = saved ? saved : "";
    for (const auto& c : cases) {
        if (c.prtscr)
            setenv("PRTSCR", c.prtscr, 1);
        else
            unsetenv("PRTSCR");
        const char* got = vectordump(c.key);
        if (c.name)
            EXPECT_STREQ(got, c.name) << (char)c.key;
        else
            EXPECT_EQ(got, nullptr) << (char)c.key;
        // every name it gives is one whose extension startfile accepts
        if (got && !c.prtscr) {
            EXPECT_NE(fileformat(got), nullptr) << got;
        }
    }
    if (saved)
        setenv("PRTSCR", keep.c_str(), 1);
    else
        unsetenv("PRTSCR");
}
