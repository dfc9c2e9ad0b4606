// The combined txtsetup file kept in memory must behave exactly as reading
// it from disk for every driver does. Generated driver sets (colliding
// component keys, shared services, OEMSETUP.INF files, PCI ids defined
// twice, files and ids of no component, unused and repeated disks) run
// through both: the plain sequence of file writes and reads, and
// CombinedTxtSetup, by its path or by its name in the directory held open.
// Every file written, every message printed (at the level that dumps each
// model) and every query answer must be the same. Both read the combined
// file and merge each driver's written file as the build does: read back,
// so that every file keeps the name its driver's read gave it.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "CombinedTxtSetup.h"
#include "Platform.h"
#include "TxtSetupTestUtil.h"

namespace {

using testing_support::ReadFile;
using testing_support::TempDir;
using txtsetup_test::PathIn;
using txtsetup_test::Put;

constexpr CTxtSetup::Reading kReadBack = CTxtSetup::Reading::kReadBack;

class Random {
 public:
  explicit Random(uint32_t seed) : x_(seed * 2654435761u + 1) {}
  int Below(int n) {
    x_ = x_ * 1103515245u + 12345u;
    return int((x_ >> 8) % uint32_t(n));
  }
  template <typename T>
  const T& Pick(const std::vector<T>& v) {
    return v[size_t(Below(int(v.size())))];
  }

