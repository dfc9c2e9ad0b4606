// Typed listings, the existence query, block reads and the open directory
// of the platform layer, on whichever backend is built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform.h"
#include "PlatformEntryText.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

// Clears or sets the owner write bit (on Windows the read-only attribute).
void SetWritable(const std::string& path, bool writable) {
  fs::permissions(path, fs::perms::owner_write,
                  writable ? fs::perm_options::add : fs::perm_options::remove);
}

// The path the programs would use for a native test path.
std::string P(const std::string& native) { return ts::WinPath(native); }

TEST(PlatformEntriesTest, ListingIsTypedAndInTheCaseIgnoringOrder) {
  ts::TempDir dir;
  ts::WriteFile(dir / "b.txt", "x");
  ts::WriteFile(dir / "A.TXT", "x");
  ts::MakeDirs(dir / "sub");
  ts::MakeDirs(dir / "Sub2");
  ts::WriteFile(dir / "_x", "");
  std::vector<platform::Entry> entries;
  ASSERT_TRUE(platform::ListEntries(P(dir.path()), entries));
  // Upper-cased: "A.TXT" < "B.TXT" < "SUB" < "SUB2" < "_X" ('_' is 0x5F).
  EXPECT_EQ(EntryText(entries), "A.TXT b.txt sub/ Sub2/ _x ");
  ASSERT_TRUE(platform::ListEntriesRaw(P(dir.path()), entries));
  EXPECT_EQ(EntryText(entries), "A.TXT b.txt sub/ Sub2/ _x ");
  EXPECT_FALSE(platform::ListEntries(P(dir / "missing"), entries));
  EXPECT_FALSE(platform::ListEntries(P(dir / "b.txt"), entries));
}

TEST(PlatformEntriesTest, WindowsNames) {
  struct Case {
    std::string name;
    bool windows;
  };
  const Case cases[] = {
      {"plain.sys", true}, {"..,x", true},     {"a,,b", true},
      {"$OEM$", true},     {"x y", true},      {"\xE9t\xE9", true},
      {"a\\b", false},     {"a/b", false},     {"c:", false},
      {"*", false},        {"a?", false},      {"\"q\"", false},
      {"<", false},        {">", false},       {"p|q", false},
      {"new\nline", false}, {"tab\t", false},  {"\x1f", false},
      {"del\x7f", true},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::IsWindowsName(c.name), c.windows) << c.name;
}

TEST(PlatformEntriesTest, EntryExistsForAnythingThere) {
  ts::TempDir dir;
  ts::WriteFile(dir / "f", "x");
  ts::MakeDirs(dir / "d");
  EXPECT_TRUE(platform::EntryExists(P(dir / "f")));
  EXPECT_TRUE(platform::EntryExists(P(dir / "F")));  // case ignored
  EXPECT_TRUE(platform::EntryExists(P(dir / "d")));
  EXPECT_TRUE(platform::EntryExists(P(dir / "d") + "\\"));
  EXPECT_FALSE(platform::EntryExists(P(dir / "g")));
  EXPECT_FALSE(platform::EntryExists(""));
}

// Reads path with ReadRest after first taking `first` characters one by one.
std::string ReadMixed(const std::string& path, const char* mode, int first) {
  auto f = platform::File::Open(path, mode);
  if (!f) return "<not opened>";
  std::string text;
  for (int i = 0; i < first; ++i) {
    int c = f->ReadChar();
    if (c < 0) break;
    text += char(c);
  }
  EXPECT_TRUE(f->ReadRest(text));
  EXPECT_FALSE(f->Failed());
  // The end stays the end.
  EXPECT_EQ(f->ReadChar(), -1);
  EXPECT_TRUE(f->ReadRest(text));
  EXPECT_TRUE(f->Close());
  return text;
}

// Reads path whole with ReadMore, piece by piece.
std::string ReadInPieces(const std::string& path, const char* mode) {
  auto f = platform::File::Open(path, mode);
  if (!f) return "<not opened>";
  std::string text;
  while (f->ReadMore(text)) {
  }
  EXPECT_FALSE(f->Failed());
  EXPECT_FALSE(f->ReadMore(text));  // the end stays the end
  EXPECT_TRUE(f->Close());
  return text;
}

TEST(PlatformEntriesTest, ReadRestConvertsAsReadChar) {
  ts::TempDir dir;
  const std::string kBinary("a\r\nb\x1a\x00z", 7);
  struct Case {
    std::string bytes;
    const char* mode;
    int first;
    std::string text;
  };
  const Case cases[] = {
      {"a\r\nb\r\n", "r", 0, "a\nb\n"},
      {"a\r\nb\r\n", "r", 1, "a\nb\n"},  // the CR LF left for the block
      {"a\r\nb\r\n", "r", 2, "a\nb\n"},
      {"a\rb\r", "r", 0, "a\rb\r"},      // a lone CR stays, also at the end
      {"a\r\r\nb", "r", 0, "a\r\nb"},
      {"k=1\r\n\x1a[B]\r\n", "r", 0, "k=1\n"},
      {"k=1\x1a\x1a", "r", 2, "k=1"},
      {"a\r\x1a\r\n", "r", 0, "a\r"},   // a CR before the Ctrl-Z stays
      {"\r\r\r\nb\r", "r", 0, "\r\r\nb\r"},
      {"\x1a", "r", 0, ""},
      {"", "r", 0, ""},
      {kBinary, "rb", 0, kBinary},
      {kBinary, "rb", 3, kBinary},
  };
  for (const Case& c : cases) {
    ts::WriteFile(dir / "t", c.bytes);
    EXPECT_EQ(ReadMixed(P(dir / "t"), c.mode, c.first), c.text)
        << c.mode << " " << c.first << " " << c.bytes;
    // Read in pieces, and the same bytes in memory, they convert to the
    // same text.
    if (c.first == 0) {
      EXPECT_EQ(ReadInPieces(P(dir / "t"), c.mode), c.text) << c.bytes;
    }
    if (c.mode[1] == '\0' && c.first == 0) {
      std::string text = c.bytes;
      platform::TextFromBytes(text);
      EXPECT_EQ(text, c.text) << c.bytes;
    }
  }
}

