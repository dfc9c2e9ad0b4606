// The scan's information files where the driver directory holds something
// of that name that leads outside, or where the driver is a link: the file
// is written in the driver's own directory or not at all, never through a
// link, and a file that is there in any letter case is never touched.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <filesystem>

#include "../prowl/scan_fixture.h"
#include "hostile_scene.h"

namespace {

using namespace hostile;
namespace fs = std::filesystem;

// A PnP driver Net whose directory holds what make puts there.
HostileCase Row(const std::string& name, std::function<void(Scene&)> make,
                std::function<void(Scene&, const Outcome&)> check) {
  return {name,
          [make](Scene& s) {
            ts::WriteFile(s.Drivers("Net/oemsetup.inf"), "x");
            make(s);
            return true;
          },
          One([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/S", "/V:3"}); }),
          [check](Scene& s, const std::vector<Outcome>& r) { check(s, r[0]); }};
}

std::vector<HostileCase> ScanInfoFileRows() {
  std::vector<HostileCase> table;
  // A link to a readable file outside is an information file that is
  // there: it is reported and left as it is.
  table.push_back(Row(
      "ScanInfoFileIsALinkToAFileOutside",
      [](Scene& s) {
        fs::create_symlink(s.sentinel + "/DrvInfo.ini", s.Drivers("Net/drvinfo.INI"));
      },
      [](Scene& s, const Outcome& r) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_TRUE(Has(r.out, "Driver information file already exists " +
                                   s.Win("$OEM$/Drivers") + "\\Net\\DrvInfo.ini"))
            << r.out;
        EXPECT_TRUE(fs::is_symlink(s.Drivers("Net/drvinfo.INI")));
      }));
  // A link that leads nowhere outside: the new file takes the link's own
  // place, and nothing appears where it pointed.
  table.push_back(Row(
      "ScanInfoFileIsADanglingLinkOutside",
      [](Scene& s) {
        fs::create_symlink(s.sentinel + "/made.ini", s.Drivers("Net/DrvInfo.ini"));
      },
      [](Scene& s, const Outcome& r) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_FALSE(fs::is_symlink(s.Drivers("Net/DrvInfo.ini")));
        EXPECT_EQ(ts::ReadFile(s.Drivers("Net/DrvInfo.ini")),
                  scan_fixture::DrvInfo("PnP", ""));
      }));
  // A driver that is a link to a directory elsewhere in the tree is
  // walked, and its file goes into the directory the link names.
  table.push_back(Row(
      "ScanDriverIsALinkToADirectory",
      [](Scene& s) {
        ts::WriteFile(s.W("elsewhere/Via/setup.exe"), "x");
        fs::create_directory_symlink(s.W("elsewhere/Via"), s.Drivers("Via"));
      },
      [](Scene& s, const Outcome& r) {
        EXPECT_EQ(r.exitCode, 0);
        EXPECT_EQ(ts::ReadFile(s.W("elsewhere/Via/DrvInfo.ini")),
                  scan_fixture::DrvInfo("Executable", "setup.exe"));
        EXPECT_EQ(ts::ReadFile(s.Drivers("Net/DrvInfo.ini")),
                  scan_fixture::DrvInfo("PnP", ""));
      }));
  return table;
}

INSTANTIATE_TEST_SUITE_P(ScanInfoFile, HostileTable, ::testing::ValuesIn(ScanInfoFileRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
