// Option parsing of the driver scan tool.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "CProwl.h"

namespace {

// An absolute path without a drive as the full path resolution gives it:
// on Windows it lands on the drive of the current directory.
CString OnCurrentDrive(const char* path) {
#ifdef _WIN32
  if (path[0] == '\\') {
    std::string drive = std::filesystem::current_path().string().substr(0, 2);
    return CString((drive + path).c_str());
  }
#endif
  return CString(path);
}

int Parse(CProwl& p, std::vector<const char*> words) {
  words.insert(words.begin(), "C:\\Tools\\prowl32.EXE");
  return p.ParseParameters(int(words.size()), words.data());
}

TEST(ParseParameters, ProgramNameHasTwoCapitals) {
  const std::pair<const char*, const char*> cases[] = {
      {"C:\\Tools\\PROWL32.EXE", "PRowl32"},
      {"./build/Prowl32", "PRowl32"},
      {"x", "X"},
      {"my.tool.exe", "MY.tool"},
  };
  for (const auto& c : cases) {
    CProwl p;
    const char* argv[] = {c.first, "/?"};
    EXPECT_EQ(p.ParseParameters(2, argv), 1);
    EXPECT_EQ(p.Options().programName, CString(c.second)) << c.first;
  }
}

TEST(ParseParameters, WindowsVersionValues) {
  const std::pair<const char*, int> cases[] = {
      {"/W:WinXP", 3},  {"/w:winxp", 3},         {"/W:3", 3},
      {"/W:x", 0},      {"/W:2", 2},             {"/W:Win2003Server", 1},
      {"/W:4", -1},     {"/W:Win98", -1},        {"/W:-1", -1},
  };
  for (const auto& c : cases) {
    CProwl p;
    int r = Parse(p, {"\\drv", c.first});
    if (c.second < 0) {
      EXPECT_EQ(r, 1) << c.first;
    } else {
      EXPECT_EQ(r, 0) << c.first;
      EXPECT_EQ(p.Options().windowsVersion, c.second) << c.first;
    }
  }
}

TEST(ParseParameters, VerboseValues) {
  const std::pair<const char*, int> cases[] = {
      {"/V:3", 3},     {"/V:x", 0},      {"/V:4", 4},       {"/V:9", 5},
      {"/V:-1", -1},   {"/V:debug", 6},  {"/V:Debug3", 8},  {"/v:DEBUG-4", 6},
      {"/V:5", 5},     {"/V:0", 0},
      // 5 + 2147483642 is the largest level; one more wraps below 6.
      {"/V:debug2147483642", 2147483647}, {"/V:debug2147483643", 6},
  };
  for (const auto& c : cases) {
    CProwl p;
    EXPECT_EQ(Parse(p, {"\\drv", c.first}), 0) << c.first;
    EXPECT_EQ(p.Options().verbose, c.second) << c.first;
  }
}

TEST(ParseParameters, ValueSwitchSwallowsFollowingWords) {
  CProwl p;
  // The path after /M: belongs to the machine type; no path is left.
  EXPECT_EQ(Parse(p, {"/M:ACPI", "\\drv"}), 1);
  CProwl q;
  EXPECT_EQ(Parse(q, {"\\drv", "/M:ACPI", "Uniprocessor", "PC", "/S"}), 0);
  EXPECT_EQ(q.Options().machineType, CString("ACPI Uniprocessor PC"));
  EXPECT_EQ(q.Options().mode, RunMode::kScanOnly);
}

TEST(ParseParameters, TextmodeTargetFromOemInAnyCase) {
  const std::pair<const char*, const char*> cases[] = {
      {"\\Build\\$OEM$\\Drivers", "\\Build\\$OEM$\\textmode"},
      {"\\Build\\$oem$\\Drivers", "\\Build\\$oem$\\textmode"},
      {"\\Build\\$Oem$", "\\Build\\$Oem$\\textmode"},
      {"\\a\\x$OEM$y\\Drivers", "\\a\\x$OEM$\\textmode"},
      // Drivers in the system drive's copy: the set is still $OEM$'s.
      {"\\Build\\$OEM$\\$1\\Drivers", "\\Build\\$OEM$\\textmode"},
  };
  for (const auto& c : cases) {
    CProwl p;
    EXPECT_EQ(Parse(p, {c.first}), 0);
    EXPECT_EQ(p.Options().mode, RunMode::kScanAndBuild) << c.first;
    EXPECT_EQ(p.Options().textmodePath, OnCurrentDrive(c.second)) << c.first;
  }
}

// The mode is checked for a command line that is understood.
struct ModeCase {
  std::vector<const char*> words;
  int result;
  RunMode mode;
  const char* textmodePath;
};

TEST(ParseParameters, RunModeFlags) {
  const ModeCase cases[] = {
      {{"\\B\\$OEM$\\D"}, 0, RunMode::kScanAndBuild, "\\B\\$OEM$\\textmode"},
      {{"\\B\\D"}, 0, RunMode::kScanOnly, ""},
      {{"\\B\\$OEM$\\D", "/S"}, 0, RunMode::kScanOnly, ""},
      {{"\\B\\$OEM$\\D", "/SS"}, 0, RunMode::kScanSingle, ""},
      {{"\\B\\$OEM$\\D", "/S", "/SS"}, 0, RunMode::kScanSingle, ""},
      {{"\\B\\$OEM$\\D", "/T"}, 0, RunMode::kTextmodeOnly, "\\B\\$OEM$\\textmode"},
      // A build without a target to derive is a scan only.
      {{"\\B\\D", "/T"}, 0, RunMode::kScanOnly, ""},
      {{"\\B\\D", "/T:\\Out\\TM"}, 0, RunMode::kTextmodeOnly, "\\Out\\TM"},
      // A combine derives no target and stays a combine.
      {{"\\B\\$OEM$\\D", "/O:all.ini"}, 0, RunMode::kCombineOnly, ""},
      {{"\\B\\D", "/SS", "/T"}, 1, RunMode::kScanAndBuild, ""},
      {{"\\B\\D", "/O:x", "/S"}, 1, RunMode::kScanAndBuild, ""},
      {{"\\B\\D", "/O:x", "/T:y"}, 1, RunMode::kScanAndBuild, "y"},
  };
  for (const ModeCase& c : cases) {
    CProwl p;
    SCOPED_TRACE(c.words.size() > 1 ? c.words[1] : c.words[0]);
    EXPECT_EQ(Parse(p, c.words), c.result);
    if (c.result == 0) {
      EXPECT_EQ(p.Options().mode, c.mode);
    }
    EXPECT_EQ(p.Options().textmodePath, OnCurrentDrive(c.textmodePath));
  }
}

TEST(ParseParameters, OutputFileKeepsItsSpelling) {
  CProwl p;
  EXPECT_EQ(Parse(p, {"\\B\\D", "/o:Out\\All.INI"}), 0);
  EXPECT_EQ(p.Options().outputFile, CString("Out\\All.INI"));
}

}  // namespace
