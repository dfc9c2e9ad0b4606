// Construction, command line, run modes and the console line routine of the
// driver scan tool.
#include "CProwl.h"

#include <cstdio>

#include "CCLParams.h"
#include "Platform.h"

namespace {

// Words of the banner and the usage text.
constexpr const char* kCompany = "Varrow (R) ";
constexpr const char* kCopyright =
    "Copyright (C) 2003-2026 Varrow. All rights reserved.";
constexpr const char* kTitle = "Device Driver Scan Tool";

}  // namespace

CProwl::CProwl() {
  Version = "1.07";
  static const char* const kWords[25] = {
      "Driver Information", "Installation Mode", "Path",
      "Parameters", "Automatically Reboots", "Reboot Required",
      "Order Before", "PCIVenDevId", "Supported Systems",
      "Unsupported Systems", "Supported Locales", "Unsupported Locales",
      "Drivers", "Main", "Textmode",
      "PnP", "Executable", "None",
      "All", "Detect", "Manual",
      "True", "False", ",",
      " = "};
  for (int i = 0; i < 25; ++i) KeyWords[i] = kWords[i];
  WindowsVersionNames[0] = "Win2000Server";
  WindowsVersionNames[1] = "Win2003Server";
  WindowsVersionNames[2] = "Win2000Pro";
  WindowsVersionNames[3] = "WinXP";
}

void CProwl::Message(const CString& text, int level) const {
  if (VerboseLevel < level) return;
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  std::fflush(stdout);
}

void CProwl::ReportUnreadable(const CString& path) const {
  Message("Error   Unable to read file: " + path + "\n", 1);
}

bool CProwl::LockRun(platform::RunLock& lock) const {
  // A single driver belongs to the tree around it, whose scan or build reads
  // and writes the same DrvInfo.ini.
  CString tree = DriverPath;
  if (ScanSingle && !DriverPath.GetParentPath().IsEmpty())
    tree = DriverPath.GetParentPath();
  std::vector<std::string> paths{tree.Str()};
  if (!CombineOnly && !TextmodePath.IsEmpty()) paths.push_back(TextmodePath.Str());
  std::string which;
  switch (lock.Take(paths, which)) {
    case platform::RunLock::Status::kTaken:
      return true;
    case platform::RunLock::Status::kBusy:
      Message("\nError   The driver tree is in use by another run: " +
                  CString(which) + "\n",
              1);
      return false;
    case platform::RunLock::Status::kFailed:
      break;
  }
  Message("\nError   Unable to lock the driver tree: " + CString(which) + "\n", 1);
  return false;
}

namespace {

// The shown name of a program started as argv0: base name, lower case,
// first two letters upper case. A "/" counts as a path separator so that a
// POSIX start path works too.
CString ShownName(const char* argv0) {
  CString start(argv0);
  for (int i = 0; i < start.GetLength(); ++i)
    if (start[i] == '/') start.SetAt(i, '\\');
  CString name = start.GetBaseName();
  name.MakeLower();
  name.MakeUpper(0);
  name.MakeUpper(1);
  return name;
}

// The index of the Windows version a "/W:" value names: a name of names
// (two characters or more, ignoring case) or a digit 0..3; -1 for neither.
int WindowsVersionIndex(const CString& value, const CString (&names)[4]) {
  if (value.GetLength() > 1) {
    int index = -1;
    for (int i = 0; i < 4; ++i)
      if (value.IsEqualNoCase(names[i])) index = i;
    return index;
  }
  int n = value.ToInt();
  return n >= 0 && n <= 3 ? n : -1;
}

// The verbose level a "/V:" value gives: 5 plus the number after "debug"
// (at least 6), else the number itself (at most 5).
int32_t VerboseLevelOf(CString value) {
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
  return name.IsEqualNoCase("DrvInfo.ini") || name.IsEqualNoCase("txtsetup.oem");
}

}  // namespace

int CProwl::ParseParameters(int argc, const char* const* argv) {
  ProgramName = ShownName(argc > 0 ? argv[0] : "");

  CCLParams params;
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
  if (params.Parse(argc, argv, false) != 0) return kUsageError;
  if (params.IsFound("/?")) return kUsageError;

  params.GetValue("", DriverPath);
  ScanOnly = params.IsFound("/S");
  ScanSingle = params.IsFound("/SS");
  TextmodeOnly = params.IsFound("/T") || params.IsFound("/T:");
  params.GetValue("/T:", TextmodePath);
  params.GetValue("/M:", MachineType);
  CombineOnly = params.IsFound("/O:");
  params.GetValue("/O:", OutputFile);

  CString windows;
  params.GetValue("/W:", windows);
  if (!windows.IsEmpty()) {
    const int index = WindowsVersionIndex(windows, WindowsVersionNames);
    if (index < 0) return kUsageError;
    WindowsVersion = index;
  }
  CString verbose;
  params.GetValue("/V:", verbose);
  if (!verbose.IsEmpty()) VerboseLevel = VerboseLevelOf(verbose);

  if (ScanSingle) ScanOnly = true;
  if (TextmodeOnly && ScanOnly) return kUsageError;
  if (CombineOnly && (TextmodeOnly || ScanOnly)) return kUsageError;
  // The answer file is filled in after a textmode build: it has no place in
  // a scan-only or combine run.
  const bool answer = params.IsFound("/A:");
  if (answer && (ScanOnly || CombineOnly)) return kUsageError;

  // A driver path typed as "C:\Drivers\" keeps its closing quote (the
  // backslash escapes it), and the words after it become part of the path.
  // No directory name holds a quote, so such a path is not found.
  if (DriverPath.Contains("\"")) return kPathNotFound;
  DriverPath = DriverPath.GetFullPath();
  if (DriverPath.IsEmpty()) return kPathNotFound;

  // A combine never builds, so it derives no textmode target.
  if (!ScanOnly && !CombineOnly) {
    if (TextmodePath.IsEmpty()) {
      TextmodePath = DerivedTextmodePath(DriverPath);
      if (TextmodePath.IsEmpty()) ScanOnly = true;
    } else {
      TextmodePath = TextmodePath.GetFullPath();
      if (TextmodePath.IsEmpty()) return kPathNotFound;
    }
  }
  if (answer) {
    if (ScanOnly || TextmodePath.IsEmpty()) return kUsageError;
    params.GetValue("/A:", AnswerFile);
    AnswerFile = AnswerFile.GetFullPath();
    if (AnswerFile.IsEmpty()) return kUsageError;
    if (OverwritesInput(AnswerFile, DriverPath, TextmodePath))
      return kUsageError;
  }
  if (CombineOnly) {
    if (OutputFile.IsEmpty()) return kUsageError;
    // The combined file is written where it was named, relative to the
    // current directory; the textmode directory it must keep out of is the
    // one a build of this tree would make.
    if (OverwritesInput(OutputFile.GetFullPath(), DriverPath,
                        DerivedTextmodePath(DriverPath)))
      return kUsageError;
  }
  return 0;
}

