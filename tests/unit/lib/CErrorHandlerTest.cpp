// CErrorHandler: the report texts of every category and the three actions.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#else
#include <unistd.h>
#endif

#include "CErrorHandler.h"

namespace {

std::string ReportText(int action, unsigned category, const char* detail) {
  testing::internal::CaptureStderr();
  CErrorHandler().Report(action, category, detail);
  return testing::internal::GetCapturedStderr();
}

const char kMemory[] =
    "Memory Allocation Error\n\n"
    "Not enough memory is available for this application.\n\n"
    "Please close some programs to free up memory and try running\n"
    "this application again.\n\n";
const char kParseTail[] =
    "The data file may not be in the correct format or it may be corrupt.\n\n";

TEST(CErrorHandlerTest, ReportTexts) {
  struct Case { unsigned category; const char* detail; std::string text; };
  const Case cases[] = {
      {1, "d", "\n\nGeneral System Error\n\nd\n"},
      {2, "d", "\n\nGeneral Program Error\n\nd\n"},
      {3, "own words", "\n\nown words\n"},
      {4, "IniFile.AddLine()", std::string("\n\n") + kMemory + "IniFile.AddLine()\n"},
      {5, "a.txt", "\n\nFile Open Error\n\nUnable to open file...\n\na.txt\n"},
      {6, "a.txt", "\n\nFile Read Error\n\nUnable to read from file...\n\na.txt\n"},
      {7, "a.txt", "\n\nFile Write Error\n\nUnable to write to file...\n\na.txt\n"},
      {8, "a.txt", "\n\nFile Close Error\n\nUnable to close file...\n\na.txt\n"},
      {9, "", std::string("\n\nParse Error\n\nUnable to parse data file...\n\n") + kParseTail + "\n"},
      {9, "line 3", std::string("\n\nParse Error\n\nUnable to parse data file...\n\nline 3\n\n") +
                        kParseTail + "\n"},
      {10, "d", "\n\nTCP/IP Error\n\nd\n"},
      {11, "ignored", "\n\n\n"},
      {0, "ignored", "\n\n\n"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(ReportText(1, c.category, c.detail), c.text) << c.category;
}

TEST(CErrorHandlerTest, OtherActionsReturnLikeOne) {
  EXPECT_EQ(ReportText(7, 3, "x"), "\n\nx\n");
  EXPECT_EQ(ReportText(-1, 3, "x"), "\n\nx\n");
}

TEST(CErrorHandlerTest, MessageIsCutAt515Characters) {
  std::string detail(600, 'x');
  // "\n" and 514 characters of the detail.
  EXPECT_EQ(ReportText(1, 3, detail.c_str()), "\n\n" + std::string(514, 'x') + "\n");
}

// Runs a report with action 2, answering through a pipe as standard input,
// and ends with exit code 0 if the report returned. A pipe, not a file: the
// report may end the process, which would leave a file behind.
void AskAndReturn(const std::string& answer) {
  int ends[2];
#ifdef _WIN32
  if (_pipe(ends, 4096, _O_BINARY) != 0) std::exit(3);
#else
  if (pipe(ends) != 0) std::exit(3);
#endif
  // The answers are far smaller than the pipe's buffer.
  if (write(ends[1], answer.data(), unsigned(answer.size())) != int(answer.size()))
    std::exit(3);
  close(ends[1]);
  if (dup2(ends[0], 0) != 0) std::exit(3);
  close(ends[0]);
  CErrorHandler().Report(2, 3, "question");
  std::exit(0);
}

TEST(CErrorHandlerDeathTest, FatalActionEndsWithExitCodeOne) {
  EXPECT_EXIT(CErrorHandler().Report(0, 4, "CString::CreateCharString"),
              testing::ExitedWithCode(1), "Memory Allocation Error");
}

TEST(CErrorHandlerDeathTest, ContinueQuestion) {
  struct Case { const char* answer; int code; };
  const Case cases[] = {{"y\n", 0}, {"Y x\n", 0}, {"  \n y\n", 0},
                        {"n x\n", 1}, {"nn", 1}, {"", 1}};
  for (const Case& c : cases)
    EXPECT_EXIT(AskAndReturn(c.answer), testing::ExitedWithCode(c.code),
                "Continue anyway\\? ")
        << "'" << c.answer << "'";
}

}  // namespace
