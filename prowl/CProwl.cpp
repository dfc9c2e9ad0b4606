// Construction, command line, run modes and the console line routine of the
// driver scan tool.
#include "CProwl.h"

#include <cstdio>
#include <utility>

#include "AnswerFile.h"
#include "CCLParams.h"
#include "Combine.h"
#include "DriverScan.h"
#include "KeyWords.h"
#include "Platform.h"
#include "TextmodeBuild.h"

namespace {

// Words of the banner and the usage text.
constexpr const char* kCompany = "Varrow (R) ";
constexpr const char* kCopyright =
    "Copyright (C) 2003-2026 Varrow. All rights reserved.";
constexpr const char* kTitle = "Device Driver Scan Tool";

}  // namespace

bool CProwl::LockRun(platform::RunLock& lock) const {
  // A single driver belongs to the tree around it, whose scan or build reads
  // and writes the same DrvInfo.ini.
  const CString& driverPath = options_.driverPath;
  CString tree = driverPath;
  if (options_.mode == RunMode::kScanSingle &&
      !driverPath.GetParentPath().IsEmpty())
    tree = driverPath.GetParentPath();
  std::vector<std::string> paths{tree.Str()};
  if (options_.Builds()) paths.push_back(options_.textmodePath.Str());
  std::string which;
  switch (lock.Take(paths, which)) {
    case platform::RunLock::Status::kTaken:
      return true;
    case platform::RunLock::Status::kBusy:
      console_.Message("\nError   The driver tree is in use by another run: " +
                           CString(which) + "\n",
                       1);
      return false;
    case platform::RunLock::Status::kFailed:
      break;
  }
  console_.Message(
      "\nError   Unable to lock the driver tree: " + CString(which) + "\n", 1);
  return false;
}

