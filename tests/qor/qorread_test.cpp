// The res-file read back: round trips through the writer, and the reports for files that do
// not fit.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>

#include "modeltest.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"

using namespace modeltest;

namespace {

// Thrown by the exit hook: a report that would end a batch run ends the call instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

struct Outcome {
    std::string text;  // what was reported
    int status = -1;   // the exit status a report asked for, -1 none
};

class ReadRes : public ::testing::Test {
  protected:
    std::string dir;
    void SetUp() override {
        resetmodel();
        setparms();
        char tmpl[] = "/tmp/qorreadXXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        free(resfile);
        resfile = strdup((dir + "/run.res").c_str());
        crit = {1, 1, 1};
        ref = {1, 1, 1};
        red = 0;
        x = 0.3, y = z = w = -1;
        tvp = 0;
        oldkey = 4;
        key = -12;
        write2res(1, 1, &Ttvp);  // headers before the next line
    }
    void TearDown() override {
        std::filesystem::remove_all(dir);
        free(resfile);
        resfile = nullptr;
        exithook = nullptr;
        resetmodel();
        setparms();
        crit = {1, 1, 1};
    }
    void file(const std::string& text) {
        FILE* f = fopen(resfile, "w");
        ASSERT_NE(f, nullptr);
        fputs(text.c_str(), f);
        fclose(f);
    }
    // readres(flag) in batch use: warnings go on, an error ends the call.
    Outcome read(int flag) {
        Outcome o;
        FILE* saved = out;
        out = tmpfile();
        exithook = ended;
        try {
            readres(flag);
        } catch (const Ended& e) {
            o.status = e.status;
        }
        exithook = nullptr;
        o.text = contents(out);
        fclose(out);
        out = saved;
        return o;
    }
    void put(int k, double pp, double TT) {
        key = k;
        std::string s = written([&] { write2res(pp, TT, &Ttvp); });
        ASSERT_EQ(s, "WRITTEN\n");
    }
};

const std::string hdr =
    "# order=4 prec=7.000e+00 eps=2.300e+00\n# key=critical at Sat Dec 12 10:00:00 2026\n"
    "#k------T----------p----------x---------aX--------a2---------s2----/-nx-[y...]--nrho--"
    "rho--[rho...]\n";
const std::string good = " 2  0.5 0.1 0.3 0.8 2.5 1.3 0 0 1 0.6\n";

}  // namespace

// Points written by the program come back as the state of the last line, to the precision of
// the formats (7 decimals of reduced values), with and without reduced units and further
// phases. Key -3 leaves the model parameters alone.
TEST_F(ReadRes, RoundTripThroughTheWriter) {
    struct Case {
        int key, red;
        double T, p, x, y, z, w;
        int phases;
    } cases[] = {
        {2, 0, 0.61, 0.13, 0.35, -1, -1, -1, 1},     {2, 1, 0.61, 0.13, 0.35, -1, -1, -1, 1},
        {6, 1, 0.52, 0.07, 0.42, -1, -1, -1, 1},    // an azeotrope: two densities at x
        {5, 0, 0.55, 0.05, 0.20, 0.71, -1, -1, 2},  // z and w are left as they were
        {7, 1, 0.55, 0.05, 0.20, 0.71, 0.93, -1, 3}, {17, 0, 0.55, 0.05, 0.20, 0.71, 0.93, 0.05, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "key " << c.key << " red " << c.red);
        SetUp();
        a2 = 2.5, aX = 0.85, s2 = 1.3;
        setconst();
        red = c.red;
        ref = {0.4, 0.05, 2.5};
        crit = red ? ref : TpV{1, 1, 1};
        x = 0.5, y = 0.5, z = 0.5, w = 0.5;
        put(2, 0.9 * c.p, 0.95 * c.T);  // an earlier line that the last one overwrites
        x = c.x, y = c.y, z = c.z, w = c.w;
        aX = 0.8512345, a2 = 2.5123456;
        setconst();
        put(c.key, c.p, c.T);
        double V0[5];
        allG(gs, V0, c.p, c.T, c.x);

        for (int flag : {1, 0}) {
            T = p = 9, x = y = z = w = 9;
            aX = a2 = s2 = 7;
            vs[0] = 99;
            Outcome o = read(flag);
            EXPECT_EQ(o.text, "");
            EXPECT_EQ(o.status, -1);
            const double tol = 5.1e-8;
            EXPECT_NEAR(T, c.T, tol * crit.T + 1e-15);
            EXPECT_NEAR(p, c.p, tol * crit.p + 1e-15);
            EXPECT_NEAR(x, c.x, tol);
            EXPECT_NEAR(y, c.phases > 1 ? c.y : 9, tol);
            EXPECT_NEAR(z, c.phases > 2 ? c.z : 9, tol);
            EXPECT_NEAR(w, c.phases > 3 ? c.w : 9, tol);
            // the density crit.V/V0 to 7 decimals
            double rho = crit.V / V0[0];
            EXPECT_NEAR(vs[0], V0[0], V0[0] * tol / rho * 1.01);
            EXPECT_EQ(key, oldkey);
            if (flag) {
                EXPECT_NEAR(aX, 0.8512345, tol);
                EXPECT_NEAR(a2, 2.5123456, tol);
                EXPECT_NEAR(s2, 1.3, tol);
            } else {
                EXPECT_EQ(aX, 7);
                EXPECT_EQ(a2, 7);
                EXPECT_EQ(s2, 7);
            }
        }
        TearDown();
    }
}

