// The scan decides whether a driver already has its information file from
// a look at the exact name and from the listing that starts the driver's
// walk, falling back to the full lookup only when some entry carries the
// name in another letter case; its walk takes the names from the listing
// without making field lists where no name needs it, and builds the path
// only of a file whose name can score; it lays the information file out
// as one text and makes it as a new name of the driver directory it
// listed. On generated trees full of such entries (and of names holding
// commas, short names, names begun or ended by blanks) it must print and
// write exactly what the plain sequence gives: the full lookup
// (CMyFileIO::FileExists) for every driver, then a walk of field lists
// with every file examined, an INI model that reads the file before it is
// made, takes the items one SetValue at a time, and a save that looks for
// its name again.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

#include "CDInfo.h"
#include "CIniFile.h"
#include "CMyFileIO.h"
#include "DriverScan.h"
#include "KeyWords.h"
#include "CTxtSetup.h"
#include "DriverList.h"
#include "InfoFileHeader.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using namespace testing_support;

const char kInfoName[] = "DrvInfo.ini";

// The plain walk of one directory: one listing into the two field lists,
// every piece of the file list appended to the path and examined, the
// subdirectory list sorted and every piece that names a directory walked;
// a directory met again is passed over.
void PlainWalk(DriverScan& p, const CString& directory, CDInfo& info,
               std::set<std::string>& walked) {
  CString files, subdirectories;
  std::string identity;
  CMyFileIO::GetEntries(directory, files, subdirectories, identity);
  if (!identity.empty() && !walked.insert(identity).second) return;
  for (const CString& piece : files.SplitFields(",")) {
    CString file = directory;
    file.AppendPath(piece);
    p.ExamineFile(file, info);
  }
  subdirectories.SortFields(",");
  for (const CString& piece : subdirectories.SplitFields(",")) {
    if (!IsDriverName(piece)) continue;
    CString sub = directory;
    sub.AppendPath(piece);
    PlainWalk(p, sub, info, walked);
  }
}

// The information file of a scanned driver written through the INI model:
// the model reads the file first (there is none to read), takes the header
// and the twelve items one SetValue at a time, and its save looks for the
// file's name again and replaces whatever carries it.
int ModelWriteDriverInfo(DriverScan& p, const CString& fileName,
                         const CDInfo& info) {
  p.Console().Message("Creating driver information file " + fileName, 3);
  auto relativeTo = [](const CString& file, const CString& directory) {
    CString relative = file;
    relative.Remove(directory);
    return relative;
  };
  const int mode = info.GetInstallMode();
  CString word = KeyWord(key_word::kManual);
  CString path;
  CString supported = KeyWord(key_word::kAll);
  switch (mode) {
    case CDInfo::kTextmode: {
      word = KeyWord(key_word::kTextmode);
      CTxtSetup model(info.TextmodeFile, ProgramVersion(), p.Console().Verbose());
      if (model.ReadError) {
        p.Console().ReportUnreadable(info.TextmodeFile);
        return exit_code::kUnreadableFile;
      }
      CString keys;
      model.GetComponentKeys(keys);
      if (model.HasComputerKey(keys)) supported = KeyWord(key_word::kNone);
      path = relativeTo(info.TextmodeFile, info.DriverDirectory);
      break;
    }
    case CDInfo::kPnP:
      word = KeyWord(key_word::kPnP);
      path = relativeTo(info.PnPFile, info.DriverDirectory);
      path.Remove(info.PnPFile.GetBaseName() + info.PnPFile.GetExtension());
      break;
    case CDInfo::kExecutable:
      word = KeyWord(key_word::kExecutable);
      path = relativeTo(info.ExecutableFile, info.DriverDirectory);
      break;
    default:
      break;
  }
  path.Trim("\\");
  const CString reboot =
      mode == CDInfo::kExecutable ? KeyWord(key_word::kFalse) : CString();
  const CString section = KeyWord(key_word::kDriverInformation);
  CIniFile ini(fileName);
  AddInfoFileHeader(ini, ProgramVersion());
  const std::pair<CString, CString> items[] = {
      {KeyWord(key_word::kInstallationMode), word},
      {KeyWord(key_word::kPath), path},
      {KeyWord(key_word::kParameters), ""},
      {KeyWord(key_word::kAutomaticallyReboots), reboot},
      {KeyWord(key_word::kRebootRequired), reboot},
      {"Time Delay After", ""},
      {KeyWord(key_word::kPciVenDevId), ""},
      {KeyWord(key_word::kOrderBefore), ""},
      {KeyWord(key_word::kSupportedSystems), supported},
      {KeyWord(key_word::kUnsupportedSystems), ""},
      {KeyWord(key_word::kSupportedLocales), KeyWord(key_word::kAll)},
      {KeyWord(key_word::kUnsupportedLocales), ""}};
  for (const auto& [key, value] : items)
    ini.SetValue(section, key, value, false, false);
  if (ini.Save()) {
    ini.DiscardChanges();
    p.Console().Message("Unable to create the driver information file " + fileName, 1);
    return 3;
  }
  return 0;
}

