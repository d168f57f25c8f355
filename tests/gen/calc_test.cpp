// The expression calculator: precedence, functions, operands and its limits.
#include "gen/calc.h"
#include "gen/ground.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// Expected values built from this constant are checked with EXPECT_DOUBLE_EQ, which allows only a
// few units in the last place, so it carries every digit a double holds.
const double pi = 3.141592653589793;

// One row of the table: the input, the value Calc must return, and the text it must leave unread.
struct CalcCase {
    const char* text;
    double value;
    // The text the end pointer must show after the call; an empty string means the whole input was
    // consumed.
    const char* rest;
};

// The end pointer skips trailing spaces before the next token: "2 b=1" leaves "b=1", and "0x10"
// reads the 0 and leaves "x10".
const CalcCase calcCases[] = {
    {"1+2*3", 7, ""},
    {"(1+2)*3", 9, ""},
    {"7/2", 3.5, ""},
    {"10%3", 1, ""},
    {"10:3", 1, ""},
    {"-7%3", -1, ""},  // the quotient is truncated toward zero
    {"7.5%2", 1.5, ""},
    {"2^3^2", 64, ""},  // ^ is left-associative
    {"-2^2", -4, ""},   // unary minus binds looser than ^
    {"2^-1", 0.5, ""},
    {"-2*3", -6, ""},
    {"2*-3", -6, ""},
    {"--3", 3, ""},
    {"+4", 4, ""},
    {"1-2-3", -4, ""},  // left-associative minus
    {"8/4/2", 1, ""},
    {"2 b=1", 2, "b=1"},  // the expression ends where the next statement starts
    {"1;", 1, ";"},
    {"  3 * ( 2 + 1 )  x", 9, "x"},
    {"1e3+.5", 1000.5, ""},
    {"2.5e-1", 0.25, ""},
    {"0x10", 0, "x10"},  // plain decimal numbers only
    {"sqrt 16", 4, ""},
    {"sqrt(16)+1", 5, ""},
    {"sqrt 16+1", 5, ""},  // a function binds tightest
    {"abs -3", 3, ""},
    {"int -2.7", -2, ""},
    {"int 2.7", 2, ""},
    {"log 1", 0, ""},
    {"ln 1", 0, ""},
    {"dlog 100", 2, ""},
    {"exp 0", 1, ""},
    {"fac 0", 1, ""},
    {"fac 3", 6, ""},
    {"fact 4", 24, ""},
    {"fac 2.5", 1.875, ""},
    {"sin 0", 0, ""},
    {"tan 0", 0, ""},
    {"asin 1", pi / 2, ""},
    {"acos 1", 0, ""},
    {"atan 1", pi / 4, ""},
    {"cos(PI/3)", 0.5, ""},
    {"pi", pi, ""},
    {"PI/2", pi / 2, ""},
    {"2*pi", 2 * pi, ""},
    {"'A'", 65, ""},
    {"''", 0, ""},
    {"'a'-'A'", 32, ""},
};

TEST(Calc, EvaluatesTable) {
    for (const auto& c : calcCases) {
        // The end pointer starts as null so that the ASSERT below catches a call that never sets
        // it, and stops before EXPECT_STREQ would read a null pointer.
        const char* end = nullptr;
        EXPECT_DOUBLE_EQ(Calc(c.text, &end), c.value) << c.text;
        ASSERT_NE(end, nullptr) << c.text;
        EXPECT_STREQ(end, c.rest) << c.text;
    }
}

TEST(Calc, SinOfSquareIsSquareOfSin) {
    const char* end;
    // The result is sin(1) squared, not sin(1): the function takes the operand 1 before ^ is
    // applied.
    EXPECT_DOUBLE_EQ(Calc("sin 1^2", &end), std::pow(std::sin(1.0), 2));
    EXPECT_DOUBLE_EQ(Calc("sin(2*1)", &end), std::sin(2.0));
}

TEST(Calc, FactorialIsCappedAndOverflows) {
    const char* end;
    // Both arguments give infinity, and the two infinities compare equal.
    double big = Calc("fac 1e6", &end);
    EXPECT_TRUE(std::isinf(big));
    EXPECT_EQ(big, Calc("fac 1000", &end));
    // 20! = 2432902008176640000 is exact in a double, so the whole product is checked.
    EXPECT_DOUBLE_EQ(Calc("fac 20", &end), 2432902008176640000.0);
}

TEST(Calc, FloatingResultsAreNotErrors) {
    const char* end;
    // Infinity and NaN come back as values with the text fully read, unlike the failures below,
    // which leave the end pointer at the start.
    EXPECT_TRUE(std::isinf(Calc("1/0", &end)));
    EXPECT_STREQ(end, "");
    EXPECT_TRUE(std::isnan(Calc("sqrt -1", &end)));
    EXPECT_STREQ(end, "");
}

// Each fails: the result is 0 and the end is the start of the text.
const char* const calcFailures[] = {
    "",
    "   ",
    "(2",
    "2)",
    "*3",
    "2*",
    "1+;",
    "Pi",
    "pI",
    "nosuch",
    "sinx",
    "fac -1",
    "'ab'",
    "'a",
    "'",
    "()",
    ".",
    "2+(3",
    "((1)",
    "1))",
    "#*",
    "%3",
    "sin",
    "-",
    "\t1",
    "1+\x01",
    "\xAB"
    "1",
    "pi_",
    "abs(",
    "!1",
    "1+2+)",
    "e",
};

