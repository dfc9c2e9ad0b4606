// Vendor descriptions in double quotes that hold "," or "=": the driver is
// built, and the combined TxtSetup.oem carries the descriptions whole.
#include <algorithm>
#include <sstream>

#include "textmode_fixture.h"

namespace textmode_e2e {
namespace {

TEST_F(TextmodeTest, QuotedCommaAndEqualsKeepTheDriverWhole) {
  Info("SataLink", "Textmode", "txtsetup.oem");
  Text("SataLink/txtsetup.oem",
       "[Disks]\n"
       "d1 = \"Sample SATA Driver Disk, Version 2\", \\satalnk.sys, \\\n"
       "[Defaults]\nscsi = SATA\n"
       "[scsi]\n"
       "SATA = \"Sample SATA Controller (Mode = RAID, AHCI)\"\n"
       "[Files.scsi.SATA]\n"
       "driver = d1, satalnk.sys, satalnk\n"
       "[Config.satalnk]\n"
       "value = \"\", Tag, REG_DWORD, 1\n");
  Bytes("SataLink/satalnk.sys", "sata driver");

  ts::RunResult r = Build({});
  EXPECT_EQ(0, r.exitCode);
  EXPECT_EQ("\nBuilding textmode drivers " + TM() +
                "\n"
                "\nProcessing textmode driver " +
                D("SataLink\\txtsetup.oem") +
                "\n\n"
                "Copying  " +
                D("SataLink\\satalnk.sys") + " -> " + TM("satalnk.sys") +
                "\n"
                "Merging  " +
                D("SataLink\\txtsetup.oem") + " -> " + TM("TxtSetup.oem") +
                "\n"
                "\nTextmode drivers complete " +
                TM() + "\n" + EndLine(),
            BuildOutput(r.out));
  const std::string oem =
      OemHeader() + OemBlock("Section:  Disks") +
      "[Disks]\nd1 = \"Sample SATA Driver Disk, Version 2\", \\satalnk.sys, "
      "\\\n" +
      OemBlock("Section:  Defaults") + "[Defaults]\nscsi = SATA\n" +
      OemBlock("Section:  scsi") +
      "[scsi]\nSATA = \"Sample SATA Controller (Mode = RAID, AHCI)\"\n" +
      OemBlock("\"Sample SATA Controller (Mode = RAID, AHCI)\"") +
      "[Files.scsi.SATA]\ndriver = d1, satalnk.sys, satalnk\n"
      "\n\n[Config.satalnk]\nvalue = \"\", Tag, REG_DWORD, 1\n"
      "\n";
  const std::map<std::string, std::string> expected{
      {"DrvInfo.ini", ts::Crlf(InfoBanner() + "\n[Main]\nDrivers = SataLink\n" +
                               InfoDriver("SataLink", "SATA"))},
      {"TxtSetup.oem", ts::Crlf(oem)},
      {"satalnk.sys", "sata driver"},
  };
  EXPECT_EQ(expected, Target());

  // Every line of the combined file has balanced quotes.
  std::istringstream lines(
      ts::Lf(ts::ReadFile(dir / "$OEM$/textmode/TxtSetup.oem")));
  for (std::string line; std::getline(lines, line);)
    EXPECT_EQ(0, std::count(line.begin(), line.end(), '"') % 2) << line;
}

}  // namespace
}  // namespace textmode_e2e
