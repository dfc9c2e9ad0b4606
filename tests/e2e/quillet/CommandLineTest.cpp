// Parameter errors: the usage text on standard output and exit code 1,
// with no file touched.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Quillet;
using quillet_expect::Usage;
using testing_support::Exists;
using testing_support::ListTree;
using testing_support::TempDir;

struct BadLine {
  const char* what;
  std::vector<std::string> args;
};

void PrintTo(const BadLine& c, std::ostream* os) { *os << c.what; }

class CommandLineErrors : public ::testing::TestWithParam<BadLine> {};

TEST_P(CommandLineErrors, PrintUsageAndExitOne) {
  TempDir dir;
  auto r = Quillet(dir, GetParam().args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Usage("QUIllet32"));
  EXPECT_EQ(r.err, "");
  EXPECT_TRUE(ListTree(dir.path()).empty()) << "no INI or batch file is made";
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, CommandLineErrors,
    ::testing::Values(
        BadLine{"NoArguments", {}},
        BadLine{"NoSection", {"x.ini"}},
        BadLine{"NoFileName", {"/S:Boot", "/I:Timeout", "/V:30"}},
        BadLine{"ReadWithNewFile", {"x.ini", "/S:Boot", "/E:VAR", "/N"}},
        BadLine{"EmptyVariableWithNewFile", {"x.ini", "/S:Boot", "/E:", "/N"}},
        BadLine{"LowerCaseReadWithNewFile", {"x.ini", "/s:Boot", "/e:VAR", "/n"}},
        BadLine{"WordBeforeAnySwitch", {"x.ini", "extra", "/S:Boot"}},
        BadLine{"RepeatedFlag", {"x.ini", "/S:Boot", "/I:A", "/N", "/N"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The shown name is the base name of the started path, lower-cased with the
// first three characters upper-cased.
TEST(QuilletUsageName, FollowsTheNameTheProgramWasStartedUnder) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  struct Case {
    const char* linkName;
    const char* shown;
  };
  const Case cases[] = {
      {"QuiLLet.EXE", "QUIllet"},     // extension dropped
      {"ab", "AB"},                   // shorter than three characters
      {"INIEDIT.tool", "INIedit.tool"},  // a dot further back is no extension
  };
  for (const Case& c : cases) {
    TempDir dir;
    std::filesystem::create_symlink(testing_support::QuilletExe(),
                                    dir / c.linkName);
    auto r = testing_support::Run(dir / c.linkName, {}, dir.path());
    EXPECT_EQ(r.exitCode, 1) << c.linkName;
    EXPECT_EQ(r.out, Usage(c.shown)) << c.linkName;
  }
#endif
}

TEST(QuilletUsageName, RelativeStartPathShowsOnlyTheBaseName) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  TempDir dir;
  testing_support::MakeDirs(dir / "bin");
  std::filesystem::create_symlink(testing_support::QuilletExe(),
                                  dir / "bin/Quillet32");
  auto r = testing_support::Run("./bin/Quillet32", {"x.ini"}, dir.path());
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Usage("QUIllet32"));
  EXPECT_FALSE(Exists(dir / "x.ini"));
#endif
}

}  // namespace
