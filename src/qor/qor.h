// qor.h: the program's user variables, the state of the main loop and of line tracing, and
// the procedures of the driver (start-up, data entry and status display, key dispatch).
#pragma once
#include <cstdio>

#include "qor/qorap.h"
#include "qor/qorfunc.h"
#include "qor/qorvars.h"

extern const char* qorversion;  // "5.72"

// A point in reduced units: the units in which T, p and volumes are shown and entered.
struct TpV {
    double T, p, V;
};

// ---- User variables: declared by their table (qor/qorvars.h) ------------------------------
extern TpV ref;  // reference point of the reduced units (fields in the table)

// ---- State beside the user variables -------------------------------------------------------
extern double vs[5];     // volume roots of the last computed point; vs[0] is the guess V
extern TpV crit;         // units of display: ref when red is nonzero, else (1, 1, 1)
extern int s2maxit;      // iteration limit handed to the two-equation solver
extern double realprec;  // effective machine precision, measured at start-up
extern int oldkey;       // key before the last data entry
extern int nres;         // res-file point counter

// ---- Streams, files and command-line switches ----------------------------------------------
extern FILE* oldin;        // base input of data entry: the terminal or the batch data file
extern FILE* img;          // the image file while it is read or written
extern char userfile[32];  // data-file prefix "qor.***"; the extension is written at fileext
extern char* fileext;      // just after the dot of userfile
extern char* resfile;      // name of the res-file
extern int ansi;           // console colour mode
extern int mouse;          // use the mouse in the graphics window
extern int removenl;       // help lines are cut after this many characters
extern int reverse;        // byte-order reversal of image files
extern int batchmode;      // 1 in batch mode

// ---- Main loop and line tracing ------------------------------------------------------------
struct State6 {
    double T, p, x, y, z, w;
};
struct GlobState {
    double trace, solve;
};
extern State6 old;                // the state saved before each computation
extern State6 pr;                 // the previous point of a traced line
extern GlobState oldgl;           // traced and solved parameter before each computation
extern GlobState prgl;            // the same at the previous point of a global line
extern int failed;                // failures since the last recovery
extern int keybackto01;           // explorer key to return to, or NoKeyBack
constexpr int NoKeyBack = -4321;  // keybackto01: the explorer chose no key
extern int nfollow;               // points of the followed line; 0 none, <0 unlimited
extern int ifollow;               // index of the current point of the followed line
extern double oldq, oldqq;        // the user's step saved while a line is followed
extern int oldpred, oldres;       // the user's pred and res saved while a line is followed
extern char qor01info[40];        // status text of the explorer: a colour byte, then the text
extern int lastkey;               // the explorer's last key (kept in images)

// The drawing state of the explorer and the viewer (kept in images).
struct GrStat {
    int dot, lbl;
    double step;
};
extern GrStat grstat;

// ---- Res-file reading ------------------------------------------------------------------------
// Where the columns of a data line go: T, p, x, the four parameter columns, y, z, w. A null
// target reads the value and drops it.
enum { RESTARGETS = 10, RESLINEMAX = 4095 };
extern FILE* resf;      // the res-file while it is read
extern int rescomment;  // 1: comment or empty lines came before the data line just read

int beginreadres(double* targets[RESTARGETS]);         // 0: open and usable; 1 after a report
int readresline(int* k, double* targets[RESTARGETS]);  // nx of the line read, -1 at the end
void endreadres();                                     // closes the res-file
void rewindres();        // back to the first line, with the first column header in force
const char* nexttok();   // the next token of the current line, or null
void readres(int flag);  // keys -3 (0: the state only) and -33 (1: the model parameters too)
int qorptred();          // key -55: the viewer with T and p in the units of the file
// The same picture, drawn once into a file of w x h pixels (no waiting): points, or -1.
int qorptredfile(const char* name, int w, int h);

// ---- Procedures ----------------------------------------------------------------------------
void GetData();       // one data entry over all user variables, then the checks
void checkindices();  // root indices and history length kept within their ranges
void PutData();       // the status display
const char* diagraminfo(int flag);
void prtparm(FILE* stream);
int SwitchKey();  // -1 failed, 0 point computed, 1 data entry, 2 dispatch again
void predictpTx(double r);
// Advances a traced line by one step (with its ramp and T/p switching) and predicts the next
// point. Returns false after a failed prediction (the failure is already counted).
bool traceline();
void prtlineinfo();
[[noreturn]] void mainloop();

// The entry points of one pass of the main loop; mainloop() strings them together.
enum LoopEntry { AGAIN, GETAGAIN, KEYAGAIN };
LoopEntry again();     // failure recovery; data entry next, or the explorer's key
void getagain();       // status display and data entry
LoopEntry keyagain();  // one computation and its bookkeeping
struct JumpError;
void reportjump(const JumpError& e);  // step A: what abandoned the computation; a failure
void scaleunits(bool toshown);        // T, Ttvp, p and vs to the units shown, or back
void startup(int argc, char** argv);
void readoptions(int argc, char** argv);  // the options and names of the command line
