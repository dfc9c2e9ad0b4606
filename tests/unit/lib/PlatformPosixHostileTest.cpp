// The POSIX backend against hostile trees: special files are never opened,
// names Windows cannot hold stay out of the ordinary listing, links are
// typed from the listing and never entered by an open directory.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "Platform.h"
#include "PlatformEntryText.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

std::string P(const std::string& native) { return ts::WinPath(native); }

void MakeFifo(const std::string& path) {
  ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << path;
}

// A bound socket file; the descriptor is closed, the file stays.
void MakeSocket(const std::string& path) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(fd, 0);
  struct sockaddr_un addr = {};
  addr.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof addr.sun_path);
  path.copy(addr.sun_path, path.size());
  ASSERT_EQ(::bind(fd, reinterpret_cast<struct sockaddr*>(&addr), sizeof addr),
            0);
  ::close(fd);
}

TEST(PlatformPosixHostileTest, SpecialFilesAreNeverOpened) {
  ts::TempDir dir;
  MakeFifo(dir / "fifo");
  MakeSocket(dir / "sock");
  // Each open of a FIFO without a writer would block if it were a plain
  // open; the test finishing shows that it is not.
  for (const std::string& path :
       {P(dir / "fifo"), P(dir / "FIFO"), P(dir / "sock"),
        std::string("/dev/null"), std::string("/dev/zero")}) {
    for (const char* mode : {"r", "rb", "w+", "wb+"})
      EXPECT_EQ(platform::File::Open(path, mode), nullptr) << path << mode;
  }
  // They exist, but are no readable files.
  EXPECT_TRUE(platform::EntryExists(P(dir / "fifo")));
  EXPECT_FALSE(platform::IsDirectory(P(dir / "fifo")));
  struct stat st;
  ASSERT_EQ(::lstat((dir / "fifo").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));  // not replaced by a write
  EXPECT_EQ(ts::ListTree(dir.path()).size(), 2u);
}

TEST(PlatformPosixHostileTest, AWriteThroughALinkToAFifoFails) {
  ts::TempDir dir;
  MakeFifo(dir / "fifo");
  fs::create_symlink(dir / "fifo", dir / "link");
  EXPECT_EQ(platform::File::Open(P(dir / "link"), "w+"), nullptr);
  EXPECT_TRUE(fs::is_symlink(dir / "link"));
}

TEST(PlatformPosixHostileTest, ACommitNeverReplacesASpecialFile) {
  ts::TempDir dir;
  ts::WriteFile(dir / "t.ini", "old");
  auto f = platform::File::Open(P(dir / "t.ini"), "wb+");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Write("new"));
  // The target becomes a FIFO while the content is written.
  fs::remove(dir / "t.ini");
  MakeFifo(dir / "t.ini");
  EXPECT_FALSE(f->Close());
  EXPECT_TRUE(f->Failed());
  struct stat st;
  ASSERT_EQ(::lstat((dir / "t.ini").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"t.ini"});
}

TEST(PlatformPosixHostileTest, ListingTypesAndWindowsNames) {
  ts::TempDir dir;
  ts::WriteFile(dir / "file", "");
  ts::MakeDirs(dir / "dir");
  MakeFifo(dir / "fifo");
  fs::create_directory_symlink(dir / "dir", dir / "dlink");
  fs::create_symlink(dir / "file", dir / "flink");
  fs::create_symlink(dir / "fifo", dir / "plink");
  fs::create_symlink(dir / "gone", dir / "dangling");
  ts::WriteFile(dir / "a\\b", "");
  ts::WriteFile(dir / "new\nline", "");
  ts::MakeDirs(dir / "c:d");
  ts::WriteFile(dir / "q?", "");
  ts::WriteFile(dir / "..,x", "");

  std::vector<platform::Entry> entries;
  ASSERT_TRUE(platform::ListEntriesRaw(P(dir.path()), entries));
  // Upper-cased byte order: "..,X" ('.' is 0x2E) first, then "A\\B",
  // "C:D", "DANGLING" < "DIR" < "DLINK", "FIFO" < "FILE" < "FLINK", ...
  EXPECT_EQ(EntryText(entries),
            "..,x a\\b c:d/ dangling@ dir/ dlink/@ fifo! file flink@ "
            "new\nline plink!@ q? ");
  ASSERT_TRUE(platform::ListEntries(P(dir.path()), entries));
  EXPECT_EQ(EntryText(entries),
            "..,x dangling@ dir/ dlink/@ fifo! file flink@ plink!@ ");
  // The name-only listing keeps every name, as before.
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory(P(dir.path()), names));
  EXPECT_EQ(names.size(), 12u);
}

TEST(PlatformPosixHostileTest, OpenDirectoryNeverEntersALink) {
  ts::TempDir dir;
  ts::WriteFile(dir / "outside/keep.txt", "keep");
  ts::MakeDirs(dir / "top/real");
  fs::create_directory_symlink(dir / "outside", dir / "top/link");
  fs::create_directory_symlink(dir / "outside", dir / "toplink");

  EXPECT_FALSE(platform::Directory::Open(P(dir / "toplink")));
  EXPECT_FALSE(platform::Directory::Open(P(dir / "toplink") + "\\"));
  auto top = platform::Directory::Open(P(dir / "TOP"));  // case resolved
  ASSERT_TRUE(top);
  EXPECT_FALSE(top->OpenChild("link"));
  EXPECT_FALSE(top->RemoveChild("link"));
  EXPECT_FALSE(top->OpenChild("REAL"));  // a child name is used exactly

  // "real" is swapped for a link after it was listed: it is not entered.
  fs::rename(dir / "top/real", dir / "top/moved");
  fs::create_directory_symlink(dir / "outside", dir / "top/real");
  EXPECT_FALSE(top->OpenChild("real"));
  // The link itself is deleted, never what it names.
  EXPECT_TRUE(top->DeleteChild("real"));
  EXPECT_TRUE(top->DeleteChild("link"));
  EXPECT_EQ(ts::ReadFile(dir / "outside/keep.txt"), "keep");
  EXPECT_TRUE(fs::is_directory(dir / "top/moved"));
}

TEST(PlatformPosixHostileTest, ChildNamesAreNeverPaths) {
  ts::TempDir dir;
  ts::WriteFile(dir / "sentinel", "keep");
  ts::WriteFile(dir / "top/..\\sentinel", "");
  ts::MakeDirs(dir / "top/..,x");
  MakeFifo(dir / "top/fifo");
  auto top = platform::Directory::Open(P(dir / "top"));
  ASSERT_TRUE(top);
  auto child = top->OpenChild("..,x");
  ASSERT_TRUE(child);
  child.reset();
  EXPECT_TRUE(top->RemoveChild("..,x"));
  EXPECT_TRUE(top->DeleteChild("..\\sentinel"));
  EXPECT_TRUE(top->DeleteChild("fifo"));
  std::vector<platform::Entry> entries;
  ASSERT_TRUE(top->List(entries));
  EXPECT_TRUE(entries.empty());
  EXPECT_EQ(ts::ReadFile(dir / "sentinel"), "keep");
}

}  // namespace

#endif  // _WIN32
