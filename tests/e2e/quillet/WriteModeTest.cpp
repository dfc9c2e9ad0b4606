// Write mode: one item or raw line set in an INI file, the file compared
// byte for byte afterwards.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Quillet;
using testing_support::Exists;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

struct WriteCase {
  const char* what;
  std::optional<std::string> before;  // nullopt: x.ini does not exist
  std::vector<std::string> args;      // after the file name "x.ini"
  std::string after;
};

void PrintTo(const WriteCase& c, std::ostream* os) { *os << c.what; }

class WriteMode : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteMode, SetsTheFileExactly) {
  const WriteCase& c = GetParam();
  TempDir dir;
  if (c.before) WriteFile(dir / "x.ini", *c.before);
  std::vector<std::string> args{"x.ini"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  auto r = Quillet(dir, args);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, "");
  EXPECT_EQ(ReadFile(dir / "x.ini"), c.after);
  EXPECT_FALSE(Exists(dir / "QuilletSet.bat"));
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, WriteMode,
    ::testing::Values(
        WriteCase{"NewFileGetsSectionAndItem", std::nullopt,
                  {"/S:Boot", "/I:Timeout", "/V:30"},
                  "[Boot]\r\nTimeout = 30\r\n"},
        WriteCase{"MissingValueWritesEmptyItem", std::nullopt,
                  {"/S:Boot", "/I:Timeout"},
                  "[Boot]\r\nTimeout =\r\n"},
        WriteCase{"RawLineAddedToSection", "[Boot]\r\nA = 1\r\n",
                  {"/S:Boot", "/V:line"},
                  "[Boot]\r\nA = 1\r\nline\r\n"},
        // Nothing changes, so the file is not even rewritten: its bare line
        // feeds stay as they are.
        WriteCase{"RawLineAlreadyThereLeavesFileAlone",
                  "[Boot]\nline\nA = 1\n",
                  {"/S:Boot", "/V:line"},
                  "[Boot]\nline\nA = 1\n"},
        WriteCase{"RawLineDiffersInCaseIsAdded", "[Boot]\r\nLine\r\n",
                  {"/S:Boot", "/V:line"},
                  "[Boot]\r\nLine\r\nline\r\n"},
        WriteCase{"LowerCaseSwitches", std::nullopt,
                  {"/s:Boot", "/i:Timeout", "/v:30"},
                  "[Boot]\r\nTimeout = 30\r\n"},
        WriteCase{"ReplacesItemInPlaceWithNameAsGiven",
                  "[boot]\r\ntimeout = 10\r\nNext = 1\r\n",
                  {"/S:Boot", "/I:Timeout", "/V:30"},
                  "[boot]\r\nTimeout = 30\r\nNext = 1\r\n"},
        WriteCase{"ItemGoesBeforeBlankLinesOfNextSection",
                  "[Boot]\r\nA = 1\r\n\r\n[Other]\r\nB = 2\r\n",
                  {"/S:Boot", "/I:C", "/V:3"},
                  "[Boot]\r\nA = 1\r\nC = 3\r\n\r\n[Other]\r\nB = 2\r\n"},
        WriteCase{"NewSectionAfterABlankLine", "[A]\r\nX = 1\r\n",
                  {"/S:B", "/I:Y", "/V:2"},
                  "[A]\r\nX = 1\r\n\r\n[B]\r\nY = 2\r\n"},
        WriteCase{"IndentationAndBareLineFeedsAreNormalised",
                  "  [Boot]\n\tA = 1\n",
                  {"/S:Boot", "/I:B", "/V:2"},
                  "[Boot]\r\nA = 1\r\nB = 2\r\n"},
        WriteCase{"MultiWordSectionAndRawLine", std::nullopt,
                  {"/S:My", "Section", "/V:a", "b"},
                  "[My Section]\r\na b\r\n"},
        WriteCase{"MultiWordItemAndValue", "[Disp]\r\n",
                  {"/S:Disp", "/I:Display", "Name", "/V:Big", "Box", "Ltd"},
                  "[Disp]\r\nDisplay Name = Big Box Ltd\r\n"},
        WriteCase{"BlanksInsideOneWordAreKept", std::nullopt,
                  {"/S:Boot", "/I:Msg", "/V:a  b"},
                  "[Boot]\r\nMsg = a  b\r\n"},
        WriteCase{"ValueWithEqualsSigns", std::nullopt,
                  {"/S:Boot", "/I:Path", "/V:C:\\a=b"},
                  "[Boot]\r\nPath = C:\\a=b\r\n"},
        WriteCase{"NewFileSwitchStartsAfresh", "[Old]\r\nX = 1\r\n",
                  {"/S:Boot", "/I:T", "/V:1", "/N"},
                  "[Boot]\r\nT = 1\r\n"},
        WriteCase{"NewFileSwitchOnMissingFile", std::nullopt,
                  {"/n", "/S:Boot", "/I:T", "/V:1"},
                  "[Boot]\r\nT = 1\r\n"},
        WriteCase{"EmptySectionWritesTopArea", "[Boot]\r\nA = 1\r\n",
                  {"/S:", "/I:Top", "/V:1"},
                  "Top = 1\r\n[Boot]\r\nA = 1\r\n"},
        WriteCase{"EmptySectionOnMissingFile", std::nullopt,
                  {"/S:", "/I:Top", "/V:1"},
                  "Top = 1\r\n"},
        WriteCase{"EmptySectionReplacesTopItem",
                  "; note\r\nTop = 0\r\n\r\n[Boot]\r\n",
                  {"/S:", "/I:top", "/V:9"},
                  "; note\r\ntop = 9\r\n\r\n[Boot]\r\n"},
        // A switch that is not declared is a plain word of the value.
        WriteCase{"UnknownSwitchJoinsTheValue", std::nullopt,
                  {"/S:Boot", "/I:T", "/V:1", "/Q"},
                  "[Boot]\r\nT = 1 /Q\r\n"},
        // Read mode needs a non-empty variable: an empty "/E:" writes.
        WriteCase{"EmptyVariableMeansWriteMode", std::nullopt,
                  {"/S:Boot", "/I:T", "/V:1", "/E:"},
                  "[Boot]\r\nT = 1\r\n"}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(QuilletWriteMode, FileNameMayBeAWindowsPath) {
  TempDir dir;
  testing_support::MakeDirs(dir / "sub");
  auto r = Quillet(dir, {"sub\\Y.INI", "/S:Boot", "/I:T", "/V:1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "sub/Y.INI"), "[Boot]\r\nT = 1\r\n");
}

TEST(QuilletWriteMode, ExistingFileFoundInAnotherLetterCase) {
  TempDir dir;
  WriteFile(dir / "Setup.ini", "[Boot]\r\nT = 0\r\n");
  auto r = Quillet(dir, {"SETUP.INI", "/S:BOOT", "/I:T", "/V:1"});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(ReadFile(dir / "Setup.ini"), "[Boot]\r\nT = 1\r\n");
#ifndef _WIN32
  // A file system that ignores case finds the other spelling too.
  EXPECT_FALSE(Exists(dir / "SETUP.INI"));
#endif
}

}  // namespace
