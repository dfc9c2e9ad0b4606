// CString: construction, comparison, search, field lists, paths, tokenizer
// and the locked-buffer protocol.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>

#include "CString.h"

namespace {

std::string S(const CString& s) { return s.Str(); }

TEST(CStringTest, Construction) {
  EXPECT_EQ(S(CString(',', 1)), ",");
  EXPECT_EQ(S(CString('x', 0)), "");
  EXPECT_EQ(S(CString('/', 3)), "///");
  EXPECT_EQ(S(CString(static_cast<const char*>(nullptr))), "");
  EXPECT_EQ(S(CString(short(-12))), "-12");
  EXPECT_EQ(S(CString(0)), "0");
  EXPECT_EQ(S(CString(4711L)), "4711");
}

TEST(CStringTest, AssignmentAndConcatenation) {
  CString s("abcdef");
  s = s.Mid(2);  // the source lies in the string itself
  EXPECT_EQ(S(s), "cdef");
  s += static_cast<const char*>(nullptr);
  s += "";
  EXPECT_EQ(S(s), "cdef");
  s = 'z';
  EXPECT_EQ(S(s), "z");
  EXPECT_EQ(S('a' + CString("b") + 'c' + "d"), "abcd");
  s = static_cast<const char*>(nullptr);
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, RemoveTakesFirstOccurrence) {
  struct Case { const char* text; const char* what; bool removed; const char* after; };
  const Case cases[] = {
      {"abcabc", "bc", true, "aabc"},
      {"abc", "x", false, "abc"},
      {"abc", "", false, "abc"},
      {"abc", "ABC", false, "abc"},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.Remove(c.what), c.removed) << c.text << " " << c.what;
    EXPECT_EQ(S(s), c.after);
  }
}

TEST(CStringTest, AccessOutOfRange) {
  CString s("ab");
  EXPECT_EQ(s.GetAt(1), 'b');
  EXPECT_EQ(s.GetAt(2), 0);
  EXPECT_EQ(s[5], 0);
  EXPECT_FALSE(s.SetAt(2, 'x'));
  EXPECT_TRUE(s.SetAt(0, 'x'));
  EXPECT_EQ(S(s), "xb");
}

TEST(CStringTest, ComparisonWithNullPointer) {
  const char* null = nullptr;
  CString s("a");
  EXPECT_FALSE(s == null);
  EXPECT_TRUE(s != null);
  EXPECT_TRUE(s > null);
  EXPECT_FALSE(s < null);
  EXPECT_TRUE(s >= null);
  EXPECT_FALSE(s <= null);
  EXPECT_FALSE(null == s);
  EXPECT_TRUE(null != s);
  EXPECT_TRUE(null < s);
  EXPECT_FALSE(null > s);
  EXPECT_TRUE(null <= s);
  EXPECT_FALSE(null >= s);
}

TEST(CStringTest, ComparisonIsByteOrderAndCaseSensitive) {
  EXPECT_TRUE(CString("B") < CString("a"));
  EXPECT_TRUE(CString("a") < CString("\xe4"));  // unsigned bytes
  EXPECT_FALSE(CString("abc") == CString("ABC"));
  EXPECT_TRUE(CString("abc").IsEqualNoCase("ABC"));
  EXPECT_FALSE(CString("abc").IsEqualNoCase("ABCD"));
  EXPECT_TRUE(CString("ab") <= "ab");
  EXPECT_TRUE("ab" < CString("abc"));
}

TEST(CStringTest, Search) {
  struct Case { const char* text; const char* sub; int n; int nth; };
  const Case cases[] = {
      {"aaa", "aa", 2, 1},   // overlapping occurrences
      {"abca", "a", 0, 3},   // 0: the last one
      {"abca", "a", 3, -1},  // fewer than n
      {"", "a", 1, -1},
      {"abc", "", 1, -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.text).FindNth(c.sub, c.n), c.nth) << c.text << " " << c.n;
  EXPECT_EQ(CString("aaaa").Count("aa"), 2);
  EXPECT_EQ(CString("aaaa").Count(""), 0);
  EXPECT_EQ(CString("abcb").Find("b"), 1);
  EXPECT_EQ(CString("abc").Find(""), -1);
  EXPECT_FALSE(CString("").StartsWith(""));
  EXPECT_FALSE(CString("abc").StartsWith(""));
  EXPECT_FALSE(CString("abc").EndsWith("abcd"));
  EXPECT_TRUE(CString("abc").EndsWith("bc"));
  EXPECT_TRUE(CString("abc").Contains("ab"));
}