// The plain sequence of one driver: the full lookup of its information
// file, then the walk and the write.
int PlainDriver(DriverScan& p, const CString& directory, const CString& name,
                bool single) {
  CDInfo info;
  info.DriverName = name;
  info.DriverDirectory = directory;
  CString infoFile = directory;
  infoFile.AppendPath(kInfoName);
  if (CMyFileIO::FileExists(infoFile)) {
    p.Console().Message("Driver information file already exists " + infoFile, 3);
    return -1;
  }
  std::set<std::string> walked;
  PlainWalk(p, directory, info, walked);
  if (!single) p.Console().Message("", 4);
  return ModelWriteDriverInfo(p, infoFile, info);
}

// ScanAllDrivers as that plain sequence.
int PlainScanAll(DriverScan& p) {
  const std::vector<CString> names = ListDrivers(p.Options().driverPath).names;
  if (names.empty()) {
    p.Console().Message("\nNo drivers found in " + p.Options().driverPath, 1);
    return exit_code::kNoDrivers;
  }
  p.Console().Message("\nScanning drivers in " + p.Options().driverPath, 1);
  if (p.Console().Verbose() < 4) p.Console().Message("", 2);
  int result = 0;
  for (const CString& name : names) {
    CString directory = p.Options().driverPath;
    directory.AppendPath(name);
    if (name.IsEqualNoCase("DrvUtils")) {
      p.Console().Message("", 4);
      p.Console().Message("Skipping ", 5);
      p.Console().Message("", 4);
      continue;
    }
    p.Console().Message("", 4);
    p.Console().Message("Scanning driver " + directory, 2);
    p.Console().Message("", 4);
    const int written = PlainDriver(p, directory, name, false);
    if (written < 0) continue;
    if (result == 0) result = written;
    if (written == 3) {
      result = written;
      break;
    }
  }
  p.Console().Message("", 2);
  p.Console().Message("Driver Scan Complete", 1);
  return result;
}

// ScanSingleDriver as that plain sequence.
int PlainScanSingle(DriverScan& p) {
  const CString name = p.Options().driverPath.GetFileName();
  p.Console().Message("\nScanning driver " + p.Options().driverPath + "\n", 2);
  int result = PlainDriver(p, p.Options().driverPath, name, true);
  if (result < 0) result = 0;
  p.Console().Message("", 2);
  p.Console().Message("Driver Scan Complete", 3);
  return result;
}

struct Random {
  uint32_t seed;
  size_t Next(size_t n) {
    seed = seed * 1103515245u + 12345u;
    return size_t((seed >> 8) % n);
  }
};

const char kTxtSetup[] =
    "[Disks]\r\nd1 = \"Disk\", \\d.tag, \\\r\n[scsi]\r\nX = \"X\"\r\n"
    "[Files.scsi.X]\r\ndriver = d1, x.sys, x\r\n";
const char kComputerTxtSetup[] =
    "[Disks]\r\nd1 = \"Disk\", \\d.tag, \\\r\n[computer]\r\nH = \"H\"\r\n"
    "[Files.computer.H]\r\nhal = d1, h.dll\r\n";
const char kOldInfo[] = "[Driver Information]\r\nInstallation Mode = Old\r\n";

