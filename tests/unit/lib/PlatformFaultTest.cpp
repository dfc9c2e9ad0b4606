// The fault counter: which operation fails, what the failure does to the
// files, and the counts of a run.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"

namespace {

namespace ts = testing_support;
using platform::fault::Kind;

// Every test starts and ends with a disarmed counter at zero, so that no
// other test of the suite meets a fault.
class PlatformFaultTest : public testing::Test {
 protected:
  void SetUp() override { platform::fault::Reset(); }
  void TearDown() override { platform::fault::Reset(); }
};

TEST_F(PlatformFaultTest, TheArmedOperationFails) {
  struct Case {
    const char* setting;
    std::vector<Kind> ops;  // operations made in this order
    std::string hits;       // '1' where an operation fails
  };
  const Case cases[] = {
      {"write:2", {Kind::kWrite, Kind::kRead, Kind::kWrite, Kind::kWrite},
       "0010"},
      {"write:2+", {Kind::kWrite, Kind::kWrite, Kind::kRead, Kind::kWrite},
       "0101"},
      {"io:3", {Kind::kRead, Kind::kAlloc, Kind::kClose, Kind::kRename},
       "0001"},
      {"io:2+", {Kind::kAlloc, Kind::kCreate, Kind::kRead, Kind::kAlloc},
       "0010"},
      {"alloc:1", {Kind::kRead, Kind::kAlloc, Kind::kAlloc}, "010"},
      {"create:1", {Kind::kCreate, Kind::kCreate}, "10"},
      {"rename:2", {Kind::kRename, Kind::kClose, Kind::kRename}, "001"},
      {"close:1", {Kind::kRead, Kind::kClose}, "01"},
      {"read:1", {Kind::kRead, Kind::kRead}, "10"},
  };
  for (const Case& c : cases) {
    platform::fault::Reset();
    ASSERT_TRUE(platform::fault::ArmFromText(c.setting)) << c.setting;
    std::string hits;
    for (Kind k : c.ops) hits += platform::fault::Hit(k) ? '1' : '0';
    EXPECT_EQ(hits, c.hits) << c.setting;
  }
}

TEST_F(PlatformFaultTest, BadSettingsArmNothing) {
  for (const char* setting : {"", "write", "write:", "write:0", "write:x",
                           "write:-1", "disk:3", ":3", "write:3++",
                           "WRITE:3", "write:1234567890"}) {
    platform::fault::Reset();
    EXPECT_FALSE(platform::fault::ArmFromText(setting)) << setting;
    EXPECT_FALSE(platform::fault::Hit(Kind::kWrite)) << setting;
  }
}

TEST_F(PlatformFaultTest, CountLine) {
  for (int i = 0; i < 3; ++i) platform::fault::Hit(Kind::kRead);
  platform::fault::Hit(Kind::kWrite);
  platform::fault::Hit(Kind::kAlloc);
  platform::fault::Hit(Kind::kAlloc);
  platform::fault::Hit(Kind::kRename);
  EXPECT_EQ(platform::fault::Count(Kind::kRead), 3);
  EXPECT_EQ(platform::fault::Count(Kind::kIo), 5);
  EXPECT_EQ(platform::fault::CountLine(),
            "read=3 write=1 close=0 rename=1 create=0 alloc=2 io=5\n");
}

std::string P(const std::string& native) { return ts::WinPath(native); }

// One small write of a file that exists: its operations are the create of
// the temporary file, one write (everything fits one buffer), the close and
// the rename.
TEST_F(PlatformFaultTest, AWriteIsCreateWriteCloseRename) {
  ts::TempDir dir;
  ts::WriteFile(dir / "t.ini", "old\r\n");
  auto f = platform::File::Open(P(dir / "t.ini"), "w+");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Write("new\n"));
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(platform::fault::CountLine(),
            "read=0 write=1 close=1 rename=1 create=1 alloc=0 io=4\n");
  EXPECT_EQ(ts::ReadFile(dir / "t.ini"), "new\r\n");
}