TEST(CStringTest, Substrings) {
  CString s("abcdef");
  EXPECT_EQ(S(s.Left(0)), "");
  EXPECT_EQ(S(s.Left(2)), "ab");
  EXPECT_EQ(S(s.Left(99)), "abcdef");
  EXPECT_EQ(S(s.Mid(2)), "cdef");
  EXPECT_EQ(S(s.Mid(2, 3)), "cde");
  EXPECT_EQ(S(s.Mid(6)), "");
  EXPECT_EQ(S(s.Mid(4, 10)), "ef");
}

TEST(CStringTest, CaseConversion) {
  CString s("aBc1");
  EXPECT_EQ(S(s.Upper()), "ABC1");
  EXPECT_EQ(S(s), "aBc1");
  EXPECT_EQ(S(s.MakeLower()), "abc1");
  EXPECT_EQ(S(s.MakeUpper(1)), "aBc1");
  CString t("abc");
  EXPECT_EQ(S(t.MakeUpper(10)), "");
  EXPECT_EQ(S(t), "abc");
  EXPECT_EQ(S(CString("\xe4x").Upper()), "\xe4X");  // ASCII letters only
}

TEST(CStringTest, TrimKeepsCarriageReturn) {
  CString s(" \tvalue\r\n ");
  s.Trim(kWhiteSpace);
  EXPECT_EQ(S(s), "value\r");
  CString t(" \n\t ");
  t.Trim(kWhiteSpace);
  EXPECT_TRUE(t.IsEmpty());
  CString u("xxaxx");
  u.TrimLeft("x");
  EXPECT_EQ(S(u), "axx");
  u.TrimRight("x");
  EXPECT_EQ(S(u), "a");
}

TEST(CStringTest, ToInt) {
  struct Case { const char* text; int value; };
  const Case cases[] = {{"  42abc", 42}, {"-7", -7}, {"+3", 3}, {"x1", 0},
                        {"", 0},         {"\t12", 12}, {"0012", 12}};
  for (const Case& c : cases) EXPECT_EQ(CString(c.text).ToInt(), c.value) << c.text;
}

TEST(CStringTest, FieldCountAndFetch) {
  struct Case { const char* text; const char* sep; int count; int index; const char* field; };
  const Case cases[] = {
      {"a,b,c", ",", 3, 2, "c"},
      {"a,b,c", ",", 3, 3, ""},
      {" a,b ", ",", 2, 0, "a"},
      {"x,;,y,;,z", ",;,", 3, 1, "y"},
      {"x,;,y,;,z", ",;,", 3, 2, "z"},
      {"a,b,", ",", 3, 2, ""},
      {"a, b", ",", 2, 1, " b"},  // fields are not trimmed
      {"   ", ",", 0, 0, ""},
      {"a,b", "", 0, 0, ""},
  };
  for (const Case& c : cases) {
    CString s(c.text);
    EXPECT_EQ(s.CountFields(c.sep), c.count) << c.text;
    EXPECT_EQ(S(s.GetField(c.index, c.sep)), c.field) << c.text << " " << c.index;
  }
}

TEST(CStringTest, SplitFieldsMatchesGetField) {
  const char* lists[] = {"a,b,c", " a,,b, ", "x,;,y,;,", "single"};
  for (const char* text : lists) {
    for (const char* sep : {",", ",;,"}) {
      CString s(text);
      std::vector<CString> all = s.SplitFields(sep);
      ASSERT_EQ(int(all.size()), s.CountFields(sep)) << text;
      for (int i = 0; i < int(all.size()); ++i)
        EXPECT_EQ(S(all[i]), S(s.GetField(i, sep))) << text << " " << i;
    }
  }
}

TEST(CStringTest, FindField) {
  CString s(" ab,c,ab ");
  EXPECT_EQ(s.FindField("c", ","), 3);  // position in the trimmed text
  EXPECT_EQ(s.FindField("ab", ","), 0);
  EXPECT_EQ(s.FindField("AB", ","), -1);
  EXPECT_EQ(s.FindField("c", ""), 0);
  EXPECT_TRUE(s.HasField("c", ","));
  EXPECT_FALSE(s.HasField("a", ","));
}