int CProwl::Run(int argc, const char* const* argv) {
  int result = ParseParameters(argc, argv);
  CString title = CString(kCompany) + ProgramName + " version " + "1.07";
  if (result != 0) {
    VerboseLevel = 3;
    static const char* const kOptions[8] = {
        "\tdriverpath    \tFully qualified path to scan for the device drivers",
        "\t/S            \tScan Only",
        "\t/SS           \tScan Single",
        "\t/T[:path]     \tTextmode device drivers only",
        "\t/M:machinetype\tSpecifies the machine type to limit the building",
        "\t              \t    of the Textmode device drivers",
        "\t/W:n          \tWindows Version (0 = Windows 2000, 1 = Windows 2003)",
        "\t/V:n          \tVerbose Level (0 = quiet mode, 3 = default, 5 = max)"};
    Message("", 3);
    Message(title, 3);
    Message("", 3);
    Message(kCopyright, 3);
    Message("", 3);
    Message(kTitle, 3);
    Message("", 3);
    Message("Usage... ", 3);
    Message("\t" + ProgramName + " driverpath [/S] [/W:n] [/V:n]", 3);
    Message("\t" + ProgramName + " driverpath [/SS] [/W:n] [/V:n]", 3);
    Message("\t" + ProgramName +
                " driverpath [/T[:path]] [/M:machinetype] [/W:n] [/V:n]",
            3);
    Message("", 3);
    Message("Where...", 3);
    for (const char* line : kOptions) Message(line, 3);
    if (result == kPathNotFound) Message("\nDirectory Path Not Found", 3);
  } else {
    Message("", 1);
    Message(title, 1);
    Message("", 1);
    Message(kCopyright, 1);
    Message("", 1);

    Message("\nDriver Scan Path = " + DriverPath, 3);
    const char* mode = "Scan Drivers and Build Textmode";
    if (ScanSingle)
      mode = "Scan Single";
    else if (ScanOnly)
      mode = "Scan Only";
    else if (TextmodeOnly)
      mode = "Textmode Only";
    else if (CombineOnly)
      mode = "Combine DrvInfo.ini files Only";
    Message(CString("Driver Scan Mode = ") + mode, 3);
    if (!ScanOnly && !CombineOnly)
      Message("Textmode Path = " + TextmodePath, 3);
    if (!MachineType.IsEmpty()) Message("Machine Type = " + MachineType, 3);
    if (CombineOnly) Message("Output File = " + OutputFile, 3);
    Message("Windows Version = " + WindowsVersionNames[WindowsVersion], 3);

    // The exit code is the first failure of the operations that ran, so a
    // failed scan is not hidden by a textmode build that follows it.
    auto take = [&result](int r) {
      if (result == 0) result = r;
    };
    // A tree without drivers builds nothing, so that a mistyped driver
    // path never wipes the textmode set that is there.
    bool drivers = true;
    // Nothing is read or written before the run holds its locks; a run that
    // cannot take them does nothing at all.
    platform::RunLock lock;
    if (!LockRun(lock)) {
      take(kTreeInUse);
      drivers = false;
    } else if (ScanSingle) {
      take(ScanSingleDriver());
    } else if (CombineOnly) {
      take(CombineDriverInfo());
    } else if (ScanOnly || !TextmodeOnly) {
      const int scanned = ScanAllDrivers();
      take(scanned);
      drivers = scanned != kNoDrivers;
    } else if (!platform::IsDirectory(DriverPath.Str())) {
      Message("\nNo drivers found in " + DriverPath, 1);
      take(kNoDrivers);
      drivers = false;
    }
    if (!CombineOnly && !TextmodePath.IsEmpty() && drivers) {
      take(BuildTextmodeDrivers());
      if (!AnswerFile.IsEmpty() && !oldSetRemains_) take(UpdateAnswerFile());
    }
  }

  if (VerboseLevel > 0) {
    std::fputs("\n", stdout);
    std::fputs(ProgramName, stdout);
    std::fputs(" complete.\n", stdout);
    std::fflush(stdout);
  }
  return result;
}
