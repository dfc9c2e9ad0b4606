// The copy policy: only a strictly newer source replaces an existing copy.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <regex>
#include <string>
#include <thread>

#include "TextmodeBuild.h"
#include "Platform.h"
#include "TextmodeTestSupport.h"
#include "TestSupport.h"

namespace ts = testing_support;

namespace {

const std::string kNine = "         ";

std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char ch : ascii) {
    out += ch;
    out += '\0';
  }
  return out;
}

// A small binary file with a version resource value after some payload.
std::string Versioned(const std::string& payload, const std::string& version) {
  return payload + std::string(3, '\0') + Utf16("FileVersion") +
         std::string(2, '\0') + Utf16(version) + std::string(4, '\0') + "tail";
}

class CopyDriverFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ts::MakeDirs(dir / "textmode");
    source = ts::WinPath(dir / "drv/a.sys");
    target = ts::WinPath(dir / "textmode/a.sys");
  }
  std::string Copy(bool differentName = false) {
    CaptureStdout out;
    ProwlOptions options;
    options.verbose = verbose;
    options.textmodePath = Cs(ts::WinPath(dir / "textmode"));
    const ProwlConsole console(verbose);
    TextmodeBuild build(options, console);
    build.CopyDriverFile(Cs(source), Cs(target), differentName);
    return out.Text();
  }

  ts::TempDir dir;
  int verbose = 4;
  std::string source;
  std::string target;
};

TEST_F(CopyDriverFileTest, NewTargetIsCopied) {
  ts::WriteFile(dir / "drv/a.sys", std::string("ab\0\r\ncd", 7));
  EXPECT_EQ("Copying  " + source + " -> " + target + "\n", Copy());
  EXPECT_EQ(std::string("ab\0\r\ncd", 7), ts::ReadFile(dir / "textmode/a.sys"));
}

TEST_F(CopyDriverFileTest, RenamedRecordSaysRenaming) {
  ts::WriteFile(dir / "drv/a.sys", "inf");
  EXPECT_EQ("Renaming " + source + " -> " + target + "\n", Copy(true));
  EXPECT_EQ("inf", ts::ReadFile(dir / "textmode/a.sys"));
}

struct VersionCase {
  const char* source;
  const char* target;
  const char* verdict;
  bool replaced;
};

TEST_F(CopyDriverFileTest, VersionsDecideWhenBothHaveOne) {
  const VersionCase cases[] = {
      {"5.2.3790.1", "5.2.3790.0",
       "The source file is a newer version than the existing file.", true},
      {"5.2.3790.0", "5.2.3790.0",
       "The source file is the same version as the existing file.", false},
      {"5.2.3790.0 (srv03_rtm.030324-2048)", "5.2.3790.0",
       "The source file is the same version as the existing file.", false},
      {"5.2", "5.10",
       "The source file is an older version than the existing file.", false},
  };
  for (const VersionCase& c : cases) {
    const std::string src = Versioned("new", c.source);
    const std::string old = Versioned("old", c.target);
    ts::WriteFile(dir / "drv/a.sys", src);
    ts::WriteFile(dir / "textmode/a.sys", old);
    std::string expected = "Warning  File already exists:  " + target + "\n" +
                           kNine + "Source File Version: " + c.source + "\n" +
                           kNine + "Destination File Version: " + c.target +
                           "\n" + kNine + c.verdict + "\n";
    if (c.replaced)
      expected += "Copying  " + source + " -> " + target + "\n";
    else
      expected += kNine + "File copy cancelled:  " + source + "\n";
    EXPECT_EQ(expected, Copy()) << c.source;
    EXPECT_EQ(c.replaced ? src : old, ts::ReadFile(dir / "textmode/a.sys"));
  }
}

TEST_F(CopyDriverFileTest, VersionLinesOnlyFromLevelFour) {
  verbose = 3;
  ts::WriteFile(dir / "drv/a.sys", Versioned("s", "1.0.0.0"));
  ts::WriteFile(dir / "textmode/a.sys", Versioned("t", "1.0.0.0"));
  EXPECT_EQ("Warning  File already exists:  " + target + "\n" + kNine +
                "The source file is the same version as the existing file.\n" +
                kNine + "File copy cancelled:  " + source + "\n",
            Copy());
}

// Creation times are whole seconds; the files are made more than a second
// apart so that their order is certain.
void NextSecond() { std::this_thread::sleep_for(std::chrono::milliseconds(1100)); }

