// printplot.h: the frame of a plot in a picture file for print: the axes with ticks, tick
// labels and titles at a size readable in one column of a paper, a legend under the plot, and
// ranges widened so that no marker reaches beyond the frame.
#pragma once
#include <string>
#include <vector>

struct LegendEntry {
    int colour;        // palette index of the sample
    int shape;         // marker of point() drawn on the sample, 0 none
    double size;       // its radius in pixels
    int line;          // 1: the sample is a line as well
    std::string text;  // what the sample stands for
};

struct PrintPlot {
    double xmin, xmax, ymin, ymax;    // the ranges of the data; printframe widens them
    std::string xtitle, ytitle;       // the quantities and their units
    std::vector<LegendEntry> legend;  // one entry for every kind of line and point drawn
    double reach;                     // pixels a marker reaches beyond its centre
};

// Sizes of a picture for print, from its width: text of at least 10 pt when the picture is
// printed 8 cm wide, and the widths of the lines of data and of the frame.
double printfontsize();
double printlinewidth();
// Clears the picture to white and draws the frame, grid, ticks, labels, titles and legend;
// the viewport and scale are then those of the plot area, and the shapes drawn until
// printframeend are cut to it. false (nothing drawn) when the picture has no room for a plot.
bool printframe(PrintPlot* plot);
void printframeend();
