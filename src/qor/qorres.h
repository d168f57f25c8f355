// qorres.h: the key table, the res-file and the plot files.
#pragma once
#include <cstdio>

int keystat(int key);  // flag byte of a key: phases, critical, azeotrope, class

// The flag byte of a key.
constexpr int KeyPhases = 0x07;     // number of phases of the point
constexpr int KeyCritical = 0x08;   // one of the phases is critical
constexpr int KeyAzeotrope = 0x10;  // an azeotrope is involved
constexpr int KeySolved = 0x20;     // a model parameter (solve) is solved for
constexpr int KeyPoint = 0x40;      // a point, not a line (with KeySolved: trace is solved too)
constexpr int KeyClass = KeySolved | KeyPoint;  // 0 a line of the p-T projection
void keylist();                                 // prints the table of keys with their names

extern int resprthdr;         // the next res-file line is preceded by the headers
extern int resnewset;         // the next res-file line starts a new data set (a new traced line)
extern const char* resnote;   // a comment written before the next data line, then cleared
extern const char* gcomment;  // comment prefix of the res-file and the plot files

// Appends the current point (p, T absolute) to the res-file, or runs the write request of a
// key from -13 to -10. *Ttvp: start and result temperature of the .tvp computation.
void write2res(double p, double T, double* Ttvp);
FILE* openres(const char* mode);  // the res-file, or null after an error report
FILE* opentvp();                  // the .tvp file for appending, or null after an error report
// Data lines in the file name; -1 when it cannot be opened, -2 when it is no plain file.
long respoints(const char* name);
int iscomment(const char* line);      // 0, or the character after the comment prefix ('\n': none)
void p2gnu(double T);                 // the isotherm p(rho) at x into the file "gnu"
void excess2gnu(double p, double T);  // the excess functions of mixing into the file "gnu"
