// CCLParams matching rules one by one: which words count as switches, how
// kind 2 and kind 3 values are collected and where they stop, what a failed
// parse leaves behind, and how results are looked up by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCLParams.h"

namespace {

struct Decl {
  const char* name;
  int kind;
  bool required;
};

struct Expect {
  const char* name;
  bool found;
  const char* value;
};

struct RuleCase {
  const char* what;
  std::vector<Decl> decls;
  std::vector<std::string> words;  // after the program name
  bool caseSensitive;
  int result;
  std::vector<Expect> expects;
};

// The declarations of the INI tool, in its order.
const std::vector<Decl> kIniTool = {
    {"", 3, true},      {"/S:", 2, true},  {"/I:", 2, false}, {"/V:", 2, false},
    {"/E:", 2, false},  {"/B:", 3, false}, {"/N", 1, false}};

// The declarations of the scan tool, in its order.
const std::vector<Decl> kScanTool = {
    {"", 3, true},      {"/S", 1, false},  {"/SS", 1, false}, {"/T", 1, false},
    {"/T:", 3, false},  {"/M:", 2, false}, {"/O:", 3, false}, {"/W:", 2, false},
    {"/V:", 2, false},  {"/?", 1, false}};

std::string Describe(const RuleCase& c) {
  std::string line = c.what;
  line += ":";
  for (const std::string& w : c.words) line += " '" + w + "'";
  return line;
}

void Check(const RuleCase& c) {
  CCLParams p;
  for (const Decl& d : c.decls) ASSERT_TRUE(p.AddParam(d.name, d.kind, d.required));
  std::vector<const char*> argv{"prog"};
  for (const std::string& w : c.words) argv.push_back(w.c_str());
  EXPECT_EQ(p.Parse(int(argv.size()), argv.data(), c.caseSensitive), c.result)
      << Describe(c);
  for (const Expect& e : c.expects) {
    CString value("stale");
    EXPECT_EQ(p.GetValue(e.name, value), e.found) << Describe(c) << " " << e.name;
    EXPECT_EQ(value.Str(), std::string(e.value)) << Describe(c) << " " << e.name;
    EXPECT_EQ(p.IsFound(e.name), e.found) << Describe(c) << " " << e.name;
  }
}

TEST(CCLParamsRules, KindTwoCollection) {
  const RuleCase cases[] = {
      // Every plain word joins with one blank, empty words included.
      {"EmptyWordsJoin", kIniTool, {"x.ini", "/S:A", "", "B"}, false, 0,
       {{"/S:", true, "A  B"}}},
      {"OnlyEmptyWordFollows", kIniTool, {"x.ini", "/S:A", ""}, false, 0,
       {{"/S:", true, "A "}}},
      // A flag counts as a switch only when the word equals it.
      {"FlagPrefixIsPlain", kIniTool, {"x.ini", "/S:A", "/NX"}, false, 0,
       {{"/S:", true, "A /NX"}, {"/N", false, ""}}},
      {"FlagStops", kIniTool, {"x.ini", "/S:A", "/n", "/I:k"}, false, 0,
       {{"/S:", true, "A"}, {"/N", true, ""}, {"/I:", true, "k"}}},
      // A kind 3 switch stops the value too.
      {"QuotableSwitchStops", kIniTool, {"x.ini", "/S:A", "/b:o.bat"}, false, 0,
       {{"/S:", true, "A"}, {"/B:", true, "o.bat"}}},
      // The positional parameter never counts, even before it is matched:
      // the file name is swallowed and then missing.
      {"PositionalNeverStops", kIniTool, {"/S:A", "x.ini", "/N"}, false, 1,
       {{"/S:", true, "A x.ini"}, {"", false, ""}, {"/N", true, ""}}},
      // Case-sensitive parsing: a lower-case switch is a plain word.
      {"CaseSensitiveSwitchIsPlain", kIniTool, {"x.ini", "/S:A", "/i:k"}, true, 0,
       {{"/S:", true, "A /i:k"}, {"/I:", false, ""}}},
      {"CaseSensitiveSwitchStops", kIniTool, {"x.ini", "/S:A", "/I:k"}, true, 0,
       {{"/S:", true, "A"}, {"/I:", true, "k"}}},
      // Value text keeps its case; the word after the name is taken whole.
      {"RestOfWordAsTyped", kIniTool, {"x.ini", "/s:/s:Mixed"}, false, 0,
       {{"/S:", true, "/s:Mixed"}}},
  };
  for (const RuleCase& c : cases) Check(c);
}

TEST(CCLParamsRules, KindThreeCollection) {
  const RuleCase cases[] = {
      // No quote, or two or more: the value is the rest of the word only.
      {"NoQuote", kIniTool, {"/B:a", "x.ini", "/S:A"}, false, 0,
       {{"/B:", true, "a"}, {"", true, "x.ini"}}},
      {"TwoQuotes", kIniTool, {"x.ini", "/B:\"\"a", "b", "/S:A"}, false, 1,
       {{"/B:", true, "\"\"a"}, {"/S:", false, ""}}},
      {"ThreeQuotes", kIniTool, {"/B:\"a\"\"", "x.ini", "/S:A"}, false, 0,
       {{"/B:", true, "\"a\"\""}, {"", true, "x.ini"}}},
      // One quote: words join until the value holds two quotes...
      {"ClosedByLaterWord", kIniTool, {"/B:\"a", "b", "c\"", "x.ini", "/S:A"}, false, 0,
       {{"/B:", true, "\"a b c\""}, {"", true, "x.ini"}, {"/S:", true, "A"}}},
      {"WordOfOnlyAQuoteCloses", kIniTool, {"/B:\"a", "\"", "x.ini", "/S:A"}, false, 0,
       {{"/B:", true, "\"a \""}, {"", true, "x.ini"}}},
      {"ClosingWordWithMoreQuotes", kIniTool, {"/B:\"a", "b\"\"c", "x.ini", "/S:A"},
       false, 0, {{"/B:", true, "\"a b\"\"c"}, {"", true, "x.ini"}}},
      {"EmptyWordJoins", kIniTool, {"/B:\"a", "", "b\"", "x.ini", "/S:A"}, false, 0,
       {{"/B:", true, "\"a  b\""}, {"", true, "x.ini"}}},
      // ...or the words run out...
      {"RunsOut", kIniTool, {"x.ini", "/S:A", "/B:\"a", "b"}, false, 0,
       {{"/B:", true, "\"a b"}, {"/S:", true, "A"}}},
      {"LastWord", kIniTool, {"x.ini", "/S:A", "/B:\"a"}, false, 0,
       {{"/B:", true, "\"a"}}},
      // ...or a word is a switch not matched yet (tested before joining).
      {"StopsAtSwitch", kIniTool, {"x.ini", "/B:\"a", "/s:A", "b\""}, false, 0,
       {{"/B:", true, "\"a"}, {"/S:", true, "A b\""}}},
      // A matched switch is a plain word and joins.
      {"MatchedSwitchJoins", kIniTool, {"x.ini", "/S:A", "/B:\"a", "/s:B", "c\""},
       false, 0, {{"/B:", true, "\"a /s:B c\""}, {"/S:", true, "A"}}},
      // The positional parameter collects the same way.
      {"PositionalQuote", kIniTool, {"\"", "/S:A"}, false, 0,
       {{"", true, "\""}, {"/S:", true, "A"}}},
      {"PositionalTwoQuotes", kIniTool, {"\"\"", "/S:A"}, false, 0,
       {{"", true, "\"\""}}},
      {"PositionalOpenQuoteRunsOn", kIniTool, {"\"a", "b", "c\"", "/S:A"}, false, 0,
       {{"", true, "\"a b c\""}, {"/S:", true, "A"}}},
      {"PositionalEmptyWord", kIniTool, {"", "/S:A"}, false, 0,
       {{"", true, ""}, {"/S:", true, "A"}}},
  };
  for (const RuleCase& c : cases) Check(c);
}

TEST(CCLParamsRules, WhatCountsAsASwitch) {
  const RuleCase cases[] = {
      // A repeated flag is no longer a switch, so the positional parameter,
      // still unmatched, takes it.
      {"RepeatedFlagBecomesPositional", kScanTool, {"/S", "/S"}, false, 0,
       {{"", true, "/S"}, {"/S", true, ""}}},
      {"RepeatedFlagAfterPositionalFails", kScanTool, {"drv", "/S", "/S"}, false, 1,
       {{"", true, "drv"}, {"/S", true, ""}}},
      // "/SS" equals the second flag, not the first.
      {"LongerFlag", kScanTool, {"drv", "/ss"}, false, 0,
       {{"/S", false, ""}, {"/SS", true, ""}}},
      // "/T" is a flag, so "/T:x" goes to the kind 3 declaration after it.
      {"FlagBeforePrefix", kScanTool, {"drv", "/t:Path"}, false, 0,
       {{"/T", false, ""}, {"/T:", true, "Path"}}},
      {"KindTwoStopsAtFlag", kScanTool, {"drv", "/V:3", "/T", "x"}, false, 1,
       {{"/V:", true, "3"}, {"/T", true, ""}}},
      {"PathAfterSwitchIsSwallowed", kScanTool, {"/V:3", "drv"}, false, 1,
       {{"/V:", true, "3 drv"}, {"", false, ""}}},
      {"RepeatedKindTwoJoins", kScanTool, {"drv", "/V:3", "/V:2"}, false, 0,
       {{"/V:", true, "3 /V:2"}}},
      // A flag with an empty name is not positional: an empty word equals it
      // and ends a kind 2 value.
      {"EmptyFlag", {{"/A", 2, false}, {"", 1, false}}, {"/A1", "x", ""}, false, 0,
       {{"/A", true, "1 x"}, {"", true, ""}}},
      // A declaration of an unknown kind matches nothing, so it never ends a
      // value; reaching it in the walk fails the parse.
      {"UnknownKindIsNoSwitch", {{"/A", 2, false}, {"/B", 7, false}}, {"/A", "/B"},
       false, 0, {{"/A", true, " /B"}, {"/B", false, ""}}},
      {"UnknownKindReachedFails", {{"/A", 2, false}, {"/B", 7, false}}, {"/B"},
       false, 1, {{"/A", false, ""}, {"/B", false, ""}}},
      // The walk stops at the first match, so a later unknown kind is never
      // reached.
      {"UnknownKindNotReached", {{"/A", 1, false}, {"/B", 7, false}}, {"/A"}, false, 0,
       {{"/A", true, ""}}},
  };
  for (const RuleCase& c : cases) Check(c);
}

TEST(CCLParamsRules, FailureAndRequiredCheck) {
  const RuleCase cases[] = {
      // A word that matches nothing stops the parse: later words are not
      // looked at, earlier results stay.
      {"StopsAtUnmatchedWord", kIniTool, {"x.ini", "y.ini", "/S:A", "/N"}, false, 1,
       {{"", true, "x.ini"}, {"/S:", false, ""}, {"/N", false, ""}}},
      {"RepeatedFlagFails", kIniTool, {"x.ini", "/S:A", "/N", "/N"}, false, 1,
       {{"", true, "x.ini"}, {"/S:", true, "A"}, {"/N", true, ""}}},
      {"UnknownKindKeepsEarlier", {{"/A", 1, false}, {"/B", 7, false}}, {"/A", "q"},
       false, 1, {{"/A", true, ""}}},
      // Every word matched, but a required declaration is missing.
      {"RequiredMissing", kIniTool, {"x.ini", "/N"}, false, 1,
       {{"", true, "x.ini"}, {"/N", true, ""}, {"/S:", false, ""}}},
      {"NoWordsRequired", kIniTool, {}, false, 1, {{"", false, ""}}},
      {"NoWordsNoneRequired", {{"/A", 2, false}, {"", 3, false}}, {}, false, 0,
       {{"/A", false, ""}, {"", false, ""}}},
  };
  for (const RuleCase& c : cases) Check(c);
}

TEST(CCLParamsRules, LookupByExactName) {
  CCLParams p;
  p.AddParam("/A:", 2, false);
  p.AddParam("/A:", 2, false);
  p.AddParam("/N", 1, false);
  p.AddParam("/Q:", 2, false);
  const char* argv[] = {"prog", "/a:x", "/A:y", "/n", "/q:"};
  ASSERT_EQ(p.Parse(5, argv, false), 0);
  // The second "/A:" word is a switch of the second declaration; the
  // lookup answers for the first one.
  CString v("stale");
  EXPECT_TRUE(p.GetValue("/A:", v));
  EXPECT_EQ(v, "x");
  // Names compare exactly as declared.
  EXPECT_FALSE(p.IsFound("/n"));
  EXPECT_FALSE(p.GetValue("/a:", v));
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_FALSE(p.IsFound("/N "));
  EXPECT_FALSE(p.IsFound("/A"));
  // Found with an empty value.
  v = "stale";
  EXPECT_TRUE(p.GetValue("/Q:", v));
  EXPECT_TRUE(v.IsEmpty());
  EXPECT_TRUE(p.IsFound("/N"));
}

// A long quoted continuation: every word is joined once.
TEST(CCLParamsRules, LongQuotedValue) {
  CCLParams p;
  p.AddParam("/B:", 3, false);
  std::vector<std::string> words(20000, "w");
  words.front() = "/B:\"a";
  words.back() = "z\"";
  std::vector<const char*> argv{"prog"};
  for (const std::string& w : words) argv.push_back(w.c_str());
  ASSERT_EQ(p.Parse(int(argv.size()), argv.data(), false), 0);
  CString v;
  ASSERT_TRUE(p.GetValue("/B:", v));
  std::string expected = "\"a";
  for (size_t i = 1; i + 1 < words.size(); ++i) expected += " w";
  expected += " z\"";
  EXPECT_EQ(v.Str(), expected);
}

}  // namespace
