// ProwlOptions: what one run of the driver scan tool was asked to do, as
// the command line gives it. Made once by the parse and then only read.
#pragma once

#include <cstdint>

#include "CString.h"

// The jobs a run does. A scan-and-build whose driver path lies outside an
// $OEM$ directory has no textmode target and runs as a scan only.
enum class RunMode {
  kScanAndBuild,  // scan every driver, then build the textmode set
  kScanOnly,      // /S: scan every driver
  kScanSingle,    // /SS: scan the one driver the path names
  kTextmodeOnly,  // /T: build the textmode set from the information files
  kCombineOnly,   // /O: combine the information files into one
};

struct ProwlOptions {
  RunMode mode = RunMode::kScanAndBuild;
  // The program's name as shown in its messages.
  CString programName;
  // The driver tree (or, for /SS, the driver), absolute.
  CString driverPath;
  // The textmode directory the run builds, absolute; empty when the run
  // builds nothing.
  CString textmodePath;
  // The combined file of /O:, as it was typed.
  CString outputFile;
  // The machine type of /M: that limits the build; empty for every type.
  CString machineType;
  // The answer file to update after the textmode build (/A:), absolute;
  // empty when there is none.
  CString answerFile;
  // The Windows version of /W:, 0..3 (see WindowsVersionName).
  int32_t windowsVersion = 0;
  // The verbose level of /V: (see ProwlConsole).
  int32_t verbose = 3;

  // True when the run builds the textmode set (after its scan, if any).
  bool Builds() const {
    return mode != RunMode::kCombineOnly && !textmodePath.IsEmpty();
  }
};

// The exit codes of a run beside 0. A file that could not be read to its
// end, and a tree whose lock another run holds, give 2.
namespace exit_code {
inline constexpr int kUsageError = 1;
inline constexpr int kUnreadableFile = 2;
inline constexpr int kTreeInUse = 2;
inline constexpr int kPathNotFound = 4;
inline constexpr int kNoDrivers = 5;
}  // namespace exit_code
