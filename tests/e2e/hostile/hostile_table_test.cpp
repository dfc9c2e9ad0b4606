// Hostile trees and failing disks, as one table run through the built
// programs: the rows of this file, and those the other files of this folder
// add with INSTANTIATE_TEST_SUITE_P on hostile::HostileTable. Every case
// works in a scratch directory ("work") beside a sentinel directory; the sentinel's listing and contents are compared
// before and after each run. A case fails on any change there, on a hang
// (each run has a time bound), on a crash and on a sanitizer report, and
// then on its own check.
#include <gtest/gtest.h>

// The runs fork, limit resources, make FIFOs and device nodes and swap
// directories for links: POSIX only. The names with commas also run on
// Windows, in the prowl suite.
#ifndef _WIN32

#include "hostile_scene.h"

namespace {

using namespace hostile;

std::vector<HostileCase> Table() {
  std::vector<HostileCase> table;
  auto one = [](std::function<Outcome(Scene&)> run) {
    return [run](Scene& s) { return std::vector<Outcome>{run(s)}; };
  };
  const Strings kTextmodeSet{"DrvInfo.ini", "TxtSetup.oem", "raid.sys"};

  // -- names that stand for other paths in the textmode directory --
  table.push_back(
      {"BackslashNameInTextmodeIsRemovedAsItself",
       [](Scene& s) {
         RaidDriver(s);
         ts::WriteFile(s.Textmode("..\\..\\..\\sentinel"), "");
         ts::WriteFile(s.Textmode("..\\sentinel"), "");
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
       }});
  table.push_back(
      {"DotDotCommaDirectoryInTextmodeIsRemovedAsItself",
       [](Scene& s) {
         RaidDriver(s);
         ts::WriteFile(s.Textmode("..,x/inner.sys"), "old");
         ts::WriteFile(s.W("$OEM$/cmdlines.txt"), "[Commands]\r\n");
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
         // The rest of $OEM$, the driver tree included, is still there.
         EXPECT_EQ(ts::ReadFile(s.W("$OEM$/cmdlines.txt")), "[Commands]\r\n");
         EXPECT_EQ(Names(s.Drivers("Raid")),
                   (Strings{"DrvInfo.ini", "TXTSETUP.OEM", "raid.sys"}));
       }});
  table.push_back(
      {"EmptyCommaPiecesInTextmodeNames",
       [](Scene& s) {
         RaidDriver(s);
         for (const char* name : {",x", "x,", "a,,b", ","})
           ts::WriteFile(s.Textmode(std::string(name) + "/f.sys"), "old");
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
       }});
  table.push_back(
      {"TextmodeDirectoryThatIsALinkOutside",
       [](Scene& s) {
         RaidDriver(s);
         fs::create_directory_symlink(s.sentinel + "/sub", s.Textmode());
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         // The link is removed itself and a directory of its own is built.
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_FALSE(fs::is_symlink(s.Textmode()));
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
       }});
  table.push_back(
      {"SubdirectorySwappedForALinkDuringTheRemoval",
       [](Scene& s) {
         RaidDriver(s);
         for (int i = 0; i < 2000; ++i)
           ts::WriteFile(s.sentinel + "/many/f" + std::to_string(i), "keep");
         return true;
       },
       [](Scene& s) {
         // Repeated, each time with a process that swaps textmode\sub for
         // a link to the sentinel once the removal has begun to empty it
         // (each round a little later), until two swaps came in the middle
         // of a removal: a busy machine may let the swapper miss rounds.
         std::vector<Outcome> runs;
         int midways = 0;
         for (int run = 0; run < 40 && (run < 8 || midways < 2); ++run) {
           for (int i = 0; i < 2000; ++i)
             ts::WriteFile(s.Textmode("sub/f" + std::to_string(i)), "old");
           const std::string sub = s.Textmode("sub");
           const std::string target = s.sentinel + "/many";
           pid_t swapper = fork();
           if (swapper == 0) {
             const size_t threshold = size_t(2000 - 1 - (run % 8) * 150);
             for (;;) {
               size_t left = 0;
               if (DIR* d = opendir(sub.c_str())) {
                 while (readdir(d) != nullptr) ++left;
                 closedir(d);
               }
               if (left >= 3 && left - 2 <= threshold) break;  // "." and ".."
             }
             std::string away = sub + "-moved";
             if (rename(sub.c_str(), away.c_str()) == 0)
               (void)!symlink(target.c_str(), sub.c_str());
             _exit(0);
           }
           runs.push_back(Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:0"}));
           kill(swapper, SIGKILL);
           waitpid(swapper, nullptr, 0);
           runs.back().out += ts::Exists(s.Textmode("TxtSetup.oem")) ? "<set>" : "";
           // A link the swapper made after the run is not the program's;
           // the next round must not write through it.
           if (fs::is_symlink(sub)) fs::remove(sub);
           // A directory moved away after the removal began has fewer files
           // left than it had: then the swap came in the middle of it.
           bool midway = false;
           for (const std::string& name : Names(s.Textmode())) {
             if (name.rfind("sub-moved", 0) != 0) continue;
             midway = midway || Names(s.Textmode(name)).size() < 2000;
             fs::remove_all(s.Textmode(name));
           }
           runs.back().out += midway ? "<midway>" : "";
           midways += midway ? 1 : 0;
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         int midway = 0;
         for (const Outcome& r : runs) {
           // What the swap put in the way (the link and the moved directory)
           // keeps the old set's directory: then the build stops with 2 and
           // writes no set.
           EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.exitCode;
           EXPECT_EQ(Has(r.out, "<set>"), r.exitCode == 0) << r.out;
           midway += Has(r.out, "<midway>");
         }
         // The race was run, not missed: at least one swap came while the
         // subdirectory was being emptied.
         EXPECT_GT(midway, 0);
       }});

  // -- names in the driver root that stand for other paths --
  table.push_back(
      {"BackslashNameInDriverRootIsNoDriver",
       [](Scene& s) {
         ts::MakeDirs(s.Drivers("..\\..\\..\\sentinel"));
         ts::WriteFile(s.Drivers("Net/netcard.inf"), "[Version]\r\n");
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_EQ(InfoFiles(s.work), (Strings{"$OEM$/Drivers/Net/DrvInfo.ini"}));
       }});
  table.push_back(
      {"DotDotCommaDirectoryInDriverRootIsNoDriver",
       [](Scene& s) {
         ts::MakeDirs(s.Drivers("..,a"));
         RaidDriver(s);
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:1"}); }),
       [](Scene& s, const std::vector<Outcome>& r) {
         // The piece "a" names a driver that is not there: its DrvInfo.ini
         // cannot be written (3); ".." names none at all.
         EXPECT_EQ(r[0].exitCode, 3);
         EXPECT_TRUE(Has(r[0].out, "Unable to create the driver information file " +
                                       s.Win("$OEM$/Drivers") + "\\a\\DrvInfo.ini\n"));
         EXPECT_EQ(InfoFiles(s.work), (Strings{"$OEM$/Drivers/Raid/DrvInfo.ini",
                                               "$OEM$/textmode/DrvInfo.ini"}));
       }});
  table.push_back(
      {"NewlineInADirectoryNameInsideADriver",
       [](Scene& s) {
         ts::WriteFile(s.Drivers("Raid/W2K\nX/TXTSETUP.OEM"), kRaidOem);
         ts::WriteFile(s.Drivers("Raid/W2K\nX/raid.sys"), "raid driver");
         ts::WriteFile(s.Drivers("Raid/oemsetup.inf"), "[Version]\r\n");
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/V:0"}); }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         // The directory Windows could not hold is not seen: the driver is
         // a PnP driver, and its file has no line without "=".
         std::string info = ts::Lf(ts::ReadFile(s.Drivers("Raid/DrvInfo.ini")));
         EXPECT_TRUE(Has(info, "\nInstallation Mode = PnP\nPath =\n")) << info;
         for (const std::string& line : Lines(info))
           EXPECT_TRUE(line.empty() || line[0] == ';' || line[0] == '[' || Has(line, "="))
               << line;
       }});

  // -- read errors and allocation failures --
  // The file's one read: its block of bytes, and the read that finds the end.
  for (int read : {1, 2}) {
    table.push_back(
        {"QuilletReadError" + std::to_string(read),
         [](Scene& s) {
           ts::WriteFile(s.W("x.ini"), kIni);
           return true;
         },
         one([read](Scene& s) {
           return WithFault(QUILLET32FAULT_EXE, s, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"},
                            "read:" + std::to_string(read));
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error reading file:  x.ini\n");
           EXPECT_EQ(ts::ReadFile(s.W("x.ini")), kIni);
           EXPECT_EQ(Names(s.work), Strings{"x.ini"});
         }});
  }
  table.push_back(
      {"QuilletReadErrorInReadMode",
       [](Scene& s) {
         ts::WriteFile(s.W("x.ini"), kIni);
         return true;
       },
       one([](Scene& s) {
         return WithFault(QUILLET32FAULT_EXE, s, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"},
                          "read:1");
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 2);
         EXPECT_EQ(r[0].out, "Error reading file:  x.ini\n");
         // The batch file has its header and no Set line.
         std::string batch = ts::ReadFile(s.W("QuilletSet.bat"));
         EXPECT_TRUE(Has(batch, "rem //  Generated by Quillet version 1.03\r\n")) << batch;
         EXPECT_FALSE(Has(batch, "Set ")) << batch;
       }});
  table.push_back(
      {"QuilletAllocationFailureAtEveryPoint",
       [](Scene& s) {
         ts::WriteFile(s.W("x.ini"), kIni);
         return true;
       },
       [](Scene& s) {
         const Strings args{"x.ini", "/S:Boot", "/I:Timeout", "/V:45"};
         auto reset = [&s] { ts::WriteFile(s.W("x.ini"), kIni); };
         const long n = CountOf(QUILLET32FAULT_EXE, s, args, "alloc=", reset);
         EXPECT_GT(n, 0);
         std::vector<Outcome> runs;
         for (long i = 1; i <= n; ++i) {
           reset();
           runs.push_back(WithFault(QUILLET32FAULT_EXE, s, args, "alloc:" + std::to_string(i)));
           // What the run left: the old file or the new one, never a part.
           runs.back().out += "\n<file>" + ts::ReadFile(s.W("x.ini"));
           runs.back().out += "\n<names>" + std::to_string(Names(s.work).size());
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         const std::string newIni =
             "[Boot]\r\nTimeout = 45\r\nA = 1\r\n\r\n[Other]\r\nB = 2\r\nC = 3\r\n";
         int failed = 0;
         for (const Outcome& r : runs) {
           if (r.exitCode == 0) {
             EXPECT_TRUE(Has(r.out, "<file>" + newIni + "\n")) << r.out;
           } else {
             ++failed;
             EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
             EXPECT_TRUE(Has(r.err, "Memory Allocation Error")) << r.err;
             EXPECT_TRUE(Has(r.out, "<file>" + kIni + "\n")) << r.out;
           }
           EXPECT_TRUE(Has(r.out, "<names>1")) << r.out;  // no temporary file
         }
         EXPECT_GT(failed, 0);
       }});
  table.push_back(
      {"QuilletOutOfMemoryOnAHugeFile",
       [](Scene& s) {
         if (kSanitized) return false;  // the sanitizers need their own memory
         // One line of 120 MB: the line is held whole, whichever way the
         // file is read.
         std::string line = "Item = a value that fills the line; ";
         std::string block;
         while (block.size() < (1 << 20)) block += line;
         FILE* f = std::fopen(s.W("x.ini").c_str(), "wb");
         std::fputs("[Boot]\r\n", f);
         for (int i = 0; i < 120; ++i) std::fwrite(block.data(), 1, block.size(), f);
         std::fclose(f);
         return true;
       },
       one([](Scene& s) {
         RunRequest request = Request(ts::QuilletExe(), {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"}, s);
         request.addressSpaceLimit = 200L << 20;
         return fault_runner::Run(request);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 1) << r[0].err;
         EXPECT_TRUE(Has(r[0].err, "Memory Allocation Error")) << r[0].err;
         EXPECT_EQ(Names(s.work), Strings{"x.ini"});
         EXPECT_EQ(fs::file_size(s.W("x.ini")) % 36, 8u);  // untouched
       }});
  table.push_back(
      {"ReadErrorsOfATwoDriverBuildKeepTheSetConsistent",
       [](Scene& s) {
         RaidDriver(s, "Alpha");
         ManyIdDriver(s, "Beta", "beta", 0x2000, 3);
         return true;
       },
       [](Scene& s) {
         const Strings args{s.Win("$OEM$/Drivers"), "/T", "/V:1"};
         const long n = CountOf(PROWL32FAULT_EXE, s, args, "read=", [] {});
         EXPECT_GT(n, 0);
         std::vector<Outcome> runs;
         for (long i = 1; i <= n; ++i) {
           runs.push_back(WithFault(PROWL32FAULT_EXE, s, args, "read:" + std::to_string(i)));
           std::string info = ts::Lf(ts::ReadFile(s.Textmode("DrvInfo.ini")));
           std::string oem = ts::ReadFile(s.Textmode("TxtSetup.oem"));
           // Each driver is in both files or in neither.
           for (const char* d : {"Alpha", "Beta"}) {
             const bool listed = Has(info, std::string("\n[") + d + "]\n");
             const bool merged = Has(oem, std::string(d) == "Alpha" ? "[Files.scsi.raid]"
                                                                     : "[Files.scsi.beta]");
             EXPECT_EQ(listed, merged) << "read " << i << " " << d << "\n" << info << oem;
           }
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         int reported = 0;
         for (const Outcome& r : runs) {
           EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 2) << r.out;
           if (Has(r.out, "Error   Unable to read file: ")) ++reported;
         }
         EXPECT_GT(reported, 0);
       }});
  table.push_back(
      {"UnreadableInformationFileOfAnOldSet",
       [](Scene& s) {
         // A read-only file keeps the old set's directory and its
         // information file; a read fault would make that file unreadable,
         // but the build stops at the old set that stays, before it reads
         // anything of it.
         RaidDriver(s);
         ts::WriteFile(s.Textmode("DrvInfo.ini"), "[Main]\r\nDrivers = Old\r\n");
         ts::WriteFile(s.Textmode("old.sys"), "old");
         fs::permissions(s.Textmode("DrvInfo.ini"), fs::perms(0444));
         fs::permissions(s.Textmode("old.sys"), fs::perms(0444));
         return true;
       },
       [](Scene& s) {
         const Strings args{s.Win("$OEM$/Drivers"), "/T", "/V:1"};
         const long n = CountOf(PROWL32FAULT_EXE, s, args, "read=", [] {});
         std::vector<Outcome> runs;
         // Run 0 without a fault, then one run for each read.
         for (long i = 0; i <= n; ++i) {
           Outcome r = i == 0 ? fault_runner::Run(Request(PROWL32FAULT_EXE, args, s))
                              : WithFault(PROWL32FAULT_EXE, s, args,
                                          "read:" + std::to_string(i));
           r.out += "<set>";
           for (const std::string& name : Names(s.Textmode())) r.out += name + ",";
           runs.push_back(r);
         }
         return runs;
       },
       [](Scene& s, const std::vector<Outcome>& runs) {
         ASSERT_FALSE(runs.empty());
         for (const Outcome& r : runs) {
           EXPECT_EQ(r.exitCode, 2);
           EXPECT_TRUE(Has(r.out, "Error   Unable to remove directory: " +
                                      s.Win("$OEM$/textmode") + "\n\n"))
               << r.out;
           EXPECT_FALSE(Has(r.out, "Unable to read file")) << r.out;
           // No driver was taken into the set: it is as the removal left it.
           EXPECT_TRUE(Has(r.out, "<set>DrvInfo.ini,old.sys,")) << r.out;
         }
         EXPECT_EQ(ts::ReadFile(s.Textmode("DrvInfo.ini")), "[Main]\r\nDrivers = Old\r\n");
       }});
  // Data after a Ctrl-Z, and NUL bytes after it.
  for (const auto& [what, bytes] :
       std::map<std::string, std::string>{
           {"SectionAfterCtrlZ", "[A]\r\nk = 1\r\n\x1a[B]\r\nm = 2\r\n"},
           {"NulAfterCtrlZ", std::string("[Boot]\r\nA = 1\r\n\x1a\0", 17)}}) {
    const std::string content = bytes;
    table.push_back(
        {"QuilletRefuses" + what,
         [content](Scene& s) {
           ts::WriteFile(s.W("x.ini"), content);
           return true;
         },
         one([](Scene& s) { return Quillet(s, {"x.ini", "/S:A", "/I:k", "/V:2"}); }),
         [content](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error:  file is not a text INI file:  x.ini\n");
           EXPECT_EQ(ts::ReadFile(s.W("x.ini")), content);
         }});
  }

  // -- special files where the programs read, copy or write a file --
  for (Special kind : {Special::kFifo, Special::kDevice}) {
    const std::string k = SpecialName(kind);
    table.push_back(
        {k + "AsDrvInfoInTheScan",
         [kind](Scene& s) {
           ts::WriteFile(s.Drivers("Net/setup.exe"), "MZ");
           return MakeSpecial(s.Drivers("Net/DrvInfo.ini"), kind);
         },
         one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/S", "/V:1"}); }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 3);
           EXPECT_TRUE(Has(r[0].out, "Unable to create the driver information file " +
                                         s.Win("$OEM$/Drivers") + "\\Net\\DrvInfo.ini\n"));
           EXPECT_TRUE(IsSpecial(s.Drivers("Net/DrvInfo.ini")));
         }});
    table.push_back(
        {k + "AsDrvInfoInTheCombine",
         [kind](Scene& s) {
           ts::WriteFile(s.Drivers("Alpha/DrvInfo.ini"), TextmodeInfo());
           ts::WriteFile(s.W("all.ini"), "[Main]\r\nDrivers = Old\r\n");
           return MakeSpecial(s.Drivers("Net/DrvInfo.ini"), kind);
         },
         one([](Scene& s) {
           return Prowl(s, {s.Win("$OEM$/Drivers"), "/O:all.ini", "/V:1"});
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_TRUE(Has(r[0].out, "Error   Unable to read file: " + s.Win("$OEM$/Drivers") +
                                         "\\Net\\DrvInfo.ini\n\n"));
           EXPECT_EQ(ts::ReadFile(s.W("all.ini")), "[Main]\r\nDrivers = Old\r\n");
         }});
    table.push_back(
        {k + "AsDrvInfoInTheBuild",
         [kind](Scene& s) {
           RaidDriver(s, "Alpha");
           return MakeSpecial(s.Drivers("Beta/DrvInfo.ini"), kind);
         },
         one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:1"}); }),
         [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_TRUE(Has(r[0].out, "Error   Unable to read file: " + s.Win("$OEM$/Drivers") +
                                         "\\Beta\\DrvInfo.ini\n\n"));
           EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
         }});
    table.push_back(
        {k + "AsTxtSetupOem",
         [kind](Scene& s) {
           ts::WriteFile(s.Drivers("Raid/raid.sys"), "raid driver");
           return MakeSpecial(s.Drivers("Raid/TXTSETUP.OEM"), kind);
         },
         [](Scene& s) {
           // The scan gives the driver no DrvInfo.ini; a build with one
           // takes nothing of it.
           std::vector<Outcome> runs{Prowl(s, {s.Win("$OEM$/Drivers"), "/S", "/V:1"})};
           runs.back().out += "<info>" + std::to_string(ts::Exists(s.Drivers("Raid/DrvInfo.ini")));
           ts::WriteFile(s.Drivers("Raid/DrvInfo.ini"), TextmodeInfo());
           runs.push_back(Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:1"}));
           return runs;
         },
         [](Scene& s, const std::vector<Outcome>& r) {
           const std::string message =
               "Error   Unable to read file: " + s.Win("$OEM$/Drivers") + "\\Raid\\TXTSETUP.OEM\n\n";
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_TRUE(Has(r[0].out, message + "Driver Scan Complete\n")) << r[0].out;
           EXPECT_TRUE(Has(r[0].out, "<info>0"));
           EXPECT_EQ(r[1].exitCode, 2);
           EXPECT_TRUE(Has(r[1].out, message)) << r[1].out;
           EXPECT_TRUE(Names(s.Textmode()).empty());  // nothing was merged
         }});
    table.push_back(
        {k + "AsDriverFileToCopy",
         [kind](Scene& s) {
           RaidDriver(s);
           return MakeSpecial(s.Drivers("Raid/raid.sys"), kind);
         },
         one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:1"}); }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_TRUE(Has(r[0].out, "Error   Unable to copy file: " + s.Win("$OEM$/Drivers") +
                                         "\\Raid\\raid.sys\n\n"));
           EXPECT_FALSE(ts::Exists(s.Textmode("raid.sys")));
         }});
    table.push_back(
        {k + "AsCombinedFile",
         [kind](Scene& s) {
           ts::WriteFile(s.Drivers("Alpha/DrvInfo.ini"), TextmodeInfo());
           return MakeSpecial(s.W("all.ini"), kind);
         },
         one([](Scene& s) {
           return Prowl(s, {s.Win("$OEM$/Drivers"), "/O:all.ini", "/V:1"});
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_TRUE(Has(r[0].out, "Error   Unable to write file: all.ini\n\n")) << r[0].out;
           EXPECT_TRUE(IsSpecial(s.W("all.ini")));
         }});
    table.push_back(
        {k + "AsQuilletBatchFile",
         [kind](Scene& s) {
           ts::WriteFile(s.W("x.ini"), kIni);
           return MakeSpecial(s.W("set.bat"), kind);
         },
         one([](Scene& s) {
           return Quillet(s, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T", "/B:set.bat"});
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error opening file:  " + s.Win("set.bat") + "\n");
           EXPECT_TRUE(IsSpecial(s.W("set.bat")));
         }});
    table.push_back(
        {k + "AsQuilletIniInWriteMode",
         [kind](Scene& s) { return MakeSpecial(s.W("x.ini"), kind); },
         one([](Scene& s) { return Quillet(s, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"}); }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error reading file:  x.ini\n");
           EXPECT_TRUE(IsSpecial(s.W("x.ini")));  // not replaced by a file
           EXPECT_EQ(Names(s.work), Strings{"x.ini"});
         }});
    table.push_back(
        {k + "AsQuilletIniInReadMode",
         [kind](Scene& s) { return MakeSpecial(s.W("x.ini"), kind); },
         one([](Scene& s) { return Quillet(s, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"}); }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error reading file:  x.ini\n");
           EXPECT_TRUE(IsSpecial(s.W("x.ini")));
           EXPECT_FALSE(Has(ts::ReadFile(s.W("QuilletSet.bat")), "Set "));
         }});
  }

  // -- trees that cost too much to walk or check --
  table.push_back(
      {"ThirtyLevelChainOfDoubleLinks",
       [](Scene& s) {
         // Each level holds two links to the next one.
         ts::WriteFile(s.Drivers("Chain/setup.exe"), "MZ");
         for (int i = 1; i <= 30; ++i) {
           const std::string level = s.Drivers("Chain/store/L" + std::to_string(i));
           ts::WriteFile(level + "/readme.txt", "level");
           const std::string from =
               i == 1 ? s.Drivers("Chain") : s.Drivers("Chain/store/L" + std::to_string(i - 1));
           fs::create_directory_symlink(level, from + "/a");
           fs::create_directory_symlink(level, from + "/b");
         }
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/S", "/V:4"}); }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_TRUE(ts::Exists(s.Drivers("Chain/DrvInfo.ini")));
         // Each level's file is examined once.
         size_t examined = 0;
         for (size_t at = r[0].out.find("readme.txt"); at != std::string::npos;
              at = r[0].out.find("readme.txt", at + 1))
           ++examined;
         EXPECT_EQ(examined, 30u);
       }});
  table.push_back(
      {"TwoDriversWithEightThousandIdsEach",
       [](Scene& s) {
         ManyIdDriver(s, "Alpha", "alpha", 0x1000, 8000);
         ManyIdDriver(s, "Beta", "beta", 0x3000, 8000);
         return true;
       },
       one([](Scene& s) { return Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:0"}); }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_TRUE(Has(ts::Lf(ts::ReadFile(s.Textmode("DrvInfo.ini"))),
                         "\nDrivers = Alpha,Beta\n"));
       }});

  // -- paths on the command line --
  table.push_back(
      {"TextmodePathTooLong",
       [](Scene& s) {
         RaidDriver(s);
         return true;
       },
       one([](Scene& s) {
         return Prowl(s, {s.Win("$OEM$/Drivers"), "/T:" + std::string(300, 't')});
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 4);
         EXPECT_TRUE(Has(r[0].out, "\nDirectory Path Not Found\n")) << r[0].out;
         EXPECT_EQ(Names(s.W("$OEM$")), Strings{"Drivers"});
       }});
  for (bool textmodeOnly : {false, true}) {
    table.push_back(
        {textmodeOnly ? "MistypedDriverPathWithT" : "MistypedDriverPath",
         [](Scene& s) {
           RaidDriver(s);
           ts::WriteFile(s.Textmode("TxtSetup.oem"), "the set that is there");
           return true;
         },
         one([textmodeOnly](Scene& s) {
           Strings args{s.Win("$OEM$/Drivr"), "/V:1"};
           if (textmodeOnly) args.push_back("/T");
           return Prowl(s, args);
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 5);
           EXPECT_TRUE(Has(r[0].out, "\nNo drivers found in " + s.Win("$OEM$/Drivr") + "\n"));
           EXPECT_EQ(Names(s.Textmode()), Strings{"TxtSetup.oem"});
           EXPECT_EQ(ts::ReadFile(s.Textmode("TxtSetup.oem")), "the set that is there");
         }});
  }
  return table;
}

TEST_P(HostileTable, NothingOutsideTheTargetChangesAndNothingHangsOrCrashes) {
  const HostileCase& c = GetParam();
  Scene scene;
  if (!c.setup(scene)) GTEST_SKIP() << "cannot be set up on this machine";
  const auto sentinel = Snapshot(scene.sentinel);
  const std::vector<Outcome> runs = c.command(scene);
  ASSERT_FALSE(runs.empty());
  for (const Outcome& r : runs) {
    EXPECT_FALSE(r.timedOut);
    EXPECT_LT(r.exitCode, 128) << "ended by a signal\n" << r.err;
    EXPECT_FALSE(Has(r.err, "Sanitizer") || Has(r.err, "runtime error")) << r.err;
  }
  EXPECT_EQ(Snapshot(scene.sentinel), sentinel);
  c.check(scene, runs);
}

INSTANTIATE_TEST_SUITE_P(Rows, HostileTable, ::testing::ValuesIn(Table()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#else

TEST(HostileTable, NeedsPosixProcessControl) {
  GTEST_SKIP() << "needs POSIX processes, FIFOs, device nodes and links";
}

#endif  // _WIN32