 private:
  uint32_t x_;
};

const std::vector<std::string> kKeys = {"A", "B", "A2", "Raid", "raid"};
// Keys that number on from each other (A, A2, A3, A22), differ only in case
// (a2) or from a number on (A1, A12): a driver's new key often meets one of
// its own keys, or the new key given to another of them.
const std::vector<std::string> kNumberedKeys = {"A",  "A2",  "A3", "a2",
                                                "A22", "A1", "A12"};

// One driver's txtsetup.oem, drawn from small pools so that drivers meet:
// fewer than scsiBound scsi components. Its component keys are added to
// keysOut.
std::string DriverText(Random& r, int driver,
                       const std::vector<std::string>& keys = kKeys,
                       std::vector<std::string>* keysOut = nullptr,
                       int scsiBound = 3) {
  const std::vector<std::string> services = {"svc", "shared", "Svc", ""};
  const std::vector<std::string> names = {"x.sys", "OEMSETUP.INF", "y.dll",
                                          "z.cat", "oemsetup.inf", "w.sys"};
  const std::vector<std::string> types = {"driver", "inf", "dll", "catalog",
                                          "hal", "port"};
  const std::vector<std::string> dirs = {"\\", "\\W2K", "\\W2K3", "."};
  std::string t = "; driver " + std::to_string(driver) + "\n[Disks]\n";
  int disks = 1 + r.Below(3);
  for (int d = 1; d <= disks; ++d)
    t += "d" + std::to_string(r.Below(4) == 0 ? 1 : d) + " = \"Disk " +
         std::to_string(d) + "\", \\tag" + std::to_string(d) + ", " +
         r.Pick(dirs) + "\n";
  std::vector<std::string> scsi, computer;
  t += "[scsi]\n";
  for (int i = r.Below(scsiBound); i > 0; --i) {
    scsi.push_back(r.Pick(keys));
    t += scsi.back() + " = \"Adapter " + std::to_string(r.Below(3)) + "\"\n";
  }
  if (r.Below(3) == 0) {
    t += "[Computer]\n";
    computer.push_back(r.Below(2) ? "Hal" : r.Pick(keys));
    t += computer.back() + " = \"Machine\"\n";
  }
  std::vector<std::string> all = scsi;
  all.insert(all.end(), computer.begin(), computer.end());
  if (keysOut != nullptr) keysOut->insert(keysOut->end(), all.begin(), all.end());
  all.push_back("Orphan");  // no component of that key
  for (const std::string& key : all) {
    if (r.Below(4) == 0) continue;
    t += "[Files." + std::string(r.Below(2) ? "scsi." : "computer.") + key +
         "]\n";
    for (int i = 1 + r.Below(4); i > 0; --i) {
      std::string service = r.Pick(services);
      t += r.Pick(types) + " = d" + std::to_string(1 + r.Below(disks)) + ", " +
           r.Pick(names) + (service.empty() ? "" : ", " + service) + "\n";
    }
    if (r.Below(2))
      t += "[HardwareIds.scsi." + key + "]\nid = \"PCI\\VEN_10" +
           std::to_string(r.Below(3)) + "&DEV_000" + std::to_string(r.Below(4)) +
           (r.Below(3) == 0 ? "&SUBSYS_00011000" : "") + "\", \"" + key +
           "\"\n";
    if (r.Below(3) == 0)
      t += "[Config." + (r.Below(2) ? key : r.Pick(services)) +
           "]\nvalue = \"\", Tag, REG_DWORD, " + std::to_string(r.Below(9)) +
           "\n";
  }
  return t;
}

// A driver as most sets hold them: scsi components of keys of its own, on
// disks of their own; now and then a key another driver has, a shared
// service, config, an OEMSETUP.INF, a computer component, a file of no
// component or a repeated PCI id.
std::string PlainDriverText(Random& r, int driver) {
  const std::string n = std::to_string(driver);
  const std::vector<std::string> services = {"", "", "share", "svc" + n};
  std::string t = "[Disks]\nd1 = \"Disk " + n + "\", \\t" + n + ", \\W2K\n";
  if (r.Below(2)) t += "d2 = \"Disk " + n + " b\", \\u" + n + ", \\W2K3\n";
  std::vector<std::string> keys;
  t += "[scsi]\n";
  for (int i = 1 + r.Below(2); i > 0; --i) {
    keys.push_back(r.Below(12) == 0 ? "K0" : "K" + n + "x" + std::to_string(i));
    t += keys.back() + " = \"Adapter " + keys.back() + "\"\n";
  }
  if (r.Below(15) == 0) t += "[computer]\nH" + n + " = \"Machine\"\n";
  if (r.Below(10) == 0) keys.push_back("Loose");  // files of no component
  for (const std::string& key : keys) {
    t += "[Files.scsi." + key + "]\n";
    std::string service = r.Pick(services);
    t += "driver = d1, " + key + ".sys" + (service.empty() ? "" : ", " + service) +
         "\n";
    t += std::string(r.Below(8) == 0 ? "inf = d1, oemsetup.inf" : "inf = d1, " + key + ".inf") +
         "\n";
    if (r.Below(3) == 0) t += "dll = d" + std::to_string(1 + r.Below(2)) + ", " + key + ".dll\n";
    t += "[HardwareIds.scsi." + key + "]\nid = \"PCI\\VEN_1234&DEV_" +
         std::to_string(r.Below(20) == 0 ? 0 : driver * 10 + 1) + "\", \"" + key +
         "\"\n";
    if (r.Below(6) == 0)
      t += "[Config." + (service.empty() ? key : service) +
           "]\nvalue = parameters\\" + key + ", Tag, REG_DWORD, 1\n";
  }
  return t;
}

// A driver of keys and file names of its own (driver n: S<n> or H<n>,
// s<n>.sys or h<n>.dll) with an OEMSETUP.INF. Most often the inf lies in a
// directory with no .sys file, so its model keeps the name; in the written
// files every disk is the root, where it meets the .sys files of its own
// and of other drivers. Now and then the inf lies beside its .sys and is
// named after it when the driver is read; now and then a HAL holds it.
std::string InfDriverText(Random& r, int driver) {
  const std::string n = std::to_string(driver);
  const std::string inf = r.Below(2) ? "oemsetup.inf" : "OEMSETUP.INF";
  const std::string id = "[HardwareIds.scsi.S" + n + "]\nid = \"PCI\\VEN_4321&DEV_" +
                         std::to_string(driver * 10 + 3) + "\", \"s" + n + "\"\n";
  switch (r.Below(6)) {
    case 0:
      return "[Disks]\nd1 = \"Hal " + n + "\", \\h" + n + ".dll, \\\n"
             "d2 = \"Hal inf " + n + "\", \\, \\\n[computer]\nH" + n +
             " = \"Machine " + n + "\"\n[Files.computer.H" + n + "]\nhal = d1, h" +
             n + ".dll\ninf = d2, " + inf + "\n";
    case 1:
      return "[Disks]\nd1 = \"Disk " + n + "\", \\t" + n + ", \\W2K\n[scsi]\nS" +
             n + " = \"Adapter " + n + "\"\n[Files.scsi.S" + n + "]\ndriver = d1, s" +
             n + ".sys, s" + n + "\ninf = d1, " + inf + "\n" + id;
    default:
      return "[Disks]\nd1 = \"Disk " + n + "\", \\t" + n + ", \\W2K\n"
             "d2 = \"Inf " + n + "\", \\t" + n + ", \\W2K\\inf\n[scsi]\nS" + n +
             " = \"Adapter " + n + "\"\n[Files.scsi.S" + n + "]\n" +
             (r.Below(2) ? "inf = d2, " + inf + "\ndriver = d1, s" + n + ".sys, s" + n
                         : "driver = d1, s" + n + ".sys, s" + n + "\ninf = d2, " + inf) +
             "\n" + id;
  }
}

// What a build does with one driver's model and the combined file.
struct Step {
  std::vector<bool> defined;  // IsPciIdDefined per hardware id line
  bool checked = false;       // the PCI check ran (the file existed)
  CString keys;
  bool hasComputerKey = false;
};

void Query(CTxtSetup& model, const CTxtSetup& combined, Step& step) {
  CString lines;
  model.GetHardwareIds(lines);
  for (const CString& line : lines.SplitFields(",;,"))
    step.defined.push_back(combined.IsPciIdDefined(line));
}

void Record(const CTxtSetup& merged, const CString& descriptions, Step& step) {
  merged.GetComponentKeys(descriptions, step.keys);
  step.hasComputerKey = merged.HasComputerKey(step.keys);
}

// Runs the drivers through the plain file sequence (literal) or through
// CombinedTxtSetup (reached by its name in the directory held open when
// inDirectory); returns the combined file after every driver, the messages
// and the query answers, all in one text.
int appended = 0;  // commits of all kept builds that added to the text
std::string lastSet;  // the combined file the last build left

std::string Build(const std::vector<std::string>& drivers, bool literal,
                  int level, bool inDirectory = false) {
  TempDir dir;
  const CString combinedPath = PathIn(dir, "TxtSetup.oem");
  const CString temporaryPath = PathIn(dir, "TxtSetup.$$$");
  CombinedTxtSetup combined(combinedPath, "1.07", level);
  auto held = platform::Directory::Open(testing_support::WinPath(dir.path()));
  if (inDirectory) {
    EXPECT_TRUE(held);
    combined.ReachThrough(*held, "TxtSetup.oem");
  }
  std::string log;
  testing::internal::CaptureStdout();
  for (size_t i = 0; i < drivers.size(); ++i) {
    CTxtSetup model(Put(dir, "driver.oem", drivers[i]), "1.07", level);
    Step step;
    if (literal ? CMyFileIO::FileExists(combinedPath) : combined.Exists()) {
      step.checked = true;
      if (literal) {
        CTxtSetup existing(combinedPath, "1.07", level, kReadBack);
        Query(model, existing, step);
      } else {
        Query(model, combined.Fresh(), step);
      }
    }
    CString descriptions;
    model.GetDescriptions(descriptions);
    if (literal) {
      EXPECT_TRUE(model.Write(temporaryPath));
      CTxtSetup merged(combinedPath, "1.07", level, kReadBack);
      merged.Merge(temporaryPath, kReadBack);
      EXPECT_TRUE(merged.Write());
      Record(merged, descriptions, step);
    } else {
      CTxtSetup& merged = combined.Fresh();
      merged.MergeText(model.FormatText(), kReadBack);
      EXPECT_TRUE(combined.Commit());
      Record(merged, descriptions, step);
    }
    log += "driver " + std::to_string(i) + (step.checked ? " checked" : "") +
           " keys=" + step.keys.Str() +
           (step.hasComputerKey ? " manual" : "") + " defined=";
    for (bool d : step.defined) log += d ? '1' : '0';
    log += "\n" + ReadFile(dir / "TxtSetup.oem");
  }
  appended += combined.AppendedCommits();
  lastSet = ReadFile(dir / "TxtSetup.oem");
  return log + testing::internal::GetCapturedStdout();
}

TEST(CombinedEquivalenceTest, GeneratedSetsGiveTheSameFilesMessagesAndAnswers) {
  for (uint32_t seed = 1; seed <= 1500; ++seed) {
    Random r(seed);
    std::vector<std::string> drivers;
    for (int n = 1 + r.Below(6); n > 0; --n)
      drivers.push_back(DriverText(r, int(drivers.size())));
    // Every tenth set at the level that dumps each model read and merged.
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;
    if (seed % 3 == 0) {
      ASSERT_EQ(Build(drivers, false, level, true), literal) << "seed " << seed;
    }
  }
}

// Sets whose drivers' new keys would meet their own keys: a colliding key
// skips the driver's own keys and the new keys of its other keys, in the
// plain sequence and in the kept model alike.
TEST(CombinedEquivalenceTest, NewKeysPastTheDriversOwnGiveTheSameResults) {
  int meetings = 0;  // drivers whose key k is in the set and k2 their own
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    Random r(seed + 3000);
    std::vector<std::string> drivers;
    std::vector<std::string> set;  // keys of the drivers so far
    for (int n = 2 + r.Below(5); n > 0; --n) {
      std::vector<std::string> own;
      drivers.push_back(DriverText(r, int(drivers.size()), kNumberedKeys, &own, 5));
      for (const std::string& k : own) {
        const bool inSet = std::find(set.begin(), set.end(), k) != set.end();
        if (inSet && std::find(own.begin(), own.end(), k + "2") != own.end()) {
          ++meetings;
          break;
        }
      }
      set.insert(set.end(), own.begin(), own.end());
    }
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;
  }
  EXPECT_GT(meetings, 100);
}

