// The command line of the INI utility: which words fill which member, and
// which lines are refused.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "CQuillet.h"

namespace {

// Cases fill this by position, so the order of the fields matters. The defaults let a refused line
// give just its name, words and result.
struct ParseCase {
  // Also the suffix of the generated test's name, so it must be unique and hold only letters,
  // digits or underscores.
  const char* what;
  std::vector<const char*> args;  // after the program name
  // 0 for an accepted line, 1 for a refused one.
  int result;
  // Expected members (checked only when result is 0).
  const char* fileName = "";
  const char* section = "";
  const char* item = "";
  const char* value = "";
  const char* variable = "";
  const char* batchFile = "";
  bool newFile = false;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// ParseCase; failures then show the case's name.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.what; }

class QuilletParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(QuilletParse, FillsMembers) {
  const ParseCase& c = GetParam();
  // The parser gets a program name in front, as main would, so the words of a case start at index
  // 1.
  std::vector<const char*> argv{"Quillet32"};
  argv.insert(argv.end(), c.args.begin(), c.args.end());
  CQuillet q;
  ASSERT_EQ(q.ParseParameters(int(argv.size()), argv.data()), c.result);
  // What a refused line leaves in the members is not part of the test.
  if (c.result != 0) return;
  EXPECT_EQ(q.FileName, c.fileName);
  EXPECT_EQ(q.Section, c.section);
  EXPECT_EQ(q.Item, c.item);
  EXPECT_EQ(q.Value, c.value);
  EXPECT_EQ(q.Variable, c.variable);
  EXPECT_EQ(q.BatchFile, c.batchFile);
  EXPECT_EQ(q.NewFile, c.newFile);
  EXPECT_EQ(q.Version, "1.03");
}

// Plain words after /S:, /I: or /V: join the value with one blank, so "/v:My" and "Value" give "My
// Value", and "/S:B x.ini" leaves no file name and returns 1. /N and an unquoted /B: take no
// further word, so a file name may follow them. /E: conflicts with /N even when its value is
// empty: the switch being there decides, not its text.
INSTANTIATE_TEST_SUITE_P(
    Quillet, QuilletParse,
    ::testing::Values(
        ParseCase{"WriteLine", {"c:\\a.ini", "/s:Boot", "/i:Name", "/v:My", "Value"},
                  0, "c:\\a.ini", "Boot", "Name", "My Value", "", "", false},
        ParseCase{"ReadLine", {"x.ini", "/S:Boot", "/I:T", "/E:T", "/B:o.bat"},
                  0, "x.ini", "Boot", "T", "", "T", "o.bat", false},
        ParseCase{"NewFile", {"x.ini", "/n", "/S:Boot"},
                  0, "x.ini", "Boot", "", "", "", "", true},
        ParseCase{"FileNameAfterFlagAndBatch",
                  {"/N", "/B:o.bat", "x.ini", "/S:B", "/I:K"},
                  0, "x.ini", "B", "K", "", "", "o.bat", true},
        // A value of kind 2 takes every following plain word.
        ParseCase{"FileNameAfterSectionIsSwallowed", {"/S:B", "x.ini"}, 1},
        ParseCase{"UnknownSwitchJoinsSection", {"x.ini", "/S:A", "/Q"},
                  0, "x.ini", "A /Q", "", "", "", "", false},
        ParseCase{"EmptySectionIsFound", {"x.ini", "/S:", "/I:K"},
                  0, "x.ini", "", "K", "", "", "", false},
        ParseCase{"RepeatedSwitchJoinsValue", {"x.ini", "/S:A", "/S:B"},
                  0, "x.ini", "A /S:B", "", "", "", "", false},
        // A quoted batch name over two words keeps its quotes.
        ParseCase{"QuotedBatchName",
                  {"x.ini", "/S:A", "/E:V", "/B:\"my", "set.bat\"", "/I:K"},
                  0, "x.ini", "A", "K", "", "V", "\"my set.bat\"", false},
        ParseCase{"QuotedFileName", {"\"my", "file.ini\"", "/S:A"},
                  0, "\"my file.ini\"", "A", "", "", "", "", false},
        ParseCase{"NoSection", {"x.ini"}, 1},
        ParseCase{"OnlySection", {"/S:Boot"}, 1},
        ParseCase{"Nothing", {}, 1},
        ParseCase{"ReadAndNewFile", {"x.ini", "/S:Boot", "/E:VAR", "/N"}, 1},
        ParseCase{"EmptyVariableAndNewFile", {"x.ini", "/S:Boot", "/E:", "/N"}, 1},
        ParseCase{"SecondPositional", {"x.ini", "y.ini", "/S:Boot"}, 1}),
    [](const auto& info) { return std::string(info.param.what); });

// The parse cases lean on this state: a member whose switch is absent is expected to be still
// empty after parsing.
TEST(QuilletObject, StartsEmpty) {
  CQuillet q;
  EXPECT_EQ(q.Version, "1.03");
  EXPECT_TRUE(q.FileName.IsEmpty());
  EXPECT_TRUE(q.Section.IsEmpty());
  EXPECT_TRUE(q.Item.IsEmpty());
  EXPECT_TRUE(q.Value.IsEmpty());
  EXPECT_TRUE(q.Variable.IsEmpty());
  EXPECT_TRUE(q.BatchFile.IsEmpty());
  EXPECT_FALSE(q.NewFile);
}

}  // namespace
