// Fuzzes the help file and its pager: the bytes up to the first zero byte are the user's
// answers and pager commands, the rest is the help file (without a zero byte the whole input
// is the file, paged with a fixed set of commands). The file is read as at start-up (version,
// key names) and then shown by the pager.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen/alloc.h"
#include "gen/ground.h"
#include "qor/qor.h"
#include "qor/qorsys.h"

namespace {

// Thrown by the exit hook: a report that would end a batch run ends this input instead.
struct Ended {
    int status;
};
[[noreturn]] void ended(int status) { throw Ended{status}; }

// The help file is looked for beside the program: a private directory stands for it (the
// working directory, searched first, is the fuzzer's and must not hold a qor.k99).
std::string dir, program, helpfile;

bool setup() {
    char tmpl[] = "/tmp/fuzzhelpXXXXXX";
    if (!mkdtemp(tmpl)) abort();
    dir = tmpl;
    program = dir + "/qor";
    helpfile = dir + "/qor.k99";
    if (FILE* here = fopen("qor.k99", "rb")) {
        fclose(here);
        fputs("fuzz_help: run it where there is no qor.k99\n", stderr);
        abort();
    }
    unsetenv("QOR");
    out = fopen("/dev/null", "w");
    exithook = ended;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = setup();
    (void)ready;
    std::string input((const char*)data, size);
    size_t zero = input.find('\0');
    std::string commands =
        zero == std::string::npos ? "?\n\n\nu\nt\nk\nkey\nq\n" : input.substr(0, zero);
    std::string file = zero == std::string::npos ? input : input.substr(zero + 1);

    FILE* f = fopen(helpfile.c_str(), "wb");
    if (!f) abort();
    fwrite(file.data(), 1, file.size(), f);
    if (fclose(f) != 0) abort();

    commands.push_back(0);  // fmemopen wants a buffer of at least one byte
    FILE* answers = fmemopen(&commands[0], commands.size() - 1 > 0 ? commands.size() - 1 : 1, "r");
    if (!answers) return 0;
    in = answers;
    removenl = 81;
    try {
        if (pathtoqor) myfree(&pathtoqor);
        checkhlp(program.c_str());
        // Every key name stays a terminated text within its cell.
        for (const KeyCell& k : keykey)
            if (!memchr(k.text, 0, sizeof k.text)) abort();
        for (int key = -100; key <= 110; key++) {
            const char* info = keyinfo(key);
            if (!info || strlen(info) >= 32) abort();
        }
        help();
    } catch (const Ended&) {
    } catch (const JumpError&) {}
    memset(keykey, 0, sizeof keykey);
    fclose(answers);
    in = stdin;
    return 0;
}
