// qorvars.cpp: the user variables, their defaults and the layout of an image, all from the one
// table qorvars.inc.
#include "qor/qorvars.h"

#include <array>

#include "gen/func.h"
#include "qor/qor.h"

// Each QORVAR row of the table expands to the definition of its variable, initialised to its
// default.
#define QORVAR(type, cname, name, def, field, lo, hi, meaning) type cname = def;
#include "qor/qorvars.inc"

namespace {

int idummy;  // scratch places of the reserved image fields
double rdummy;

// These overloads pick by the variable's type, so a VarField gets exactly one pointer: a double
// sets d and leaves i null, and an int does the reverse.
constexpr double* dptr(double& v) { return &v; }
constexpr double* dptr(int&) { return nullptr; }
constexpr int* iptr(double&) { return nullptr; }
constexpr int* iptr(int& v) { return &v; }

// Builds a VarField from an lvalue. The default and both bounds are stored as doubles even for int
// variables.
#define VARFIELD(lvalue, name, def, lo, hi)                                                        \
    VarField { name, dptr(lvalue), iptr(lvalue), (double)(def), (double)(lo), (double)(hi) }

// Runs at compile time. Each row with a nonzero field goes into slot field - 1, because fields are
// numbered from 1. QORSTATE rows are placed without that test, so each of them must carry a field.
constexpr std::array<VarField, NImageFields> imagelayout() {
    std::array<VarField, NImageFields> a{};
#define QORVAR(type, cname, name, def, field, lo, hi, meaning)                                     \
    if (field) a[field - 1] = VARFIELD(cname, #cname, def, lo, hi);
#define QORREF(type, lvalue, name, def, field, lo, hi, meaning)                                    \
    if (field) a[field - 1] = VARFIELD(lvalue, #lvalue, def, lo, hi);
#define QORSTATE(type, lvalue, field, lo, hi) a[field - 1] = VARFIELD(lvalue, #lvalue, 0, lo, hi);
#include "qor/qorvars.inc"
    return a;
}

// Every field of an image is named exactly once by the table.
constexpr bool imagecomplete() {
    // Counts how often the table names each slot. For example, two rows with field 5 leave uses[4]
    // at 2, and a field that no row names leaves its count at 0.
    int uses[NImageFields] = {};
#define QORVAR(type, cname, name, def, field, lo, hi, meaning)                                     \
    if (field) uses[field - 1]++;
#define QORREF(type, lvalue, name, def, field, lo, hi, meaning)                                    \
    if (field) uses[field - 1]++;
#define QORSTATE(type, lvalue, field, lo, hi) uses[field - 1]++;
#include "qor/qorvars.inc"
    for (int u : uses)
        if (u != 1) return false;
    return true;
}
// A table that skips or doubles an image field stops the build here rather than writing a broken
// image layout.
static_assert(imagecomplete(), "the table places one variable in every field of an image");

}  // namespace

// The QORVAR and QORREF rows, in table order, are the variables offered to data entry.
const VarField uservars[NUserVars] = {
#define QORVAR(type, cname, name, def, field, lo, hi, meaning) VARFIELD(cname, name, def, lo, hi),
#define QORREF(type, lvalue, name, def, field, lo, hi, meaning) VARFIELD(lvalue, name, def, lo, hi),
#include "qor/qorvars.inc"
};

const std::array<VarField, NImageFields> imagefields = imagelayout();

// Reads whichever pointer is set, testing d first.
double varvalue(const VarField& f) { return f.d ? *f.d : (double)*f.i; }

// An int variable goes through toint, which truncates toward zero, clamps to the int range and
// turns NaN into 0.
void setvar(const VarField& f, double v) {
    if (f.d)
        *f.d = v;
    else
        *f.i = toint(v);
}

// NaN and the infinities fail the isfinite test, so a bound of Nolim still lets only finite values
// through.
bool inrange(const VarField& f, double v) { return std::isfinite(v) && v >= f.lo && v <= f.hi; }

// A reserved field is recognised only by pointing at one of the two scratch variables.
bool reservedfield(const VarField& f) { return f.d == &rdummy || f.i == &idummy; }

// Stores each row's default through setvar, so int defaults are truncated the same way.
void setdefaults() {
    for (const VarField& u : uservars) setvar(u, u.def);
}

// The records that hold user variables start from the defaults too.
static const bool defaultsset = (setdefaults(), true);