TEST(CStringTest, AppendAndInsertField) {
  CString s;
  s.AppendField("a", ",");
  s.AppendField("c", ",");
  EXPECT_EQ(S(s), "a,c");
  struct Case { const char* list; const char* item; const char* before; const char* result; };
  const Case cases[] = {
      {"a,c", "b", "c", "a,b,c"},
      {"a,c", "b", "C", "a,b,c"},  // the position search ignores case
      {"a,c", "b", "x", "a,c,b"},  // not found: appended
      {"a,c", "b", "", "b,a,c"},   // no position: to the front
      {"", "b", "", "b"},
      {"a,c", "", "c", "a,c"},
      {"a,c", "b", "a", "b,a,c"},
  };
  for (const Case& c : cases) {
    CString l(c.list);
    l.InsertField(c.item, c.before, ",");
    EXPECT_EQ(S(l), c.result) << c.list << " + " << c.item << " before " << c.before;
  }
}

TEST(CStringTest, SortFields) {
  struct Case { const char* list; const char* sorted; };
  const Case cases[] = {
      {"c,a,B,a", "B,a,a,c"},
      {"A,a,B", "B,A,a"},
      {"", ""},
      {"z", "z"},
  };
  for (const Case& c : cases) {
    CString l(c.list);
    l.SortFields(",");
    EXPECT_EQ(S(l), c.sorted) << c.list;
  }
}

// InsertField and SortFields step by step, built only from the simple
// operations, as a reference for the library's own versions.
CString LiteralInsertField(CString list, const CString& item,
                           const CString& before, const CString& sep) {
  if (item.IsEmpty()) return list;
  if (before.IsEmpty()) {
    CString r(item);
    if (!list.IsEmpty()) r += sep + list;
    return r;
  }
  int c = list.Upper().FindField(before.Upper(), ",");
  if (c < 0) {
    if (!list.IsEmpty()) list += sep;
    list += item;
    return list;
  }
  CString head = list.Left(c);
  if (!head.IsEmpty() && !head.EndsWith(sep)) head += sep;
  head += item;
  CString tail = list.Mid(c);
  if (!tail.IsEmpty()) head += sep + tail;
  return head;
}

CString LiteralSortFields(const CString& text, const CString& sep) {
  CString source(text), result;
  const int n = source.CountFields(sep);
  for (int k = 0; k < n; ++k) {
    CString item = source.GetField(k, sep);
    bool inserted = false;
    const int m = result.CountFields(sep);
    for (int i = 0; i < m && !inserted; ++i) {
      CString f = result.GetField(i, sep);
      if (item < f) {
        result = LiteralInsertField(result, item, f, sep);
        inserted = true;
      }
    }
    if (!inserted) {
      if (!result.IsEmpty()) result += sep;
      result += item;
    }
  }
  return result.IsEmpty() ? text : result;
}

TEST(CStringTest, SortFieldsFollowsTheInsertionSortOnRandomLists) {
  std::mt19937 random(20030303);
  // Few letters, so that names equal ignoring case, repeats, empty fields
  // and blanks at either end of a field come up often.
  const std::string letters = "aAbBc  \t";
  const char* seps[] = {",", ",", ",", ",;,"};
  for (int round = 0; round < 20000; ++round) {
    const CString sep(seps[random() % 4]);
    const bool plain = random() % 2 == 0;  // no empty or padded fields
    const int count = int(random() % 9);
    std::string text = random() % 8 == 0 ? " " : "";
    for (int i = 0; i < count; ++i) {
      if (i) text += sep.Str();
      std::string field;
      const int length = int(random() % 4) + (plain ? 1 : 0);
      for (int j = 0; j < length; ++j)
        field += letters[random() % (plain ? 5 : letters.size())];
      if (sep.Str() != "," && random() % 5 == 0) field += random() % 2 ? "," : ";";
      text += field;
    }
    CString list(text.c_str());
    CString expected = LiteralSortFields(list, sep);
    list.SortFields(sep);
    ASSERT_EQ(S(list), S(expected)) << "'" << text << "' with '" << sep << "'";
  }
}

