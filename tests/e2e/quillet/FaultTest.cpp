// Failures never damage a file: a refused or failed save leaves the old INI
// file (or batch file) byte-identical and gives exit code 2.
#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Batch;
using quillet_expect::Quillet;
using testing_support::ListTree;
using testing_support::ReadFile;
using testing_support::RunResult;
using testing_support::TempDir;
using testing_support::WriteFile;

// Runs Quillet32 in dir with the file size limited to limitBlocks blocks.
// The signal for a too-large file is ignored, so writes fail with an error
// the program sees instead of ending it.
#ifndef _WIN32
RunResult QuilletWithSizeLimit(const TempDir& dir, int limitBlocks,
                               const std::vector<std::string>& args) {
  std::vector<std::string> shArgs{
      "-c",
      "trap '' XFSZ; ulimit -f " + std::to_string(limitBlocks) +
          " || exit 99; exec \"$0\" \"$@\"",
      testing_support::QuilletExe()};
  shArgs.insert(shArgs.end(), args.begin(), args.end());
  return testing_support::Run("/bin/sh", shArgs, dir.path());
}
#endif

const std::string kOldIni = "[Boot]\r\nTimeout = 30\r\n\r\n[Other]\r\nA = 1\r\n";

TEST(QuilletFaults, ReadOnlyIniFileIsLeftAlone) {
  TempDir dir;
  WriteFile(dir / "x.ini", kOldIni);
  std::filesystem::permissions(dir / "x.ini", std::filesystem::perms(0444));
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "x.ini"), kOldIni);
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"x.ini"});
}

TEST(QuilletFaults, ReadOnlyIniFileIsNotDeletedByNewFileSwitch) {
  TempDir dir;
  WriteFile(dir / "x.ini", kOldIni);
  std::filesystem::permissions(dir / "x.ini", std::filesystem::perms(0444));
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45", "/N"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "x.ini"), kOldIni);
}

TEST(QuilletFaults, IniNameThatIsADirectory) {
  TempDir dir;
  testing_support::MakeDirs(dir / "x.ini");
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  x.ini\n");
  EXPECT_TRUE(std::filesystem::is_directory(dir / "x.ini"));
}

TEST(QuilletFaults, IniFileInMissingDirectory) {
  TempDir dir;
  auto r = Quillet(dir, {"none\\x.ini", "/S:Boot", "/I:Timeout", "/V:45"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  none\\x.ini\n");
  EXPECT_TRUE(ListTree(dir.path()).empty());
}

TEST(QuilletFaults, SaveThatRunsOutOfSpaceKeepsOldFile) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX shell and file size limits";
#else
  TempDir dir;
  // Larger than one block, so the limit is not what stops the reading.
  std::string old = "[Boot]\r\n";
  for (int i = 0; i < 200; ++i) old += "Key" + std::to_string(i) + " = v\r\n";
  ASSERT_GT(old.size(), 2048u);
  WriteFile(dir / "big.ini", old);
  auto r = QuilletWithSizeLimit(
      dir, 4, {"big.ini", "/S:Boot", "/I:Long", "/V:" + std::string(9000, 'x')});
  ASSERT_NE(r.exitCode, 99) << "the shell could not set the limit";
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  big.ini\n");
  EXPECT_EQ(ReadFile(dir / "big.ini"), old);
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"big.ini"});
#endif
}

TEST(QuilletFaults, BatchFileThatRunsOutOfSpaceIsNotLeftBehind) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX shell and file size limits";
#else
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nLong = " + std::string(9000, 'x') + "\r\n");
  WriteFile(dir / "QuilletSet.bat", "old\r\n");
  auto r = QuilletWithSizeLimit(dir, 4, {"x.ini", "/S:Boot", "/I:Long", "/E:L"});
  ASSERT_NE(r.exitCode, 99) << "the shell could not set the limit";
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  QuilletSet.bat\n");
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), "old\r\n");
  EXPECT_EQ(ListTree(dir.path()),
            (std::vector<std::string>{"QuilletSet.bat", "x.ini"}));
