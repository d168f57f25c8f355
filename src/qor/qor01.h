// qor01.h: the G(x) explorer: G(x) or dG/dx of every volume root at the current p and T,
// with markers, tangents, zoom and a panel from which the next computation is chosen.
#pragma once
#include <cstdio>

// ---- Screen state shared with the panels ------------------------------------------------------
extern int tangent;       // 1: tangents are drawn at the markers x, y, z, w
extern int drawlevel;     // 0 on the main screen, 1 while a marker is moved
extern int writemode;     // 1 while xor drawing is active
extern int graphmode;     // mode handed to startgraph (9: 16 colours)
extern int rootcolor[5];  // colours of the roots 0..4

// ---- The picture (persists between calls) -----------------------------------------------------
struct Picture01 {
    double gslope;      // chord slope subtracted from G in key 0
    double gmin, gmax;  // range of the plotted values of the last computation
    double Gmin, Gmax;  // the vertical range kept while zoom is 2
    double gminm;       // bottom of the vertical scale
    double dg;          // gmax - gmin
    double xgold;       // phase of the background sampling
    double oldq;        // the step q remembered by the key O
    double rx0, rx1;    // the remembered range: restored by Enter and on leaving
};
extern Picture01 pic;

// Values of every root at composition s for the current key: key 0 G - gslope s (roots ordered
// by sortg), key 1 dG/dx at differentiation order `order` (0 counts as 2). Their number; 0 where
// the equation of state has no root there.
int curvepoint(double s, double v[5]);

// Computes the picture over x0..x1 into vals (the first root's value of each of the n+1 points)
// and nroots; the number of points with roots. With gnu non-null every root of every point is
// written there as text instead (the format follows sort).
int computecurve(double* vals, unsigned char* nroots, FILE* gnu);

int qor01(double* p, double* T, int code);  // the explorer; the key to run next, or 0
void startmygraphics();
void xyzline(double a, int letter, int again);
void refreshtoggles();
void attentions();
void endpanel();
void help01();
void drawhotkey(int k);
int* Iaddr(int letter);
// The explorer's key stream: whether a key waits, and the next key. The wait answers an
// interrupt at once instead of sleeping on the window's event queue.
int keywaiting();
int waitkey();  // I.x, I.y, I.z for x, y, z, else I.w
