// The open directory of a walk: opened through a link to a directory,
// listed with its identity, and a file known to be new made in it
// (CreateNewFile) that never goes through a link, never replaces a
// directory and never leaves a partial file. On whichever backend is built.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#ifndef _WIN32
#include <signal.h>
#include <sys/stat.h>
#endif
#include <vector>

#include "Platform.h"
#include "PlatformEntryText.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

std::string P(const std::string& native) { return ts::WinPath(native); }

// Every entry below root, one a line: its path, and a file's bytes or a
// link's target.
std::string Snapshot(const fs::path& root) {
  std::string text;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    text += fs::relative(it->path(), root).generic_string();
    const fs::file_status s = it->symlink_status(ec);
    if (fs::is_symlink(s))
      text += " -> " + fs::read_symlink(it->path(), ec).generic_string();
    else if (fs::is_regular_file(s))
      text += " = " + ts::ReadFile(it->path().string());
    text += "\n";
  }
  return text;
}

class PlatformWalkDirectoryTest : public ::testing::Test {
 protected:
  void SetUp() override { platform::fault::Reset(); }
  void TearDown() override { platform::fault::Reset(); }
};

TEST_F(PlatformWalkDirectoryTest, TheFileIsMadeInTheOpenDirectoryWithItsBytes) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "d");
  auto d = platform::Directory::OpenFollowingLinks(P(dir / "d"));
  ASSERT_TRUE(d);
  auto f = d->CreateNewFile("DrvInfo.ini", "wb+");
  ASSERT_TRUE(f);
  // A byte write: the line ends go out as they are.
  ASSERT_TRUE(f->Write("a\r\nb\n"));
  ASSERT_TRUE(f->Close());
  EXPECT_EQ(ts::ReadFile(dir / "d/DrvInfo.ini"), "a\r\nb\n");
  EXPECT_EQ(Snapshot(dir / "d"), "DrvInfo.ini = a\r\nb\n\n");
  // A name is one entry, never a path.
  for (const char* name : {"", ".", "..", "sub/x.ini"})
    EXPECT_FALSE(d->CreateNewFile(name, "wb+")) << name;
}

// Each case puts something where the file would go after the listing that
// showed the name free. Whatever it is, nothing outside the directory
// changes and nothing is followed: a directory is left alone and the
// create fails; a file or a link takes the new file's bytes in its place,
// as any replacement of it would.
TEST_F(PlatformWalkDirectoryTest, WhatTookTheNameIsNeverFollowed) {
  struct Case {
    const char* what;
    void (*make)(const fs::path& d, const fs::path& outside);
    bool made;  // the file is written in the name's place
  };
  const Case cases[] = {
      {"a file", [](const fs::path& d, const fs::path&) {
         ts::WriteFile((d / "DrvInfo.ini").string(), "old");
       }, true},
      {"a directory", [](const fs::path& d, const fs::path&) {
         ts::MakeDirs((d / "DrvInfo.ini").string());
       }, false},
#ifndef _WIN32
      {"a link to a file outside", [](const fs::path& d, const fs::path& outside) {
         fs::create_symlink(outside / "target.ini", d / "DrvInfo.ini");
       }, true},
      {"a link to nothing outside", [](const fs::path& d, const fs::path& outside) {
         fs::create_symlink(outside / "missing.ini", d / "DrvInfo.ini");
       }, true},
#endif
  };
  for (const Case& c : cases) {
    ts::TempDir dir;
    ts::MakeDirs(dir / "d");
    ts::MakeDirs(dir / "outside");
    ts::WriteFile(dir / "outside/target.ini", "outside");
    auto d = platform::Directory::OpenFollowingLinks(P(dir / "d"));
    ASSERT_TRUE(d) << c.what;
    std::vector<platform::Entry> entries;
    std::string identity;
    ASSERT_TRUE(d->ListNames(entries, identity));
    ASSERT_TRUE(entries.empty());
    c.make(dir / "d", dir / "outside");
    const std::string before = Snapshot(dir.path());
    auto f = d->CreateNewFile("DrvInfo.ini", "wb+");
    const bool made = f && f->Write("new") && f->Close();
    EXPECT_EQ(made, c.made) << c.what;
    EXPECT_EQ(Snapshot(dir / "outside"), "target.ini = outside\n") << c.what;
    if (c.made)
      EXPECT_EQ(Snapshot(dir / "d"), "DrvInfo.ini = new\n") << c.what;
    else
      EXPECT_EQ(Snapshot(dir.path()), before) << c.what;
  }
}

