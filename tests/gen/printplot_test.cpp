// The frame of a plot for print, drawn into SVG files of many sizes and ranges: no text box
// covers another or leaves the picture, the text is at least 10 pt at 8 cm width, the paper is
// white, and markers at the corners of the data stay inside the frame.
#include "gen/printplot.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "gen/draw.h"

namespace {

struct Box {
    double x0, y0, x1, y1;
    std::string text;
};

double attr(const std::string& e, const char* name) {
    std::smatch m;
    std::regex r(std::string(" ") + name + "=\"([-0-9.e]+)\"");
    return std::regex_search(e, m, r) ? std::atof(m[1].str().c_str()) : NAN;
}

struct PrintCase {
    int w, h;
    double xmin, xmax, ymin, ymax;
    size_t legend;  // entries
};
const PrintCase printCases[] = {
    {640, 480, 0.35, 0.40, 0.022, 0.045, 2},
    {640, 480, 0, 1, -1.35, -1.05, 5},       // negative labels, a legend of several rows
    {320, 240, 0.5, 0.6, 0.1, 0.2, 1},       // small: fewer ticks, still no overlap
    {1200, 900, 2.04, 2.47, 1.02, 1.29, 3},  // large: the text grows with the width
    {800, 400, 1e-7, 3e-7, 1e5, 9e5, 2},     // tiny and large numbers
    {640, 480, 5, 5, 0.1, 0.1, 1},           // one point: ranges about it
    {640, 290, 0, 1, 1.02, 1.48, 1},         // room for one label only, no multiple of 0.5 in it
    {640, 290, 0, 1, 1.2, 1.8, 1},           // room for one label only: 1.5
};

}  // namespace

TEST(PrintPlot, NoTextCoversAnotherAndMarkersStayInside) {
    char tmpl[] = "/tmp/qorprintXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string name = std::string(tmpl) + "/p.svg";
    for (const PrintCase& c : printCases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        ASSERT_EQ(startfile(name.c_str(), c.w, c.h), 0) << filedrawerror;
        ASSERT_TRUE(fileprint());
        const double fs = printfontsize(), r = 0.3 * fs;
        PrintPlot plot{c.xmin, c.xmax, c.ymin, c.ymax, "T (model units)", "p (model units)", {}, r};
        static const char* names[] = {"critical line", "three-phase line", "critical end point",
                                      "azeotropic line", "quadruple point"};
        for (size_t i = 0; i < c.legend; i++)
            plot.legend.push_back({(int)(9 + i), i % 2 ? 239 : 0, r, !(i % 2), names[i]});
        ASSERT_TRUE(printframe(&plot));
        pointsize = r;
        setcolor(12);
        point(c.xmin, c.ymin, 239);
        point(c.xmax, c.ymax, 239);
        printframeend();
        ASSERT_EQ(endfile(), 0) << filedrawerror;
        std::ifstream f(name);
        std::stringstream ss;
        ss << f.rdbuf();
        std::string s = ss.str();
        EXPECT_NE(s.find("fill=\"#ffffff\""), std::string::npos) << "white paper";

        std::vector<Box> boxes;
        std::regex text("<text[^>]*>([^<]*)</text>");
        for (std::sregex_iterator i(s.begin(), s.end(), text), e; i != e; ++i) {
            std::string el = (*i)[0];
            double x = attr(el, "x"), y = attr(el, "y"), size = attr(el, "font-size");
            EXPECT_GE(size, c.w / 22.68) << el;  // 10 pt or more at 8 cm
            boxes.push_back(
                {x, y - 0.76 * size, x + attr(el, "textLength"), y + 0.24 * size, (*i)[1]});
        }
        EXPECT_GE(boxes.size(), 4 + c.legend);
        for (size_t i = 0; i < boxes.size(); i++) {
            const Box& a = boxes[i];
            EXPECT_TRUE(a.x0 >= 0 && a.y0 >= 0 && a.x1 <= c.w && a.y1 <= c.h) << a.text;
            for (size_t j = i + 1; j < boxes.size(); j++) {
                const Box& b = boxes[j];
                EXPECT_FALSE(a.x0 < b.x1 && b.x0 < a.x1 && a.y0 < b.y1 && b.y0 < a.y1)
                    << a.text << " / " << b.text;
            }
        }
        for (const char* t : {"T (model units)", "p (model units)"})
            EXPECT_NE(s.find(std::string(">") + t + "<"), std::string::npos) << t;

        // The frame, and the two markers of the data group within it.
        size_t fr = s.find("<g class=\"frame\">"), da = s.find("<g class=\"data\">");
        ASSERT_NE(fr, std::string::npos);
        ASSERT_NE(da, std::string::npos);
        std::string frame = s.substr(s.find("<rect", fr), 200);
        double fx = attr(frame, "x"), fy = attr(frame, "y");
        double fx1 = fx + attr(frame, "width"), fy1 = fy + attr(frame, "height");
        std::regex circle("<circle[^>]*>");
        std::string data = s.substr(da, s.find("</g>", da) - da);
        int markers = 0;
        for (std::sregex_iterator i(data.begin(), data.end(), circle), e; i != e; ++i, markers++) {
            std::string el = (*i)[0];
            double cx = attr(el, "cx"), cy = attr(el, "cy"), rr = attr(el, "r");
            EXPECT_TRUE(cx - rr >= fx && cx + rr <= fx1 && cy - rr >= fy && cy + rr <= fy1)
                << el << " frame " << fx << " " << fy << " " << fx1 << " " << fy1;
        }
        EXPECT_EQ(markers, 2);
    }
    std::filesystem::remove_all(tmpl);
}

// A picture too small for a plot is refused, not drawn with overlapping text.
TEST(PrintPlot, NoRoomNoPlot) {
    char tmpl[] = "/tmp/qorprintXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string name = std::string(tmpl) + "/p.png";
    ASSERT_EQ(startfile(name.c_str(), 100, 40), 0) << filedrawerror;
    PrintPlot plot{0, 1, 0, 1, "x", "y", {{9, 0, 3, 1, "a line"}}, 3};
    EXPECT_FALSE(printframe(&plot));
    abortfile();
    std::filesystem::remove_all(tmpl);
}
