// Outputs that name an input: a mistyped /A:, /O: or /B: that would write
// over a file the run reads (a driver's DrvInfo.ini or txtsetup.oem, the INI
// file read into a batch file) or into the textmode directory, which the
// next build deletes. Each such command line is a usage error: the usage
// text, exit code 1, and the tree exactly as the row made it.
#include <gtest/gtest.h>

#ifndef _WIN32

#include "../prowl/scan_fixture.h"
#include "../quillet/QuilletExpect.h"
#include "hostile_scene.h"

namespace {

using namespace hostile;

// A driver tree with a textmode set from an earlier build and an answer
// file in it, the case every row starts from.
void BuiltTree(Scene& s) {
  RaidDriver(s);
  ts::WriteFile(s.Textmode("TxtSetup.oem"), "the set that is there");
  ts::WriteFile(s.Textmode("DrvInfo.ini"), "[Main]\r\nDrivers = Raid\r\n");
  ts::WriteFile(s.Textmode("raid.sys"), "raid driver");
  ts::WriteFile(s.Textmode("winnt.sif"),
                "[Data]\r\nMsDosInitiated = 0\r\n\r\n[Unattended]\r\nOemPreinstall = No\r\n");
  ts::WriteFile(s.W("settings.ini"), kIni);
  ts::WriteFile(s.W("QuilletSet.bat"), kIni);
}

// Every entry of the work tree as BuiltTree makes it, from a scene of its own.
std::map<std::string, std::string> AsBuilt() {
  Scene fresh;
  BuiltTree(fresh);
  return Snapshot(fresh.work);
}

HostileCase Row(const std::string& name, std::function<Outcome(Scene&)> run,
                const std::string& usage) {
  return {name,
          [](Scene& s) {
            BuiltTree(s);
            return true;
          },
          One(std::move(run)),
          [usage](Scene& s, const std::vector<Outcome>& r) {
            EXPECT_EQ(r[0].exitCode, 1);
            EXPECT_EQ(r[0].out, usage);
            EXPECT_EQ(r[0].err, "");
            EXPECT_EQ(Snapshot(s.work), AsBuilt()) << "nothing is written";
          }};
}

std::vector<HostileCase> OutputNamesInputRows() {
  const std::string prowl = scan_fixture::Usage();
  const std::string quillet = quillet_expect::Usage("QUIllet32");
  std::vector<HostileCase> table;
  // Relative, resolved against the working directory as the program does.
  table.push_back(Row(
      "AnswerFileInsideTheTextmodeDirectory",
      [](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/A:$OEM$\\textmode\\winnt.sif"}); },
      prowl));
  table.push_back(Row(
      "AnswerFileNamingATxtsetupOem",
      [](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/A:" + s.Win("$OEM$/Drivers/Raid/TXTSETUP.OEM")}); },
      prowl));
  table.push_back(Row(
      "AnswerFileNamingADriversDrvInfo",
      [](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/A:" + s.Win("$OEM$/Drivers/Raid/DrvInfo.ini")}); },
      prowl));
  // Spelled in other letter cases: the files are the same on Windows.
  table.push_back(Row(
      "CombinedFileNamingADriversDrvInfo",
      [](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/O:" + s.Win("$oem$/DRIVERS/raid/drvinfo.INI")}); },
      prowl));
  table.push_back(Row(
      "CombinedFileInsideTheTextmodeDirectory",
      [](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/O:" + s.Win("$OEM$/TextMode/Drivers.ini")}); },
      prowl));
  table.push_back(Row(
      "BatchFileIsTheIniFile",
      [](Scene& s) { return Quillet(s, {"settings.ini", "/S:Boot", "/I:Timeout", "/E:T", "/B:" + s.Win("SETTINGS.INI")}); },
      quillet));
  table.push_back(Row(
      "DefaultBatchFileIsTheIniFile",
      [](Scene& s) { return Quillet(s, {s.Win("quilletset.bat"), "/S:Boot", "/I:Timeout", "/E:T"}); },
      quillet));
  return table;
}

INSTANTIATE_TEST_SUITE_P(OutputNamesInput, HostileTable, ::testing::ValuesIn(OutputNamesInputRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
