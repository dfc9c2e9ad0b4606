// Run locks: which paths share a lock, taking all of a run's locks or none,
// the bounded wait, and the lock directory of the POSIX and Win32 backends.
// Two RunLocks of one process exclude each other as two runs do, so the
// rules show in-process; the hostile table runs the programs side by side.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"
#include "platform/PlatformMemory.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#endif

namespace {

using platform::RunLock;
using Status = RunLock::Status;

// Sets the wait of RunLock for one test.
class ScopedWait {
 public:
  explicit ScopedWait(long ms) : saved_(RunLock::Wait()) { RunLock::SetWait(ms); }
  ~ScopedWait() { RunLock::SetWait(saved_); }

 private:
  long saved_;
};

TEST(RunLockTest, WaitsThirtySecondsUnlessATestSetsAnother) {
  EXPECT_EQ(RunLock::Wait(), 30000);
}

class MemoryRunLockTest : public ::testing::Test {
 protected:
  MemoryRunLockTest() : backend(tree, "\\work"), use(backend) {}
  platform::memory::Tree tree;
  platform::MemoryBackend backend;
  platform::ScopedBackend use;
  std::string which;
};

// Windows compares paths ignoring case and reads "/" as "\"; a final "\"
// names the same directory.
TEST_F(MemoryRunLockTest, SpellingsOfOnePathShareOneLock) {
  const std::vector<std::string> spellings{"\\Work\\Tree", "\\work\\tree", "/work/tree",
                                           "\\WORK\\TREE\\", "/work/Tree/"};
  RunLock first;
  ASSERT_EQ(first.Take(spellings, which), Status::kTaken);
  EXPECT_EQ(backend.LockNames().size(), 1u);
  for (const std::string& spelling : spellings) {
    RunLock second;
    EXPECT_EQ(second.Take({spelling}, which), Status::kBusy) << spelling;
    EXPECT_EQ(which, spelling);
  }
}

TEST_F(MemoryRunLockTest, DifferentPathsHaveLocksOfTheirOwn) {
  RunLock first, second;
  ASSERT_EQ(first.Take({"\\work\\tree"}, which), Status::kTaken);
  EXPECT_EQ(second.Take({"\\work\\tree2", "\\work\\tre", "\\work\\tree\\x"}, which),
            Status::kTaken);
  EXPECT_EQ(backend.LockNames().size(), 4u);
  for (const std::string& name : backend.LockNames())
    EXPECT_EQ(name.size(), 16u + 4u) << name;  // 16 hex digits and ".lck"
}

// A run that cannot take every lock it needs holds none of them, so it
// never keeps a third run waiting for nothing.
TEST_F(MemoryRunLockTest, ABusyLockLeavesNoneOfTheRunsHeld) {
  for (const char* busy : {"\\work\\a", "\\work\\b"}) {
    RunLock holder;
    ASSERT_EQ(holder.Take({busy}, which), Status::kTaken);
    {
      RunLock run;
      EXPECT_EQ(run.Take({"\\work\\a", "\\work\\b"}, which), Status::kBusy);
      EXPECT_EQ(which, busy);
    }
    RunLock third;
    const std::string other = std::string(busy) == "\\work\\a" ? "\\work\\b" : "\\work\\a";
    EXPECT_EQ(third.Take({other}, which), Status::kTaken) << other;
  }
}

TEST_F(MemoryRunLockTest, ALockIsFreeOnceItsHolderGoes) {
  auto holder = std::make_unique<RunLock>();
  ASSERT_EQ(holder->Take({"\\work\\x.ini"}, which), Status::kTaken);
  RunLock run;
  EXPECT_EQ(run.Take({"\\work\\x.ini"}, which), Status::kBusy);
  holder.reset();
  EXPECT_EQ(run.Take({"\\work\\x.ini"}, which), Status::kTaken);
  EXPECT_EQ(which, "");
}

// The in-memory backend's pauses pass no time: the tries end the wait.
TEST_F(MemoryRunLockTest, AWaitWithoutTimeEndsAfterItsTries) {
  ScopedWait wait(60000);
  RunLock holder, run;
  ASSERT_EQ(holder.Take({"\\work\\t"}, which), Status::kTaken);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.Take({"\\work\\t"}, which), Status::kBusy);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));
}

#ifndef _WIN32

namespace fs = std::filesystem;