TEST(PlatformEntriesTest, ReadRestAcrossBufferBoundaries) {
  ts::TempDir dir;
  // A CR LF pair split by every 64 KiB read, and one more just after.
  std::string bytes(65535, 'x');
  bytes += "\r\n";
  bytes += std::string(65534, 'y');
  bytes += "\r\nz\r";
  ts::WriteFile(dir / "big", bytes);
  std::string expected(65535, 'x');
  expected += "\n";
  expected += std::string(65534, 'y');
  expected += "\nz\r";
  EXPECT_EQ(ReadMixed(P(dir / "big"), "r", 0), expected);
  EXPECT_EQ(ReadMixed(P(dir / "big"), "rb", 0), bytes);
  EXPECT_EQ(ReadInPieces(P(dir / "big"), "r"), expected);
  EXPECT_EQ(ReadInPieces(P(dir / "big"), "rb"), bytes);

  // A CR that ends one read, with a Ctrl-Z or a lone byte starting the next.
  ts::WriteFile(dir / "cr", std::string(65535, 'x') + "\r\x1a\r\n");
  EXPECT_EQ(ReadMixed(P(dir / "cr"), "r", 0), std::string(65535, 'x') + "\r");
  EXPECT_EQ(ReadInPieces(P(dir / "cr"), "r"), std::string(65535, 'x') + "\r");
  ts::WriteFile(dir / "cr2", std::string(65535, 'x') + "\rq\r\n");
  EXPECT_EQ(ReadMixed(P(dir / "cr2"), "r", 0), std::string(65535, 'x') + "\rq\n");
  EXPECT_EQ(ReadInPieces(P(dir / "cr2"), "r"), std::string(65535, 'x') + "\rq\n");
  // A CR that ends one read and the file.
  ts::WriteFile(dir / "cr3", std::string(65535, 'x') + "\r");
  EXPECT_EQ(ReadInPieces(P(dir / "cr3"), "r"), std::string(65535, 'x') + "\r");
}

TEST(PlatformEntriesTest, OpenDirectoryWorksByName) {
  ts::TempDir dir;
  ts::WriteFile(dir / "top/a.txt", "1");
  ts::WriteFile(dir / "top/sub/b.txt", "2");
  ts::MakeDirs(dir / "top/empty");
  ts::WriteFile(dir / "outside.txt", "keep");

  auto top = platform::Directory::Open(P(dir / "top"));
  ASSERT_TRUE(top);
  std::vector<platform::Entry> entries;
  ASSERT_TRUE(top->List(entries));
  EXPECT_EQ(EntryText(entries), "a.txt empty/ sub/ ");

  // Names that are no child name are refused, never read as paths.
  for (const std::string& name :
       {std::string(""), std::string("."), std::string(".."),
        std::string("../outside.txt"), std::string("sub/b.txt")}) {
    EXPECT_FALSE(top->DeleteChild(name)) << name;
    EXPECT_FALSE(top->RemoveChild(name)) << name;
    EXPECT_FALSE(top->OpenChild(name)) << name;
  }
  EXPECT_EQ(ts::ReadFile(dir / "outside.txt"), "keep");

  EXPECT_FALSE(top->OpenChild("a.txt"));    // a file is no directory
  EXPECT_FALSE(top->DeleteChild("sub"));    // a directory is no file
  EXPECT_FALSE(top->RemoveChild("sub"));    // not empty
  EXPECT_FALSE(top->RemoveChild("a.txt"));  // not a directory
  EXPECT_FALSE(top->DeleteChild("missing"));

  auto sub = top->OpenChild("sub");
  ASSERT_TRUE(sub);
  ASSERT_TRUE(sub->List(entries));
  EXPECT_EQ(EntryText(entries), "b.txt ");
  EXPECT_TRUE(sub->DeleteChild("b.txt"));
  ASSERT_TRUE(sub->List(entries));
  EXPECT_EQ(EntryText(entries), "");
  sub.reset();  // a directory is removed once nothing holds it open
  EXPECT_TRUE(top->RemoveChild("sub"));
  EXPECT_TRUE(top->RemoveChild("empty"));
  EXPECT_TRUE(top->DeleteChild("a.txt"));
  ASSERT_TRUE(top->List(entries));
  EXPECT_EQ(EntryText(entries), "");
  top.reset();
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"outside.txt"});

  EXPECT_FALSE(platform::Directory::Open(P(dir / "outside.txt")));
  EXPECT_FALSE(platform::Directory::Open(P(dir / "missing")));
  EXPECT_FALSE(platform::Directory::Open(""));
}

TEST(PlatformEntriesTest, OpenDirectoryKeepsTheReadOnlyRule) {
  ts::TempDir dir;
  ts::WriteFile(dir / "d/ro.txt", "x");
  ASSERT_TRUE(platform::IsDirectory(P(dir / "d")));
  auto d = platform::Directory::Open(P(dir / "d"));
  ASSERT_TRUE(d);
  SetWritable(dir / "d/ro.txt", false);
  EXPECT_FALSE(d->DeleteChild("ro.txt"));
  EXPECT_EQ(ts::ReadFile(dir / "d/ro.txt"), "x");
  SetWritable(dir / "d/ro.txt", true);
  EXPECT_TRUE(d->DeleteChild("ro.txt"));
}

}  // namespace