// Plain sets in which one driver has K0 and K02 (and now and then K03, or
// K02 as a computer key) after a driver that gave the set K0: its K0 gets
// the first key past its own, and the drivers after it still add to the
// text; everything is what the plain sequence gives.
TEST(CombinedEquivalenceTest, ANewKeyPastTheDriversOwnStillAdds) {
  appended = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Random r(seed + 11000);
    std::vector<std::string> drivers;
    for (int n = 3 + r.Below(8); n > 0; --n)
      drivers.push_back(PlainDriverText(r, int(drivers.size())));
    auto component = [](const std::string& section, const std::string& key,
                        const std::string& file) {
      return "[" + section + "]\n" + key + " = \"Adapter " + file + "\"\n" +
             "[Files." + (section == "scsi" ? "scsi." : "computer.") + key +
             "]\ndriver = d1, " + file + ".sys\n";
    };
    drivers[0] += component("scsi", "K0", "first");
    const size_t j = 1 + size_t(r.Below(int(drivers.size()) - 1));
    std::string& text = drivers[j];
    text += component("scsi", "K0", "own");
    text += component(seed % 5 == 0 ? "computer" : "scsi", "K02", "second");
    if (seed % 3 == 0) text += component("scsi", "K03", "third");
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;
  }
  EXPECT_GT(appended, 300);
}

