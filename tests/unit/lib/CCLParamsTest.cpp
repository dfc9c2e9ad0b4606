// CCLParams: the three parameter kinds, declaration order, repeated
// switches and the required check, with the declarations of the INI tool.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CCLParams.h"

namespace {

// Declares the parameters the INI utility uses.
void DeclareIniTool(CCLParams& p) {
  // The empty name declares the positional parameter. Being declared first doesn't let it take
  // switches: a lone "/S:Boot" goes to "/S:", and the parse fails because this required one is
  // still missing.
  p.AddParam("", 3, true);
  p.AddParam("/S:", 2, true);
  p.AddParam("/I:", 2, false);
  p.AddParam("/V:", 2, false);
  p.AddParam("/E:", 2, false);
  p.AddParam("/B:", 3, false);
  p.AddParam("/N", 1, false);
}

int ParseWords(CCLParams& p, const std::vector<std::string>& words,
               bool caseSensitive = false) {
  // Parse matches from the second entry on, so a placeholder fills the program name's slot.
  std::vector<const char*> argv{"prog"};
  // The pointers borrow the text of words, which must stay unchanged until Parse returns.
  for (const std::string& w : words) argv.push_back(w.c_str());
  return p.Parse(int(argv.size()), argv.data(), caseSensitive);
}

// A missing name and a found but empty value both give "" here, so callers check IsFound as well
// to tell them apart.
std::string Value(const CCLParams& p, const char* name) {
  CString v;
  p.GetValue(name, v);
  return v.Str();
}

struct Expect {
  const char* name;
  bool found;
  const char* value;
};

// The expects are checked even when result is 1, since matches made before a failure remain
// readable.
struct ParseCase {
  std::vector<std::string> words;
  int result;
  std::vector<Expect> expects;
};

TEST(CCLParamsTest, IniToolCommandLines) {
  // In the first case "Value" is no switch, so it joins "/v:My" with one blank to give "My Value".
  // In "/S:A", "/S:B" the second word meets a declaration already matched, counts as plain text
  // and yields "A /S:B".
  const ParseCase cases[] = {
      {{"c:\\a.ini", "/s:Boot", "/i:Name", "/v:My", "Value"},
       0,
       {{"", true, "c:\\a.ini"},
        {"/S:", true, "Boot"},
        {"/I:", true, "Name"},
        {"/V:", true, "My Value"},
        {"/N", false, ""}}},
      {{"/S:Boot"}, 1, {{"/S:", true, "Boot"}, {"", false, ""}}},
      {{"x.ini", "/S:A", "/S:B"}, 0, {{"/S:", true, "A /S:B"}}},
      {{"x.ini", "/S:A", "/Q"}, 0, {{"/S:", true, "A /Q"}}},
      {{"x.ini", "/S:A", "junk"}, 0, {{"/S:", true, "A junk"}}},
      {{"x.ini", "/B:\"my", "file.bat\"", "/N", "/S:A"},
       0,
       {{"/B:", true, "\"my file.bat\""}, {"/N", true, ""}, {"/S:", true, "A"}}},
      // Without the required section the parse fails, but what it matched
      // stays in place.
      {{"x.ini", "/B:\"my", "file.bat\"", "/N"},
       1,
       {{"", true, "x.ini"}, {"/B:", true, "\"my file.bat\""}, {"/N", true, ""},
        {"/S:", false, ""}}},
      {{"x.ini", "/S:A", "/n"}, 0, {{"/N", true, ""}}},
      {{"\"my", "file.ini\"", "/S:A"}, 0, {{"", true, "\"my file.ini\""}}},
      {{}, 1, {}},
      {{"x.ini", "/S:"}, 0, {{"/S:", true, ""}}},
  };
  for (const ParseCase& c : cases) {
    // Matches are kept in the object, so each case needs a fresh one.
    CCLParams p;
    DeclareIniTool(p);
    std::string line;
    for (const std::string& w : c.words) line += w + " ";
    EXPECT_EQ(ParseWords(p, c.words), c.result) << line;
    for (const Expect& e : c.expects) {
      EXPECT_EQ(p.IsFound(e.name), e.found) << line << " " << e.name;
      EXPECT_EQ(Value(p, e.name), e.value) << line << " " << e.name;
    }
  }
}

TEST(CCLParamsTest, EmptyCommandLineNeedsNoRequired) {
  CCLParams p;
  p.AddParam("/N", 1, false);
  EXPECT_EQ(ParseWords(p, {}), 0);
  EXPECT_FALSE(p.IsFound("/N"));
}

TEST(CCLParamsTest, UnmatchedWordFails) {
  CCLParams p;
  p.AddParam("/N", 1, false);
  EXPECT_EQ(ParseWords(p, {"/X"}), 1);
  // A flag is matched by equality, not by prefix.
  CCLParams q;
  q.AddParam("/N", 1, false);
  EXPECT_EQ(ParseWords(q, {"/NX"}), 1);
}

TEST(CCLParamsTest, UnknownKindFails) {
  CCLParams p;
  // Kind 7 is outside the three handled kinds; the failure shows in the parse, not in the
  // declaration.
  p.AddParam("/A", 7, false);
  EXPECT_EQ(ParseWords(p, {"/A"}), 1);
}

TEST(CCLParamsTest, CaseSensitiveParse) {
  CCLParams p;
  p.AddParam("/N", 1, false);
  EXPECT_EQ(ParseWords(p, {"/n"}, true), 1);
  CCLParams q;
  q.AddParam("/N", 1, false);
  EXPECT_EQ(ParseWords(q, {"/N"}, true), 0);
  EXPECT_TRUE(q.IsFound("/N"));
}

TEST(CCLParamsTest, DeclarationOrderDecidesPrefixes) {
  // "/T" declared first takes "/T:x" as a prefix match.
  CCLParams p;
  p.AddParam("/T", 2, false);
  p.AddParam("/T:", 2, false);
  EXPECT_EQ(ParseWords(p, {"/T:x"}), 0);
  EXPECT_EQ(Value(p, "/T"), ":x");
  EXPECT_FALSE(p.IsFound("/T:"));
  // Declared the other way round each gets its own word.
  CCLParams q;
  q.AddParam("/T:", 2, false);
  q.AddParam("/T", 1, false);
  // "/T" is still unmatched when it comes up, so it ends the value "x" instead of joining it as "x
  // /T".
  EXPECT_EQ(ParseWords(q, {"/T:x", "/T"}), 0);
  EXPECT_EQ(Value(q, "/T:"), "x");
  EXPECT_TRUE(q.IsFound("/T"));
}

TEST(CCLParamsTest, QuotedValueStopsAtSwitch) {
  CCLParams p;
  p.AddParam("/B:", 3, false);
  p.AddParam("/N", 1, false);
  // The single quote keeps the value open, so "b" joins; the unmatched "/N" ends it before the
  // closing quote. With no positional parameter declared, nothing can take the last word, hence
  // the 1.
  EXPECT_EQ(ParseWords(p, {"/B:\"a", "b", "/N", "c\""}), 1);
  EXPECT_EQ(Value(p, "/B:"), "\"a b");
  EXPECT_TRUE(p.IsFound("/N"));
}

TEST(CCLParamsTest, ValueKeepsCaseAsTyped) {
  CCLParams p;
  p.AddParam("/S:", 2, false);
  EXPECT_EQ(ParseWords(p, {"/s:MiXed"}), 0);
  EXPECT_EQ(Value(p, "/S:"), "MiXed");
  // The preset text proves that a failed lookup empties the output.
  CString v("stale");
  EXPECT_FALSE(p.GetValue("/s:", v));  // names compare as declared
  EXPECT_TRUE(v.IsEmpty());
}

}  // namespace
