// Line editing of terminal input: keys typed at a pseudo-terminal are edited by readline, the
// rest of an edited line reaches any reader of the standard input, and lines go to the history
// file. Plain streams are read as before.
#include "gen/lineedit.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "gen/ground.h"

namespace {

std::string readfile(const char* name) {
    std::string s;
    FILE* f = fopen(name, "r");
    if (!f) return "<none>";
    for (int c; (c = fgetc(f)) != EOF;) s += (char)c;
    fclose(f);
    return s;
}

}  // namespace

TEST(LineEdit, OffWithoutATerminal) {
    FILE* f = tmpfile();
    fputs("abc\n", f);
    rewind(f);
    EXPECT_FALSE(LineEditOn(f));
    EXPECT_FALSE(LineEditPending());
    EXPECT_EQ(LineEditNext(), EOF);
    EXPECT_EQ(readchar(f), 'a');
    fclose(f);
}

#ifdef GEN_HAVE_READLINE
// In a child with a pseudo-terminal as standard input and output: "abc", two cursor-left
// keys and "X" make the line "aXbc". Readline is given the first character, readchar the
// rest of the line; the history file receives the edited line.
TEST(LineEditDeathTest, EditsTheTerminalLine) {
    auto run = [] {
        int m = posix_openpt(O_RDWR | O_NOCTTY);
        if (m < 0 || grantpt(m) || unlockpt(m)) exit(3);
        int s = open(ptsname(m), O_RDWR | O_NOCTTY);
        if (s < 0 || dup2(s, 0) < 0 || dup2(s, 1) < 0) exit(3);
        char tmpl[] = "/tmp/lineeditXXXXXX";
        if (!mkdtemp(tmpl)) exit(3);
        std::string hist = std::string(tmpl) + "/history";
        const char typed[] = "abc\033[D\033[DX\n";
        if (write(m, typed, sizeof typed - 1) != (ssize_t)(sizeof typed - 1)) exit(3);
        if (!LineEditStart(hist.c_str()) || !LineEditOn(stdin)) exit(4);
        std::string got(1, (char)LineEditGetc());
        for (int c; (c = readchar(stdin)) != EOF;) {
            got += (char)c;
            if (c == '\n') break;
        }
        bool more = LineEditPending();
        std::string h = readfile(hist.c_str());
        fprintf(stderr, "[%s][%s][%d]", got.c_str(), h.c_str(), more);
        LineEditStop();
        remove(hist.c_str());
        rmdir(tmpl);
        exit(42);
    };
    EXPECT_EXIT(run(), ::testing::ExitedWithCode(42), "\\[aXbc\n\\]\\[aXbc\n\\]\\[0\\]");
}
#endif
