// The scan picks the installer whose directory names the target Windows
// release; a "2K" that begins "2K3" names Windows 2003, not 2000.
#include <gtest/gtest.h>

#include "scan_fixture.h"

namespace {

using namespace testing_support;
using namespace scan_fixture;

TEST(ScanReleaseNames, Win2KBeats2K3ServerExceptFor2003) {
  struct Case {
    const char* version;
    const char* expected;
  };
  // setup.exe scores 5 in either directory, plus the directory's score:
  // 2K3Server: 0 ("SERV" +1 only for the servers, "2K3" +1 only for 2003),
  // Win2K: "WIN" +1 and "2K" +1 (0 for 2003). 2K3Server comes first in the
  // walk, so it would win a tie.
  const Case cases[] = {
      {"/W:0", "Win2K\\setup.exe"},      // 6 against 7
      {"/W:1", "2K3Server\\setup.exe"},  // 7 against 6
      {"/W:2", "Win2K\\setup.exe"},      // 5 against 7
      {"/W:3", "Win2K\\setup.exe"},      // 5 against 7
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.version);
    TempDir t;
    WriteFile(t / "Drivers/D/2K3Server/setup.exe", "x");
    WriteFile(t / "Drivers/D/Win2K/setup.exe", "x");
    RunResult r = Prowl({WinPath(t / "Drivers"), "/S", c.version, "/V:0"});
    EXPECT_EQ(0, r.exitCode);
    EXPECT_EQ(ReadFile(t / "Drivers/D/DrvInfo.ini"),
              DrvInfo("Executable", c.expected));
  }
}

}  // namespace