#endif
}

TEST(QuilletFaults, BatchFileWithinTheLimitIsWritten) {
#ifdef _WIN32
  GTEST_SKIP() << "needs a POSIX shell and file size limits";
#else
  TempDir dir;
  WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
  auto r = QuilletWithSizeLimit(dir, 4, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "QuilletSet.bat"), Batch("QuilletSet.bat", "Set T=30"));
#endif
}

// Files the line model cannot represent.
struct BinaryCase {
  const char* what;
  std::string bytes;
};

void PrintTo(const BinaryCase& c, std::ostream* os) { *os << c.what; }

class QuilletRefusesBinary : public ::testing::TestWithParam<BinaryCase> {};

TEST_P(QuilletRefusesBinary, WriteModeLeavesFileUntouched) {
  TempDir dir;
  WriteFile(dir / "x.ini", GetParam().bytes);
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:30"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error:  file is not a text INI file:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "x.ini"), GetParam().bytes);
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"x.ini"});
}

TEST_P(QuilletRefusesBinary, NewFileSwitchReplacesIt) {
  TempDir dir;
  WriteFile(dir / "x.ini", GetParam().bytes);
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:30", "/N"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(ReadFile(dir / "x.ini"), "[Boot]\r\nTimeout = 30\r\n");
}

// With "/N" nothing is refused: a read-only file with NUL bytes is not
// deleted, and the save onto it fails like any save onto a read-only file.
TEST_P(QuilletRefusesBinary, NewFileSwitchOnReadOnlyFileFailsToWrite) {
  TempDir dir;
  WriteFile(dir / "x.ini", GetParam().bytes);
  std::filesystem::permissions(dir / "x.ini", std::filesystem::perms(0444));
  auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:Timeout", "/V:30", "/N"});
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "Error writing to file:  x.ini\n");
  EXPECT_EQ(ReadFile(dir / "x.ini"), GetParam().bytes);
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"x.ini"});
}

const char kUtf16[] =
    "\xFF\xFE[\0B\0o\0o\0t\0]\0\r\0\n\0T\0i\0m\0e\0o\0u\0t\0=\0\x35\0\r\0\n\0";

INSTANTIATE_TEST_SUITE_P(
    Quillet, QuilletRefusesBinary,
    ::testing::Values(
        BinaryCase{"Utf16", std::string(kUtf16, sizeof kUtf16 - 1)},
        BinaryCase{"NulInsideTextLine",
                   std::string("[Boot]\r\nA = 1\0\r\n", 16)},
        // A text read ends at the Ctrl-Z; the bytes after it are still there.
        BinaryCase{"SectionAfterCtrlZ",
                   "[A]\r\nk = 1\r\n\x1a[B]\r\nm = 2\r\n"},
        BinaryCase{"NulAfterCtrlZ", std::string("[Boot]\r\nA = 1\r\n\x1a\0", 17)},
        BinaryCase{"LetterAfterCtrlZAndBlanks", "[Boot]\r\n\x1a \t\r\nx"}),
    [](const auto& info) { return std::string(info.param.what); });

// A Ctrl-Z followed only by Ctrl-Z, CR, LF, blanks or tabs ends a text
// file as usual: nothing is lost, so the file is rewritten without them.
TEST(QuilletCtrlZ, EndOfTextMarksAreNoReasonToRefuse) {
  const char* const tails[] = {"\x1a", "\x1a\x1a", "\x1a\r\n", "\x1a \t", "\x1a\r\x1a\n"};
  for (const char* tail : tails) {
    SCOPED_TRACE(testing::PrintToString(std::string(tail)));
    TempDir dir;
    WriteFile(dir / "x.ini", std::string("[Boot]\r\nA = 1\r\n") + tail);
    auto r = Quillet(dir, {"x.ini", "/S:Boot", "/I:B", "/V:2"});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(ReadFile(dir / "x.ini"), "[Boot]\r\nA = 1\r\nB = 2\r\n");
  }
}

}  // namespace