// One generated driver directory at dir: installation files at several
// depths and, in most, an entry that carries the information file's name
// in some letter case or of some kind.
void MakeDriver(Random& r, const std::string& dir) {
  MakeDirs(dir);
  const char* const files[] = {"setup.exe", "Install.EXE", "oemsetup.inf",
                               "drv.inf",   "readme.txt",  "x.sys"};
#ifdef _WIN32
  const char* const subs[] = {"Win2k", "WINXP", "Disk1", "nt4", "Pro"};
#else
  // Some names end in a blank or hold what a line of the information file
  // could read as a header or an assignment: the path written must keep
  // them as the model does, only the line's ends trimmed.
  const char* const subs[] = {"Win2k", "WINXP", "Disk 1 ", "[nt4]", "a=b"};
#endif
  // Names that a field list cuts into other pieces, names too short to be
  // judged alone, names whose extension shows only in some letter case or
  // behind blanks.
#ifdef _WIN32
  const char* const odd[] = {"a,setup.exe", "x.sys,drv.inf", "EXE", "ab",
                             "SeTuP.ExE", "TxtSetup.oEm", "Inf", ".inf"};
  const char* const oddSubs[] = {"x,Win2k", "Disk,,2", "SUB", "Sub.exe"};
#else
  const char* const odd[] = {"a,setup.exe", "x.sys,drv.inf", ",lead.inf",
                             "tail.exe,", "EXE", "ab", " ", "  .inf",
                             "SeTuP.ExE", "TxtSetup.oEm", " setup.exe",
                             "drv.inf  "};
  // A directory of a name ending in ".exe" whose file " " becomes an empty
  // piece: the piece is examined as the directory's own path.
  const char* const oddSubs[] = {"x,Win2k", "..,Disk", ",nt4", "Sub.exe",
                                 " Win2k", "Disk 1,", "SUB", "sub"};
#endif
  const size_t oddCount = sizeof odd / sizeof odd[0];
  const size_t oddSubCount = sizeof oddSubs / sizeof oddSubs[0];
  for (size_t i = 0, n = r.Next(4); i < n; ++i)
    WriteFile(dir + "/" + files[r.Next(6)], "");
  for (size_t i = 0, n = r.Next(3); i < n; ++i)
    WriteFile(dir + "/" + odd[r.Next(oddCount)], "");
  std::string sub = dir;
  for (size_t depth = 0, n = r.Next(3); depth < n; ++depth) {
    sub += "/";
    sub += r.Next(3) == 0 ? oddSubs[r.Next(oddSubCount)] : subs[r.Next(5)];
    MakeDirs(sub);
    WriteFile(sub + "/" + files[r.Next(6)], "");
    if (r.Next(2) == 0) WriteFile(sub + "/" + odd[r.Next(oddCount)], "");
  }
  // A directory whose own name ends in an extension that scores, holding a
  // file whose name begins with a comma: its empty piece is examined as the
  // directory's path.
  if (r.Next(4) == 0) {
    const char* const scoring[] = {"MySetup.exe", "WinInstall.EXE", "Disk.inf"};
    const std::string named = dir + "/" + scoring[r.Next(3)];
    MakeDirs(named);
    WriteFile(named + (r.Next(2) ? "/,readme.txt" : "/ ,x.sys"), "");
  }
#ifndef _WIN32
  // Subdirectories equal ignoring case, which SortFields orders by its
  // insertions rather than by their bytes.
  if (r.Next(4) == 0) {
    const char* const twins[] = {"SUB", "Sub", "sub", "Sub_", "SUB2", "a"};
    for (size_t i = 0, n = 2 + r.Next(4); i < n; ++i) {
      const std::string twin = dir + "/" + twins[r.Next(6)];
      MakeDirs(twin);
      WriteFile(twin + "/" + files[r.Next(6)], "");
    }
  }
#endif
  if (r.Next(3) == 0)
    WriteFile(sub + "/TXTSETUP.OEM",
              r.Next(2) ? kTxtSetup : kComputerTxtSetup);
  switch (r.Next(12)) {
    case 0: case 1: case 2:  // no entry of that name
      break;
    case 3:
      WriteFile(dir + "/" + kInfoName, kOldInfo);
      break;
    case 4:
      WriteFile(dir + "/drvinfo.INI", kOldInfo);
      break;
    case 5:
      MakeDirs(dir + "/DRVINFO.INI");
      break;
    case 6:
      MakeDirs(dir + "/" + kInfoName);
      break;
#ifndef _WIN32
    case 7:
      WriteFile(dir + "/" + kInfoName, kOldInfo);
      WriteFile(dir + "/DRVINFO.ini", "[Other]\r\n");
      break;
    case 8:
      ASSERT_EQ(mkfifo((dir + "/" + (r.Next(2) ? "drvINFO.ini" : kInfoName)).c_str(),
                       0644),
                0);
      break;
    case 9:
      fs::create_symlink(r.Next(2) ? "nowhere" : "readme.txt",
                         dir + "/" + (r.Next(2) ? "DrvInfo.INI" : kInfoName));
      break;
    case 10:
      // A link back to the driver directory: a loop for the walk.
      fs::create_directory_symlink("..", sub + "/Loop");
      break;
#endif
    default:
      WriteFile(dir + "/" + (r.Next(2) ? "DRVINFO.INI" : "drvinfo.ini"), "");
      break;
  }
}

