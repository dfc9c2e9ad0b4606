// Read mode: one item read into a generated batch file.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Batch;
using quillet_expect::BatchHeader;
using quillet_expect::Quillet;
using testing_support::Exists;
using testing_support::ListTree;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WinPath;
using testing_support::WriteFile;

// The directory as the program sees it: absolute, in Windows form.
std::string WinDir(const TempDir& dir) {
  return WinPath(std::filesystem::canonical(dir.path()).string());
}

struct ReadCase {
  const char* what;
  std::string ini;
  std::vector<std::string> args;  // after the file name "x.ini"
  std::string setLine;
};

void PrintTo(const ReadCase& c, std::ostream* os) { *os << c.what; }

class ReadMode : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadMode, WritesHeaderAndSetLine) {
  const ReadCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "x.ini", c.ini);
  std::vector<std::string> args{"x.ini"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto r = Quillet(dir, args);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), Batch("QuilletSet.bat", c.setLine));
  EXPECT_EQ(ReadFile(dir / "x.ini"), c.ini) << "reading never rewrites";
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, ReadMode,
    ::testing::Values(
        ReadCase{"Item", "[Boot]\r\nTimeout = 30\r\n",
                 {"/S:Boot", "/I:Timeout", "/E:T"}, "Set T=30"},
        ReadCase{"LowerCaseSwitches", "[Boot]\r\nTimeout = 30\r\n",
                 {"/s:Boot", "/i:Timeout", "/e:T"}, "Set T=30"},
        ReadCase{"NamesIgnoreCase", "[ boot ]\nTIMEOUT=30\n",
                 {"/S:Boot", "/I:Timeout", "/E:T"}, "Set T=30"},
        ReadCase{"MissingItemGivesEmptyValue", "[Boot]\r\nA = 1\r\n",
                 {"/S:Boot", "/I:Timeout", "/E:T"}, "Set T="},
        ReadCase{"MissingSectionGivesEmptyValue", "[Other]\r\nTimeout = 1\r\n",
                 {"/S:Boot", "/I:Timeout", "/E:T"}, "Set T="},
        ReadCase{"NoItemTakesFirstRawLine", "[Run]\r\nA = 1\r\nsetup.exe /q\r\n",
                 {"/S:Run", "/E:CMD"}, "Set CMD=setup.exe /q"},
        ReadCase{"RawLineShadowsLaterItem", "[Run]\r\nhello\r\nKey = 1\r\n",
                 {"/S:Run", "/I:Key", "/E:K"}, "Set K=hello"},
        ReadCase{"CommentIsNeverFound", "[Boot]\r\n;Timeout = 5\r\nTimeout = 6\r\n",
                 {"/S:Boot", "/I:Timeout", "/E:T"}, "Set T=6"},
        ReadCase{"MultiWordNamesAndValue",
                 "[My Section]\r\nDisplay Name =  Big Box  \r\n",
                 {"/S:My", "Section", "/I:Display", "Name", "/E:DN"},
                 "Set DN=Big Box"},
        ReadCase{"EmptySectionMeansEmptyHeader", "K = top\r\n[]\r\nK = v\r\n",
                 {"/S:", "/I:K", "/E:V"}, "Set V=v"},
        ReadCase{"TopAreaIsNotRead", "K = top\r\n[Boot]\r\n",
                 {"/S:", "/I:K", "/E:V"}, "Set V="},
        ReadCase{"EmptyBatchNameMeansDefault", "[Boot]\r\nTimeout = 30\r\n",
                 {"/S:Boot", "/I:Timeout", "/E:T", "/B:"}, "Set T=30"},
        ReadCase{"UntouchedWhenPlain", "[P]\r\nDir = C:\\Program Files\\x;y=1\r\n",
                 {"/S:P", "/I:Dir", "/E:D"}, "Set D=C:\\Program Files\\x;y=1"}),
    [](const auto& info) { return std::string(info.param.what); });

// Values from the file are written so that cmd.exe assigns them exactly and
// runs nothing else.
struct EscapeCase {
  const char* what;
  std::string value;
  std::string setValue;
};

void PrintTo(const EscapeCase& c, std::ostream* os) { *os << c.what; }

class ReadModeEscaping : public ::testing::TestWithParam<EscapeCase> {};