// Long lists of few distinct names, so that many fields are equal
// ignoring case and the sort has to place items among long runs of them.
TEST(CStringTest, SortFieldsFollowsTheInsertionSortOnLongRandomLists) {
  std::mt19937 random(19700101);
  const std::string letters = "aAbBcC";
  for (int round = 0; round < 300; ++round) {
    const int count = 17 + int(random() % 140);
    const int longest = 1 + int(random() % 3);
    std::string text;
    for (int i = 0; i < count; ++i) {
      if (i) text += ',';
      for (int j = 1 + int(random() % longest); j > 0; --j)
        text += letters[random() % letters.size()];
    }
    CString list(text.c_str());
    CString expected = LiteralSortFields(list, ",");
    list.SortFields(",");
    ASSERT_EQ(S(list), S(expected)) << "'" << text << "'";
  }
}

// Names that differ ignoring case, as a real directory listing gives them.
TEST(CStringTest, SortFieldsOfDistinctNamesIsByteOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Zeta,alpha,DrvUtils", "DrvUtils,Zeta,alpha"},
      {"b", "b"},
      {"Raid,Net,DrvUtils", "DrvUtils,Net,Raid"},
      {"a2,a10,a1", "a1,a10,a2"},
      {"x y,x,x-y", "x,x y,x-y"},
      {" Net,Raid ", "Net,Raid"},
  };
  for (const auto& c : cases) {
    CString list(c.first);
    list.SortFields(",");
    EXPECT_EQ(S(list), c.second) << c.first;
  }
  std::mt19937 random(1999);
  for (int round = 0; round < 200; ++round) {
    std::string text;
    const int count = 1 + int(random() % 300);
    for (int i = 0; i < count; ++i) {
      if (i) text += ',';
      // A number keeps the names distinct; the letters vary their case.
      text += "aB"[random() % 2];
      text += std::to_string(i * 7919 % 1000);
      text += "xY"[random() % 2];
    }
    CString list(text.c_str());
    CString expected = LiteralSortFields(list, ",");
    list.SortFields(",");
    ASSERT_EQ(S(list), S(expected)) << "'" << text << "'";
  }
}

TEST(CStringTest, InsertFieldMatchesTheStepsOnRandomLists) {
  std::mt19937 random(1046700309);
  const std::string letters = "aAbB ,;";
  auto word = [&](int most) {
    std::string w;
    for (int n = int(random() % most); n > 0; --n) w += letters[random() % letters.size()];
    return w;
  };
  for (int round = 0; round < 20000; ++round) {
    const CString sep(random() % 2 ? "," : ",;,");
    CString list(word(10).c_str()), item(word(3).c_str()), before(word(3).c_str());
    CString expected = LiteralInsertField(list, item, before, sep);
    list.InsertField(item, before, sep);
    ASSERT_EQ(S(list), S(expected)) << "'" << list << "' '" << item << "' '" << before << "'";
  }
}

TEST(CStringTest, SortFieldsWithBlanksAndEmptyFields) {
  // Worked through the insertion sort by hand.
  struct Case { const char* list; const char* sep; const char* sorted; };
  const Case cases[] = {
      // '' would go before 'b', and inserting an empty item changes nothing.
      {"b,,a", ",", "a,b"},
      // A blank sorts before the letters; the field keeps it.
      {"b, a", ",", " a,b"},
      // 'A' < 'a': it goes to the first field equal to 'a' ignoring case.
      {"a,b,A", ",", "A,a,b"},
      {"b,;,a,;,B", ",;,", "B,;,a,;,b"},
      {"  ", ",", "  "},  // no fields: the text stays
  };
  for (const Case& c : cases) {
    CString l(c.list);
    l.SortFields(c.sep);
    EXPECT_EQ(S(l), c.sorted) << c.list;
  }
}