// The POSIX backend with TMPDIR set to a scratch directory of the test.
class PosixRunLockTest : public ::testing::Test {
 protected:
  PosixRunLockTest() {
    if (const char* old = std::getenv("TMPDIR")) saved = old, hadTmp = true;
    setenv("TMPDIR", tmp.path().c_str(), 1);
  }
  ~PosixRunLockTest() override {
    if (hadTmp) setenv("TMPDIR", saved.c_str(), 1); else unsetenv("TMPDIR");
  }
  std::string LockDirectory() const {
    return tmp / ("varrow-locks-" + std::to_string(geteuid()));
  }
  testing_support::TempDir tmp;
  std::string saved;
  bool hadTmp = false;
  std::string which;
};

TEST_F(PosixRunLockTest, TheLockDirectoryIsTheUsersAndALockFileLivesWhileHeld) {
  {
    RunLock lock;
    ASSERT_EQ(lock.Take({"\\work\\tree"}, which), Status::kTaken);
    struct stat st;
    ASSERT_EQ(lstat(LockDirectory().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_EQ(st.st_uid, geteuid());
    EXPECT_EQ(testing_support::ListTree(LockDirectory()).size(), 1u);
  }
  EXPECT_EQ(testing_support::ListTree(LockDirectory()).size(), 0u);
}

// flock: two opens of one lock file exclude each other, in one process too.
TEST_F(PosixRunLockTest, ASecondTakeWaitsItsTimeThenGivesUp) {
  ScopedWait wait(200);
  RunLock holder, run;
  ASSERT_EQ(holder.Take({"\\work\\tree"}, which), Status::kTaken);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.Take({"/WORK/TREE"}, which), Status::kBusy);
  const auto waited = std::chrono::steady_clock::now() - start;
  EXPECT_GE(waited, std::chrono::milliseconds(190));
  EXPECT_LT(waited, std::chrono::seconds(5));
  EXPECT_EQ(which, "/WORK/TREE");
}

// A lock directory that another could write to, or a link in its place,
// could hand this user's runs lock files of another's choice.
TEST_F(PosixRunLockTest, ALockDirectoryOthersCouldChangeIsRefused) {
  fs::create_directory(LockDirectory());
  chmod(LockDirectory().c_str(), 0777);
  RunLock lock;
  EXPECT_EQ(lock.Take({"\\work\\tree"}, which), Status::kFailed);
  EXPECT_EQ(which, "\\work\\tree");
  fs::remove(LockDirectory());
  fs::create_directory(tmp / "elsewhere");
  fs::create_directory_symlink(tmp / "elsewhere", LockDirectory());
  EXPECT_EQ(lock.Take({"\\work\\tree"}, which), Status::kFailed);
  EXPECT_TRUE(fs::is_empty(tmp / "elsewhere"));
}

// A killed holder leaves its file behind, never its lock; the next run
// takes the lock at once and deletes the file when it is done.
TEST_F(PosixRunLockTest, AFileLeftByAKilledHolderIsTakenAndRemoved) {
  ScopedWait wait(0);
  std::vector<std::string> names;
  {
    RunLock lock;
    ASSERT_EQ(lock.Take({"\\work\\tree"}, which), Status::kTaken);
    names = testing_support::ListTree(LockDirectory());
    ASSERT_EQ(names.size(), 1u);
  }
  testing_support::WriteFile(LockDirectory() + "/" + names[0], "");
  {
    RunLock lock;
    EXPECT_EQ(lock.Take({"\\work\\tree"}, which), Status::kTaken);
    EXPECT_EQ(testing_support::ListTree(LockDirectory()), names);
  }
  EXPECT_TRUE(testing_support::ListTree(LockDirectory()).empty());
}

#else

TEST(Win32RunLockTest, ASecondTakeWaitsItsTimeThenGivesUp) {
  ScopedWait wait(200);
  RunLock holder, run;
  std::string which;
  ASSERT_EQ(holder.Take({"C:\\work\\tree"}, which), Status::kTaken);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(run.Take({"c:/WORK/TREE"}, which), Status::kBusy);
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(190));
  EXPECT_EQ(which, "c:/WORK/TREE");
}

TEST(Win32RunLockTest, ALockIsFreeOnceItsHolderGoes) {
  ScopedWait wait(0);
  std::string which;
  auto holder = std::make_unique<RunLock>();
  ASSERT_EQ(holder->Take({"C:\\work\\x.ini"}, which), Status::kTaken);
  RunLock run;
  EXPECT_EQ(run.Take({"C:\\work\\x.ini"}, which), Status::kBusy);
  holder.reset();
  EXPECT_EQ(run.Take({"C:\\work\\x.ini"}, which), Status::kTaken);
}

#endif

}  // namespace
