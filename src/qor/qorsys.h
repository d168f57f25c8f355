// qorsys.h: the long jump back to the main loop, interrupts, console colours, the machine
// precision, help, shell and external commands.
#pragma once
#include <cstdio>

#include "gen/ground.h"

// The one exception that abandons a computation: thrown by jmpError and by the interrupt
// menu's jump, caught by the main loop, which reports it, counts a failure and restores the
// state. It carries what abandoned the computation and where.
struct JumpError {
    const char* file;  // reporting source module
    int line;          // reporting source line (positive), or JumpInterrupt
    char text[256];    // the formatted message
};
constexpr int JumpInterrupt = 31313;  // line of the interrupt menu's "jump to get data"

[[noreturn]] void jmpError(const char* file, int line, const char* format, ...) GEN_PRINTF(3, 4);
#define JMPERROR(module, ...) jmpError((module), __LINE__, __VA_ARGS__)

double machprec();
void ansicolor(int n);  // the console colour through ANSI escapes (installed as colorhook)
void installsig();      // the interrupt handler for SIGINT (and SIGTERM in batch mode)
// Set by SIGTERM in batch mode: the run ends at the next safe point, the point in work dropped.
extern volatile std::sig_atomic_t sigterm;
extern int inpoint;           // nonzero from the dispatch of a computation to its res-file line
[[noreturn]] void endterm();  // ends a run that SIGTERM asked to end: status 128 + SIGTERM
void asksig(int signum);      // the interrupt dialogue, run at the next safe point
void stopgraph(int flag);
extern int graphics_mode;  // nonzero while an interactive screen uses the graphics window
// The window of an interactive screen: opened the first time (startgraph(mode)), cleared later,
// and the button layer with room for areas click areas. While a picture file is open, the file
// is cleared instead and the window is left alone. false without a display (gr is then 0).
bool startgraphics(int mode, int areas);

extern char* pathtoqor;         // data directory searched for the help and default files
extern const char* exelist[5];  // commands of keys -8 .. -4

void checkhlp(const char* argv0);
const char* setpath(const char* argv0, const char* envname);
FILE* openext(const char* ext);
FILE* opendatafile(const char* ext);  // as openext, without a report when missing
const char* lookedin();               // the places the last search for a data file looked in
void help();
const char* keyinfo(int k);
void clrscr();
void shell();
void spawnkey(int k);
bool installed(const char* program);  // an executable file by that path, or found in PATH
void setexec(const char* argument);
void prtexec();

// The key names of the help file: 21 rows of 4 cells.
struct KeyCell {
    char text[32];  // key number + 146 (0 for a blank cell), then the cell text
    int column;     // position of the cell in its line, minus 1
};
extern KeyCell keykey[84];