TEST(CStringTest, PathPieces) {
  struct Case { const char* path; const char* parent; const char* name; };
  const Case cases[] = {
      {"C:\\a\\b.sys", "C:\\a", "b.sys"},
      {"C:b.sys", "C", "b.sys"},
      {"b.sys", "", "b.sys"},
      {"\\a\\", "\\a", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(S(CString(c.path).GetParentPath()), c.parent) << c.path;
    EXPECT_EQ(S(CString(c.path).GetFileName()), c.name) << c.path;
  }
}

TEST(CStringTest, SplitPath) {
  struct Case { const char* path; const char* drive; const char* dir; const char* name; const char* ext; };
  const Case cases[] = {
      {" C:\\drv\\setup.inf ", "C:", "\\drv\\", "setup", ".inf"},
      {"a.b", "", "", "a.b", ""},
      {"driver.html", "", "", "driver.html", ""},
      {"x\\y\\a.sy", "", "x\\y\\", "a", ".sy"},
      {"D:file", "D:", "", "file", ""},
  };
  for (const Case& c : cases) {
    CString drive("old"), dir("old"), name("old"), ext("old");
    EXPECT_TRUE(CString(c.path).SplitPath(drive, dir, name, ext));
    EXPECT_EQ(S(drive), c.drive) << c.path;
    EXPECT_EQ(S(dir), c.dir) << c.path;
    EXPECT_EQ(S(name), c.name) << c.path;
    EXPECT_EQ(S(ext), c.ext) << c.path;
    EXPECT_EQ(S(CString(c.path).GetDrive()), c.drive);
    EXPECT_EQ(S(CString(c.path).GetDirectory()), c.dir);
    EXPECT_EQ(S(CString(c.path).GetBaseName()), c.name);
    EXPECT_EQ(S(CString(c.path).GetExtension()), c.ext);
  }
}

TEST(CStringTest, AppendPath) {
  struct Case { const char* base; const char* part; const char* joined; };
  const Case cases[] = {
      {"C:\\dir\\", "\\file", "C:\\dir\\file"},
      {"C:\\dir", "file", "C:\\dir\\file"},
      {"C:\\dir\\", "file", "C:\\dir\\file"},
      {"C:\\dir", "\\file", "C:\\dir\\file"},
      {"", "file", "file"},
      {"C:\\dir", "", "C:\\dir"},
  };
  for (const Case& c : cases) {
    CString s(c.base);
    s.AppendPath(c.part);
    EXPECT_EQ(S(s), c.joined) << c.base << " + " << c.part;
  }
}

// A path lies within a directory when it is the directory or one of its
// components continues it: whole components, ASCII case ignored, a trailing
// separator of the directory making no difference.
TEST(CStringTest, PathWithinDirectoryComparesWholeComponentsIgnoringCase) {
  struct Case { const char* path; const char* dir; bool within; };
  const Case cases[] = {
      {"C:\\Build\\$OEM$\\textmode", "C:\\Build\\$OEM$\\textmode", true},
      {"C:\\Build\\$OEM$\\textmode\\winnt.sif", "C:\\Build\\$OEM$\\textmode", true},
      {"c:\\build\\$oem$\\TEXTMODE\\sub\\x", "C:\\Build\\$OEM$\\textmode", true},
      {"C:\\Build\\$OEM$\\textmode\\", "C:\\Build\\$OEM$\\textmode", true},
      {"C:\\Build\\$OEM$\\textmode\\x", "C:\\Build\\$OEM$\\textmode\\", true},
      {"C:\\Build\\$OEM$\\textmode2\\x", "C:\\Build\\$OEM$\\textmode", false},
      {"C:\\Build\\$OEM$\\textmod", "C:\\Build\\$OEM$\\textmode", false},
      {"C:\\Build\\$OEM$\\winnt.sif", "C:\\Build\\$OEM$\\textmode", false},
      {"D:\\Build\\$OEM$\\textmode\\x", "C:\\Build\\$OEM$\\textmode", false},
      {"C:\\x", "C:\\", true},
      {"\\home\\ann\\x", "\\", true},
      {"\\home\\ann", "\\home\\ann\\", true},
      {"\\home\\anna", "\\home\\ann\\", false},
      // Letters beyond ASCII are compared as bytes.
      {"C:\\\xC4\\x", "C:\\\xE4", false},
      {"", "C:\\", false},
      {"C:\\x", "", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CString(c.path).IsPathWithin(c.dir), c.within)
        << c.path << " in " << c.dir;
}

TEST(CStringTest, Tokenizer) {
  CString s("a, b,,c");
  EXPECT_EQ(S(s.GetFirstToken(",")), "a");
  EXPECT_EQ(S(s.GetTokenRest()), " b,,c");
  EXPECT_EQ(S(s.GetNextToken()), " b");
  EXPECT_EQ(S(s.GetNextToken()), "");
  EXPECT_EQ(S(s.GetNextToken()), "c");
  EXPECT_EQ(S(s.GetNextToken()), "");
  EXPECT_EQ(S(s), "a, b,,c");  // the text itself is untouched
  CString t("x::y");
  EXPECT_EQ(S(t.GetFirstToken("::")), "x");
  EXPECT_EQ(S(t.GetNextToken()), "y");
  EXPECT_EQ(S(t.GetFirstToken("")), "x::y");
}

TEST(CStringTest, TokenizerStateIsNeverCopiedAndEndsWithReleaseBuffer) {
  CString s("a,b,c");
  EXPECT_EQ(S(s.GetFirstToken(",")), "a");
  CString copy(s);
  EXPECT_EQ(S(copy.GetTokenRest()), "");  // a copy has no tokenizer
  EXPECT_EQ(S(copy.GetNextToken()), "");
  CString assigned("x;y");
  EXPECT_EQ(S(assigned.GetFirstToken(";")), "x");
  assigned = s;  // the text only: its own state stays
  EXPECT_EQ(S(assigned), "a,b,c");
  EXPECT_EQ(S(assigned.GetTokenRest()), "y");
  EXPECT_EQ(S(s.GetNextToken()), "b");
  s.ReleaseBuffer();  // destroys the state even when not locked
  EXPECT_EQ(S(s.GetTokenRest()), "");
  EXPECT_EQ(S(s.GetNextToken()), "");
  EXPECT_EQ(S(s), "a,b,c");
}

TEST(CStringTest, GetBufferAgainWhileLocked) {
  CString s("hello world");
  char* buf = s.GetBuffer(5);
  EXPECT_STREQ(buf, "hello");
  buf = s.GetBuffer(8);  // resized again; the text so far is kept
  EXPECT_STREQ(buf, "hello");
  EXPECT_TRUE(s.IsLocked());
  std::strcpy(buf, "12345678");
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "12345678");
  EXPECT_EQ(s.GetLength(), 8);
  // Appending, trimming and case are refused while locked; copies are not.
  s.GetBuffer(3);
  s.TrimLeft("1");
  s.AppendField("x", ",");
  s.AppendPath("y");
  s.MakeLower();
  CString copy(s);
  EXPECT_FALSE(copy.IsLocked());
  EXPECT_EQ(S(copy), "123");
  copy += "4";
  EXPECT_EQ(S(copy), "1234");
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "123");
}

