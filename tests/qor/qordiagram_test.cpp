// The whole p-T diagram (key 90) in the process: what it finds for a mixture of type I, that
// the user's state and settings come back unchanged, and the last line of the res-file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

#include "modeltest.h"
#include "qor/qordiagram.h"
#include "qor/qorglob.h"
#include "qor/qorres.h"

using namespace modeltest;

namespace {

std::string slurp(const std::string& name) {
    std::ifstream f(name);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

}  // namespace

TEST(Diagram, TypeIMixtureAndStateRestored) {
    resetmodel();
    setparms();
    char tmpl[] = "/tmp/qordiaXXXXXX";
    ASSERT_NE(mkdtemp(tmpl), nullptr);
    std::string name = std::string(tmpl) + "/d.res";
    free(resfile);
    resfile = strdup(name.c_str());
    a2 = 2.5, aX = 1, s2 = 1.3;
    setconst();
    crit = {1, 1, 1};
    T = 0.5, p = 0.1, x = 0.3, y = 0.7, z = -1, w = -1, order = 4, eps = 1e-7, forT = 1;
    sort = 1, key = 90;
    int r = 0;
    std::string listing = written([&] { r = key90(); });
    EXPECT_EQ(r, 0);
    // The state is the user's again, settings included.
    EXPECT_EQ(T, 0.5);
    EXPECT_EQ(p, 0.1);
    EXPECT_EQ(x, 0.3);
    EXPECT_EQ(y, 0.7);
    EXPECT_EQ(order, 4);
    EXPECT_EQ(eps, 1e-7);
    EXPECT_EQ(forT, 1);
    EXPECT_EQ(key, 90);
    EXPECT_EQ(resnote, nullptr);
    const DiagramResult& d = lastdiagram;
    EXPECT_EQ(d.type, 1);
    EXPECT_EQ(d.azsign, 0);
    EXPECT_EQ(d.n.vapour, 2);
    EXPECT_EQ(d.n.critical, 1);
    EXPECT_EQ(d.n.threephase, 0);
    EXPECT_EQ(d.n.cep, 0);
    EXPECT_EQ(d.n.azeotropic, 0);
    EXPECT_GT(d.n.points, 100);
    EXPECT_NE(listing.find("critical line from species 1 to species 2"), std::string::npos);
    // Every point written, and the type as the last line.
    std::string res = slurp(name);
    int data = 0;
    std::istringstream lines(res);
    std::string line, last;
    while (std::getline(lines, line)) {
        if (!line.empty() && line[0] != '#') data++;
        if (!line.empty()) last = line;
    }
    EXPECT_EQ(data, d.n.points);
    EXPECT_EQ(last.rfind("# type I, not azeotropic: 1 critical lines", 0), 0u) << last;
    std::filesystem::remove_all(tmpl);
    free(resfile);
    resfile = nullptr;
    resetmodel();
    setparms();
}
