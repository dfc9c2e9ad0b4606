// Texts the INI utility builds: the displayed program name and the value
// of the batch file's Set line.
#include <gtest/gtest.h>

#include "CQuillet.h"

namespace {

// The directory and extension go, the rest is lower-cased and its first three characters raised:
// C:\Tools\quillet32.exe becomes quillet32, then QUIllet32. A bare drive prefix such as D: goes
// too.
TEST(QuilletDisplayName, BaseNameLowerCasedWithThreeCapitals) {
  struct Case {
    const char* argv0;
    const char* shown;
  };
  const Case cases[] = {
      {"Quillet32", "QUIllet32"},
      {"./build/Quillet32", "QUIllet32"},
      {"C:\\Tools\\quillet32.exe", "QUIllet32"},
      {"D:QUILLET.EXE", "QUIllet"},
      {"/usr/local/bin/ini", "INI"},
      {"ab", "AB"},
      {"x.y", "X.Y"},  // too short for an extension
      {"", ""},
      {nullptr, ""},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQuillet::DisplayName(c.argv0), c.shown)
        << (c.argv0 ? c.argv0 : "(null)");
}

TEST(QuilletEscapeBatchValue, CmdSpecialCharacters) {
  struct Case {
    const char* value;
    const char* escaped;
  };
  // A caret goes only before special characters outside quotes, while percent signs double
  // everywhere. In "a"&"b" the second quote closes the first pair, so & gets its caret; a quote
  // left open shields the rest of the text.
  const Case cases[] = {
      {"30", "30"},
      {"", ""},
      {"C:\\Program Files\\App", "C:\\Program Files\\App"},
      {"a & b", "a ^& b"},
      {"a|b", "a^|b"},
      {"<in >out", "^<in ^>out"},
      {"^", "^^"},
      {"(x86)", "^(x86^)"},
      {"%", "%%"},
      {"%TEMP%\\x", "%%TEMP%%\\x"},
      {"\"&|<>^()\"", "\"&|<>^()\""},
      {"\"a\"&\"b\"", "\"a\"^&\"b\""},
      {"\"%x%\"", "\"%%x%%\""},
      {"tail \"& open", "tail \"& open"},
      {"!;,=", "!;,="},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CQuillet::EscapeBatchValue(c.value), c.escaped) << c.value;
}

TEST(QuilletUsageText, NameAppearsInBannerAndBothUsageLines) {
  CQuillet q;
  CString text = q.UsageText("QUIllet32");
  EXPECT_TRUE(text.StartsWith("\n\nVarrow QUIllet32 version 1.03\n\n"));
  // The banner's name is followed by "version", so it does not match and only the usage lines
  // count.
  EXPECT_EQ(text.Count("QUIllet32 filename /S:section [/I:item] "), 2);
  EXPECT_TRUE(text.EndsWith("deleted and recreated.\n\n"));
}

}  // namespace
