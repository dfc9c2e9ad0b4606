// Runs side by side on both backends (this suite also runs under Wine):
// two textmode builds of one tree started together end with the set that
// one build makes alone, and twenty writers of one INI file started
// together lose no update. The hostile table has more rounds and the runs
// that find their lock held; it needs POSIX process control.
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "TestSupport.h"

namespace {

namespace ts = testing_support;

struct Command {
  std::string program;
  std::vector<std::string> args;
};

// Starts every run at once, one thread each, and waits for all.
std::vector<ts::RunResult> Together(const std::vector<Command>& runs, const std::string& cwd) {
  std::vector<ts::RunResult> results(runs.size());
  std::vector<std::thread> threads;
  for (size_t i = 0; i < runs.size(); ++i)
    threads.emplace_back([&, i] { results[i] = ts::Run(runs[i].program, runs[i].args, cwd); });
  for (std::thread& t : threads) t.join();
  return results;
}

std::string Two(int i) { return (i < 10 ? "0" : "") + std::to_string(i); }

// Twelve textmode drivers D00..D11, each with a component of its own and
// two PCI ids of its own.
void TwelveDrivers(const std::string& drivers) {
  for (int i = 0; i < 12; ++i) {
    const std::string key = "k" + Two(i), dir = drivers + "/D" + Two(i);
    ts::WriteFile(dir + "/TXTSETUP.OEM",
                  "[Disks]\r\nd1 = \"Disk\", \\" + key + ".sys, \\\r\n[scsi]\r\n" + key +
                      " = \"" + key + "\"\r\n[Files.scsi." + key + "]\r\ndriver = d1, " + key +
                      ".sys, " + key + "\r\n[HardwareIds.scsi." + key +
                      "]\r\nid = \"PCI\\VEN_12" + Two(i) + "&DEV_0001\", \"" + key +
                      "\"\r\nid = \"PCI\\VEN_12" + Two(i) + "&DEV_0002\", \"" + key +
                      "\"\r\n");
    ts::WriteFile(dir + "/" + key + ".sys", key + " driver");
    ts::WriteFile(dir + "/DrvInfo.ini",
                  "[Driver Information]\r\nInstallation Mode = Textmode\r\nPath = "
                  "TXTSETUP.OEM\r\nSupported Systems = All\r\nUnsupported Systems =\r\n");
  }
}

TEST(SideBySideTest, TwoBuildsOfOneTreeStartedTogetherGiveTheSetOfOneBuild) {
  ts::TempDir dir;
  const std::string drivers = dir / "$OEM$/Drivers", textmode = dir / "$OEM$/textmode";
  TwelveDrivers(drivers);
  const Command build{ts::ProwlExe(), {ts::WinPath(drivers), "/T", "/V:0"}};
  ASSERT_EQ(ts::Run(build.program, build.args, dir.path()).exitCode, 0);
  const std::string oem = ts::ReadFile(textmode + "/TxtSetup.oem");
  const std::string info = ts::ReadFile(textmode + "/DrvInfo.ini");
  const std::vector<std::string> names = ts::ListTree(textmode);
  std::string listed = "\nDrivers = D00";
  for (int i = 1; i < 12; ++i) listed += ",D" + Two(i);
  EXPECT_NE(ts::Lf(info).find(listed + "\n"), std::string::npos) << info;

  for (int round = 0; round < 5; ++round) {
    for (const ts::RunResult& r : Together({build, build}, dir.path()))
      EXPECT_EQ(r.exitCode, 0) << "round " << round << "\n" << r.out;
    EXPECT_EQ(ts::ReadFile(textmode + "/TxtSetup.oem"), oem) << "round " << round;
    EXPECT_EQ(ts::ReadFile(textmode + "/DrvInfo.ini"), info) << "round " << round;
    EXPECT_EQ(ts::ListTree(textmode), names) << "round " << round;
  }
}

TEST(SideBySideTest, TwentyWritersOfOneIniFileStartedTogetherLoseNoUpdate) {
  ts::TempDir dir;
  for (int round = 0; round < 2; ++round) {
    ts::WriteFile(dir / "x.ini", "[Boot]\r\nTimeout = 30\r\n");
    std::vector<Command> writers;
    for (int k = 0; k < 20; ++k)
      writers.push_back({ts::QuilletExe(),
                         {"x.ini", "/S:Boot", "/I:Item" + Two(k),
                          "/V:" + std::to_string(round) + "-" + std::to_string(k)}});
    for (const ts::RunResult& r : Together(writers, dir.path())) {
      EXPECT_EQ(r.exitCode, 0) << r.out;
      EXPECT_EQ(r.out, "");
    }
    const std::string text = ts::Lf(ts::ReadFile(dir / "x.ini"));
    EXPECT_EQ(text.rfind("[Boot]\nTimeout = 30\n", 0), 0u) << text;
    for (int k = 0; k < 20; ++k)
      EXPECT_NE(text.find("\nItem" + Two(k) + " = " + std::to_string(round) + "-" +
                          std::to_string(k) + "\n"),
                std::string::npos)
          << "round " << round << " lost Item" << Two(k) << "\n" << text;
  }
}

}  // namespace
