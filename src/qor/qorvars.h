// qorvars.h: the user variables, declared from their one table (qorvars.inc), and that table
// as data entry, the images and the defaults read it.
#pragma once
#include <array>
#include <cfloat>
#include <cmath>

constexpr double Nolim = HUGE_VAL;  // "no bound" of a double variable: only finite values pass
constexpr int IntRange = 1000000;   // default bound of an int variable: its sums and products
                                    // with small numbers stay far from overflow

// The user variables that the table defines (the meaning of each is given there).
#define QORVAR(type, cname, name, def, field, lo, hi, meaning) extern type cname;
#include "qor/qorvars.inc"

// The bits of msglev: what is reported.
constexpr int MsgDataHelp = 1;  // the data help line of the status display
constexpr int MsgSettings = 2;  // the solver settings block; each step of a traced line
constexpr int MsgModel = 4;     // the model parameters in the status display
constexpr int MsgUnits = 8;     // the precision and units block of the status display
constexpr int MsgSecant = 16;   // the secant steps on model parameters; the az: line
constexpr int MsgSolver = 32;   // solver traces; the iteration limit passed as positive s2maxit
constexpr int MsgStep = 64;     // the step control of traced lines

// One variable of the table: an int or a double, the range its values must keep.
struct VarField {
    const char* name;  // as data entry names it; the program's name for image fields
    double* d;         // the variable when it is a double, else null
    int* i;            // the variable when it is an int, else null
    double def;        // its default
    double lo, hi;     // the values accepted from data entry and images
};

// The number of variables offered to data entry: the rows of the table.
constexpr int NUserVars = 0
#define QORVAR(type, cname, name, def, field, lo, hi, meaning) +1
#define QORREF(type, lvalue, name, def, field, lo, hi, meaning) +1
#include "qor/qorvars.inc"
    ;
constexpr int NImageFields = 96;                              // fields of an image file
extern const VarField uservars[NUserVars];                    // in the order of data entry
extern const std::array<VarField, NImageFields> imagefields;  // in file order

double varvalue(const VarField& f);         // the value (an int as a double)
void setvar(const VarField& f, double v);   // stores v (truncated toward zero for ints)
bool inrange(const VarField& f, double v);  // finite and within [lo, hi]
bool reservedfield(const VarField& f);      // a field kept free in images: written as 0
void setdefaults();                         // every user variable to its default