TEST(Calc, FailuresConsumeNothing) {
    for (const char* t : calcFailures) {
        const char* end = nullptr;
        EXPECT_EQ(Calc(t, &end), 0) << t;
        // The pointers are compared, not the strings, so the end pointer must be the very start of
        // the text; the brackets make blank inputs visible in the message.
        EXPECT_EQ(end, t) << "[" << t << "]";
    }
}

// Sets up a list of data-entry variables for the calculator to read.
struct Vars : ::testing::Test {
    // Each node is pushed onto the front of _Id.list, so the newest name comes first. It uses
    // malloc and strdup because TearDown releases it with free.
    void add(const char* name, double v) {
        IdNode* n = (IdNode*)malloc(sizeof(IdNode));
        n->next = _Id.list;
        n->val = v;
        n->name = strdup(name);
        _Id.list = n;
    }
    // Every node is popped and freed, so each test starts with an empty list; _Id.val keeps
    // whatever a test set.
    void TearDown() override {
        while (IdNode* n = _Id.list) {
            _Id.list = n->next;
            free(n->name);
            free(n);
        }
    }
};

TEST_F(Vars, ReadsVariablesAndLastValue) {
    add("T", 300);
    add("x_1.a", 0.25);
    add("sin", 5);  // a variable wins over the function of the same name
    _Id.val = 6;
    const char* end;
    EXPECT_DOUBLE_EQ(Calc("T/3", &end), 100);
    EXPECT_DOUBLE_EQ(Calc("x_1.a*4", &end), 1);
    EXPECT_DOUBLE_EQ(Calc("sin+1", &end), 6);
    // # reads _Id.val, which is 6, so "#+1" is 7.
    EXPECT_DOUBLE_EQ(Calc("#+1", &end), 7);
    // The second # is a new operand with no operator before it, so reading stops in front of it.
    EXPECT_DOUBLE_EQ(Calc("# #", &end), 6);
    EXPECT_STREQ(end, "#");
    const char* t = "Tx";
    // The whole name must match: "Tx" fails even though T is in the list.
    EXPECT_EQ(Calc(t, &end), 0);
    EXPECT_EQ(end, t);
}

TEST_F(Vars, LongNamesDoNotOverrunTheNameBuffer) {
    std::string n59(59, 'a'), n60(60, 'a'), n500(500, 'b');
    add(n59.c_str(), 2);
    const char* end;
    EXPECT_EQ(Calc((n59 + "*3").c_str(), &end), 6);  // 59 characters and the zero fit
    std::string t = n60 + "*3";
    EXPECT_EQ(Calc(t.c_str(), &end), 0);  // longer names are rejected
    EXPECT_EQ(end, t.c_str());
    // A 500-character name fails the same way as a 60-character one, with nothing consumed.
    t = n500 + "+1";
    EXPECT_EQ(Calc(t.c_str(), &end), 0);
    EXPECT_EQ(end, t.c_str());
}

// Concatenates n copies of s; an n of zero or less gives an empty string.
std::string repeat(const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; i++) r += s;
    return r;
}

TEST(Calc, SixteenValuesMayWait) {
    // 1+(1+(...(1)...)): k "1+(" leave k+1 values waiting before the innermost 1 is reduced.
    const char* end;
    // 15 copies leave 16 ones waiting, and their sum is 16.
    std::string ok = repeat("1+(", 15) + "1" + repeat(")", 15);
    EXPECT_EQ(Calc(ok.c_str(), &end), 16);
    EXPECT_STREQ(end, "");
    // One more level makes 17 waiting values, so the whole expression fails.
    std::string over = repeat("1+(", 16) + "1" + repeat(")", 16);
    EXPECT_EQ(Calc(over.c_str(), &end), 0);
    EXPECT_EQ(end, over.c_str());
}

TEST(Calc, SixtyTwoOperatorsMayBePending) {
    const char* end;
    struct {
        std::string open;
        std::string close;
    } kinds[] = {{"(", ")"}, {"-", ""}, {"abs ", ""}};
    for (const auto& k : kinds) {
        // 62 openings of each kind; for "-" the signs cancel in pairs, so the value is 1.
        std::string ok = repeat(k.open, 62) + "1" + repeat(k.close, 62);
        EXPECT_EQ(std::fabs(Calc(ok.c_str(), &end)), 1) << k.open;
        EXPECT_STREQ(end, "") << k.open;
        std::string over = repeat(k.open, 63) + "1" + repeat(k.close, 63);
        EXPECT_EQ(Calc(over.c_str(), &end), 0) << k.open;
        EXPECT_EQ(end, over.c_str()) << k.open;
    }
    // Binary operators count too: the * and 61 parentheses are 62.
    std::string mixed = "2*" + repeat("(", 61) + "1" + repeat(")", 61);
    EXPECT_EQ(Calc(mixed.c_str(), &end), 2);
    mixed = "2*" + repeat("(", 62) + "1" + repeat(")", 62);
    // The * and 62 parentheses make 63 pending operators, one over the limit.
    EXPECT_EQ(Calc(mixed.c_str(), &end), 0);
}

}  // namespace
