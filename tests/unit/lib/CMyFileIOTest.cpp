// CMyFileIO: the text-file object, text and byte modes, comment lines,
// version texts and directory listings.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CMyFileIO.h"
#include "TestSupport.h"

namespace {

using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WriteFile;

CString Win(const std::string& nativePath) {
  return CString(testing_support::WinPath(nativePath).c_str());
}

std::vector<std::string> ReadAllLines(const CString& path, const char* mode) {
  CMyFileIO f(path);
  std::vector<std::string> lines;
  if (!f.Open(mode)) return {"<not opened>"};
  CString line;
  while (f.ReadLine(line)) lines.push_back(line.Str());
  EXPECT_TRUE(f.IsEof());
  EXPECT_FALSE(f.ReadLine(line));
  EXPECT_TRUE(line.IsEmpty());
  return lines;
}

TEST(CMyFileIOTest, IsComment) {
  struct Case { const char* line; bool comment; };
  const Case cases[] = {
      {" ; x", true}, {"#x", true},  {"//x", true}, {"/x", false},
      {"x;y", false}, {"", false},   {"\t# y\n", true}, {"/", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMyFileIO::IsComment(c.line), c.comment) << "'" << c.line << "'";
}

TEST(CMyFileIOTest, ReadLineInTextMode) {
  struct Case { std::string bytes; std::vector<std::string> lines; };
  const Case cases[] = {
      {"a", {"a"}},
      {"\n", {"\n"}},
      {"", {}},
      {"x\r\ny\n", {"x\n", "y\n"}},
      {"x\ry", {"x\ry"}},         // a lone carriage return stays
      {"a\r", {"a\r"}},
      {"a\r\r\nb", {"a\r\n", "b"}},
      {"a\x1a" "b\n", {"a"}},     // Ctrl-Z ends the text
      {"\x1a", {}},
      {std::string("a\0b\n", 4), {"ab\n"}},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "t.txt", c.bytes);
    EXPECT_EQ(ReadAllLines(Win(dir / "t.txt"), "r"), c.lines) << c.bytes;
  }
}

TEST(CMyFileIOTest, ReadLineInByteModeKeepsBytes) {
  TempDir dir;
  WriteFile(dir / "t.bin", "x\r\ny\x1a\n");
  EXPECT_EQ(ReadAllLines(Win(dir / "t.bin"), "rb"),
            (std::vector<std::string>{"x\r\n", "y\x1a\n"}));
}

TEST(CMyFileIOTest, NulBytesAreReported) {
  TempDir dir;
  WriteFile(dir / "a.txt", "plain\n");
  WriteFile(dir / "b.txt", std::string("a\0b\n", 4));
  CMyFileIO a(Win(dir / "a.txt")), b(Win(dir / "b.txt"));
  CString line;
  ASSERT_TRUE(a.Open(""));
  ASSERT_TRUE(b.Open(""));
  while (a.ReadLine(line)) {}
  while (b.ReadLine(line)) {}
  EXPECT_FALSE(a.SawNul());
  EXPECT_TRUE(b.SawNul());
}

TEST(CMyFileIOTest, OpenAndCloseStates) {
  TempDir dir;
  WriteFile(dir / "t.txt", "line\n");
  CMyFileIO unnamed;
  EXPECT_FALSE(unnamed.Open("r"));
  EXPECT_TRUE(unnamed.IsEof());
  EXPECT_FALSE(unnamed.Close());
  EXPECT_FALSE(unnamed.Write("x"));

  CMyFileIO f(Win(dir / "t.txt"));
  EXPECT_TRUE(f.IsEof());  // closed
  ASSERT_TRUE(f.Open(""));  // empty mode reads
  EXPECT_FALSE(f.IsEof());
  EXPECT_TRUE(f.Open("r"));  // reopening closes first
  CString line;
  EXPECT_TRUE(f.ReadLine(line));
  EXPECT_EQ(line.Str(), "line\n");
  EXPECT_TRUE(f.Close());
  EXPECT_FALSE(f.Close());
  ASSERT_TRUE(f.Open("r"));
  EXPECT_FALSE(f.Write("x"));  // a read stream takes no writes...
  EXPECT_FALSE(f.Close());     // ...and the failed write is remembered

  CMyFileIO missing(Win(dir / "none.txt"));
  EXPECT_FALSE(missing.Open("r"));
  EXPECT_FALSE(missing.Open(Win(dir / "nodir/x.txt"), "w+"));
  EXPECT_FALSE(missing.Open(Win(dir.path()), "r"));  // a directory
}

TEST(CMyFileIOTest, WriteInTextAndByteMode) {
  struct Case { const char* mode; std::string bytes; };
  const Case cases[] = {{"w+", "a\r\nbc\r\n\r\n"}, {"wb+", "a\nbc\n\n"}};
  for (const Case& c : cases) {
    TempDir dir;
    CMyFileIO f(Win(dir / "out.txt"));
    ASSERT_TRUE(f.Open(c.mode));
    EXPECT_TRUE(f.Write("a\nb"));
    EXPECT_TRUE(f.WriteLine("c"));
    EXPECT_TRUE(f.WriteNewLine());
    EXPECT_TRUE(f.Close());
    EXPECT_EQ(ReadFile(dir / "out.txt"), c.bytes) << c.mode;
  }
}

TEST(CMyFileIOTest, WriteReplacesOnlyOnClose) {
  TempDir dir;
  WriteFile(dir / "out.txt", "old contents\r\n");
  CMyFileIO f(Win(dir / "out.txt"));
  ASSERT_TRUE(f.Open("w+"));
  EXPECT_TRUE(f.WriteLine("new"));
  EXPECT_EQ(ReadFile(dir / "out.txt"), "old contents\r\n");
  EXPECT_TRUE(f.Close());
  EXPECT_EQ(ReadFile(dir / "out.txt"), "new\r\n");
  EXPECT_EQ(testing_support::ListTree(dir.path()),
            std::vector<std::string>{"out.txt"});
}

TEST(CMyFileIOTest, ExistsAndDelete) {
  TempDir dir;
  WriteFile(dir / "a.txt", "x");
  MakeDirs(dir / "sub");
  EXPECT_TRUE(CMyFileIO::FileExists(Win(dir / "a.txt")));
  EXPECT_FALSE(CMyFileIO::FileExists(Win(dir / "sub")));
  EXPECT_FALSE(CMyFileIO::FileExists(Win(dir / "b.txt")));
  EXPECT_FALSE(CMyFileIO::FileExists(""));
  EXPECT_FALSE(CMyFileIO::RemoveFile(Win(dir / "sub")));
  EXPECT_FALSE(CMyFileIO::RemoveFile(Win(dir / "b.txt")));

  CMyFileIO f(Win(dir / "a.txt"));
  EXPECT_TRUE(f.Exists());
  ASSERT_TRUE(f.Open("r"));
  EXPECT_TRUE(f.Delete());
  EXPECT_FALSE(f.Exists());
  EXPECT_FALSE(testing_support::Exists(dir / "a.txt"));
}

TEST(CMyFileIOTest, CopyFileData) {
  TempDir dir;
  const std::string bytes("a\r\nb\x1a\0c\n", 8);
  WriteFile(dir / "src.bin", bytes);
  WriteFile(dir / "dst.bin", "older and longer target contents");
  EXPECT_TRUE(CMyFileIO::CopyFileData(Win(dir / "src.bin"), Win(dir / "dst.bin")));
  EXPECT_EQ(ReadFile(dir / "dst.bin"), bytes);
  EXPECT_TRUE(CMyFileIO::CopyFileData(Win(dir / "src.bin"), Win(dir / "new.bin")));
  EXPECT_EQ(ReadFile(dir / "new.bin"), bytes);

  WriteFile(dir / "keep.bin", "keep");
  EXPECT_FALSE(CMyFileIO::CopyFileData(Win(dir / "none.bin"), Win(dir / "keep.bin")));
  EXPECT_EQ(ReadFile(dir / "keep.bin"), "keep");
  EXPECT_FALSE(CMyFileIO::CopyFileData(Win(dir / "src.bin"), Win(dir / "nodir/x.bin")));
  EXPECT_FALSE(CMyFileIO::CopyFileData(Win(dir / "src.bin"), Win(dir.path())));
}

TEST(CMyFileIOTest, CopyOfEmptyAndLargeFiles) {
  TempDir dir;
  std::string large;
  for (int i = 0; i < 300000; ++i) large += char(i * 7);
  WriteFile(dir / "empty", "");
  WriteFile(dir / "large", large);
  EXPECT_TRUE(CMyFileIO::CopyFileData(Win(dir / "empty"), Win(dir / "e2")));
  EXPECT_TRUE(testing_support::Exists(dir / "e2"));
  EXPECT_EQ(ReadFile(dir / "e2"), "");
  EXPECT_TRUE(CMyFileIO::CopyFileData(Win(dir / "large"), Win(dir / "l2")));
  EXPECT_EQ(ReadFile(dir / "l2"), large);
}

// Text as UTF-16 little endian, the form of a version resource.
std::string Utf16(const std::string& s) {
  std::string r;
  for (char c : s) {
    r += c;
    r += '\0';
  }
  return r;
}

TEST(CMyFileIOTest, GetFileVersion) {
  const std::string z1("\0", 1), z2("\0\0", 2);
  struct Case { std::string bytes; bool found; const char* version; };
  const Case cases[] = {
      // Key, its terminating character, alignment, value, terminator.
      {"MZ junk" + Utf16("FileVersion") + z2 + z2 + Utf16("5.1.2600.0") + z2 +
           Utf16("ProductVersion"),
       true, "5.1.2600.0"},
      {Utf16("FileVersion") + z2 + Utf16("1.2") + z2, true, "1.2"},
      // Fewer than three zero bytes in a row: reading runs on into the data.
      {Utf16("FileVersion") + z2 + Utf16("1.0") + "AB" + z1 + "C" + z2 + z1,
       true, "1.0ABC"},
      // Only the first occurrence counts.
      {Utf16("FileVersion") + z2 + Utf16("7") + z2 + Utf16("FileVersion") +
           z2 + Utf16("8") + z2,
       true, "7"},
      // A mismatch restarts without testing the byte again, so a doubled
      // first letter hides the key.
      {"F" + z1 + Utf16("FileVersion") + z2 + Utf16("3") + z2, false, ""},
      {Utf16("ProductVersion") + z2 + Utf16("1.0") + z2, false, ""},
      {"", false, ""},
      // The file ends before three zero bytes end the value.
      {Utf16("FileVersion") + z2 + Utf16("9.9"), false, "9.9"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "drv.sys", c.bytes);
    CString version;
    EXPECT_EQ(CMyFileIO::GetFileVersion(Win(dir / "drv.sys"), version), c.found)
        << c.version;
    EXPECT_EQ(version.Str(), c.version);
    CMyFileIO f(Win(dir / "drv.sys"));
    CString again;
    EXPECT_EQ(f.GetFileVersion(again), c.found);
  }
  // A file without the key leaves what the caller passed as it was.
  {
    TempDir dir;
    WriteFile(dir / "plain.sys", Utf16("ProductVersion") + z2 + Utf16("1.0") + z2);
    CString kept("keep");
    EXPECT_FALSE(CMyFileIO::GetFileVersion(Win(dir / "plain.sys"), kept));
    EXPECT_EQ(kept.Str(), "keep");
  }
  CString untouched("keep");
  EXPECT_FALSE(CMyFileIO::GetFileVersion("no-such-file.sys", untouched));
  EXPECT_EQ(untouched.Str(), "keep");
}

TEST(CMyFileIOTest, CompareVersions) {
  struct Case { const char* a; const char* b; int result; };
  const Case cases[] = {
      {"5.1.2600.2180 (xpsp_sp2)", "5.1.2600.2180", 0},
      {"5.2", "5.10", -1},
      {"6.0.0.0", "5.9.9.9", 1},
      {"1.0", "1.0.0.0", 0},
      {"1.2.3.4.9", "1.2.3.4.1", 0},  // a fifth component is never compared
      {" 2.0 ", "1.9", 1},
      {"x.1", "0.1", 0},
      {"", "0.0.0.1", -1},
  };
  for (const Case& c : cases)
    EXPECT_EQ(CMyFileIO::CompareVersions(c.a, c.b), c.result) << c.a << " vs " << c.b;
}

TEST(CMyFileIOTest, DirectoryListings) {
  TempDir dir;
  MakeDirs(dir / "drv/b");
  MakeDirs(dir / "drv/A");
  WriteFile(dir / "drv/c.txt", "");
  WriteFile(dir / "drv/.hidden", "");
  MakeDirs(dir / "empty");
  CString subdirs("stale"), files("stale");
  EXPECT_TRUE(CMyFileIO::GetSubdirectories(Win(dir / "drv"), subdirs));
  EXPECT_TRUE(CMyFileIO::GetFiles(Win(dir / "drv"), files));
  subdirs.SortFields(",");
  files.SortFields(",");
  EXPECT_EQ(subdirs.Str(), "A,b");
  EXPECT_EQ(files.Str(), ".hidden,c.txt");

  EXPECT_TRUE(CMyFileIO::GetSubdirectories(Win(dir / "empty"), subdirs));
  EXPECT_EQ(subdirs.Str(), "");
  EXPECT_TRUE(CMyFileIO::GetFiles(Win(dir / "empty"), files));
  EXPECT_EQ(files.Str(), "");

  files = "stale";
  EXPECT_FALSE(CMyFileIO::GetFiles(Win(dir / "missing"), files));
  EXPECT_EQ(files.Str(), "");
  EXPECT_FALSE(CMyFileIO::GetSubdirectories("", subdirs));
}

}  // namespace
