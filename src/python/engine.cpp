// engine.cpp: the engine of the program as the Python extension qor._engine. The package qor
// (qor/__init__.py) is the interface; this file only drives the program's own procedures:
// data entry for assignments (with its checks and reports), the main loop's computation pass
// for points and lines, the res-file writer for the columns of a point, the image files.
//
// The engine's state is global, as in the program: one state per process. The package
// serialises the calls; this file assumes one caller at a time.
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "gen/alloc.h"
#include "gen/ground.h"
#include "gen/predict.h"
#include "qor/qor.h"
#include "qor/qorglob.h"
#include "qor/qorimg.h"
#include "qor/qorres.h"
#include "qor/qorsys.h"

namespace py = pybind11;

namespace {

// ---- Output ----------------------------------------------------------------------------------
// Everything the engine prints (the console stream out and the standard error stream, where
// its reports and questions go) is collected here while a call runs; the package hands it to
// its logger.
std::string captured;

ssize_t capturewrite(void*, const char* buf, size_t size) {
    captured.append(buf, size);
    return (ssize_t)size;
}

FILE* capturefile() {
    static FILE* f = [] {
        cookie_io_functions_t io{};
        io.write = capturewrite;
        FILE* c = fopencookie(nullptr, "w", io);
        if (c) setvbuf(c, nullptr, _IONBF, 0);
        return c;
    }();
    return f;
}

// A report that would end a batch run (closeexit from myError or extError): the call ends
// with it instead of the process.
struct ReportEnd {
    int status;
};
void throwend(int status) { throw ReportEnd{status}; }

// The text of the last report in the captured output: the line after "*** LEVEL in ...".
std::string lastreport(size_t from) {
    size_t at = captured.rfind("\n*** ");
    while (at != std::string::npos && at >= from) {
        size_t start = at + 5;
        size_t end = captured.find('\n', start);
        std::string line = captured.substr(start, end == std::string::npos ? end : end - start);
        // The head of a myError report names level, module and line; its text follows.
        if (line.find(" in \"") != std::string::npos && end != std::string::npos &&
            captured.compare(end + 1, 4, "*** ") == 0) {
            size_t tend = captured.find('\n', end + 5);
            return captured.substr(end + 5, tend == std::string::npos ? tend : tend - end - 5);
        }
        if (line.size() > 4 && line.compare(line.size() - 4, 4, " ***") == 0) return line;
        if (at == 0) break;
        at = captured.rfind("\n*** ", at - 1);
    }
    return "";
}

// The last line printed before the failure banner: the solver's own words, as a message.
std::string lastline(size_t from) {
    std::string text = captured.substr(from);
    size_t banner = text.rfind("****** FAILED ******");
    if (banner != std::string::npos) text.resize(banner);
    size_t end = text.find_last_not_of(" \a\n");
    if (end == std::string::npos) return "";
    size_t start = text.rfind('\n', end);
    start = start == std::string::npos ? 0 : start + 1;
    return text.substr(start, end - start + 1);
}

// ---- One call ------------------------------------------------------------------------------

// Interrupts while a call runs: the first stops the running iteration as in a batch run (the
// loop ends a followed line after its point); a second ends the call.
volatile std::sig_atomic_t interrupts = 0;
void oninterrupt(int) {
    interrupts = interrupts + 1;
    sig = 1;
}

FILE* devnull() {
    static FILE* f = fopen("/dev/null", "r");
    return f;
}

// The engine's streams and hooks for the length of one call, and the Python interpreter's back
// afterwards. A computation writes neither history files nor .tvp files from Python.
class Call {
  public:
    explicit Call(bool computing, bool catchsigint = false)
        : computing(computing), sigint(catchsigint) {
        savedin = in;
        savedout = out;
        savederr = stderr;
        FILE* c = capturefile();
        out = c;
        stderr = c;  // glibc: the standard streams are variables
        in = devnull();
        exithook = throwend;
        savedhistory = history;
        savedtvp = tvp;
        if (computing) history = tvp = 0;
        if (sigint) {
            interrupts = 0;
            struct sigaction sa;
            memset(&sa, 0, sizeof sa);
            sa.sa_handler = oninterrupt;
            sigemptyset(&sa.sa_mask);
            sigaction(SIGINT, &sa, &savedsa);
        }
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;
    ~Call() {
        if (sigint) sigaction(SIGINT, &savedsa, nullptr);
        if (computing) {
            history = savedhistory;
            tvp = savedtvp;
        }
        exithook = nullptr;
        in = savedin;
        out = savedout;
        stderr = savederr;
    }

  private:
    bool computing, sigint;
    struct sigaction savedsa;
    FILE *savedin, *savedout, *savederr;
    int savedhistory, savedtvp;
};

// The outcome of a computation handed to the package.
struct Outcome {
    int status = 0;       // 0 done, -1 failed, or the status of a report that ended it
    std::string message;  // what failed
    int interrupted = 0;  // interrupts that arrived during the call
    std::string output;   // everything printed
};

// Runs data entry on text, in the units shown to the user, as one data entry of the program.
void dataentry(const std::string& text) {
    std::vector<char> buf(text.begin(), text.end());
    buf.push_back(0);
    FILE* f = fmemopen(buf.data(), text.size(), "r");
    if (!f) throw std::runtime_error("fmemopen failed");
    FILE* saved = in;
    in = f;
    oldin = f;
    _Id.echo = 1;
    scaleunits(true);
    V = vs[0];
    try {
        oldkey = key;
        GetData();
    } catch (...) {
        in = saved;
        fclose(f);
        vs[0] = V;
        scaleunits(false);
        throw;
    }
    in = saved;
    fclose(f);
    vs[0] = V;
    scaleunits(false);
    if (pline && q == 1) {
        MYERROR(0, "qor", "line=%d and q=1: line set to 0", pline);
        pline = 0;
    }
}

// Assigns the statements (name=value ...;) through data entry. A refused value or unknown
// name ends with the report's status and text; the variables then keep the values they had.
Outcome assign(const std::string& statements) {
    Outcome o;
    captured.clear();
    std::vector<double> saved;
    for (const VarField& u : uservars) saved.push_back(varvalue(u));
    double savedvs0 = vs[0];
    {
        Call call(false);
        try {
            dataentry(statements);
        } catch (const ReportEnd& e) {
            o.status = e.status;
            o.message = lastreport(0);
        } catch (const JumpError& e) {
            o.status = -1;
            o.message = e.text;
        }
    }
    if (o.status) {
        for (int i = 0; i < NUserVars; i++) setvar(uservars[i], saved[(size_t)i]);
        vs[0] = savedvs0;
    }
    o.output = captured;
    return o;
}

// The columns of the res-file at full precision, so that the points read back from the file
// are the doubles computed (printed with the user's formats they give the user's file).
struct FullFormats {
    const char* saved[8];
    FullFormats() {
        for (int e = 0; e < 8; e++) {
            saved[e] = parms[e].format;
            parms[e].format = "%.17g";
        }
    }
    FullFormats(const FullFormats&) = delete;
    FullFormats& operator=(const FullFormats&) = delete;
    ~FullFormats() {
        for (int e = 0; e < 8; e++) parms[e].format = saved[e];
    }
};

// One computation pass after another, as the main loop runs them without data entry, with
// every computed point of the res-file (res=1) written to resname, a file of its own.
Outcome run(const std::string& resname, bool catchsigint) {
    Outcome o;
    captured.clear();
    std::string name = resname;
    {
        Call call(true, catchsigint);
        // The user's res-file and counter come back however the call ends.
        struct ResGuard {
            char* file = resfile;
            int count = res;
            ~ResGuard() {
                resfile = file;
                res = count;
            }
        } resguard;
        FullFormats full;
        py::gil_scoped_release nogil;
        resfile = &name[0];
        res = 1;
        nres = 0;
        int savedkey = key;
        key = -12;  // headers with the parameter block before the first line
        write2res(p, T, &Ttvp);
        key = savedkey;
        failed = 0;
        bool failedhere = false;
        LoopEntry entry = KEYAGAIN;
        while (entry == KEYAGAIN) {
            try {
                entry = keyagain();
            } catch (const JumpError& e) {
                reportjump(e);
                o.message = e.text;
                entry = AGAIN;
            } catch (const ReportEnd& e) {
                failed += 1;
                o.status = e.status;
                o.message = lastreport(0);
                entry = AGAIN;
            }
            if (failed) {
                failedhere = true;
                if (o.message.empty()) o.message = lastline(0);
                if (!o.status) o.status = -1;
                try {
                    again();  // the state before the point, the step cut
                } catch (const ReportEnd&) {
                    failed = 0;
                }
                break;
            }
            if (interrupts >= 2) break;
        }
        // A second interrupt leaves the line where it stands: no line is being followed.
        if (nfollow && !failedhere) {
            nfollow = 0;
            q = oldq;
            qq = oldqq;
            res = oldres;
        }
        while (pred_end()) {}
        releaseall();
        o.interrupted = interrupts;
    }
    o.output = captured;
    return o;
}

// The whole state as an image in memory, and back: what a file that cannot be read in full
// leaves behind.
std::string keepimage() {
    char* buf = nullptr;
    size_t size = 0;
    img = open_memstream(&buf, &size);
    if (!img) throw std::runtime_error("open_memstream failed");
    writeimage(0);  // closes img: buf holds the image
    std::string kept(buf, size);
    free(buf);
    return kept;
}

void restoreimage(std::string& kept) {
    img = fmemopen(&kept[0], kept.size(), "rb");
    if (img) readimage(0);
}

Outcome imagefile(const std::string& path, bool write) {
    Outcome o;
    captured.clear();
    {
        Call call(false);
        std::string kept;
        try {
            if (write) {
                imgopen(path.c_str(), "wb");
                writeimage(0);
            } else {
                kept = keepimage();
                imgopen(path.c_str(), "rb");
                readimage(0);
            }
        } catch (const ReportEnd& e) {
            o.status = e.status;
            o.message = lastreport(0);
        } catch (const JumpError& e) {
            o.status = -1;
            o.message = e.text;
        }
        if (img) {
            fclose(img);
            img = nullptr;
        }
        if (o.status && !kept.empty()) restoreimage(kept);
    }
    o.output = captured;
    return o;
}

// ---- Start-up --------------------------------------------------------------------------------

// The start of an interactive run without an image: the precision, the key names of the help
// file and the column table, then the default data file read by the first data entry.
// datadir: where the help and default data files are looked for (after the current
// directory, as the program looks).
Outcome start(const std::string& datadir) {
    Outcome o;
    captured.clear();
    {
        Call call(false);
        try {
            std::string argv0 = datadir + "/qor";
            colorhook = nullptr;
            ansi = 0;
            checkhlp(argv0.c_str());
            ref = {1, 1, 1};
            crit = ref;
            T = ref.T;
            p = ref.p;
            for (double& v : vs) v = crit.V;
            setparms();
            addrtosolve = tosolve(solve);
            addrtotrace = tosolve(trace);
            // As the first pass of the loop: the tolerances in their working form before the
            // first data entry checks them.
            setconst();
            setEps();
            FILE* def = opendatafile("def");
            if (def) {
                FILE* saved = in;
                in = oldin = def;
                _Id.echo = 1;
                try {
                    GetData();
                } catch (...) {
                    in = saved;
                    fclose(def);
                    throw;
                }
                in = saved;
                fclose(def);
            } else {
                MYERROR(0, "qor", "WARNING no default file \"%s\"", userfile);
            }
            setconst();
            setEps();
            old = {T, p, x, y, z, w};
            oldgl = {*addrtotrace, *addrtosolve};
        } catch (const ReportEnd& e) {
            o.status = e.status;
            o.message = lastreport(0);
        } catch (const JumpError& e) {
            o.status = -1;
            o.message = e.text;
        }
    }
    o.output = captured;
    return o;
}

const VarField* findvar(const std::string& name) {
    for (const VarField& u : uservars)
        if (name == u.name) return &u;
    return nullptr;
}

// A value in the units shown to the user, as data entry shows it.
double shown(const VarField& u) {
    if (u.d == &T || u.d == &Ttvp) return *u.d / crit.T;
    if (u.d == &p) return p / crit.p;
    if (u.d == &V) return vs[0] / crit.V;
    if (u.d == &minV) return minimumV(T, x) / crit.V;
    return varvalue(u);
}

py::dict outcome(const Outcome& o) {
    py::dict d;
    d["status"] = o.status;
    d["message"] = o.message;
    d["interrupted"] = o.interrupted;
    d["output"] = o.output;
    return d;
}

}  // namespace

PYBIND11_MODULE(_engine, m) {
    m.doc() = "The engine of qor (the program's own procedures); use the package qor.";
    m.def(
        "start", [](const std::string& datadir) { return outcome(start(datadir)); },
        "Start-up as an interactive run without an image: defaults and the default data file.");
    m.def(
        "names",
        [] {
            py::list l;
            for (const VarField& u : uservars)
                l.append(py::make_tuple(u.name, u.i != nullptr, u.lo, u.hi));
            return l;
        },
        "The user variables in the order of data entry: (name, is_int, lo, hi).");
    m.def(
        "get",
        [](const std::string& name) -> py::object {
            const VarField* u = findvar(name);
            if (!u) throw py::key_error("unknown variable " + name);
            if (u->i) return py::int_(*u->i);
            return py::float_(shown(*u));
        },
        "One user variable in the units shown to the user.");
    m.def(
        "assign", [](const std::string& statements) { return outcome(assign(statements)); },
        "Runs data entry on the statements (name=value ... ;).");
    m.def(
        "run",
        [](const std::string& resname, bool catchsigint) {
            return outcome(run(resname, catchsigint));
        },
        "Computes with the current key and line; the points go to the res-file resname.");
    m.def(
        "image",
        [](const std::string& path, bool write) { return outcome(imagefile(path, write)); },
        "Reads or writes an image file.");
    m.def(
        "formats",
        [] {
            py::list l;
            for (const ParmColumn& c : parms) l.append(c.format ? c.format : "%g");
            return l;
        },
        "The printf formats of the res-file columns: x, the parameter columns 1-4, T, p, "
        "densities.");
}