TEST(CStringTest, LockedBufferRefusesChanges) {
  CString s("hello");
  char* buf = s.GetBuffer(10);
  ASSERT_NE(buf, nullptr);
  EXPECT_STREQ(buf, "hello");
  EXPECT_TRUE(s.IsLocked());
  s = "other";
  s += "x";
  s.Empty();
  EXPECT_FALSE(s.SetAt(0, 'j'));
  EXPECT_FALSE(s.Remove("h"));
  EXPECT_EQ(S(s.MakeUpper()), "");
  EXPECT_EQ(s.ToInt(), 0);
  std::strcpy(buf, "12 abc");
  EXPECT_EQ(S(s), "12 abc");  // reading works while locked
  s.ReleaseBuffer();
  EXPECT_FALSE(s.IsLocked());
  EXPECT_EQ(s.GetLength(), 6);
  EXPECT_EQ(s.ToInt(), 12);
  s += "!";
  EXPECT_EQ(S(s), "12 abc!");
}

TEST(CStringTest, GetBufferKeepsPrefixAndZeroUnlocks) {
  CString s("hello");
  EXPECT_STREQ(s.GetBuffer(3), "hel");
  s.GetBuffer(0);  // clears the lock only
  EXPECT_FALSE(s.IsLocked());
  EXPECT_EQ(S(s), "hel");
  s.GetBuffer(0);  // unlocked: empties
  EXPECT_TRUE(s.IsEmpty());
}

TEST(CStringTest, ReleaseBufferCutsAtNul) {
  CString s;
  char* buf = s.GetBuffer(8);
  std::memcpy(buf, "ab\0cd", 6);
  s.ReleaseBuffer();
  EXPECT_EQ(S(s), "ab");
  EXPECT_EQ(s.GetLength(), 2);
}

TEST(CStringTest, AppendingManyCharacters) {
  CString s;
  for (int i = 0; i < 100000; ++i) s += char('a' + i % 26);
  EXPECT_EQ(s.GetLength(), 100000);
  EXPECT_EQ(s.GetAt(99999), char('a' + 99999 % 26));
}

}  // namespace