// Sets of plain drivers mostly add to the text kept; what they write, print
// and answer is still exactly what the plain sequence gives.
TEST(CombinedEquivalenceTest, PlainDriversAddToTheTextWithTheSameResults) {
  appended = 0;
  int commits = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Random r(seed + 7000);
    std::vector<std::string> drivers;
    for (int n = 2 + r.Below(12); n > 0; --n)
      drivers.push_back(PlainDriverText(r, int(drivers.size())));
    commits += int(drivers.size());
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;
  }
  // The first commit of a build writes the whole text, and the rarer kinds
  // of records above send some drivers (and, after a computer component,
  // the rest of the set) the whole way too; a good share still adds.
  EXPECT_GT(appended, commits / 3);
}

// One driver of a plain set lists its first scsi key a second time, or also
// gives it to a computer component. The key has one group in the file, so
// the file reads back to what was written, and the drivers after it, when
// plain, still add to the text; everything is what the plain sequence gives.
TEST(CombinedEquivalenceTest, AKeyListedTwiceGivesTheSameResultsAndTheSetStillAdds) {
  appended = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    Random r(seed + 9000);
    std::vector<std::string> drivers;
    for (int n = 3 + r.Below(8); n > 0; --n)
      drivers.push_back(PlainDriverText(r, int(drivers.size())));
    std::string& text = drivers[size_t(r.Below(int(drivers.size())))];
    const size_t scsi = text.find("[scsi]\n") + 7;
    const std::string key = text.substr(scsi, text.find(' ', scsi) - scsi);
    if (seed % 4 == 0)
      text += "[computer]\n" + key + " = \"Machine " + key + "\"\n";
    else
      text.insert(scsi, key + " = \"Adapter " + key + " again\"\n");
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;
  }
  // Without the repeated key's second group the drivers after it add too
  // (about 200 of these commits add when the key's file does not settle).
  EXPECT_GT(appended, 400);

  // Four plain drivers after one that lists its key twice: each adds.
  std::vector<std::string> drivers{
      "[Disks]\nd1 = \"Rep\", \\rep.sys, \\\n[scsi]\nrep = \"Rep one\"\n"
      "rep = \"Rep two\"\n[Files.scsi.rep]\ndriver = d1, rep.sys, rep\n"
      "[HardwareIds.scsi.rep]\nid = \"PCI\\VEN_2222&DEV_00FF\", \"rep\"\n"};
  for (int i = 1; i <= 4; ++i) {
    const std::string n = std::to_string(i);
    drivers.push_back("[Disks]\nd1 = \"Disk " + n + "\", \\k" + n +
                      ".sys, \\\n[scsi]\nk" + n + " = \"Adapter " + n +
                      "\"\n[Files.scsi.k" + n + "]\ndriver = d1, k" + n +
                      ".sys, k" + n + "\n[HardwareIds.scsi.k" + n +
                      "]\nid = \"PCI\\VEN_2222&DEV_000" + n + "\", \"k" + n +
                      "\"\n");
  }
  appended = 0;
  EXPECT_EQ(Build(drivers, false, 3), Build(drivers, true, 3));
  EXPECT_EQ(appended, 4);
}

