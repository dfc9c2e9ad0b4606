// Unusual command lines through the built program: empty words, words of
// only quotes, a repeated switch and the file name in other places. Each
// case lists every file the directory holds afterwards, byte for byte.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "QuilletExpect.h"
#include "TestSupport.h"

namespace {

using quillet_expect::Batch;
using quillet_expect::BatchHeader;
using quillet_expect::Quillet;
using quillet_expect::Usage;
using testing_support::ListTree;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

const char kIni[] = "[A]\r\nk = 1\r\n";

struct WordsCase {
  const char* what;
  bool iniBefore;  // x.ini holds kIni before the run
  std::vector<std::string> args;
  int exitCode;
  std::string out;
  std::vector<std::pair<std::string, std::string>> files;  // sorted by name
};

void PrintTo(const WordsCase& c, std::ostream* os) { *os << c.what; }

class UnusualWords : public ::testing::TestWithParam<WordsCase> {};

TEST_P(UnusualWords, GiveTheseFilesAndMessages) {
  const WordsCase& c = GetParam();
#ifdef _WIN32
  for (const auto& f : c.files)
    if (f.first.find('"') != std::string::npos)
      GTEST_SKIP() << "Windows names hold no double quote";
#endif
  TempDir dir;
  if (c.iniBefore) WriteFile(dir / "x.ini", kIni);
  auto r = Quillet(dir, c.args);
  EXPECT_EQ(r.exitCode, c.exitCode);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, "");
  std::vector<std::string> names;
  for (const auto& f : c.files) names.push_back(f.first);
  ASSERT_EQ(ListTree(dir.path()), names);
  for (const auto& f : c.files) EXPECT_EQ(ReadFile(dir / f.first), f.second) << f.first;
}

INSTANTIATE_TEST_SUITE_P(
    Quillet, UnusualWords,
    ::testing::Values(
        // The second "/S:" is a plain word of the section name.
        WordsCase{"RepeatedSection", false,
                  {"x.ini", "/S:A", "/S:B", "/I:k", "/V:v"}, 0, "",
                  {{"x.ini", "[A /S:B]\r\nk = v\r\n"}}},
        WordsCase{"EmptyWordInValue", false,
                  {"x.ini", "/S:A", "/I:k", "/V:a", "", "b"}, 0, "",
                  {{"x.ini", "[A]\r\nk = a  b\r\n"}}},
        WordsCase{"WordOfTwoQuotesInValue", false,
                  {"x.ini", "/S:A", "/I:k", "/V:v", "\"\""}, 0, "",
                  {{"x.ini", "[A]\r\nk = v \"\"\r\n"}}},
        // A file name of one quote joins no further word, since the next
        // one is a switch; the quote stays in the name.
        WordsCase{"FileNameOfOneQuote", false, {"\"", "/S:A", "/I:k", "/V:v"}, 0, "",
                  {{"\"", "[A]\r\nk = v\r\n"}}},
        WordsCase{"QuotedFileNameOverTwoWords", false,
                  {"\"my", "file.ini\"", "/S:A", "/I:k", "/V:v"}, 0, "",
                  {{"\"my file.ini\"", "[A]\r\nk = v\r\n"}}},
        // An empty word is a file name that cannot be written or read.
        WordsCase{"EmptyFileNameWrite", false, {"", "/S:A", "/I:k", "/V:v"}, 2,
                  "Error writing to file:  \n", {}},
        WordsCase{"EmptyFileNameRead", false, {"", "/S:A", "/I:k", "/E:V"}, 5,
                  "File not found:  \n",
                  {{"QuilletSet.bat", BatchHeader("QuilletSet.bat")}}},
        // After a flag the file name is still free to match.
        WordsCase{"FileNameAfterFlag", false, {"/N", "x.ini", "/S:A", "/I:k", "/V:v"},
                  0, "", {{"x.ini", "[A]\r\nk = v\r\n"}}},
        // After a switch with a value it is swallowed by that value.
        WordsCase{"FileNameAfterItem", false, {"/N", "/I:k", "x.ini", "/S:A"}, 1,
                  Usage("QUIllet32"), {}},
        // An empty word after the file name matches nothing.
        WordsCase{"EmptyWordAfterFileName", true, {"x.ini", "", "/S:A", "/I:k"}, 1,
                  Usage("QUIllet32"), {{"x.ini", kIni}}},
        // A batch name of one quote: the next word is a switch, so the name
        // is the quote alone, resolved against the current directory.
        WordsCase{"BatchNameOfOneQuote", true,
                  {"x.ini", "/S:A", "/E:V", "/B:\"", "/I:k"}, 0, "",
                  {{"\"", Batch("\"", "Set V=1")}, {"x.ini", kIni}}},
        // A second batch switch is no switch any more and matches nothing.
        WordsCase{"RepeatedBatchName", true,
                  {"x.ini", "/S:A", "/E:V", "/B:a.bat", "/B:b.bat"}, 1,
                  Usage("QUIllet32"), {{"x.ini", kIni}}},
        // "/E:" whose value is only blanks still selects read mode.
        WordsCase{"VariableOfOneBlank", true, {"x.ini", "/S:A", "/I:k", "/E:", ""}, 0,
                  "", {{"QuilletSet.bat", Batch("QuilletSet.bat", "Set  =1")},
                       {"x.ini", kIni}}}),
    [](const auto& info) { return std::string(info.param.what); });

}  // namespace