// A create, write or close that fails, and a file given up without its
// close, leave no file behind.
TEST_F(PlatformWalkDirectoryTest, NoPartialFileStays) {
  const char* const faults[] = {"create:1", "write:1", "close:1", "", "giveup"};
  for (const char* fault : faults) {
    ts::TempDir dir;
    ts::MakeDirs(dir / "d");
    auto d = platform::Directory::OpenFollowingLinks(P(dir / "d"));
    ASSERT_TRUE(d);
    const std::string setting = fault;
    platform::fault::Reset();
    if (setting != "" && setting != "giveup") {
      ASSERT_TRUE(platform::fault::ArmFromText(setting));
    }
    bool committed = false;
    {
      auto f = d->CreateNewFile("DrvInfo.ini", "wb+");
      if (f) {
        const bool written = f->Write(std::string(100000, 'x'));
        if (setting != "giveup") committed = f->Close() && written;
      }
    }
    platform::fault::Reset();
    // Only the run without a fault has its file, whole.
    EXPECT_EQ(committed, setting == "") << fault;
    EXPECT_EQ(fs::exists(dir / "d/DrvInfo.ini"), committed) << fault;
    EXPECT_EQ(Snapshot(dir / "d"),
              committed ? "DrvInfo.ini = " + std::string(100000, 'x') + "\n" : "")
        << fault;
  }
}

TEST_F(PlatformWalkDirectoryTest, ListNamesGivesTheListingAndTheIdentity) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "d/Sub");
  ts::WriteFile(dir / "d/b.inf", "");
  ts::WriteFile(dir / "d/A.EXE", "");
  auto d = platform::Directory::OpenFollowingLinks(P(dir / "d"));
  ASSERT_TRUE(d);
  std::vector<platform::Entry> entries;
  std::string identity;
  ASSERT_TRUE(d->ListNames(entries, identity));
  EXPECT_EQ(EntryText(entries), "A.EXE b.inf Sub/ ");
  EXPECT_EQ(identity, platform::DirectoryIdentity(P(dir / "d")));
  EXPECT_NE(identity, "");
  // A second listing of the same open directory gives the same.
  ASSERT_TRUE(d->ListNames(entries, identity));
  EXPECT_EQ(EntryText(entries), "A.EXE b.inf Sub/ ");
  EXPECT_FALSE(platform::Directory::OpenFollowingLinks(P(dir / "d/b.inf")));
  EXPECT_FALSE(platform::Directory::OpenFollowingLinks(P(dir / "missing")));
  EXPECT_FALSE(platform::Directory::OpenFollowingLinks(""));
}

#ifndef _WIN32
TEST_F(PlatformWalkDirectoryTest, ALinkToADirectoryIsFollowedAndTheOpenOneKept) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "real");
  ts::MakeDirs(dir / "other");
  fs::create_directory_symlink(dir / "real", dir / "link");
  auto d = platform::Directory::OpenFollowingLinks(P(dir / "link"));
  ASSERT_TRUE(d);
  // The link swapped for one to another directory after the open: the
  // file still goes where the open directory is.
  fs::remove(dir / "link");
  fs::create_directory_symlink(dir / "other", dir / "link");
  auto f = d->CreateNewFile("DrvInfo.ini", "wb+");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Write("x") && f->Close());
  EXPECT_EQ(ts::ReadFile(dir / "real/DrvInfo.ini"), "x");
  EXPECT_FALSE(fs::exists(dir / "other/DrvInfo.ini"));
}

// An interrupt while the file is being written waits until it is complete
// (or gone): a run stopped by the user never leaves an unfinished file
// under the name, which a later run would take for a finished one.
volatile sig_atomic_t interruptSeen = 0;
volatile long sizeSeen = -1;
const char* watchedPath = nullptr;

void NoteInterrupt(int) {
  struct stat st;
  interruptSeen = 1;
  sizeSeen = ::stat(watchedPath, &st) == 0 ? long(st.st_size) : -2;
}

TEST_F(PlatformWalkDirectoryTest, AnInterruptWaitsUntilTheFileIsDoneOrGone) {
  struct sigaction noted {}, old {};
  noted.sa_handler = NoteInterrupt;
  sigemptyset(&noted.sa_mask);
  ASSERT_EQ(::sigaction(SIGINT, &noted, &old), 0);
  for (const bool close : {true, false}) {
    ts::TempDir dir;
    ts::MakeDirs(dir / "d");
    const std::string path = dir / "d/DrvInfo.ini";
    watchedPath = path.c_str();
    interruptSeen = 0;
    sizeSeen = -1;
    auto d = platform::Directory::OpenFollowingLinks(P(dir / "d"));
    ASSERT_TRUE(d);
    {
      auto f = d->CreateNewFile("DrvInfo.ini", "wb+");
      ASSERT_TRUE(f);
      ASSERT_TRUE(f->Write(std::string(70000, 'x')));
      ::raise(SIGINT);
      EXPECT_EQ(interruptSeen, 0) << "delivered while the file was unfinished";
      if (close) {
        EXPECT_TRUE(f->Close());
      }
    }
    EXPECT_EQ(interruptSeen, 1) << close;
    // Closed: the file was whole when the interrupt came; given up: gone.
    EXPECT_EQ(sizeSeen, close ? 70000 : -2) << close;
  }
  ::sigaction(SIGINT, &old, nullptr);
  sigset_t now;
  ::sigprocmask(SIG_BLOCK, nullptr, &now);
  EXPECT_FALSE(sigismember(&now, SIGINT)) << "the signal mask was not restored";
}
#endif

}  // namespace