TEST_F(PlatformFaultTest, EveryFailedWriteStepLeavesTheOldFile) {
  for (long n = 1; n <= 4; ++n) {
    ts::TempDir dir;
    ts::WriteFile(dir / "t.ini", "old\r\n");
    platform::fault::Reset();
    platform::fault::Arm(Kind::kIo, n);
    auto f = platform::File::Open(P(dir / "t.ini"), "w+");
    bool ok = f && f->Write("new\n") && f->Close();
    EXPECT_FALSE(ok) << n;
    if (f) {
      EXPECT_TRUE(f->Failed()) << n;
    }
    f.reset();
    EXPECT_EQ(ts::ReadFile(dir / "t.ini"), "old\r\n") << n;
    EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"t.ini"})
        << n;
  }
}

// Large writes go out in whole buffers of 64 KiB, wherever the pieces
// handed to Write begin and end: one write per buffer, the last one partial.
TEST_F(PlatformFaultTest, LargeWritesGoOutInWholeBuffers) {
  struct Case {
    std::vector<size_t> pieces;
    long writes;
  };
  const Case cases[] = {
      {{10, 3 * 65536 + 5, 7}, 4},  // 196,630 bytes: three buffers and 22
      {{2 * 65536 + 1}, 3},
      {{65536}, 1},
      {{65535, 1, 65536}, 2},
  };
  for (const Case& c : cases) {
    std::string all;
    for (size_t size : c.pieces) all += std::string(size, char('a' + all.size() % 26));
    for (long n = 0; n <= c.writes; ++n) {
      ts::TempDir dir;
      ts::WriteFile(dir / "t.bin", "old");
      platform::fault::Reset();
      if (n > 0) platform::fault::Arm(Kind::kWrite, n);
      auto f = platform::File::Open(P(dir / "t.bin"), "wb+");
      ASSERT_TRUE(f);
      size_t at = 0;
      for (size_t size : c.pieces) {
        f->Write(std::string_view(all).substr(at, size));
        at += size;
      }
      const bool closed = f->Close();
      EXPECT_EQ(closed, n == 0) << n;
      EXPECT_EQ(ts::ReadFile(dir / "t.bin"), n == 0 ? all : "old") << n;
      if (n == 0) {
        EXPECT_EQ(platform::fault::Count(Kind::kWrite), c.writes);
      }
    }
  }
}

// A read fault is an error, never the end of the file, for ReadChar and
// ReadRest alike.
TEST_F(PlatformFaultTest, AReadFaultIsNoEnd) {
  ts::TempDir dir;
  ts::WriteFile(dir / "t.ini", "[A]\r\nk=1\r\n");
  // The first read delivers the whole file, the second would see the end.
  for (long n = 1; n <= 2; ++n) {
    for (bool block : {false, true}) {
      platform::fault::Reset();
      platform::fault::Arm(Kind::kRead, n);
      auto f = platform::File::Open(P(dir / "t.ini"), "r");
      ASSERT_TRUE(f);
      std::string text;
      if (block) {
        EXPECT_FALSE(f->ReadRest(text));
      } else {
        for (int c; (c = f->ReadChar()) >= 0;) text += char(c);
      }
      EXPECT_TRUE(f->Failed()) << n << block;
      EXPECT_EQ(text, n == 1 ? "" : "[A]\nk=1\n") << n << block;
      f->Close();
    }
  }
  // Without a fault the same reads end without an error.
  platform::fault::Reset();
  auto f = platform::File::Open(P(dir / "t.ini"), "r");
  ASSERT_TRUE(f);
  std::string text;
  EXPECT_TRUE(f->ReadRest(text));
  EXPECT_FALSE(f->Failed());
  EXPECT_EQ(text, "[A]\nk=1\n");
  EXPECT_EQ(platform::fault::Count(Kind::kRead), 2);
}

TEST_F(PlatformFaultTest, ACreateFaultFailsTheDirectoryToo) {
  ts::TempDir dir;
  platform::fault::Arm(Kind::kCreate, 1);
  EXPECT_FALSE(platform::CreateDirectory(P(dir / "d")));
  EXPECT_TRUE(platform::CreateDirectory(P(dir / "d")));
  EXPECT_TRUE(platform::IsDirectory(P(dir / "d")));
  EXPECT_EQ(platform::fault::Count(Kind::kCreate), 2);
}

}  // namespace