TEST_P(ReadModeEscaping, SetLineQuotesSpecialCharacters) {
  const EscapeCase& c = GetParam();
  TempDir dir;
  WriteFile(dir / "x.ini", "[S]\r\nV = " + c.value + "\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:S", "/I:V", "/E:X"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"),
            Batch("QuilletSet.bat", "Set X=" + c.setValue));
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, ReadModeEscaping,
    ::testing::Values(
        EscapeCase{"Ampersand", "x & del /q *", "x ^& del /q *"},
        EscapeCase{"PipeAndRedirection", "a|b<c>d", "a^|b^<c^>d"},
        EscapeCase{"Caret", "^up", "^^up"},
        EscapeCase{"Parentheses", "(x86)", "^(x86^)"},
        EscapeCase{"Percent", "100%", "100%%"},
        EscapeCase{"PercentVariable", "%PATH%", "%%PATH%%"},
        EscapeCase{"QuotedPartKept", "\"a & b\" & c", "\"a & b\" ^& c"},
        EscapeCase{"PercentInsideQuotes", "\"50% (half)\"", "\"50%% (half)\""},
        EscapeCase{"OpenQuoteRunsToEnd", "say \"hi & (bye)", "say \"hi & (bye)"},
        EscapeCase{"TwoQuotedParts", "\"<a>\"|\"<b>\"", "\"<a>\"^|\"<b>\""}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QuilletReadMode, MissingIniFileLeavesHeaderOnly) {
  TempDir dir;
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "File not found:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), BatchHeader("QuilletSet.bat"));
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"QuilletSet.bat"});
}

TEST(QuilletReadMode, ReplacesAnOldBatchFile) {
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  WriteFile(dir / "QuilletSet.bat", std::string(5000, 'z'));
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), Batch("QuilletSet.bat", "Set T=30"));
}

TEST(QuilletReadMode, RelativeBatchNameResolvesAgainstCurrentDirectory) {
  TempDir dir;
  testing_support::MakeDirs(dir / "out");
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/B:out\\SetBoot.cmd"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(dir / "out/SetBoot.cmd"), Batch("SetBoot.cmd", "Set T=30"));
  EXPECT_FALSE(Exists(dir / "QuilletSet.bat"));
}

TEST(QuilletReadMode, BatchNameWithForwardSlashesAndDots) {
  TempDir dir;
  testing_support::MakeDirs(dir / "a/b");
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/b:./a/c/../b/run.bat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "a/b/run.bat"), Batch("run.bat", "Set T=30"));
}

TEST(QuilletReadMode, AbsoluteBatchName) {
  TempDir dir;
  TempDir other;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/B:" + WinDir(other) + "\\Abs.bat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(other / "Abs.bat"), Batch("Abs.bat", "Set T=30"));
}

// A caller's quoted name arrives as one word with its blank inside.
TEST(QuilletReadMode, BatchNameWithABlank) {
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/B:my set.bat"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "my set.bat"), Batch("my set.bat", "Set T=30"));
}

TEST(QuilletReadMode, BatchFileInMissingDirectory) {
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/B:missing\\run.bat"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error opening file:  " + WinDir(dir) + "\\missing\\run.bat\n");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"x.ini"});
}

// A name whose absolute form needs 260 characters or more has no path.
TEST(QuilletReadMode, BatchNameTooLongForAPath) {
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T",
                         "/B:" + std::string(260, 'b') + ".bat"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error opening file:  \n");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"x.ini"});
}

TEST(QuilletReadMode, IniFileThatIsADirectoryIsNotFound) {
  TempDir dir;
  testing_support::MakeDirs(dir / "x.ini");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"});
  EXPECT_EQ(r.exitCode, 5);
  EXPECT_EQ(r.out, "File not found:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), BatchHeader("QuilletSet.bat"));
}

TEST(QuilletReadMode, ReadOnlyBatchFileIsNotReplaced) {
  TempDir dir;
  testing_support::MakeDirs(dir / "ro");
  WriteFile(dir / "ro/x.ini", "[Boot]\r\nTimeout = 30\r\n");
  WriteFile(dir / "ro/QuilletSet.bat", "old\r\n");
  std::filesystem::permissions(dir / "ro/QuilletSet.bat",
                               std::filesystem::perms(0444));
  auto r = testing_support::Run(testing_support::QuilletExe(),
                                {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"},
                                dir / "ro");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error opening file:  QuilletSet.bat\n");
  EXPECT_EQ(ReadFile(dir / "ro/QuilletSet.bat"), "old\r\n");
}

}  // namespace