// Sets of drivers whose OEMSETUP.INF files meet the .sys files of other
// drivers on the root directory of the written files. The combined file
// names each file as its driver's model did (the name it was copied
// under), the plain sequence and the kept model agree, and the kept model
// still adds to its text for them.
TEST(CombinedEquivalenceTest, InfsBesideOtherDriversSysFilesKeepTheirNames) {
  appended = 0;
  int commits = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    Random r(seed + 11000);
    std::vector<std::string> drivers;
    for (int n = 2 + r.Below(8); n > 0; --n)
      drivers.push_back(InfDriverText(r, int(drivers.size())));
    commits += int(drivers.size());
    const int level = seed % 10 == 0 ? 8 : 3;
    const std::string literal = Build(drivers, true, level);
    const std::string set = lastSet;
    const std::string kept = Build(drivers, false, level);
    ASSERT_EQ(kept, literal) << "seed " << seed;

    // The names each driver's model gives the files of its one component.
    TempDir dir;
    std::vector<std::vector<std::string>> names;
    for (const std::string& text : drivers) {
      CTxtSetup model(Put(dir, "driver.oem", text), "", 0);
      names.emplace_back();
      for (const auto& f : model.Files.Records()) names.back().push_back(f.FileName.Str());
    }
    CTxtSetup written(Put(dir, "TxtSetup.oem", set), "", 0,
                      CTxtSetup::Reading::kAsWritten);
    ASSERT_FALSE(written.Files.Records().empty()) << "seed " << seed;
    for (const auto& f : written.Files.Records()) {
      const std::vector<std::string>& own = names[size_t(std::stoi(f.Key.Str().substr(1)))];
      EXPECT_NE(std::find(own.begin(), own.end(), f.FileName.Str()), own.end())
          << "seed " << seed << ": " << f.Key.Str() << " names " << f.FileName.Str();
    }
  }
  // Only the first commit of a build and those after a HAL write it whole.
  EXPECT_GT(appended, commits / 3);
}

