// Rows of the hostile table: memory that runs out in the middle of a
// combine or of a textmode build that fills in an answer file. Wherever an
// allocation fails, the run ends with the memory report and exit code 1;
// the combined file and the answer file are then as they were (or, when
// the last allocations fail after the file was written, complete), and no
// temporary file is left in the textmode directory.
#include <gtest/gtest.h>

#ifndef _WIN32

#include "hostile_scene.h"

namespace {

using namespace hostile;

const std::string kOldCombined = "[Main]\r\nDrivers = Old\r\n";
const std::string kOldAnswer =
    "[Unattended]\r\nOemPreinstall = No\r\n\r\n[MassStorageDrivers]\r\n"
    "\"Floppy\" = \"RETAIL\"\r\n\r\n[OEMBootFiles]\r\nold.sys\r\n";

bool HasMemoryReport(const Outcome& r) { return Has(r.err, "Memory Allocation Error"); }

// Sections of the runs' own reports, appended to standard output: what a
// run left behind.
std::string Left(const std::string& what, const std::string& text) {
  return "\n<" + what + ">" + text + "</" + what + ">";
}
std::string LeftPart(const Outcome& r, const std::string& what) {
  const std::string open = "\n<" + what + ">", close = "</" + what + ">";
  size_t from = r.out.find(open);
  if (from == std::string::npos) return "";
  from += open.size();
  return r.out.substr(from, r.out.find(close, from) - from);
}

std::vector<HostileCase> MemoryRows() {
  std::vector<HostileCase> table;

  // A combine of two drivers in which each allocation fails in turn. An
  // allocation that fails while a driver's information file is read used
  // to be reported and passed over: the run ended with exit code 0 and a
  // combined file in which that driver's values were blank.
  table.push_back(
      {"CombineOutOfMemoryEndsTheRunAndKeepsTheOldFile",
       [](Scene& s) {
         RaidDriver(s);
         ts::WriteFile(s.Drivers("Net/DrvInfo.ini"),
                       "[Driver Information]\r\nInstallation Mode = PnP\r\n"
                       "Path =\r\nSupported Systems = All\r\n");
         ts::WriteFile(s.W("All.ini"), kOldCombined);
         return true;
       },
       [](Scene& s) {
         const Strings args{s.Win("$OEM$/Drivers"), "/O:All.ini", "/V:1"};
         auto reset = [&s] { ts::WriteFile(s.W("All.ini"), kOldCombined); };
         const long n = CountOf(PROWL32FAULT_EXE, s, args, "alloc=", reset);
         EXPECT_GT(n, 0);
         std::vector<Outcome> runs;
         for (long i = 1; i <= n; ++i) {
           reset();
           Outcome r = WithFault(PROWL32FAULT_EXE, s, args, "alloc:" + std::to_string(i));
           r.out += Left("file", ts::Lf(ts::ReadFile(s.W("All.ini"))));
           r.out += Left("names", std::to_string(Names(s.work).size()));
           runs.push_back(r);
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         // The combined file complete: both drivers with their values.
         auto complete = [](const std::string& file) {
           return Has(file, "Drivers = Net,Raid\n") &&
                  Has(file, "[Net]\nInstallation Mode = PnP\n") &&
                  Has(file, "[Raid]\nInstallation Mode = Textmode\nPath = TXTSETUP.OEM\n");
         };
         for (const Outcome& r : runs) {
           const std::string file = LeftPart(r, "file");
           EXPECT_EQ(LeftPart(r, "names"), "2") << "a file left behind";
           EXPECT_TRUE(HasMemoryReport(r)) << r.err;
           EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
           // The last allocations are made after the file was written.
           EXPECT_TRUE(file == ts::Lf(kOldCombined) || complete(file)) << file;
         }
         EXPECT_FALSE(runs.empty());
       }});

  // A textmode build of two drivers that fills in an answer file, with
  // every ninth allocation failing once, and for good. A failure while an
  // information file was read used to leave the run to go on without a
  // driver (exit code 0, the driver missing from the set and the answer
  // file); one that stayed made the way out fail to delete TxtSetup.$$$.
  table.push_back(
      {"TextmodeBuildOutOfMemoryEndsTheRunAndKeepsTheAnswerFile",
       [](Scene& s) {
         RaidDriver(s, "Alpha");
         ManyIdDriver(s, "Beta", "beta", 0x2000, 3);
         ts::WriteFile(s.W("WINNT.SIF"), kOldAnswer);
         return true;
       },
       [](Scene& s) {
         const Strings args{s.Win("$OEM$/Drivers"), "/T", "/A:WINNT.SIF", "/V:1"};
         auto reset = [&s] { ts::WriteFile(s.W("WINNT.SIF"), kOldAnswer); };
         const long n = CountOf(PROWL32FAULT_EXE, s, args, "alloc=", reset);
         EXPECT_GT(n, 0);
         std::vector<Outcome> runs;
         for (long i = 1; i <= n; i += 9) {
           for (const char* persistent : {"", "+"}) {
             reset();
             Outcome r = WithFault(PROWL32FAULT_EXE, s, args,
                                   "alloc:" + std::to_string(i) + persistent);
             r.out += Left("answer", ts::Lf(ts::ReadFile(s.W("WINNT.SIF"))));
             std::string names;
             for (const std::string& name : Names(s.Textmode())) names += name + ",";
             r.out += Left("set", names);
             const std::string info = ts::Lf(ts::ReadFile(s.Textmode("DrvInfo.ini")));
             const std::string oem = ts::ReadFile(s.Textmode("TxtSetup.oem"));
             std::string merged, listed;
             for (const char* d : {"Alpha", "Beta"}) {
               if (Has(info, std::string("\n[") + d + "]\n")) listed += d;
               if (Has(oem, std::string(d) == "Alpha" ? "[Files.scsi.raid]"
                                                      : "[Files.scsi.beta]"))
                 merged += d;
             }
             r.out += Left("merged", merged) + Left("listed", listed);
             r.out += Left("info", info.empty() ? "no" : "yes");
             runs.push_back(r);
           }
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         for (const Outcome& r : runs) {
           const std::string answer = LeftPart(r, "answer");
           const std::string set = LeftPart(r, "set");
           EXPECT_FALSE(Has(set, "TxtSetup.$$$") || Has(set, ".~pw")) << set;
           // The set's two files name the same drivers, when both are there.
           if (LeftPart(r, "info") == "yes") {
             EXPECT_EQ(LeftPart(r, "merged"), LeftPart(r, "listed")) << r.out;
           }
           EXPECT_TRUE(HasMemoryReport(r)) << r.err;
           EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
           // Memory runs out before the answer file is written, or after.
           EXPECT_TRUE(answer == ts::Lf(kOldAnswer) ||
                       (Has(answer, "\"Raid Controller\" = \"OEM\"\n\"beta\" = \"OEM\"\n") &&
                        LeftPart(r, "merged") == "AlphaBeta"))
               << answer;
         }
         EXPECT_FALSE(runs.empty());
       }});
  return table;
}

INSTANTIATE_TEST_SUITE_P(MemoryRows, HostileTable, ::testing::ValuesIn(MemoryRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
