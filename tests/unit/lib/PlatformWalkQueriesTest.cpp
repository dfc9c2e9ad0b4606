// The queries a tree walk uses to avoid work: a readable file under its
// exact name found without opening it, a listing that also gives the
// identity of the directory listed, and a new file created under its name
// as written once a listing showed that nothing matches it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include "Platform.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WinPath;
using testing_support::WriteFile;

#ifndef _WIN32
// For the POSIX cases below.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  EXPECT_TRUE(platform::ListDirectory(WinPath(dir), names));
  return names;
}

bool Write(const std::string& path, const std::string& text) {
  auto f = platform::File::Open(path, "wb+");
  return f && f->Write(text) && f->Close();
}
#endif  // _WIN32

TEST(PlatformWalkQueries, ReadableFileUnderItsExactName) {
  TempDir dir;
  WriteFile(dir / "file.ini", "x");
  WriteFile(dir / "empty.ini", "");
  MakeDirs(dir / "folder.ini");
  struct Case {
    std::string name;
    bool readable;
  };
  std::vector<Case> cases = {
      {"file.ini", true},   {"empty.ini", true}, {"folder.ini", false},
      {"missing.ini", false}, {"folder.ini\\file.ini", false},
  };
#ifndef _WIN32
  // Another letter case is not the exact name; special files and links to
  // nothing are no readable files, and a FIFO is never opened (this would
  // block if it were).
  ASSERT_EQ(mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
  fs::create_symlink("file.ini", dir / "link.ini");
  fs::create_symlink("nowhere", dir / "dangling.ini");
  fs::create_symlink("folder.ini", dir / "dirlink.ini");
  WriteFile(dir / "locked.ini", "x");
  fs::permissions(dir / "locked.ini", fs::perms::none);
  cases.push_back({"FILE.INI", false});
  cases.push_back({"fifo.ini", false});
  cases.push_back({"link.ini", true});
  cases.push_back({"dangling.ini", false});
  cases.push_back({"dirlink.ini", false});
  // Without read permission only root, whom no permission bit stops, can
  // open the file.
  cases.push_back({"locked.ini", ::geteuid() == 0});
#endif
  for (const Case& c : cases)
    EXPECT_EQ(platform::IsReadableFileAsWritten(WinPath(dir.path()) + "\\" +
                                                c.name),
              c.readable)
        << c.name;
  EXPECT_FALSE(platform::IsReadableFileAsWritten(""));
}

TEST(PlatformWalkQueries, ListingGivesTheIdentityOfTheDirectoryListed) {
  TempDir dir;
  WriteFile(dir / "d/a.txt", "");
  WriteFile(dir / "file.txt", "");
  const std::string base = WinPath(dir.path());
  std::vector<std::string> paths = {base + "\\d", base};
#ifndef _WIN32
  fs::create_directory_symlink("d", dir / "dlink");
  paths.push_back(base + "\\dlink");
  paths.push_back(base + "\\D");  // found ignoring case
#endif
  for (const std::string& path : paths) {
    std::vector<platform::Entry> entries;
    std::string identity = "old";
    EXPECT_TRUE(platform::ListEntries(path, entries, identity)) << path;
    EXPECT_EQ(identity, platform::DirectoryIdentity(path)) << path;
    EXPECT_NE(identity, "") << path;
    std::vector<platform::Entry> plain;
    EXPECT_TRUE(platform::ListEntries(path, plain));
    ASSERT_EQ(entries.size(), plain.size()) << path;
    for (size_t i = 0; i < plain.size(); ++i) {
      EXPECT_EQ(entries[i].name, plain[i].name);
      EXPECT_EQ(entries[i].type, plain[i].type);
    }
  }
  EXPECT_NE(platform::DirectoryIdentity(base + "\\d"),
            platform::DirectoryIdentity(base));
  // Nothing listed, no identity.
  for (const std::string& path : {base + "\\file.txt", base + "\\missing"}) {
    std::vector<platform::Entry> entries;
    std::string identity = "old";
    EXPECT_FALSE(platform::ListEntries(path, entries, identity)) << path;
    EXPECT_EQ(identity, "") << path;
    EXPECT_TRUE(entries.empty());
  }
}

#ifndef _WIN32

TEST(PlatformWalkQueries, ListingOrderIgnoresCaseThenTakesTheBytes) {
  TempDir dir;
  const std::vector<std::string> names = {
      "b",  "A",  "a",  "[x", "_y", "^z",  "ab",         "AB",
      "aB", "Ab", "a.b", "a~", "B1", "\xC3\xA9"};
  for (const std::string& name : names) WriteFile(dir / name, "");
  // Upper-cased, byte by byte: "A" < "A.B" < "AB" < "A~" < "B" < "B1" <
  // "[X" < "^Z" < "_Y" < 0xC3 0xA9; names equal that way by their bytes,
  // capitals (0x41..) before small letters (0x61..).
  EXPECT_EQ(Names(dir.path()),
            (std::vector<std::string>{"A", "a", "a.b", "AB", "Ab", "aB", "ab",
                                      "a~", "b", "B1", "[x", "^z", "_y",
                                      "\xC3\xA9"}));
}

TEST(PlatformWalkQueries, ExpectedNewNameIsCreatedAsWritten) {
  TempDir dir;
  WriteFile(dir / "Sub/drvinfo.INI", "old");
  const std::string base = WinPath(dir.path());
  // Without the promise, the write replaces the entry that matches.
  EXPECT_TRUE(Write(base + "\\Sub\\DrvInfo.ini", "one"));
  EXPECT_EQ(Names(dir / "Sub"), std::vector<std::string>{"drvinfo.INI"});
  EXPECT_EQ(ReadFile(dir / "Sub/drvinfo.INI"), "one");
  // With it, the name is taken as written; the directory before it is
  // still found ignoring case.
  platform::ExpectNewName(base + "\\SUB\\DrvInfo.ini");
  EXPECT_TRUE(Write(base + "\\SUB\\DrvInfo.ini", "two"));
  EXPECT_EQ(Names(dir / "Sub"),
            (std::vector<std::string>{"DrvInfo.ini", "drvinfo.INI"}));
  EXPECT_EQ(ReadFile(dir / "Sub/DrvInfo.ini"), "two");
  EXPECT_EQ(ReadFile(dir / "Sub/drvinfo.INI"), "one");
  // A file that is there under the exact name is still replaced.
  platform::ExpectNewName(base + "\\Sub\\DrvInfo.ini");
  EXPECT_TRUE(Write(base + "\\Sub\\DrvInfo.ini", "three"));
  EXPECT_EQ(ReadFile(dir / "Sub/DrvInfo.ini"), "three");
  EXPECT_EQ(Names(dir / "Sub").size(), 2u);
  // Whatever the promise, a directory or FIFO in the name's place is never
  // replaced, and no temporary file is left.
  MakeDirs(dir / "Sub/Dir.ini");
  ASSERT_EQ(mkfifo((dir / "Sub/Fifo.ini").c_str(), 0644), 0);
  for (const char* name : {"Dir.ini", "Fifo.ini"}) {
    platform::ExpectNewName(base + "\\Sub\\" + name);
    EXPECT_FALSE(Write(base + "\\Sub\\" + name, "four")) << name;
  }
  EXPECT_TRUE(fs::is_directory(dir / "Sub/Dir.ini"));
  EXPECT_TRUE(fs::is_fifo(dir / "Sub/Fifo.ini"));
  EXPECT_EQ(Names(dir / "Sub"),
            (std::vector<std::string>{"Dir.ini", "DrvInfo.ini", "drvinfo.INI",
                                      "Fifo.ini"}));
}

TEST(PlatformWalkQueries, EveryWriteOpenForgetsTheExpectedName) {
  TempDir dir;
  WriteFile(dir / "a/x.ini", "old");
  const std::string base = WinPath(dir.path());
  struct Case {
    const char* between;  // a write opened after the promise, or none
    const char* path;     // then written
  };
  // The promise is for "X.INI"; each of these writes finds x.ini ignoring
  // case: one after another write, one of a path spelled otherwise.
  const Case cases[] = {
      {"\\a\\other.ini", "\\a\\X.INI"},
      {nullptr, "\\a\\X.ini"},
  };
  int n = 0;
  for (const Case& c : cases) {
    const std::string text = std::to_string(++n);
    platform::ExpectNewName(base + "\\a\\X.INI");
    if (c.between != nullptr) {
      EXPECT_TRUE(Write(base + c.between, "b"));
    }
    EXPECT_TRUE(Write(base + c.path, text));
    const std::vector<std::string> names = Names(dir / "a");
    EXPECT_EQ(names, (std::vector<std::string>{"other.ini", "x.ini"})) << c.path;
    EXPECT_EQ(ReadFile(dir / "a/x.ini"), text) << c.path;
  }
}

#endif

}  // namespace