// A set whose drivers were all read before this build: an old combined file
// is read once and then kept like one the build wrote.
TEST(CombinedEquivalenceTest, AnOldCombinedFileIsReadAndThenKept) {
  for (bool inDirectory : {false, true}) {
    TempDir dir;
    Random r(7);
    const std::string old = DriverText(r, 0);
    Put(dir, "TxtSetup.oem", old);
    CombinedTxtSetup combined(PathIn(dir, "TxtSetup.oem"), "1.07", 3);
    auto held = platform::Directory::Open(testing_support::WinPath(dir.path()));
    ASSERT_TRUE(held);
    if (inDirectory) combined.ReachThrough(*held, "TXTSETUP.OEM");
    ASSERT_TRUE(combined.Exists());
    CTxtSetup expected(PathIn(dir, "TxtSetup.oem"), "1.07", 3, kReadBack);
    CTxtSetup& fresh = combined.Fresh();
    EXPECT_FALSE(fresh.ReadError);
    EXPECT_EQ(fresh.FormatText(), expected.FormatText()) << inDirectory;
    // Once written, the model given next is the file read back.
    ASSERT_TRUE(combined.Commit());
    CTxtSetup reread(PathIn(dir, "TxtSetup.oem"), "1.07", 3, kReadBack);
    EXPECT_EQ(combined.Fresh().FormatText(), reread.FormatText());
  }
}

// An old combined file that cannot be read whole gives the model of a read
// error, by its path and in the directory alike, and is read again next
// time.
TEST(CombinedEquivalenceTest, AnUnreadableOldFileIsAReadErrorInBothWays) {
  for (bool inDirectory : {false, true}) {
    TempDir dir;
    Random r(11);
    Put(dir, "TxtSetup.oem", DriverText(r, 0));
    CombinedTxtSetup combined(PathIn(dir, "TxtSetup.oem"), "1.07", 3);
    auto held = platform::Directory::Open(testing_support::WinPath(dir.path()));
    ASSERT_TRUE(held);
    if (inDirectory) combined.ReachThrough(*held, "TxtSetup.oem");
    platform::fault::Reset();
    platform::fault::Arm(platform::fault::Kind::kRead, 1);
    CTxtSetup& failed = combined.Fresh();
    platform::fault::Reset();
    EXPECT_TRUE(failed.ReadError) << inDirectory;
    EXPECT_EQ(failed.GetFileCount(), 0) << inDirectory;
    EXPECT_FALSE(combined.Fresh().ReadError) << inDirectory;
  }
}

}  // namespace
