// Writing the DrvInfo.ini of one scanned driver.
#include "CDInfo.h"
#include "CIniFile.h"
#include "CProwl.h"
#include "CTxtSetup.h"
#include "InfoFileHeader.h"

namespace {

// file with the first occurrence of driverDirectory taken out: its path
// below the driver directory, still with the leading "\\".
CString RelativeTo(const CString& file, const CString& driverDirectory) {
  CString relative = file;
  relative.Remove(driverDirectory);
  return relative;
}

}  // namespace

int CProwl::WriteDriverInfo(const CString& fileName, const CDInfo& info) {
  Message("Creating driver information file " + fileName, 3);

  int mode = info.GetInstallMode();
  CString word = KeyWord(21);  // Manual
  CString path;
  CString supported = KeyWord(19);  // All
  switch (mode) {
    case CDInfo::kTextmode: {
      word = KeyWord(15);
      // A set that holds a computer (HAL) entry is not meant for every
      // system.
      CTxtSetup model(info.TextmodeFile, Version, VerboseLevel);
      CString keys;
      model.GetComponentKeys(keys);
      if (model.HasComputerKey(keys)) supported = KeyWord(18);  // None
      path = RelativeTo(info.TextmodeFile, info.DriverDirectory);
      break;
    }
    case CDInfo::kPnP:
      word = KeyWord(16);
      path = RelativeTo(info.PnPFile, info.DriverDirectory);
      // The directory of the information file, without its name.
      path.Remove(info.PnPFile.GetBaseName() + info.PnPFile.GetExtension());
      break;
    case CDInfo::kExecutable:
      word = KeyWord(17);
      path = RelativeTo(info.ExecutableFile, info.DriverDirectory);
      break;
    default:
      break;
  }
  path.Trim("\\");
  CString reboot = mode == CDInfo::kExecutable ? KeyWord(23) : CString();

  CIniFile ini(fileName);
  AddInfoFileHeader(ini, Version);
  const CString& section = KeyWord(1);
  const CString items[12][2] = {
      {KeyWord(2), word},       {KeyWord(3), path},
      {KeyWord(4), ""},         {KeyWord(5), reboot},
      {KeyWord(6), reboot},     {"Time Delay After", ""},
      {KeyWord(8), ""},         {KeyWord(7), ""},
      {KeyWord(9), supported},  {KeyWord(10), ""},
      {KeyWord(11), KeyWord(19)}, {KeyWord(12), ""}};
  for (const auto& item : items)
    ini.SetValue(section, item[0], item[1], false, false);

  int result = 0;
  if (ini.Save()) {
    result = 3;
    Message("Unable to create the driver information file " + fileName, 1);
  }
  return result;
}
