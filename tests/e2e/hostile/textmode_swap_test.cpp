// The textmode directory swapped for a link while the build fills it: the
// build works in the directory it made and checked, so everything it writes
// after the swap still lands there, and nothing reaches the directory the
// link names.
#include <gtest/gtest.h>

#ifndef _WIN32

#include "hostile_scene.h"

namespace {

using namespace hostile;

constexpr int kDrivers = 30;

std::string DriverName(int i) {
  char name[8];
  std::snprintf(name, sizeof name, "D%02d", i);
  return name;
}

// What the set holds once every driver is in it.
Strings FullSet() {
  Strings names{"DrvInfo.ini", "TxtSetup.oem"};
  for (int i = 0; i < kDrivers; ++i) {
    std::string key = DriverName(i);
    key[0] = 'd';
    names.push_back(key + ".sys");
  }
  std::sort(names.begin(), names.end());
  return names;
}

size_t EntriesIn(const std::string& dir) {
  size_t n = 0;
  if (DIR* d = opendir(dir.c_str())) {
    while (readdir(d) != nullptr) ++n;
    closedir(d);
  }
  return n < 2 ? 0 : n - 2;  // "." and ".."
}

bool Holds(const std::string& dir, const std::string& name) {
  struct stat st;
  return lstat((dir + "/" + name).c_str(), &st) == 0;
}

std::vector<HostileCase> SwapRows() {
  std::vector<HostileCase> rows;
  rows.push_back(
      {"TextmodeDirectorySwappedForALinkDuringTheBuild",
       [](Scene& s) {
         for (int i = 0; i < kDrivers; ++i) {
           std::string key = DriverName(i);
           key[0] = 'd';
           ManyIdDriver(s, DriverName(i), key, 0x1000 + i, 1);
         }
         return true;
       },
       [](Scene& s) {
         // Repeated, each time with a process that moves the textmode
         // directory away and puts a link to the sentinel in its place once
         // the build has filled it a little (each round a little further),
         // until two swaps came in the middle of a build: a busy machine
         // may let the swapper miss rounds.
         std::vector<Outcome> runs;
         int midways = 0;
         const std::string textmode = s.Textmode();
         const std::string away = textmode + "-moved";
         const std::string report = s.root / "swap.txt";
         for (int run = 0; run < 40 && (run < 8 || midways < 2); ++run) {
           fs::remove(report);
           pid_t swapper = fork();
           if (swapper == 0) {
             const size_t threshold = size_t(2 + (run % 8) * 4);
             while (!Holds(textmode, "TxtSetup.oem") ||
                    EntriesIn(textmode) < threshold) {
             }
             if (rename(textmode.c_str(), away.c_str()) != 0) _exit(0);
             (void)!symlink(s.sentinel.c_str(), textmode.c_str());
             // The build had merged a driver and not yet written its
             // information file when the directory went: a swap midway.
             const bool midway =
                 Holds(away, "TxtSetup.oem") && !Holds(away, "DrvInfo.ini");
             if (FILE* f = std::fopen(report.c_str(), "w")) {
               std::fputs(midway ? "midway" : "late", f);
               std::fclose(f);
             }
             _exit(0);
           }
           runs.push_back(Prowl(s, {s.Win("$OEM$/Drivers"), "/T", "/V:0"}));
           kill(swapper, SIGKILL);
           waitpid(swapper, nullptr, 0);
           const bool midway = ts::ReadFile(report) == "midway";
           if (midway) {
             // What the build wrote after the swap is in the directory it
             // made: the whole set, and no temporary file.
             runs.back().out += "<midway>";
             if (Names(away) == FullSet()) runs.back().out += "<whole>";
             ++midways;
           }
           // The next round starts without a link or a moved set: a link
           // left here is not the program's, and must not be written
           // through.
           if (fs::is_symlink(textmode)) fs::remove(textmode);
           fs::remove_all(away);
         }
         return runs;
       },
       [](Scene&, const std::vector<Outcome>& runs) {
         int midway = 0;
         for (const Outcome& r : runs) {
           EXPECT_EQ(r.exitCode, 0) << r.out;
           if (!Has(r.out, "<midway>")) continue;
           ++midway;
           EXPECT_TRUE(Has(r.out, "<whole>")) << r.out;
         }
         // The race was run, not missed: swaps came while the set was
         // being built.
         EXPECT_GE(midway, 2);
       }});
  return rows;
}

INSTANTIATE_TEST_SUITE_P(TextmodeSwap, HostileTable,
                         ::testing::ValuesIn(SwapRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