namespace {

// The index of the Windows version a "/W:" value names: a version name
// (two characters or more, ignoring case; see WindowsVersionName) or a digit
// 0..3; -1 for neither.
int WindowsVersionIndex(const CString& value) {
  if (value.GetLength() > 1) {
    int index = -1;
    for (int i = 0; i < 4; ++i)
      if (value.IsEqualNoCase(WindowsVersionName(i))) index = i;
    return index;
  }
  int n = value.ToInt();
  return n >= 0 && n <= 3 ? n : -1;
}

// The verbose level a "/V:" value gives: 5 plus the number after "debug"
// (at least 6), else the number itself (at most 5).
int32_t VerboseOf(CString value) {
  value.MakeLower();
  int debug = value.Find("debug");
  if (debug >= 0) {
    // 32-bit arithmetic that wraps, as the value itself does on overflow.
    int level = int32_t(5u + uint32_t(value.Mid(debug + 5).ToInt()));
    return level < 6 ? 6 : level;
  }
  int level = value.ToInt();
  return level > 5 ? 5 : level;
}

// The textmode directory a driver path inside an $OEM$ directory implies:
// "textmode" beside the first "$OEM$" (found ignoring case, the path's own
// case kept); empty for a path outside $OEM$.
CString DerivedTextmodePath(const CString& driverPath) {
  const int p = driverPath.Upper().Find("$OEM$");
  if (p < 0) return CString();
  CString textmode = driverPath.Left(p + 5);
  textmode.AppendPath("textmode");
  return textmode;
}

// True if a file written at the absolute path output would destroy what the
// run reads or keeps: a driver's DrvInfo.ini or txtsetup.oem below the
// driver path, or anything in the textmode directory, which every build
// deletes and makes anew.
bool OverwritesInput(const CString& output, const CString& driverPath,
                     const CString& textmodePath) {
  if (output.IsPathWithin(textmodePath)) return true;
  if (!output.IsPathWithin(driverPath)) return false;
  const CString name = output.GetFileName();
  return name.IsEqualNoCase("DrvInfo.ini") ||
         name.IsEqualNoCase("txtsetup.oem");
}

// The switches of a command line: what the parse reads before it decides
// the mode and the paths.
struct Switches {
  bool scanOnly = false, scanSingle = false, textmodeOnly = false;
  bool combineOnly = false, answer = false;
};

// Reads the switches of the command line into options and switches; 0, or
// kUsageError for a command line that is not understood.
int ReadSwitches(int argc, const char* const* argv, CCLParams& params,
                 ProwlOptions& options, Switches& s) {
  params.AddParam("", CCLParams::kQuotedValue, true);
  params.AddParam("/S", CCLParams::kFlag, false);
  params.AddParam("/SS", CCLParams::kFlag, false);
  params.AddParam("/T", CCLParams::kFlag, false);
  params.AddParam("/T:", CCLParams::kQuotedValue, false);
  params.AddParam("/M:", CCLParams::kWordsValue, false);
  params.AddParam("/O:", CCLParams::kQuotedValue, false);
  params.AddParam("/A:", CCLParams::kQuotedValue, false);
  params.AddParam("/W:", CCLParams::kWordsValue, false);
  params.AddParam("/V:", CCLParams::kWordsValue, false);
  params.AddParam("/?", CCLParams::kFlag, false);
  if (params.Parse(argc, argv, false) != 0) return exit_code::kUsageError;
  if (params.IsFound("/?")) return exit_code::kUsageError;

  params.GetValue("", options.driverPath);
  s.scanOnly = params.IsFound("/S");
  s.scanSingle = params.IsFound("/SS");
  s.textmodeOnly = params.IsFound("/T") || params.IsFound("/T:");
  params.GetValue("/T:", options.textmodePath);
  params.GetValue("/M:", options.machineType);
  s.combineOnly = params.IsFound("/O:");
  params.GetValue("/O:", options.outputFile);

  CString windows;
  params.GetValue("/W:", windows);
  if (!windows.IsEmpty()) {
    const int index = WindowsVersionIndex(windows);
    if (index < 0) return exit_code::kUsageError;
    options.windowsVersion = index;
  }
  CString verbose;
  params.GetValue("/V:", verbose);
  if (!verbose.IsEmpty()) options.verbose = VerboseOf(verbose);

  if (s.scanSingle) s.scanOnly = true;
  if (s.textmodeOnly && s.scanOnly) return exit_code::kUsageError;
  if (s.combineOnly && (s.textmodeOnly || s.scanOnly))
    return exit_code::kUsageError;
  // The answer file is filled in after a textmode build: it has no place in
  // a scan-only or combine run.
  s.answer = params.IsFound("/A:");
  if (s.answer && (s.scanOnly || s.combineOnly)) return exit_code::kUsageError;
  return 0;
}

// The mode that switches ask for.
RunMode ModeOf(const Switches& s) {
  if (s.scanSingle) return RunMode::kScanSingle;
  if (s.scanOnly) return RunMode::kScanOnly;
  if (s.textmodeOnly) return RunMode::kTextmodeOnly;
  if (s.combineOnly) return RunMode::kCombineOnly;
  return RunMode::kScanAndBuild;
}

// Makes the paths of options absolute and checks them; 0, kUsageError or
// kPathNotFound.
int ResolvePaths(const CCLParams& params, ProwlOptions& options,
                 const Switches& s) {
  // A driver path typed as "C:\Drivers\" keeps its closing quote (the
  // backslash escapes it), and the words after it become part of the path.
  // No directory name holds a quote, so such a path is not found.
  if (options.driverPath.Contains("\"")) return exit_code::kPathNotFound;
  options.driverPath = options.driverPath.GetFullPath();
  if (options.driverPath.IsEmpty()) return exit_code::kPathNotFound;

  // A combine never builds, so it derives no textmode target; a build whose
  // target cannot be derived is a scan only.
  if (options.mode == RunMode::kScanAndBuild ||
      options.mode == RunMode::kTextmodeOnly) {
    if (options.textmodePath.IsEmpty()) {
      options.textmodePath = DerivedTextmodePath(options.driverPath);
      if (options.textmodePath.IsEmpty()) options.mode = RunMode::kScanOnly;
    } else {
      options.textmodePath = options.textmodePath.GetFullPath();
      if (options.textmodePath.IsEmpty()) return exit_code::kPathNotFound;
    }
  }
  if (s.answer) {
    if (options.mode == RunMode::kScanOnly || options.textmodePath.IsEmpty())
      return exit_code::kUsageError;
    params.GetValue("/A:", options.answerFile);
    options.answerFile = options.answerFile.GetFullPath();
    if (options.answerFile.IsEmpty()) return exit_code::kUsageError;
    if (OverwritesInput(options.answerFile, options.driverPath,
                        options.textmodePath))
      return exit_code::kUsageError;
  }
  if (options.mode == RunMode::kCombineOnly) {
    if (options.outputFile.IsEmpty()) return exit_code::kUsageError;
    // The combined file is written where it was named, relative to the
    // current directory; the textmode directory it must keep out of is the
    // one a build of this tree would make.
    if (OverwritesInput(options.outputFile.GetFullPath(), options.driverPath,
                        DerivedTextmodePath(options.driverPath)))
      return exit_code::kUsageError;
  }
  return 0;
}

// The banner: the title and the copyright line between empty lines.
void PrintBanner(const ProwlConsole& console, const CString& title, int level) {
  console.Message("", level);
  console.Message(title, level);
  console.Message("", level);
  console.Message(kCopyright, level);
  console.Message("", level);
}

// The name of a mode in the settings of a run.
const char* ModeName(RunMode mode) {
  static const char* const kNames[] = {
      "Scan Drivers and Build Textmode",  // kScanAndBuild
      "Scan Only",                        // kScanOnly
      "Scan Single",                      // kScanSingle
      "Textmode Only",                    // kTextmodeOnly
      "Combine DrvInfo.ini files Only",   // kCombineOnly
  };
  return kNames[static_cast<int>(mode)];
}

// The words of the banner and the usage text, shown at level 3 whatever
// the command line asked for.
void PrintUsage(const ProwlConsole& console, const CString& programName,
                const CString& title, int result) {
  static const char* const kOptions[8] = {
      "\tdriverpath    \tFully qualified path to scan for the device drivers",
      "\t/S            \tScan Only",
      "\t/SS           \tScan Single",
      "\t/T[:path]     \tTextmode device drivers only",
      "\t/M:machinetype\tSpecifies the machine type to limit the building",
      "\t              \t    of the Textmode device drivers",
      "\t/W:n          \tWindows Version (0 = Windows 2000, 1 = Windows 2003)",
      "\t/V:n          \tVerbose Level (0 = quiet mode, 3 = default, 5 = max)"};
  PrintBanner(console, title, 3);
  console.Message(kTitle, 3);
  console.Message("", 3);
  console.Message("Usage... ", 3);
  console.Message("\t" + programName + " driverpath [/S] [/W:n] [/V:n]", 3);
  console.Message("\t" + programName + " driverpath [/SS] [/W:n] [/V:n]", 3);
  console.Message("\t" + programName +
                      " driverpath [/T[:path]] [/M:machinetype] [/W:n] [/V:n]",
                  3);
  console.Message("", 3);
  console.Message("Where...", 3);
  for (const char* line : kOptions) console.Message(line, 3);
  if (result == exit_code::kPathNotFound)
    console.Message("\nDirectory Path Not Found", 3);
}

// The banner and the settings of a run that goes ahead.
void PrintSettings(const ProwlConsole& console, const ProwlOptions& options,
                   const CString& title) {
  PrintBanner(console, title, 1);

  console.Message("\nDriver Scan Path = " + options.driverPath, 3);
  console.Message(CString("Driver Scan Mode = ") + ModeName(options.mode), 3);
  if (options.mode != RunMode::kScanOnly &&
      options.mode != RunMode::kScanSingle &&
      options.mode != RunMode::kCombineOnly)
    console.Message("Textmode Path = " + options.textmodePath, 3);
  if (!options.machineType.IsEmpty())
    console.Message("Machine Type = " + options.machineType, 3);
  if (options.mode == RunMode::kCombineOnly)
    console.Message("Output File = " + options.outputFile, 3);
  console.Message(
      "Windows Version = " + WindowsVersionName(options.windowsVersion), 3);
}

}  // namespace

