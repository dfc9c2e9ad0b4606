// platform::ReadFile: a whole file into a buffer the caller keeps, and what
// stands at the path when no file is read. kAbsent is said only where
// nothing is there in any letter case; anything else that does not open is
// kNotOpened, for the caller to ask about. On POSIX the lookup ignoring
// case lists the directory once: what it shows (Backend::MatchName) must be
// what Exists and FindNoCase show.
#include <gtest/gtest.h>

#include <string>

#include "Platform.h"
#include "TestSupport.h"
#include "platform/Backend.h"
#include "platform/PlatformMemory.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace {

namespace ts = testing_support;
using platform::ReadResult;

// The in-memory disk, whose backend resolves names itself.
TEST(PlatformReadFile, OnTheMemoryDisk) {
  platform::memory::Tree tree;
  tree.AddDirectories("/work/d");
  tree.AddFile("/work/d/Info.ini", "[S]\r\nK = 1\r\n");
  tree.AddFile("/work/d/Empty.ini", "");
  tree.AddSpecial("/work/d/pipe");
  tree.AddDirectory("/work/d/sub");
  tree.AddLink("/work/d/nowhere", "/work/none");
  platform::MemoryBackend backend(tree, "\\work");
  platform::ScopedBackend use(backend);
  struct Case {
    const char* path;
    ReadResult result;
    std::string bytes;
  };
  const Case cases[] = {
      {"\\work\\d\\Info.ini", ReadResult::kRead, "[S]\r\nK = 1\r\n"},
      {"d\\INFO.INI", ReadResult::kRead, "[S]\r\nK = 1\r\n"},
      {"d\\Empty.ini", ReadResult::kRead, ""},
      {"d\\missing.ini", ReadResult::kAbsent, ""},
      {"none\\Info.ini", ReadResult::kAbsent, ""},
      {"d\\pipe", ReadResult::kNotOpened, ""},
      {"d\\sub", ReadResult::kNotOpened, ""},
      {"d\\nowhere", ReadResult::kNotOpened, ""},
      {"", ReadResult::kAbsent, ""},
  };
  std::string bytes = "from before";
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReadFile(c.path, bytes, false), c.result) << c.path;
    EXPECT_EQ(bytes, c.bytes) << c.path;
  }
}

// The reads are a stream's: a fault at each of them fails the read, and
// with textEnd none follows the one that brings a Ctrl-Z.
TEST(PlatformReadFile, ReadsAndFaultsAsAStream) {
  platform::memory::Tree tree;
  tree.AddDirectories("/d");
  const std::string big(3 * 65536 + 5, 'x');
  tree.AddFile("/d/big", big);
  tree.AddFile("/d/z", std::string(70000, 'a') + "\x1a" +
                           std::string(70000, 'b'));
  platform::MemoryBackend backend(tree);
  platform::ScopedBackend use(backend);
  std::string bytes;
  platform::fault::Reset();
  ASSERT_EQ(platform::ReadFile("\\d\\big", bytes, false), ReadResult::kRead);
  EXPECT_EQ(bytes, big);
  // Four fills with bytes and the one that finds the end.
  EXPECT_EQ(platform::fault::Count(platform::fault::Kind::kRead), 5);
  for (long n = 1; n <= 5; ++n) {
    platform::fault::Reset();
    platform::fault::Arm(platform::fault::Kind::kRead, n);
    EXPECT_EQ(platform::ReadFile("\\d\\big", bytes, false), ReadResult::kFailed)
        << n;
  }
  platform::fault::Reset();
  ASSERT_EQ(platform::ReadFile("\\d\\z", bytes, true), ReadResult::kRead);
  EXPECT_EQ(platform::fault::Count(platform::fault::Kind::kRead), 2);
  EXPECT_EQ(bytes.substr(0, 70001), std::string(70000, 'a') + "\x1a");
  platform::fault::Reset();
  ASSERT_EQ(platform::ReadFile("\\d\\z", bytes, false), ReadResult::kRead);
  EXPECT_EQ(bytes.size(), 140001u);
  platform::fault::Reset();
}

#ifndef _WIN32

// On the disk: the file in another letter case is read; a link to nothing
// and a name in a missing directory are absent; a directory, a FIFO (never
// opened so that it could block) and a file in a directory named like a
// file are not opened.
TEST(PlatformReadFile, OnPosix) {
  ts::TempDir dir;
  ts::WriteFile(dir / "d/Info.ini", "abc");
  ts::MakeDirs(dir / "d/sub");
  ASSERT_EQ(::mkfifo((dir / "d/pipe").c_str(), 0644), 0);
  ASSERT_EQ(::symlink("nowhere", (dir / "d/dangling").c_str()), 0);
  struct Case {
    const char* name;
    ReadResult result;
    std::string bytes;
  };
  const Case cases[] = {
      {"d/Info.ini", ReadResult::kRead, "abc"},
      {"D/INFO.INI", ReadResult::kRead, "abc"},
      {"d/missing.ini", ReadResult::kAbsent, ""},
      {"none/Info.ini", ReadResult::kAbsent, ""},
      {"d/dangling", ReadResult::kAbsent, ""},
      {"d/sub", ReadResult::kNotOpened, ""},
      {"d/pipe", ReadResult::kNotOpened, ""},
      {"d/Info.ini/x", ReadResult::kNotOpened, ""},
  };
  std::string bytes;
  for (const Case& c : cases) {
    EXPECT_EQ(platform::ReadFile(ts::WinPath(dir / c.name), bytes, true),
              c.result)
        << c.name;
    EXPECT_EQ(bytes, c.bytes) << c.name;
  }
}

// The POSIX backend's one listing against Exists and FindNoCase, asked
// twice so that the second answer comes from the name cache.
TEST(PlatformReadFile, OneListingShowsWhatExistsAndFindNoCaseShow) {
  ts::TempDir dir;
  ts::WriteFile(dir / "d/Info.ini", "");
  ts::WriteFile(dir / "d/INFO.INI", "");
  ts::WriteFile(dir / "d/other", "");
  ASSERT_EQ(::symlink("nowhere", (dir / "d/Dangling").c_str()), 0);
  ts::WriteFile(dir / "file", "");
  platform::Backend& posix = platform::SystemBackend();
  const std::string root = dir.path() + "/";
  const char* const dirs[] = {"d/", "none/", "file/"};
  const char* const names[] = {"Info.ini", "info.ini", "INFO.INI", "iNFO.ini",
                               "Other",    "missing",  "dangling", "Dangling"};
  for (int round = 0; round < 2; ++round) {
    for (const char* d : dirs) {
      for (const char* name : names) {
        const std::string in = root + d;
        const platform::Backend::NameMatch m = posix.MatchName(in, name);
        const bool exact = posix.Exists(in + name);
        EXPECT_EQ(m.exact, exact) << d << name;
        if (exact) continue;
        EXPECT_EQ(m.listed, posix.Exists(in.substr(0, in.size() - 1)))
            << d << name;
        if (m.listed) {
          EXPECT_EQ(m.match, posix.FindNoCase(in, name)) << d << name;
        }
      }
    }
  }
  // The first match in enumeration order is the smallest by bytes.
  EXPECT_EQ(posix.MatchName(root + "d/", "info.INI").match, "INFO.INI");
}

#endif  // _WIN32

}  // namespace
