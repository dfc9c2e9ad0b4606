// CIniFile: reading the INI text format, lookups, every insertion point of
// SetValue, saving and the failures that must leave the file untouched.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CIniFile.h"
#include "TestSupport.h"

#ifndef _WIN32
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#endif

namespace {

using testing_support::Crlf;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

// The path of a file below dir as the programs spell it.
CString Win(const std::string& nativePath) {
  return CString(testing_support::WinPath(nativePath).c_str());
}

std::string ModelText(const CIniFile& ini) {
  std::string s;
  for (const CIniFile::IniLineDef& l : ini.Lines()) s += l.text.Str() + "\n";
  return s;
}

// A sample file written with Windows line ends and indentation.
const char kSample[] =
    "top=1\n"
    "  [ Boot ]  \n"
    "; Key=0\n"
    "\tPath = C:\\a=b\n"
    "\n"
    "[Shadow]\n"
    "hello\n"
    "Key=1\n"
    "[Empty]\n"
    "[Dup]\n"
    "K=first\n"
    "K=second\n"
    "[]\n"
    "e=empty\n";

TEST(CIniFileTest, LoadTrimsLinesAndKeepsOrder) {
  TempDir dir;
  WriteFile(dir / "a.ini", Crlf(kSample));
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_EQ(ModelText(ini),
            "top=1\n[ Boot ]\n; Key=0\nPath = C:\\a=b\n\n[Shadow]\nhello\n"
            "Key=1\n[Empty]\n[Dup]\nK=first\nK=second\n[]\ne=empty\n");
  EXPECT_FALSE(ini.IsModified());
  EXPECT_FALSE(ini.HadNulBytes());
}

TEST(CIniFileTest, CrlfAndLfFilesReadTheSame) {
  TempDir dir;
  WriteFile(dir / "crlf.ini", Crlf(kSample));
  WriteFile(dir / "lf.ini", kSample);
  CIniFile a(Win(dir / "crlf.ini"));
  CIniFile b(Win(dir / "lf.ini"));
  EXPECT_EQ(ModelText(a), ModelText(b));
}

TEST(CIniFileTest, Lookups) {
  struct Case { const char* section; const char* item; const char* value; };
  const Case cases[] = {
      {"boot", "path", "C:\\a=b"},     // further "=" belong to the value
      {"BOOT", "Key", "dflt"},         // ";" lines are never found
      {"Shadow", "Key", "hello"},      // shadowed by a line without "="
      {"Shadow", "", "hello"},
      {"Empty", "x", "dflt"},
      {"Dup", "k", "first"},           // the first occurrence counts
      {"", "e", "empty"},              // "[]" is the section with no name
      {"", "top", "dflt"},             // the top area is never read
      {"Missing", "a", "dflt"},
  };
  TempDir dir;
  WriteFile(dir / "a.ini", Crlf(kSample));
  CIniFile ini(Win(dir / "a.ini"));
  for (const Case& c : cases)
    EXPECT_EQ(ini.GetValue(c.section, c.item, "dflt").Str(), c.value)
        << c.section << "/" << c.item;
  EXPECT_EQ(ini.GetValue("Missing", "a").Str(), "");
}

TEST(CIniFileTest, SeveralItemsLookedUpAtOnce) {
  struct Case {
    const char* section;
    std::vector<CString> items;
    std::vector<std::string> values;
  };
  const Case cases[] = {
      {"boot", {"path", "Key", "PATH"}, {"C:\\a=b", "", "C:\\a=b"}},
      // The line without "=" answers every item not answered before it.
      {"Shadow", {"Key", "x", ""}, {"hello", "hello", "hello"}},
      {"Dup", {"k", "none", "K"}, {"first", "", "first"}},
      {"", {"top", "e"}, {"", "empty"}},
      {"Missing", {"a", "b"}, {"", ""}},
      {"Empty", {"x"}, {""}},
  };
  TempDir dir;
  WriteFile(dir / "a.ini", Crlf(kSample));
  CIniFile ini(Win(dir / "a.ini"));
  for (const Case& c : cases) {
    // Whatever the values held before is replaced.
    std::vector<CString> values(c.items.size(), CString("stale"));
    ini.GetValues(c.section, c.items.data(), c.items.size(), values.data());
    for (size_t i = 0; i < values.size(); ++i)
      EXPECT_EQ(values[i].Str(), c.values[i]) << c.section << "/" << i;
  }
}

TEST(CIniFileTest, MissingFileGivesEmptyModel) {
  TempDir dir;
  CIniFile ini(Win(dir / "none.ini"));
  EXPECT_TRUE(ini.Lines().empty());
  EXPECT_FALSE(ini.FileExists());
  EXPECT_EQ(ini.GetValue("S", "K", "d").Str(), "d");
}

struct SetCase {
  const char* before;  // file content, LF form
  const char* section;
  const char* item;
  const char* value;
  bool allowDuplicate;
  bool result;
  const char* after;  // model afterwards, LF form
};

TEST(CIniFileTest, SetValueInsertionPoints) {
  const SetCase cases[] = {
      // An item goes to the end of its section, before the blank lines that
      // separate it from the next header.
      {"[S1]\nA = 1\n\n[S2]\n", "S1", "B", "2", false, true,
       "[S1]\nA = 1\nB = 2\n\n[S2]\n"},
      {"[A]\n[B]\nk=1\n", "a", "k", "2", false, true, "[A]\nk = 2\n[B]\nk=1\n"},
      // The last section: before the blank lines ending the file.
      {"[S]\nA=1\n\n", "S", "B", "2", false, true, "[S]\nA=1\nB = 2\n\n"},
      {"[S]\nA=1\n", "S", "B", "2", false, true, "[S]\nA=1\nB = 2\n"},
      // A new section: a blank line, the header and the item, before the
      // blank lines ending the file.
      {"[S1]\nA = 1\n\n\n", "S3", "K", "v", false, true,
       "[S1]\nA = 1\n\n[S3]\nK = v\n\n\n"},
      {"[A]\nx=1\n", "B", "y", "2", false, true, "[A]\nx=1\n\n[B]\ny = 2\n"},
      {"", "S", "K", "v", false, true, "[S]\nK = v\n"},
      {"\n\n", "S", "K", "v", false, true, "[S]\nK = v\n\n\n"},
      // Replacing keeps the position, takes the name as given and touches
      // only the first occurrence.
      {"[S]\nk=1\nK=2\n", "S", "K", "9", false, true, "[S]\nK = 9\nK=2\n"},
      {"[ Boot ]\nX=1\n", "boot", "x", "2", false, true, "[ Boot ]\nx = 2\n"},
      {"", "S", "K", "", false, true, "[S]\nK =\n"},
      // A comment or a line without "=" never matches an item.
      {"[S]\n;k=1\n", "S", "k", "2", false, true, "[S]\n;k=1\nk = 2\n"},
      {"[S]\nk\n", "S", "k", "2", false, true, "[S]\nk\nk = 2\n"},
      // Raw lines (empty item).
      {"[S]\na\n", "S", "", "b", false, true, "[S]\na\nb\n"},
      {"[S]\na\n", "S", "", "a", false, false, "[S]\na\n"},
      {"[S]\na\n", "S", "", "a", true, true, "[S]\na\na\n"},
      // The top area (empty section).
      {"[S]\nA=1\n", "", "", "; banner", false, true, "; banner\n[S]\nA=1\n"},
      {"; one\n\n[S]\n", "", "", "; two", false, true,
       "; one\n; two\n\n[S]\n"},
      {"; one\n[S]\n", "", "", "; one", false, false, "; one\n[S]\n"},
      {"", "", "", "x", false, true, "x\n"},
      {"a\n\n", "", "K", "1", false, true, "a\nK = 1\n\n"},
  };
  for (const SetCase& c : cases) {
    TempDir dir;
    WriteFile(dir / "a.ini", Crlf(c.before));
    CIniFile ini(Win(dir / "a.ini"));
    EXPECT_EQ(ini.SetValue(c.section, c.item, c.value, c.allowDuplicate, false),
              c.result)
        << c.before << "-- " << c.section << "/" << c.item << "=" << c.value;
    EXPECT_EQ(ModelText(ini), c.after)
        << c.before << "-- " << c.section << "/" << c.item << "=" << c.value;
    EXPECT_EQ(ini.IsModified(), c.result);
    // Nothing reaches the disk before a save.
    EXPECT_EQ(ReadFile(dir / "a.ini"), Crlf(c.before));
  }
}

// A header with blanks inside its brackets and one in another letter case
// name the same section.
TEST(CIniFileTest, SectionNameSpellings) {
  for (const char* header : {"[ Boot ]", "[boot]", "[BOOT]  ; note", "[\tBoot"}) {
    TempDir dir;
    WriteFile(dir / "a.ini", Crlf(std::string(header) + "\nKey = 1\n"));
    CIniFile ini(Win(dir / "a.ini"));
    EXPECT_EQ(ini.GetValue("Boot", "key", "none").Str(), "1") << header;
  }
}

// A refused duplicate raw line changes neither the lines nor the modified
// flag, whatever that flag was before.
TEST(CIniFileTest, RefusedDuplicateKeepsTheModifiedFlag) {
  TempDir dir;
  WriteFile(dir / "a.ini", Crlf("[S]\nline\n"));
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_FALSE(ini.SetValue("S", "", "line", false, false));
  EXPECT_FALSE(ini.IsModified());
  EXPECT_TRUE(ini.SetValue("S", "K", "1", false, false));
  EXPECT_TRUE(ini.IsModified());
  EXPECT_FALSE(ini.SetValue("s", "", "line", false, false));
  EXPECT_TRUE(ini.IsModified());
  EXPECT_EQ(ModelText(ini), "[S]\nline\nK = 1\n");
}

TEST(CIniFileTest, TextFormOfSetValueIsTheTopArea) {
  TempDir dir;
  WriteFile(dir / "a.ini", Crlf("[S]\n"));
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_TRUE(ini.SetValue("; first", false, false));
  EXPECT_TRUE(ini.SetValue("; second", false, false));
  EXPECT_FALSE(ini.SetValue("; first", false, false));
  EXPECT_EQ(ModelText(ini), "; first\n; second\n[S]\n");
}

TEST(CIniFileTest, EmptyValueReadsBackEmpty) {
  TempDir dir;
  CIniFile ini(Win(dir / "a.ini"));
  ini.SetValue("S", "K", "", false, false);
  EXPECT_EQ(ini.GetValue("S", "K", "d").Str(), "");
}

TEST(CIniFileTest, SaveWritesEveryLineWithCrlf) {
  TempDir dir;
  WriteFile(dir / "a.ini", "  [S]\n\tA=1\n");
  {
    CIniFile ini(Win(dir / "a.ini"));
    ini.SetValue("S", "B", "2", false, false);
    EXPECT_FALSE(ini.Save());  // nothing left unsaved
    EXPECT_FALSE(ini.IsModified());
  }
  EXPECT_EQ(ReadFile(dir / "a.ini"), "[S]\r\nA=1\r\nB = 2\r\n");
}

TEST(CIniFileTest, SaveNowAndDestructorSave) {
  TempDir dir;
  {
    CIniFile ini(Win(dir / "a.ini"));
    ini.SetValue("S", "A", "1", false, true);
    EXPECT_EQ(ReadFile(dir / "a.ini"), "[S]\r\nA = 1\r\n");
    ini.SetValue("S", "B", "2", false, false);
  }
  EXPECT_EQ(ReadFile(dir / "a.ini"), "[S]\r\nA = 1\r\nB = 2\r\n");
}

TEST(CIniFileTest, UnmodifiedModelIsNotWritten) {
  TempDir dir;
  WriteFile(dir / "a.ini", "  [S]\nA=1");
  {
    CIniFile ini(Win(dir / "a.ini"));
    EXPECT_FALSE(ini.Save());
    ini.GetValue("S", "A");
  }
  EXPECT_EQ(ReadFile(dir / "a.ini"), "  [S]\nA=1");
}

TEST(CIniFileTest, NulBytesAreDroppedAndReported) {
  TempDir dir;
  WriteFile(dir / "a.ini", std::string("[S]\r\nA=1\0x\r\n", 12));
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_TRUE(ini.HadNulBytes());
  EXPECT_EQ(ini.GetValue("S", "A").Str(), "1x");
}

TEST(CIniFileTest, CtrlZEndsTheText) {
  TempDir dir;
  WriteFile(dir / "a.ini", "[S]\r\nA=1\r\n\x1a[T]\r\nB=2\r\n");
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_EQ(ModelText(ini), "[S]\nA=1\n");
  EXPECT_EQ(ini.GetValue("T", "B", "none").Str(), "none");
}

TEST(CIniFileTest, WriteToAnotherFile) {
  TempDir dir;
  WriteFile(dir / "a.ini", "[S]\nA=1\n");
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_TRUE(ini.Write(Win(dir / "b.ini")));
  EXPECT_EQ(ReadFile(dir / "b.ini"), "[S]\r\nA=1\r\n");
  EXPECT_FALSE(ini.Write(Win(dir / "nodir/c.ini")));
}

#ifndef _WIN32
TEST(CIniFileTest, FailedSaveOnReadOnlyFileKeepsOldBytes) {
  TempDir dir;
  const std::string old = "[S]\nA=1\n";
  WriteFile(dir / "a.ini", old);
  std::filesystem::permissions(dir / "a.ini", std::filesystem::perms::owner_read |
                                                  std::filesystem::perms::group_read);
  CIniFile ini(Win(dir / "a.ini"));
  ini.SetValue("S", "B", "2", false, false);
  EXPECT_TRUE(ini.Save());  // still unsaved
  EXPECT_TRUE(ini.IsModified());
  EXPECT_EQ(ReadFile(dir / "a.ini"), old);
  EXPECT_EQ(testing_support::ListTree(dir.path()),
            std::vector<std::string>{"a.ini"});
}

// Saving under a file-size limit runs out of space part way; the old file
// must stay as it was and no temporary file may be left behind.
TEST(CIniFileTest, FailedSaveUnderFileSizeLimitKeepsOldBytes) {
  TempDir dir;
  const std::string old = "[S]\r\nA=1\r\n";
  WriteFile(dir / "a.ini", old);
  CString path = Win(dir / "a.ini");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // SIGXFSZ keeps its default action here: the file layer itself must
    // make a write past the limit fail instead of ending the process.
    struct rlimit limit = {4096, 4096};
    setrlimit(RLIMIT_FSIZE, &limit);
    int code;
    {
      CIniFile ini(path);
      ini.SetValue("S", "Big", std::string(100000, 'x').c_str(), false, false);
      code = ini.Save() && ini.IsModified() ? 0 : 3;
    }
    _exit(code);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "child ended by a signal";
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir / "a.ini"), old);
  EXPECT_EQ(testing_support::ListTree(dir.path()),
            std::vector<std::string>{"a.ini"});
}
#endif

TEST(CIniFileTest, LongLineAndManyLines) {
  TempDir dir;
  std::string big(300000, 'v');
  std::string text = "[S]\n";
  for (int i = 0; i < 2000; ++i) text += "k" + std::to_string(i) + "=" + std::to_string(i) + "\n";
  text += "long=" + big + "\n";
  WriteFile(dir / "a.ini", text);
  CIniFile ini(Win(dir / "a.ini"));
  EXPECT_EQ(ini.Lines().size(), 2002u);
  EXPECT_EQ(ini.GetValue("S", "long").Str(), big);
  EXPECT_EQ(ini.GetValue("S", "K1999").Str(), "1999");
}

}  // namespace
