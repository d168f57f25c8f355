// qorpt.h: the viewer of the res-file: its points and lines as a T-x, p-x, p-T or
// parameter-parameter diagram, with a cross that places the current state.
#pragma once
#include <string>

// Runs the viewer until the user leaves it: the number of cross placements and moves (0 when
// the res-file cannot be read or holds no column for a parameter of the global diagram).
int qorpt();
// The drawing colour of a point of key (kind: the diagram; 2 also serves the points of the
// composition diagrams); a line drawn to a marked point keeps the previous colour.
void keycolor(int key, int lineflag, int kind);
int keyshape(int key);                        // the marker of a point of key
void myouttext(int shape, const char* text);  // one line of the help screen
int viewermarked();
// One picture of the res-file, all four phases, without waiting: the number of points drawn
// (0 when there is nothing to show, -1 when a picture for print has no room for its plot).
int qorptdraw();  // 1: the point just coloured is a special point
// That picture into a picture file (its extension chooses PNG, SVG or PDF), written whole or
// not at all: the number of points, or -1 after an error report.
int qorptfile(const char* name, int w, int h);
// The picture file of a screen drawn without a window: $PRTSCR, else the res-file's name with
// its extension replaced by ending (key -55: ".png").
std::string picturename(const char* ending = ".png");
