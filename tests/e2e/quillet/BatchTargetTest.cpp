// The batch file of read mode never replaces the INI file it is read from:
// when both name the same file (ignoring ASCII case, each resolved against
// the working directory) the command line is a parameter error. A batch
// file of another name, and /B: in write mode (where it writes nothing),
// still work.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <ostream>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Batch;
using quillet_expect::Quillet;
using quillet_expect::Usage;
using testing_support::ListTree;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WinPath;
using testing_support::WriteFile;

const std::string kIni = "[Boot]\r\nTimeout = 30\r\n";

struct Line {
  const char* what;
  std::string iniName;             // the INI file, made before the run
  std::vector<std::string> args;   // after the INI file's name as typed
  std::string typedName = "";      // the INI file as typed; iniName if empty
};

void PrintTo(const Line& c, std::ostream* os) { *os << c.what; }

std::map<std::string, std::string> Files(const TempDir& dir) {
  std::map<std::string, std::string> files;
  for (const std::string& rel : ListTree(dir.path())) files[rel] = ReadFile(dir / rel);
  return files;
}

class BatchFileIsTheIniFile : public ::testing::TestWithParam<Line> {};

TEST_P(BatchFileIsTheIniFile, IsAParameterErrorThatWritesNothing) {
  const Line& c = GetParam();
  TempDir dir;
  WriteFile(dir / c.iniName, kIni);
  std::vector<std::string> args{c.typedName.empty() ? c.iniName : c.typedName};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto r = Quillet(dir, args);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Usage("QUIllet32"));
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(Files(dir), (std::map<std::string, std::string>{{c.iniName, kIni}}));
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, BatchFileIsTheIniFile,
    ::testing::Values(
        Line{"SameName", "x.ini", {"/S:Boot", "/I:Timeout", "/E:T", "/B:x.ini"}},
        Line{"OtherCase", "x.ini", {"/S:Boot", "/I:Timeout", "/E:T", "/B:X.INI"}},
        Line{"ThroughADotDot", "x.ini",
             {"/S:Boot", "/I:Timeout", "/E:T", "/B:x.ini"}, "sub\\..\\x.ini"},
        Line{"LowerCaseSwitches", "x.ini", {"/s:Boot", "/e:T", "/b:x.ini"}},
        Line{"DefaultName", "QuilletSet.bat", {"/S:Boot", "/I:Timeout", "/E:T"}},
        Line{"DefaultNameInOtherCase", "quilletset.BAT", {"/S:Boot", "/E:T"}}),
    [](const auto& info) { return std::string(info.param.what); });

// The same file named once relative and once absolute.
TEST(BatchFileIsTheIniFile, AbsoluteAndRelativeNamesOfOneFile) {
  TempDir dir;
  WriteFile(dir / "x.ini", kIni);
  const std::string full = WinPath(std::filesystem::canonical(dir.path()).string());
  auto r = Quillet(dir, {full + "\\x.ini", "/S:Boot", "/I:Timeout", "/E:T", "/B:x.ini"});
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.out, Usage("QUIllet32"));
  EXPECT_EQ(Files(dir), (std::map<std::string, std::string>{{"x.ini", kIni}}));
}

TEST(BatchFileBesideTheIniFile, IsWrittenAsBefore) {
  TempDir dir;
  WriteFile(dir / "x.ini", kIni);
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T", "/B:x.ini.bat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(Files(dir), (std::map<std::string, std::string>{
                            {"x.ini", kIni}, {"x.ini.bat", Batch("x.ini.bat", "Set T=30")}}));
}

// Write mode writes no batch file, so a /B: naming the INI file is no harm.
TEST(BatchFileBesideTheIniFile, WriteModeIgnoresIt) {
  for (const char* variable : {"", "/E:"}) {
    SCOPED_TRACE(variable);
    TempDir dir;
    WriteFile(dir / "x.ini", kIni);
    std::vector<std::string> args{"x.ini", "/S:Boot", "/I:Timeout", "/V:45", "/B:x.ini"};
    if (*variable) args.push_back(variable);
    auto r = Quillet(dir, args);
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Files(dir), (std::map<std::string, std::string>{
                              {"x.ini", "[Boot]\r\nTimeout = 45\r\n"}}));
  }
}

}  // namespace
