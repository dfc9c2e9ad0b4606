// CDInfo: the scan record of one driver, with the best candidate file of
// each kind. A file field is empty exactly while its score is 0.
#pragma once

#include <cstdint>

#include "CString.h"

class CDInfo {
 public:
  enum InstallMode { kManual = 0, kTextmode = 1, kPnP = 2, kExecutable = 3 };

  // 1 Textmode if any textmode score; else 3 Executable if its score is
  // positive and not below PnP's; else 2 PnP if PnP scores higher; else 0.
  int GetInstallMode() const;
  // The file of the mode: textmode, PnP or executable; empty for Manual.
  CString GetInstallFile() const;

  int32_t TextmodeScore = 0;
  int32_t ExecutableScore = 0;
  int32_t PnPScore = 0;
  CString DriverName;
  CString DriverDirectory;
  CString TextmodeFile;
  CString ExecutableFile;
  CString PnPFile;
};
