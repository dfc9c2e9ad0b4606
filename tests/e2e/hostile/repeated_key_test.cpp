// Rows of the hostile table: a driver whose txtsetup.oem gives one
// component key to two components, sorted before sixteen ordinary drivers.
// The model keeps file and id records by key alone, and the build writes
// and reads back the combined file after every driver: were each component
// of the key to write every record of the key, the records would double
// with each driver after it. A key's records are written once per file, in
// the group of its first component, so the combined file grows by the size
// of each driver and holds each record once.
#include <gtest/gtest.h>

#ifndef _WIN32

#include "hostile_scene.h"

namespace {

using namespace hostile;

constexpr int kOrdinaryDrivers = 16;

// The first driver in sorted order: its key "rep" stands in [scsi] twice,
// or in [computer] and [scsi].
std::string RepeatedKeyOem(bool withComputer) {
  return std::string(
             "[Disks]\r\nd1 = \"Rep disk\", \\rep.sys, \\\r\n\r\n") +
         (withComputer ? "[computer]\r\nrep = \"Rep HAL\"\r\n\r\n"
                         "[scsi]\r\nrep = \"Rep SCSI\"\r\n\r\n"
                       : "[scsi]\r\nrep = \"Rep first\"\r\n"
                         "rep = \"Rep second\"\r\n\r\n") +
         "[Files.scsi.rep]\r\ndriver = d1, rep.sys, rep\r\n\r\n"
         "[HardwareIds.scsi.rep]\r\nid = \"PCI\\VEN_2222&DEV_0001\", \"rep\"\r\n";
}

bool RepeatedKeyTree(Scene& s, bool withComputer) {
  ts::WriteFile(s.Drivers("A-Rep/TXTSETUP.OEM"), RepeatedKeyOem(withComputer));
  ts::WriteFile(s.Drivers("A-Rep/rep.sys"), "rep driver");
  ts::WriteFile(s.Drivers("A-Rep/DrvInfo.ini"), TextmodeInfo());
  for (int i = 0; i < kOrdinaryDrivers; ++i) {
    char name[16], key[16];
    std::snprintf(name, sizeof name, "Drv%02d", i);
    std::snprintf(key, sizeof key, "key%02d", i);
    ManyIdDriver(s, name, key, 0x3000 + i, 1);
  }
  return true;
}

size_t Count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos;
       at = text.find(part, at + part.size()))
    ++n;
  return n;
}

// The combined file of the set the build made.
void CheckSet(Scene& s, const std::vector<Outcome>& r, bool withComputer) {
  EXPECT_EQ(r[0].exitCode, 0) << r[0].out << r[0].err;
  const std::string oem = ts::ReadFile(s.Textmode("TxtSetup.oem"));
  // Seventeen small drivers: a few hundred bytes each. The whole set of
  // files, doubled once per ordinary driver, would be megabytes.
  EXPECT_LT(oem.size(), 16u * 1024u);
  // Both records of the key keep their lines; only the first has a group,
  // and it holds the key's file and id lines once.
  if (withComputer) {
    EXPECT_EQ(Count(oem, "\r\nrep = \"Rep SCSI\"\r\n"), 1u);
    EXPECT_EQ(Count(oem, "\r\nrep = \"Rep HAL\"\r\n"), 1u);
    EXPECT_EQ(Count(oem, "#//  \"Rep SCSI\"\r\n"), 1u);
    EXPECT_EQ(Count(oem, "#//  \"Rep HAL\"\r\n"), 0u);
    EXPECT_TRUE(Has(oem, "[Defaults]\r\nscsi = rep\r\ncomputer = rep\r\n"));
  } else {
    EXPECT_TRUE(Has(oem, "[scsi]\r\nrep = \"Rep first\"\r\nrep = \"Rep second\"\r\n"));
    EXPECT_EQ(Count(oem, "#//  \"Rep first\"\r\n"), 1u);
    EXPECT_EQ(Count(oem, "#//  \"Rep second\"\r\n"), 0u);
  }
  EXPECT_EQ(Count(oem, "[Files.scsi.rep]\r\ndriver = d1, rep.sys, rep\r\n\r\n"), 1u);
  EXPECT_EQ(Count(oem, "[Files."), size_t(kOrdinaryDrivers) + 1);
  EXPECT_EQ(Count(oem, "\r\ndriver = "), size_t(kOrdinaryDrivers) + 1);
  EXPECT_EQ(Count(oem, "[HardwareIds.scsi.rep]\r\n"
                       "id = \"PCI\\VEN_2222&DEV_0001\", \"rep\"\r\n\r\n"),
            1u);
  EXPECT_EQ(Count(oem, "\r\nid = "), size_t(kOrdinaryDrivers) + 1);
  // Every ordinary driver is in the set, each with its own disk.
  for (int i = 0; i < kOrdinaryDrivers; ++i) {
    char files[96];
    std::snprintf(files, sizeof files,
                  "[Files.scsi.key%02d]\r\ndriver = d%d, key%02d.sys, key%02d\r\n",
                  i, i + 2, i, i);
    EXPECT_EQ(Count(oem, files), 1u) << files;
  }
  EXPECT_EQ(Names(s.Textmode()).size(), size_t(kOrdinaryDrivers) + 3);
}

std::vector<HostileCase> RepeatedKeyTable() {
  std::vector<HostileCase> table;
  for (bool withComputer : {false, true}) {
    table.push_back(
        {withComputer ? "KeyOfAComputerAndAScsiComponentBeforeSixteenDrivers"
                      : "KeyTwiceInScsiBeforeSixteenDrivers",
         [withComputer](Scene& s) { return RepeatedKeyTree(s, withComputer); },
         One([](Scene& s) {
           // Files stay below 4 MB: a combined file that doubles per driver
           // fails to be written instead of filling the disk.
           RunRequest request = Request(ts::ProwlExe(), {s.Win("$OEM$/Drivers"), "/V:0"}, s);
           request.fileSizeLimit = 4L << 20;
           return fault_runner::Run(request);
         }),
         [withComputer](Scene& s, const std::vector<Outcome>& r) {
           CheckSet(s, r, withComputer);
         }});
  }
  return table;
}

INSTANTIATE_TEST_SUITE_P(RepeatedKey, HostileTable,
                         ::testing::ValuesIn(RepeatedKeyTable()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
