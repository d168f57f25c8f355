// Checked ends of writing and the cut-back of a failed append.
#include "gen/wfile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

std::string readfile(const std::string& name) {
    std::string s;
    FILE* f = fopen(name.c_str(), "rb");
    if (!f) return "<none>";
    for (int c; (c = fgetc(f)) != EOF;) s += (char)c;
    fclose(f);
    return s;
}

}  // namespace

// The reason of a failed write comes back from the close, whether the write failed while the
// text was buffered (reported by the flush) or before (already flagged on the stream).
TEST(Wfile, CloseGivesTheReasonOfAFailedWrite) {
    FILE* f = fopen("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    fputs("a line\n", f);
    EXPECT_EQ(wclose(f), ENOSPC);
    f = fopen("/dev/full", "w");
    ASSERT_NE(f, nullptr);
    setvbuf(f, nullptr, _IONBF, 0);  // the write itself fails
    EXPECT_EQ(fputs("a line\n", f), EOF);
    EXPECT_EQ(wclose(f), ENOSPC);
    f = tmpfile();
    fputs("a line\n", f);
    EXPECT_EQ(wclose(f), 0);
    EXPECT_EQ(wclose(nullptr), 0);
}

// An append starts at the file's size; cutting back to it restores the file exactly.
TEST(Wfile, CutBackRestoresTheFileBeforeTheAppend) {
    char name[] = "/tmp/wfileXXXXXX";
    int fd = mkstemp(name);
    ASSERT_GE(fd, 0);
    close(fd);
    FILE* f = fopen(name, "w");
    fputs("first line\nsecond line\n", f);
    fclose(f);
    f = fopen(name, "a");
    long start = wstart(f);
    EXPECT_EQ(start, 23);
    fputs("third li", f);
    EXPECT_EQ(wclose(f), 0);
    wcutback(name, start);
    EXPECT_EQ(readfile(name), "first line\nsecond line\n");
    wcutback(name, -1);  // unknown start: left as it is
    EXPECT_EQ(readfile(name), "first line\nsecond line\n");
    remove(name);
    // A pipe has no size to return to.
    FILE* p = popen("true", "r");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(wstart(p), -1);
    pclose(p);
}