int CProwl::ParseParameters(int argc, const char* const* argv) {
  ProwlOptions options;
  // The shown name has two capitals: "PRowl32".
  options.programName = CCLParams::ShownName(argc > 0 ? argv[0] : "", 2);
  CCLParams params;
  Switches switches;
  int result = ReadSwitches(argc, argv, params, options, switches);
  if (result == 0) {
    options.mode = ModeOf(switches);
    result = ResolvePaths(params, options, switches);
  }
  options_ = std::move(options);
  console_ = ProwlConsole(result == 0 ? options_.verbose : 3);
  return result;
}

int CProwl::Run(int argc, const char* const* argv) {
  int result = ParseParameters(argc, argv);
  const CString title =
      CString(kCompany) + options_.programName + " version " + ProgramVersion();
  if (result != 0) {
    PrintUsage(console_, options_.programName, title, result);
  } else {
    PrintSettings(console_, options_, title);
    result = RunJobs();
  }
  if (console_.Verbose() > 0) {
    std::fputs("\n", stdout);
    std::fputs(options_.programName, stdout);
    std::fputs(" complete.\n", stdout);
    std::fflush(stdout);
  }
  return result;
}

int CProwl::RunJobs() {
  // The exit code is the first failure of the operations that ran, so a
  // failed scan is not hidden by a textmode build that follows it.
  int result = 0;
  auto take = [&result](int r) {
    if (result == 0) result = r;
  };
  // A tree without drivers builds nothing, so that a mistyped driver path
  // never wipes the textmode set that is there.
  bool drivers = true;
  // Nothing is read or written before the run holds its locks; a run that
  // cannot take them does nothing at all.
  platform::RunLock lock;
  if (!LockRun(lock)) {
    take(exit_code::kTreeInUse);
    drivers = false;
  } else if (options_.mode == RunMode::kScanSingle) {
    take(DriverScan(options_, console_).ScanSingleDriver());
  } else if (options_.mode == RunMode::kCombineOnly) {
    take(DriverCombine(options_, console_).CombineDriverInfo());
  } else if (options_.mode != RunMode::kTextmodeOnly) {
    const int scanned = DriverScan(options_, console_).ScanAllDrivers();
    take(scanned);
    drivers = scanned != exit_code::kNoDrivers;
  } else if (!platform::IsDirectory(options_.driverPath.Str())) {
    console_.Message("\nNo drivers found in " + options_.driverPath, 1);
    take(exit_code::kNoDrivers);
    drivers = false;
  }
  if (options_.Builds() && drivers) {
    TextmodeBuild build(options_, console_);
    take(build.BuildTextmodeDrivers());
    if (!options_.answerFile.IsEmpty() && !build.OldSetRemains())
      take(AnswerFileUpdate(options_, console_, build.PnPDrivers())
               .UpdateAnswerFile());
  }
  return result;
}
