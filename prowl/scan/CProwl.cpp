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

int CProwl::ParseParameters(int argc, const char* const* argv) {
  // The name as shown: base name, lower case, first two letters upper case.
  // A "/" counts as a path separator so that a POSIX start path works too.
  CString start(argc > 0 ? argv[0] : "");
  for (int i = 0; i < start.GetLength(); ++i)
    if (start[i] == '/') start.SetAt(i, '\\');
  ProgramName = start.GetBaseName();
  ProgramName.MakeLower();
  ProgramName.MakeUpper(0);
  ProgramName.MakeUpper(1);

  CCLParams params;
  params.AddParam("", 3, true);
  params.AddParam("/S", 1, false);
  params.AddParam("/SS", 1, false);
  params.AddParam("/T", 1, false);
  params.AddParam("/T:", 3, false);
  params.AddParam("/M:", 2, false);
  params.AddParam("/O:", 3, false);
  params.AddParam("/A:", 3, false);
  params.AddParam("/W:", 2, false);
  params.AddParam("/V:", 2, false);
  params.AddParam("/?", 1, false);
  if (params.Parse(argc, argv, false) != 0) return 1;
  if (params.IsFound("/?")) return 1;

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
    int index = -1;
    if (windows.GetLength() > 1) {
      for (int i = 0; i < 4; ++i)
        if (windows.IsEqualNoCase(WindowsVersionNames[i])) index = i;
    } else {
      int n = windows.ToInt();
      if (n >= 0 && n <= 3) index = n;
    }
    if (index < 0) return 1;
    WindowsVersion = index;
  }

  CString verbose;
  params.GetValue("/V:", verbose);
  if (!verbose.IsEmpty()) {
    verbose.MakeLower();
    int debug = verbose.Find("debug");
    if (debug >= 0) {
      // 32-bit arithmetic that wraps, as the value itself does on overflow.
      int level = int32_t(5u + uint32_t(verbose.Mid(debug + 5).ToInt()));
      VerboseLevel = level < 6 ? 6 : level;
    } else {
      int level = verbose.ToInt();
      VerboseLevel = level > 5 ? 5 : level;
    }
  }

  if (ScanSingle) ScanOnly = true;
  if (TextmodeOnly && ScanOnly) return 1;
  if (CombineOnly && (TextmodeOnly || ScanOnly)) return 1;
  // The answer file is filled in after a textmode build: it has no place in
  // a scan-only or combine run.
  const bool answer = params.IsFound("/A:");
  if (answer && (ScanOnly || CombineOnly)) return 1;

  DriverPath = DriverPath.GetFullPath();
  if (DriverPath.IsEmpty()) return 4;

  // A combine never builds, so it derives no textmode target.
  if (!ScanOnly && !CombineOnly) {
    if (TextmodePath.IsEmpty()) {
      int p = DriverPath.Upper().Find("$OEM$");
      if (p >= 0) {
        TextmodePath = DriverPath.Left(p + 5);
        TextmodePath.AppendPath("textmode");
      } else {
        ScanOnly = true;
      }
    } else {
      TextmodePath = TextmodePath.GetFullPath();
      if (TextmodePath.IsEmpty()) return 4;
    }
  }
  if (answer) {
    if (ScanOnly || TextmodePath.IsEmpty()) return 1;
    params.GetValue("/A:", AnswerFile);
    AnswerFile = AnswerFile.GetFullPath();
    if (AnswerFile.IsEmpty()) return 1;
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
    if (result == 4) Message("\nDirectory Path Not Found", 3);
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
    if (ScanSingle) {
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
      if (!AnswerFile.IsEmpty()) take(UpdateAnswerFile());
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