// Files that do not fit get the reports of the reader and nothing else. A line is taken whole
// or not at all: the state keeps what the last whole line gave.
TEST_F(ReadRes, BadFiles) {
    std::string longline = " 2 " + std::string(5000, '7') + "\n";
    struct Case {
        std::string name, text;
        const char* report;  // "" none
        int status;          // -1: the call returned
        double T, p, x, aX;  // the state afterwards (T=p=x=9, aX=7 before)
    } cases[] = {
        {"missing", "", "no res-file", 1, 9, 9, 9, 7},
        {"no header", good, "bad info line `#k---T---...'", 1, 9, 9, 9, 7},
        {"unknown names",
         "#k------T----------p----------x--------foo--------bar--------baz----/-nx-\n" + good,
         "bad info line `#k---T---...'", 1, 9, 9, 9, 7},
        {"names of no parameter",
         "#k------T----------p----------x---------?---------?---------?----/-nx-\n" + good,
         "bad info line `#k---T---...'", 1, 9, 9, 9, 7},
        {"header without -T-", "#k---Temp---p\n" + good, "bad info line `#k---T---...'", 1, 9, 9, 9,
         7},
        {"short line", hdr + good + " 2  0.6 0.2\n", "run.res format problems", -1, 0.5, 0.1, 0.3,
         0.8},
        {"last line cut after p", hdr + good + " 2 0.6 0.05", "run.res format problems", -1, 0.5,
         0.1, 0.3, 0.8},
        {"cut within the compositions", hdr + good + " 2 0.6 0.2 0.4 0.9 2.5 1.3 0 2 0.5\n",
         "run.res format problems", -1, 0.5, 0.1, 0.3, 0.8},
        {"a count of 2e9 compositions",
         hdr + good + " 2 0.6 0.2 0.4 0.9 2.5 1.3 0 2000000000 0.5\n", "run.res format problems",
         -1, 0.5, 0.1, 0.3, 0.8},
        {"non-numeric", hdr + good + " 2 0.6 abc 0.3 0.9 2.5 1.3 0 0 1 0.6\n",
         "run.res format problems", -1, 0.5, 0.1, 0.3, 0.8},
        {"not a number", hdr + good + " 2 nan 0.2 0.3 0.9 2.5 1.3 0 0 1 0.6\n",
         "run.res format problems", -1, 0.5, 0.1, 0.3, 0.8},
        {"infinite p", hdr + good + " 2 0.6 inf 0.5 0.9 2.5 1.3 0 0 1 0.6\n",
         "run.res format problems", -1, 0.5, 0.1, 0.3, 0.8},
        {"negative count", hdr + good + " 2 0.6 0.2 0.3 0.9 2.5 1.3 0 -1 1 0.6\n",
         "run.res format problems", -1, 0.5, 0.1, 0.3, 0.8},
        {"over-long line", hdr + good + longline, "run.res format problems", -1, 0.5, 0.1, 0.3,
         0.8},
        {"densities cut short", hdr + " 2  0.5 0.1 0.3 0.8 2.5 1.3 0 0 3 0.6\n", "", -1, 0.5, 0.1,
         0.3, 0.8},
        {"blank lines and a second header block",
         hdr + good + "\n" + hdr + " 2  0.7 0.1 0.3 0.85 2.5 1.3 0 0 1 0.6\n", "", -1, 0.7, 0.1,
         0.3, 0.85},
        {"a later header with other columns",
         hdr + good + "#k------T----------p----------x---------a2--------aX---------s2----/-nx-\n" +
             " 2  0.7 0.1 0.3 2.5 0.86 1.3 0 0 1 0.6\n",
         "", -1, 0.7, 0.1, 0.3, 0.86},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.name == "missing")
            remove(resfile);
        else
            file(c.text);
        T = p = x = 9, aX = 7;
        Outcome o = read(1);
        if (*c.report)
            EXPECT_NE(o.text.find(c.report), std::string::npos) << o.text;
        else
            EXPECT_EQ(o.text, "");
        // one report at most (its two lines start with "*** ")
        size_t marks = 0;
        for (size_t at = 0; (at = o.text.find("*** ", at)) != std::string::npos; at++) marks++;
        EXPECT_LE(marks, 2u) << o.text;
        EXPECT_EQ(o.status, c.status);
        EXPECT_EQ(T, c.T);
        EXPECT_EQ(p, c.p);
        EXPECT_EQ(x, c.x);
        EXPECT_EQ(aX, c.aX);
    }
    // After a file with a problem, a clean one reports nothing.
    file(hdr + good);
    EXPECT_EQ(read(1).text, "");
}