// Every entry below root: a file with its bytes, a directory, a link with
// its target, a special file by its kind.
std::map<std::string, std::string> Snapshot(const std::string& root) {
  std::map<std::string, std::string> tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    const std::string rel = fs::relative(it->path(), root).generic_string();
    const fs::file_status s = it->symlink_status(ec);
    if (fs::is_symlink(s))
      tree[rel] = "link:" + fs::read_symlink(it->path(), ec).string();
    else if (fs::is_directory(s))
      tree[rel] = "dir";
    else if (fs::is_regular_file(s))
      tree[rel] = "file:" + ReadFile(it->path().string());
    else
      tree[rel] = "special";
  }
  return tree;
}

struct Result {
  int code;
  std::string out;
  std::map<std::string, std::string> tree;
};

// Makes the tree of seed below t, runs scan on it and takes what it left.
template <typename Scan>
Result RunOn(const TempDir& t, uint32_t seed, int drivers, int level,
             bool single, Scan scan) {
  fs::remove_all(t / "Drivers");
  Random r{seed};
  for (int i = 0; i < drivers; ++i) {
    const char* const prefixes[] = {"Drv", "Drv", "DRV", "DrvUtils"};
    const std::string dir =
        t / ("Drivers/" + std::string(prefixes[r.Next(4)]) +
             std::to_string(r.Next(50)));
    if (!fs::exists(dir)) MakeDriver(r, dir);
  }
  ProwlOptions options;
  options.verbose = level;
  options.driverPath = WinPath(t / "Drivers").c_str();
  if (single) {
    // One of the drivers, named as on disk or, now and then, in other
    // letters, or one that is not there.
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(t / "Drivers"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    std::string name = seed % 7 == 0 ? "Gone" : names[seed % names.size()];
    if (seed % 3 == 0)
      for (char& c : name) c = char(std::isupper(c) ? std::tolower(c) : std::toupper(c));
    options.driverPath.AppendPath(name.c_str());
  }
  const ProwlConsole console(options.verbose);
  DriverScan p(options, console);
  Result result;
  testing::internal::CaptureStdout();
  result.code = scan(p);
  result.out = testing::internal::GetCapturedStdout();
  result.tree = Snapshot(t / "Drivers");
  return result;
}

TEST(ScanEquivalence, GeneratedTreesGiveWhatThePlainLookupGives) {
  TempDir t;
  int written = 0, kept = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const int level = int(seed % 8);
    const int drivers = 1 + int(seed % 23);
    const Result fast = RunOn(t, seed, drivers, level, false,
                              [](DriverScan& p) { return p.ScanAllDrivers(); });
    const Result plain =
        RunOn(t, seed, drivers, level, false, PlainScanAll);
    ASSERT_EQ(fast.code, plain.code) << "seed " << seed;
    ASSERT_EQ(fast.out, plain.out) << "seed " << seed;
    ASSERT_EQ(fast.tree, plain.tree) << "seed " << seed;
    for (const auto& [path, content] : fast.tree) {
      if (fs::path(path).filename() != kInfoName) continue;
      if (content.rfind("file:;", 0) == 0) ++written;
      if (content == std::string("file:") + kOldInfo) ++kept;
    }
  }
  // The trees reach both answers, many times.
  EXPECT_GT(written, 40) << kept;
  EXPECT_GT(kept, 30) << written;
}

TEST(ScanEquivalence, SingleDriversGiveWhatThePlainLookupGives) {
  TempDir t;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const int level = int(seed % 8);
    const Result fast = RunOn(t, seed, 12, level, true,
                              [](DriverScan& p) { return p.ScanSingleDriver(); });
    const Result plain = RunOn(t, seed, 12, level, true, PlainScanSingle);
    ASSERT_EQ(fast.code, plain.code) << "seed " << seed;
    ASSERT_EQ(fast.out, plain.out) << "seed " << seed;
    ASSERT_EQ(fast.tree, plain.tree) << "seed " << seed;
  }
}

}  // namespace
