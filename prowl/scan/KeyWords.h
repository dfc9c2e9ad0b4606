// The vocabulary of the driver information files: their sections, keys and
// fixed values, the names of the Windows versions and the program version
// their headers carry.
#pragma once

#include <cstdint>

#include "CString.h"

namespace key_word {
enum Id {
  kDriverInformation,
  kInstallationMode,
  kPath,
  kParameters,
  kAutomaticallyReboots,
  kRebootRequired,
  kOrderBefore,
  kPciVenDevId,
  kSupportedSystems,
  kUnsupportedSystems,
  kSupportedLocales,
  kUnsupportedLocales,
  kDrivers,
  kMain,
  kTextmode,
  kPnP,
  kExecutable,
  kNone,
  kAll,
  kDetect,
  kManual,
  kTrue,
  kFalse,
  kListSeparator,
  kAssignment,
  kCount
};
}  // namespace key_word

// The text of a key word.
const CString& KeyWord(key_word::Id id);
// The name of Windows version index 0..3 (as /W: gives it).
const CString& WindowsVersionName(int32_t index);
// The program version, as the banner and the file headers show it.
const CString& ProgramVersion();