// Where a regular file is expected, a directory, a FIFO (which has no writer) and a device
// are refused by name before anything is read, and the state stays as it was.
TEST_F(ReadRes, NotARegularFile) {
    std::string fifo = dir + "/fifo", sub = dir + "/sub";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ASSERT_EQ(mkdir(sub.c_str(), 0700), 0);
    struct Case {
        std::string name;
        const char* why;
    } cases[] = {{sub, "a directory"}, {fifo, "a FIFO"}, {"/dev/zero", "a device"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        free(resfile);
        resfile = strdup(c.name.c_str());
        T = p = x = 9;
        Outcome o = read(0);
        EXPECT_EQ(o.status, 1);
        EXPECT_NE(o.text.find("res-file " + c.name + ": " + c.why), std::string::npos) << o.text;
        EXPECT_EQ(T, 9);
        EXPECT_EQ(p, 9);
        EXPECT_EQ(x, 9);
        EXPECT_EQ(resf, nullptr);
    }
}

// An interrupt stops the reading: the state is that from before the file, with a report.
TEST_F(ReadRes, InterruptedReading) {
    file(hdr + good + " 2  0.7 0.2 0.4 0.9 2.5 1.3 0 0 1 0.6\n");
    T = p = x = 9, aX = 7;
    sig = 1;
    Outcome o = read(1);
    sig = 0;
    EXPECT_NE(o.text.find("run.res: reading interrupted"), std::string::npos) << o.text;
    EXPECT_EQ(o.status, -1);
    EXPECT_EQ(T, 9);
    EXPECT_EQ(p, 9);
    EXPECT_EQ(x, 9);
    EXPECT_EQ(aX, 7);
    EXPECT_EQ(resf, nullptr);
}

// Key -33 restores the parameters that each column header names from the lines under it, also
// those that the first header does not name; key -3 restores none of them.
TEST_F(ReadRes, EachHeaderItsParameters) {
    file(hdr + good + "#k------T----------p----------x---------a1--------s1---------/-----/-nx-\n" +
         " 2  0.7 0.2 0.4 1.1 0.9 0 0 0 1 0.6\n");
    for (int flag : {1, 0}) {
        SCOPED_TRACE(flag);
        a1 = s1 = aX = a2 = s2 = 7;
        Outcome o = read(flag);
        EXPECT_EQ(o.text, "");
        EXPECT_EQ(T, 0.7);
        EXPECT_EQ(a1, flag ? 1.1 : 7);
        EXPECT_EQ(s1, flag ? 0.9 : 7);
        EXPECT_EQ(aX, flag ? 0.8 : 7);  // from the line under the first header
        EXPECT_EQ(a2, flag ? 2.5 : 7);
        EXPECT_EQ(s2, flag ? 1.3 : 7);
    }
}

// In reduced units only whole lines are converted back: a file whose only data line is short
// leaves T and p as they were; one with a whole line before it gives that line's T and p.
TEST_F(ReadRes, ReducedUnitsOfWholeLinesOnly) {
    red = 1;
    crit = ref = {2, 3, 4};
    struct Case {
        std::string text;
        double T, p;
    } cases[] = {
        {hdr + " 2 1.2 1.5\n", 1.25, 0.5},
        {hdr + good + " 2 1.2 1.5\n", 2 * 0.5, 3 * 0.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        file(c.text);
        T = 1.25, p = 0.5;
        Outcome o = read(0);
        EXPECT_NE(o.text.find("format problems"), std::string::npos);
        EXPECT_DOUBLE_EQ(T, c.T);
        EXPECT_DOUBLE_EQ(p, c.p);
    }
}

// Ten thousand lines read without a report, to the state of the last; a file without data
// lines leaves the state in its units.
TEST_F(ReadRes, ManyLinesAndNone) {
    std::string s = hdr;
    char buf[200];
    for (int i = 1; i <= 10000; i++) {
        snprintf(buf, sizeof buf, " 2 %10.7f %10.7f %10.7f %9.7f %10.7f %9.7f 0 0 1 %10.7f\n",
                 0.5 + i * 1e-5, 0.1, 0.3, 0.8, 2.5, 1.3, 0.6);
        s += buf;
    }
    file(s);
    red = 1;
    crit = ref = {2, 3, 4};
    Outcome o = read(1);
    EXPECT_EQ(o.text, "");
    EXPECT_NEAR(T, 2 * 0.6, 1e-12);  // absolute units again
    EXPECT_NEAR(p, 3 * 0.1, 1e-12);
    EXPECT_NEAR(vs[0], 4 / 0.6, 1e-12);

    file(hdr);
    T = 0.25, p = 0.5;
    o = read(1);
    EXPECT_EQ(o.text, "");
    EXPECT_EQ(T, 0.25);
    EXPECT_EQ(p, 0.5);
}

// The tokenizer and the line reader: every line at its blanks and tabs, a comment counted
// before the data line that follows it, the end of the file as -1.
TEST_F(ReadRes, LinesAndComments) {
    file(hdr + " 3\t0.5 0.1 0.3 0.8 2.5 1.3 0 1 0.25 0 \n# note\n\n 8 0.6 0.2 1 0.8 2.5 1.3 0 0 2 "
               "0.5 0.7\n");
    double* t[RESTARGETS];
    ASSERT_EQ(beginreadres(t), 0);
    EXPECT_EQ(t[0], &T);
    EXPECT_EQ(t[3], &aX);
    EXPECT_EQ(t[4], &a2);
    EXPECT_EQ(t[5], &s2);
    EXPECT_EQ(t[6], nullptr);  // "/" names no parameter
    int k = 0;
    EXPECT_EQ(readresline(&k, t), 1);
    EXPECT_EQ(k, 3);
    EXPECT_EQ(rescomment, 1);  // the header lines
    EXPECT_EQ(y, 0.25);
    EXPECT_EQ(readresline(&k, t), 0);
    EXPECT_EQ(k, 8);
    EXPECT_EQ(rescomment, 1);
    EXPECT_EQ(x, 1);
    EXPECT_DOUBLE_EQ(vs[1], 1 / 0.7);
    EXPECT_EQ(readresline(&k, t), -1);
    endreadres();
}
