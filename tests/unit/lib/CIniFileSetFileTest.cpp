// CIniFile::SetValueInFile makes the change while the file is read, none of
// it held; the file it leaves must be exactly what the model gives: a byte
// read of the file made into a model, SetValue on it, Write. Generated
// files (headers in several letter cases, items, raw lines, blank lines of
// blanks and tabs, LF and CR LF and lone CR line ends, a last line without
// a line end, a Ctrl-Z that ends the text, files larger than one read)
// run through both.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "TestSupport.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;
using SetResult = CIniFile::SetResult;
using namespace std::string_literals;

struct Rng {
  uint64_t s;
  uint32_t Next() {
    s = s * 6364136223846793005ull + 1442695040888963407ull;
    return uint32_t(s >> 33);
  }
  size_t Below(size_t n) { return Next() % n; }
};

std::string MakeFile(Rng& rng, size_t lines) {
  static const std::vector<std::string> kLines = {
      "[A]", "[a]", " [ A ] ", "[B]", "[b] ; note", "[C]", "[", "k = 1",
      "K=2", " k\t= 3 ", "m = 4", "raw", " raw ", "v", "; k = 5", "=",
      "", " ", "\t", "  \t ", "x\ry", "[A", "k"};
  static const std::vector<std::string> kEnds = {"\r\n", "\r\n", "\r\n", "\n",
                                                 "\r", "\r\r\n", " \r\n"};
  std::string text;
  for (size_t i = 0; i < lines; ++i)
    text += kLines[rng.Below(kLines.size())] + kEnds[rng.Below(kEnds.size())];
  switch (rng.Below(5)) {
    case 0:
      text += kLines[rng.Below(kLines.size())];  // no line end
      break;
    case 1:
      text += "\x1A";
      if (rng.Below(2)) text += "\r\n \t\x1A";
      break;
    default:
      break;
  }
  return text;
}

// The model's result for bytes: true if SetValue changed it, and the file
// Write makes of it.
bool ModelSet(const TempDir& dir, const std::string& bytes,
              const CString& section, const CString& item,
              const CString& value, bool allowDuplicate, std::string& out) {
  CIniFile model(CString(dir / "model.ini"), CIniFile::kReadBytes, std::string(bytes));
  const bool changed = model.SetValue(section, item, value, allowDuplicate, false);
  if (changed) {
    EXPECT_TRUE(model.Write(CString(dir / "model.ini")));
    out = ReadFile(dir / "model.ini");
  }
  model.DiscardChanges();
  return changed;
}

TEST(CIniFileSetFileTest, GeneratedFilesSetAsTheModelSets) {
  TempDir dir;
  struct Set {
    const char* section;
    const char* item;
    const char* value;
  };
  const Set kSets[] = {
      {"A", "k", "9"},     {"a", "K", "9"},   {"B", "m", " spaced "},
      {"D", "n", "new"},   {"A", "", "raw"},  {"A", "", "v"},
      {"C", "", "line"},   {"", "k", "top"},  {"", "", "raw"},
      {"A", "", ""},       {"D", "", ""},     {"B", "", "  "},
      {"A", "k", "a\nb"},  {"", "", ""},
  };
  Rng rng{7};
  int changed = 0, unchanged = 0;
  for (int round = 0; round < 600; ++round) {
    const size_t lines = round % 50 == 0 ? 9000 + rng.Below(9000)
                                         : rng.Below(30);
    const std::string bytes = MakeFile(rng, lines);
    const Set& set = kSets[rng.Below(std::size(kSets))];
    const bool allowDuplicate = rng.Below(4) == 0;
    std::string expected;
    const bool modelChanged = ModelSet(dir, bytes, set.section, set.item,
                                       set.value, allowDuplicate, expected);
    WriteFile(dir / "x.ini", bytes);
    const SetResult result = CIniFile::SetValueInFile(
        CString(dir / "x.ini"), set.section, set.item, set.value, allowDuplicate);
    SCOPED_TRACE("round " + std::to_string(round) + " [" + set.section + "] " + set.item + "=" + set.value + " dup " + std::to_string(allowDuplicate) + " in: " + bytes);
    if (modelChanged) {
      ++changed;
      ASSERT_EQ(result, SetResult::kChanged);
      ASSERT_EQ(ReadFile(dir / "x.ini"), expected);
    } else {
      ++unchanged;
      ASSERT_EQ(result, SetResult::kUnchanged);
      ASSERT_EQ(ReadFile(dir / "x.ini"), bytes);
    }
  }
  // Both outcomes were met.
  EXPECT_GT(changed, 100);
  EXPECT_GT(unchanged, 5);
}

// A file the model cannot hold whole is refused and left as it is, also
// when the reason comes after the change or in a later read.
TEST(CIniFileSetFileTest, RefusedFilesStayAsTheyAre) {
  TempDir dir;
  std::string big;
  while (big.size() < 200000) big += "k = value\r\n";
  const struct {
    std::string bytes;
    SetResult result;
  } kCases[] = {
      {"[A]\r\nk = 1\r\n\0\r\n"s, SetResult::kNotText},
      {"[A]\r\n" + big + "x\0y\r\n"s, SetResult::kNotText},
      {"[A]\r\nk = 1\r\n\x1A" "data", SetResult::kNotText},
      {"[A]\r\n\x1A\r\n" + big, SetResult::kNotText},
      {"[A]\r\nk = 1\r\n\x1A\r\n\t \x1A", SetResult::kChanged},
  };
  for (const auto& c : kCases) {
    WriteFile(dir / "x.ini", c.bytes);
    EXPECT_EQ(CIniFile::SetValueInFile(CString(dir / "x.ini"), "A", "k", "2", false),
              c.result);
    if (c.result == SetResult::kChanged)
      EXPECT_EQ(ReadFile(dir / "x.ini"), "[A]\r\nk = 2\r\n");
    else
      EXPECT_EQ(ReadFile(dir / "x.ini"), c.bytes);
  }
  EXPECT_EQ(CIniFile::SetValueInFile(CString(dir / "none.ini"), "A", "k", "2", false),
            SetResult::kNotOpened);
}

}  // namespace