TEST_F(CopyDriverFileTest, CreationTimesDecideWithoutTwoVersions) {
  const std::regex stamp("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] "
                         "[0-9]{2}:[0-9]{2}:[0-9]{2} [0-9]{4}");
  // Older source: cancelled; only one file has a version.
  ts::WriteFile(dir / "drv/a.sys", Versioned("s", "9.0.0.0"));
  NextSecond();
  ts::WriteFile(dir / "textmode/a.sys", "existing");
  std::string out = Copy();
  std::smatch m;
  const std::regex older(
      "Warning  File already exists:  .*\n"
      "         Source File Date/Time: (.{24})\n"
      "         Destination File Date/Time: (.{24})\n"
      "         The source file is older than the existing file.\n"
      "         File copy cancelled:  .*\n");
  ASSERT_TRUE(std::regex_match(out, m, older)) << out;
  EXPECT_TRUE(std::regex_match(m[1].str(), stamp)) << m[1];
  EXPECT_TRUE(std::regex_match(m[2].str(), stamp)) << m[2];
  EXPECT_EQ("existing", ts::ReadFile(dir / "textmode/a.sys"));

  // Newer source: copied over the existing file.
  ts::TempDir other;
  ts::WriteFile(other / "textmode/b.sys", "existing");
  NextSecond();
  ts::WriteFile(other / "drv/b.sys", "newer");
  source = ts::WinPath(other / "drv/b.sys");
  target = ts::WinPath(other / "textmode/b.sys");
  out = Copy();
  const std::regex newer(
      "Warning  File already exists:  .*\n"
      "         Source File Date/Time: .{24}\n"
      "         Destination File Date/Time: .{24}\n"
      "         The source file is newer than the existing file.\n"
      "Copying  .* -> .*\n");
  EXPECT_TRUE(std::regex_match(out, newer)) << out;
  EXPECT_EQ("newer", ts::ReadFile(other / "textmode/b.sys"));
}

// Stamps equal to the second cancel the copy. The two files are written
// back to back; should a second have begun between them, they are written
// again.
TEST_F(CopyDriverFileTest, EqualCreationTimesCancel) {
  int64_t sourceTime = 0, targetTime = 1;
  for (int tries = 0; tries < 5 && sourceTime != targetTime; ++tries) {
    ts::WriteFile(dir / "textmode/a.sys", "existing");
    ts::WriteFile(dir / "drv/a.sys", "same second");
    ASSERT_TRUE(platform::GetCreationTime(target, targetTime));
    ASSERT_TRUE(platform::GetCreationTime(source, sourceTime));
  }
  ASSERT_EQ(sourceTime, targetTime);
  const std::string out = Copy();
  std::smatch m;
  const std::regex same(
      "Warning  File already exists:  (.*)\n"
      "         Source File Date/Time: (.{24})\n"
      "         Destination File Date/Time: (.{24})\n"
      "         The source file has the same date/time stamp as the existing "
      "file.\n"
      "         File copy cancelled:  (.*)\n");
  ASSERT_TRUE(std::regex_match(out, m, same)) << out;
  EXPECT_EQ(target, m[1].str());
  EXPECT_EQ(m[2].str(), m[3].str());
  EXPECT_EQ(source, m[4].str());
  EXPECT_EQ("existing", ts::ReadFile(dir / "textmode/a.sys"));
}

TEST_F(CopyDriverFileTest, FailedCopyKeepsTheOldTargetAndIsReported) {
  ts::WriteFile(dir / "drv/a.sys", Versioned("s", "2.0.0.0"));
  const std::string old = Versioned("t", "1.0.0.0");
  ts::WriteFile(dir / "textmode/a.sys", old);
  ASSERT_EQ(0, chmod((dir / "textmode/a.sys").c_str(), 0444));
  verbose = 1;
  EXPECT_EQ("Error   Unable to copy file: " + source + "\n\n", Copy());
  EXPECT_EQ(old, ts::ReadFile(dir / "textmode/a.sys"));
  chmod((dir / "textmode/a.sys").c_str(), 0644);
}

TEST_F(CopyDriverFileTest, CopyIntoMissingDirectoryIsReported) {
  ts::WriteFile(dir / "drv/a.sys", "x");
  target = ts::WinPath(dir / "nowhere/a.sys");
  verbose = 3;
  EXPECT_EQ("Copying  " + source + " -> " + target + "\n" +
                "Error   Unable to copy file: " + source + "\n\n",
            Copy());
  EXPECT_FALSE(ts::Exists(dir / "nowhere"));
}

}  // namespace
