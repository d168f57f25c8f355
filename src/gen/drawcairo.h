// drawcairo.h: the picture-file backend of the drawing layer (PNG, SVG, PDF), the only module
// besides drawx11 that knows a graphics library. Its public calls are in draw.h; these are
// the primitives that the drawing layer hands to it while a picture file is open.
#pragma once

void fileclear();
void filelinestyle(int style);  // 0 solid, else dashed
void fileline(int x1, int y1, int x2, int y2, int c);
void filebar(int x1, int y1, int x2, int y2, int c);
void filerectangle(int x1, int y1, int x2, int y2, int c);
void filepixel(int x, int y, int c);
