// The installation mode of a scanned driver.
#include "CDInfo.h"

int CDInfo::GetInstallMode() const {
  if (TextmodeScore > 0) return kTextmode;
  if (ExecutableScore >= PnPScore && ExecutableScore > 0) return kExecutable;
  if (ExecutableScore < PnPScore) return kPnP;
  return kManual;
}

CString CDInfo::GetInstallFile() const {
  switch (GetInstallMode()) {
    case kTextmode: return TextmodeFile;
    case kPnP: return PnPFile;
    case kExecutable: return ExecutableFile;
    default: return CString();
  }
}
