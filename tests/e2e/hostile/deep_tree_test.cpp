// Rows of the hostile table for trees of great depth: an old textmode set
// holding a chain of thousands of directories is removed whole by a program
// that may hold few files open and has a small stack (1 MB, the stack
// Windows gives a program), or, when part of it cannot be removed, the build
// stops with an error and writes no set among what is left.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>

#include "hostile_scene.h"

namespace {

using namespace hostile;

constexpr long kOpenFiles = 1024;
constexpr long kSmallStack = 1024L * 1024;

// Writes a file name holding bytes into the directory fd.
bool WriteAt(int fd, const char* name, const std::string& bytes, mode_t mode = 0644) {
  const int file = openat(fd, name, O_WRONLY | O_CREAT | O_TRUNC, mode);
  if (file < 0) return false;
  const bool written = write(file, bytes.data(), bytes.size()) == ssize_t(bytes.size());
  return close(file) == 0 && written;
}

// A chain of levels directories named "d" below dir (made if missing); fill
// puts the files of each level into it. Made through descriptors one level
// at a time: the chain's paths are longer than the system resolves.
bool MakeChain(const std::string& dir, int levels,
               const std::function<bool(int fd, int level)>& fill) {
  ts::MakeDirs(dir);
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  for (int level = 1; fd >= 0 && level <= levels; ++level) {
    if (mkdirat(fd, "d", 0755) != 0) break;
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = next;
    if (fd < 0 || !fill(fd, level)) break;
    if (level == levels) return close(fd) == 0;
  }
  if (fd >= 0) close(fd);
  return false;
}

// A chain with a file "f.sys" at every level that is a multiple of 500 and
// a read-only file "ro.sys" at level readOnlyAt (0: none).
bool MakeChain(const std::string& dir, int levels, int readOnlyAt = 0) {
  return MakeChain(dir, levels, [readOnlyAt](int fd, int level) {
    return (level % 500 != 0 || WriteAt(fd, "f.sys", "old")) &&
           (level != readOnlyAt || WriteAt(fd, "ro.sys", "old", 0444));
  });
}

// How deep the chain below dir goes, and the levels that still hold a file
// of the given name.
struct Chain {
  int depth = 0;
  std::vector<int> withFile;
};
Chain Walk(const std::string& dir, const char* file) {
  Chain chain;
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  while (fd >= 0) {
    struct stat st;
    if (chain.depth > 0 && fstatat(fd, file, &st, AT_SYMLINK_NOFOLLOW) == 0)
      chain.withFile.push_back(chain.depth);
    const int next = openat(fd, "d", O_RDONLY | O_DIRECTORY | O_NOFOLLOW);
    close(fd);
    fd = next;
    if (fd >= 0) ++chain.depth;
  }
  return chain;
}

// Removes a chain left below dir, one descriptor at a time, so that the
// scene's own removal (by paths) can take the rest.
void RemoveChain(const std::string& dir) {
  int fd = open(dir.c_str(), O_RDONLY | O_DIRECTORY);
  int depth = 0;
  for (int next; fd >= 0 && (next = openat(fd, "d", O_RDONLY | O_DIRECTORY |
                                                         O_NOFOLLOW)) >= 0;) {
    close(fd);
    fd = next;
    ++depth;
  }
  for (; fd >= 0 && depth > 0; --depth) {
    // Every file of the level.
    if (DIR* listing = fdopendir(dup(fd))) {
      std::vector<std::string> files;
      while (const dirent* e = readdir(listing))
        if (e->d_type != DT_DIR) files.push_back(e->d_name);
      closedir(listing);
      for (const std::string& name : files) unlinkat(fd, name.c_str(), 0);
    }
    const int up = openat(fd, "..", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = up;
    if (fd >= 0) unlinkat(fd, "d", AT_REMOVEDIR);
  }
  if (fd >= 0) close(fd);
}

// The old set of an earlier build, with a chain in it.
bool OldSet(Scene& s, int levels, int readOnlyAt = 0) {
  RaidDriver(s);
  ts::WriteFile(s.Textmode("TxtSetup.oem"), "[Disks]\r\nold = \"Old\", \\old.sys, \\\r\n");
  ts::WriteFile(s.Textmode("DrvInfo.ini"), "[Main]\r\nDrivers = Old\r\n");
  ts::WriteFile(s.Textmode("old.sys"), "old driver");
  return MakeChain(s.Textmode(), levels, readOnlyAt);
}

Outcome Limited(Scene& s, const Strings& args, long openFiles, long stack) {
  RunRequest request = Request(ts::ProwlExe(), args, s);
  request.openFilesLimit = openFiles;
  request.stackLimit = stack;
  request.timeoutSeconds = 120;
  return fault_runner::Run(request);
}

std::vector<HostileCase> DeepTreeTable() {
  const Strings kTextmodeSet{"DrvInfo.ini", "TxtSetup.oem", "raid.sys"};
  std::vector<HostileCase> table;

  // 5,000 levels, more than the 1,024 files the program may hold open.
  table.push_back(
      {"ChainOfFiveThousandLevelsInTheOldSetWithFewFilesAndASmallStack",
       [](Scene& s) { return OldSet(s, 5000); },
       One([](Scene& s) {
         return Limited(s, {s.Win("$OEM$/Drivers"), "/V:1"}, kOpenFiles, kSmallStack);
       }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0) << r[0].out;
         EXPECT_TRUE(Has(r[0].out, "Textmode drivers complete " + s.Win("$OEM$/textmode")));
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
         RemoveChain(s.Textmode());
       }});
  // 6,000 levels on a 1 MB stack, with as many files as the test may
  // hold, every one reported.
  table.push_back(
      {"ChainOfSixThousandLevelsOnASmallStackIsReportedLevelByLevel",
       [](Scene& s) { return OldSet(s, 6000); },
       One([](Scene& s) {
         return Limited(s, {s.Win("$OEM$/Drivers"), "/V:5"}, 0, kSmallStack);
       }),
       [kTextmodeSet](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_EQ(Names(s.Textmode()), kTextmodeSet);
         // Deepest first: the lines of levels 6000, 5999 ... 1, each
         // directory after the file it held, then the files of the set's
         // own directory, then the directory.
         std::string expected;
         std::string chain = s.Win("$OEM$/textmode");
         std::vector<std::string> paths{chain};
         for (int level = 1; level <= 6000; ++level)
           paths.push_back(paths.back() + "\\d");
         for (int level = 6000; level >= 1; --level) {
           if (level % 500 == 0) expected += "Deleting " + paths[level] + "\\f.sys\n";
           expected += "Removing " + paths[level] + "\n\n";
         }
         for (const char* file : {"DrvInfo.ini", "old.sys", "TxtSetup.oem"})
           expected += "Deleting " + chain + "\\" + file + "\n";
         expected += "Removing " + chain + "\n\n";
         const std::string heading = "\nRemoving directory " + chain + "\n";
         const size_t from = r[0].out.find(heading);
         ASSERT_NE(from, std::string::npos) << r[0].out;
         // The lines are long: a difference is shown where it begins.
         const std::string got = r[0].out.substr(from + heading.size());
         const auto diff = std::mismatch(expected.begin(), expected.end(), got.begin(),
                                         got.end());
         const size_t at = size_t(diff.first - expected.begin());
         EXPECT_EQ(at, expected.size())
             << "expected ..." << expected.substr(at < 60 ? 0 : at - 60, 120)
             << "\ngot ..." << got.substr(at < 60 ? 0 : at - 60, 120);
         EXPECT_EQ(got.substr(expected.size(), 18), "\nMaking directory ");
         RemoveChain(s.Textmode());
       }});
  // A read-only file at level 4,000 keeps the directories above it.
  table.push_back(
      {"ReadOnlyFileDeepInTheOldSetStopsTheBuild",
       [](Scene& s) {
         ts::WriteFile(s.W("winnt.sif"), "[MassStorageDrivers]\r\n\"Old\" = \"OEM\"\r\n");
         return OldSet(s, 5000, 4000);
       },
       One([](Scene& s) {
         return Limited(s, {s.Win("$OEM$/Drivers"), "/V:1", "/A:" + s.Win("winnt.sif")},
                        kOpenFiles, kSmallStack);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 2);
         EXPECT_TRUE(Has(r[0].out, "Error   Unable to remove directory: " +
                                       s.Win("$OEM$/textmode") + "\n\n"))
             << r[0].out;
         EXPECT_FALSE(Has(r[0].out, "Textmode drivers complete")) << r[0].out;
         // Everything else went: the levels below the file, the other files
         // of the chain and the old set's own files; no new set was written.
         EXPECT_EQ(Names(s.Textmode()), Strings{"d"});
         const Chain left = Walk(s.Textmode(), "ro.sys");
         EXPECT_EQ(left.depth, 4000);
         EXPECT_EQ(left.withFile, std::vector<int>{4000});
         EXPECT_TRUE(Walk(s.Textmode(), "f.sys").withFile.empty());
         // The answer file is not updated from what is left of the set.
         EXPECT_EQ(ts::ReadFile(s.W("winnt.sif")),
                   "[MassStorageDrivers]\r\n\"Old\" = \"OEM\"\r\n");
         RemoveChain(s.Textmode());
       }});
  // So few files that not even the removal's own few directories can be
  // held open: the removal fails, and says so, instead of passing over
  // what it could not reach.
  table.push_back(
      {"DescriptorsRunOutDuringTheRemovalStopsTheBuild",
       // Not under the sanitizers: their runtime checks need descriptors of
       // their own (a pipe to probe memory), and report a fault of their own
       // once none is left.
       [](Scene& s) { return !kSanitized && OldSet(s, 200); },
       One([](Scene& s) {
         return Limited(s, {s.Win("$OEM$/Drivers"), "/T", "/V:1"}, 24, 0);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 2);
         EXPECT_TRUE(Has(r[0].out, "Error   Unable to remove directory: " +
                                       s.Win("$OEM$/textmode") + "\n\n"))
             << r[0].out;
         EXPECT_FALSE(Has(r[0].out, "Textmode drivers complete")) << r[0].out;
         EXPECT_EQ(Names(s.Textmode()), Strings{"d"});
         RemoveChain(s.Textmode());
       }});
  // A driver whose files lie in a chain of 5,000 levels is walked on a
  // stack of 256 KB: the walk keeps its levels in a list of its own. Its
  // txtsetup.oem three levels down decides the driver.
  table.push_back(
      {"DriverWithAChainOfFiveThousandLevelsIsScannedOnASmallStack",
       [](Scene& s) {
         return MakeChain(s.Drivers("Deep"), 5000, [](int fd, int level) {
           return (level != 3 && level % 1000 != 0) ||
                  (WriteAt(fd, "TXTSETUP.OEM", kRaidOem) && WriteAt(fd, "raid.sys", "raid"));
         });
       },
       One([](Scene& s) {
         return Limited(s, {s.Win("$OEM$/Drivers"), "/S", "/V:1"}, kOpenFiles,
                        kSanitized ? 4 * kSmallStack : kSmallStack / 4);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0) << r[0].out;
         const std::string info = ts::Lf(ts::ReadFile(s.Drivers("Deep/DrvInfo.ini")));
         EXPECT_TRUE(Has(info, "\nInstallation Mode = Textmode\nPath = d\\d\\d\\TXTSETUP.OEM\n"))
             << info;
         RemoveChain(s.Drivers("Deep"));
       }});
  return table;
}

INSTANTIATE_TEST_SUITE_P(DeepTrees, HostileTable, ::testing::ValuesIn(DeepTreeTable()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
