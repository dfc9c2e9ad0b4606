// CFieldSet answers like HasField on the comma list it builds: the fields
// are those of the list text trimmed of blanks, tabs and line feeds at its
// two ends, split at every comma.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CFieldSet.h"

namespace {

struct Query {
  const char* word;
  bool found;
};

struct FieldSetCase {
  std::vector<std::string> items;  // appended in this order
  const char* text;                // the list text AppendField builds
  std::vector<Query> queries;
};

TEST(CFieldSetTest, AnswersLikeTheCommaList) {
  const FieldSetCase cases[] = {
      // Plain paths: each is one field.
      {{"\\D\\a.sys", "\\D\\b.sys"},
       "\\D\\a.sys,\\D\\b.sys",
       {{"\\D\\a.sys", true}, {"\\D\\b.sys", true}, {"\\D", false},
        {"\\D\\A.SYS", false}, {"", false}}},
      // A comma inside an item splits it: the whole item is never a field.
      {{"\\b,1\\x.sys", "\\c"},
       "\\b,1\\x.sys,\\c",
       {{"\\b,1\\x.sys", false}, {"\\b", true}, {"1\\x.sys", true},
        {"\\c", true}}},
      // Padding at the ends of the list is trimmed, next to a comma it
      // belongs to the field.
      {{" x"}, " x", {{"x", true}, {" x", false}}},
      {{"y", " x"}, "y, x", {{"x", false}, {" x", true}, {"y", true}}},
      {{"y", "x\t"}, "y,x\t", {{"x", true}, {"x\t", false}}},
      {{"y\n", "x"}, "y\n,x", {{"y\n", true}, {"y", false}}},
      // An empty first item leaves the list empty; a later one is a field.
      {{"", "a"}, "a", {{"", false}, {"a", true}}},
      {{"a", ""}, "a,", {{"", true}, {"a", true}}},
      {{",a"}, ",a", {{"", true}, {"a", true}}},
      {{}, "", {{"", false}, {"a", false}}},
  };
  for (const FieldSetCase& c : cases) {
    CFieldSet set;
    for (const std::string& item : c.items) set.Append(CString(item.c_str()));
    ASSERT_EQ(std::string(c.text), set.Text().Str());
    for (const Query& q : c.queries)
      EXPECT_EQ(q.found, set.Has(CString(q.word)))
          << "list '" << c.text << "' word '" << q.word << "'";
  }
}

TEST(CFieldSetTest, ResetKeepsOnlyTheNewItem) {
  CFieldSet set;
  set.Append(" padded");
  set.Append("\\W2K");
  set.Reset("\\W2K3");
  EXPECT_EQ("\\W2K3", set.Text().Str());
  EXPECT_TRUE(set.Has("\\W2K3"));
  EXPECT_FALSE(set.Has("\\W2K"));
  EXPECT_FALSE(set.Has("padded"));
  set.Clear();
  EXPECT_TRUE(set.IsEmpty());
  EXPECT_FALSE(set.Has("\\W2K3"));
}

}  // namespace
