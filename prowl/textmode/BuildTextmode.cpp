// CProwl::BuildTextmodeDrivers and CProwl::IsSystemSupported: the textmode
// driver set in TextmodePath, built from every "Textmode" driver of the tree.
#include <string>
#include <vector>

#include "CErrorHandler.h"
#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "CTxtSetup.h"
#include "CombinedTxtSetup.h"
#include "PathChecks.h"
#include "Platform.h"

namespace {

// Numbers of the key-word table entries used here.
enum KeyWordNumber {
  kDriverInformation = 1,
  kInstallationMode = 2,
  kPath = 3,
  kParameters = 4,
  kSupportedSystems = 9,
  kUnsupportedSystems = 10,
  kSupportedLocales = 11,
  kUnsupportedLocales = 12,
  kDrivers = 13,
  kMain = 14,
  kTextmode = 15,
  kNone = 18,
  kAll = 19,
  kDetect = 20,
  kManual = 21,
};

CString Joined(const CString& dir, const CString& name) {
  CString path(dir);
  path.AppendPath(name);
  return path;
}

}  // namespace

bool CProwl::IsSystemSupported(const CString& supported,
                               const CString& unsupported,
                               const CString& machineType) const {
  if (supported.IsEqualNoCase(KeyWord(kAll))) return true;
  if (supported.IsEqualNoCase(KeyWord(kNone))) return false;
  if (supported.IsEmpty())
    return unsupported.IsEmpty() || !unsupported.HasField(machineType, ",");
  return supported.HasField(machineType, ",");
}

int CProwl::BuildTextmodeDrivers() {
  buildResult_ = 0;

  // The set is always rebuilt from an empty directory.
  if (platform::IsDirectory(TextmodePath.Str())) {
    Message("\nRemoving directory " + TextmodePath, 5);
    if (!RemoveDirectoryTree(TextmodePath))
      Message("\nUnable to remove directory " + TextmodePath, 5);
  }
  Message("\nMaking directory " + TextmodePath, 5);
  platform::CreateDirectory(TextmodePath.Str());
  if (VerboseLevel < 3) Message("", 2);

  CString driverList;
  CMyFileIO::GetSubdirectories(DriverPath, driverList);
  driverList.SortFields(",");
  const std::vector<CString> names = driverList.SplitFields(",");

  TextmodeFound = false;
  const CString infoPath = Joined(TextmodePath, "DrvInfo.ini");
  CIniFile textmodeInfo(infoPath);
  CString textmodeDrivers;
  const CString combinedPath = Joined(TextmodePath, "TxtSetup.oem");
  const CString temporaryPath = Joined(TextmodePath, "TxtSetup.$$$");
  CombinedTxtSetup combined(combinedPath, Version, VerboseLevel);
  const CString& infoSection = KeyWord(kDriverInformation);

  for (const CString& name : names) {
    if (name.IsEmpty()) CErrorHandler().Report(0, 2, "");

    const CString driverDirectory = Joined(DriverPath, name);
    CIniFile driverInfo(Joined(driverDirectory, "DrvInfo.ini"));
    if (!driverInfo.FileExists()) continue;
    Message("Reading driver information file " + driverInfo.GetFileName(), 6);

    const CString mode = driverInfo.GetValue(infoSection, KeyWord(kInstallationMode));
    const CString path = driverInfo.GetValue(infoSection, KeyWord(kPath));
    const CString supported =
        driverInfo.GetValue(infoSection, KeyWord(kSupportedSystems));
    const CString unsupported =
        driverInfo.GetValue(infoSection, KeyWord(kUnsupportedSystems));

    if (!supported.IsEmpty() && !unsupported.IsEmpty()) {
      buildResult_ = 2;
      Message("Error  Supported Systems and Unsupported Systems are both "
              "specified",
              1);
      Message("       in the driver information file " +
                  driverInfo.GetFileName(),
              1);
      break;
    }
    if (!MachineType.IsEmpty() &&
        !IsSystemSupported(supported, unsupported, MachineType))
      continue;
    if (!mode.IsEqualNoCase(KeyWord(kTextmode))) continue;

    if (!TextmodeFound) {
      TextmodeFound = true;
      Message("\nBuilding textmode drivers " + TextmodePath, 1);
      if (VerboseLevel == 2) Message("", 2);
    }

    // Locate the driver's txtsetup.oem; the disk directories it names are
    // relative to its directory.
    const CString baseDirectory = Joined(driverDirectory, path.GetDirectory());
    const CString txtsetupPath =
        Joined(baseDirectory, path.GetBaseName() + path.GetExtension());
    Message("", 3);
    Message("Processing textmode driver " + txtsetupPath, 2);
    Message("", 3);

    // A Path that climbs out of the driver's directory reads as a missing
    // txtsetup.oem: nothing outside the driver is read.
    CTxtSetup model(HasParentComponent(path) ? CString() : txtsetupPath,
                    Version, VerboseLevel);

    // A driver may not define a PCI device that the set already holds.
    if (combined.Exists()) {
      const CTxtSetup& existing = combined.Fresh();
      CString lines;
      model.GetHardwareIds(lines);
      bool defined = false;
      for (const CString& line : lines.SplitFields(",;,")) {
        if (existing.IsPciIdDefined(line)) {
          defined = true;
          break;
        }
      }
      if (defined) {
        Message("Warning  A PCI VendorID/DeviceID is already defined by "
                "another driver.",
                3);
        Message("Cancelled processing of " + txtsetupPath, 3);
        Message("", 6);
        continue;
      }
    }

    if (!PrepareDriverFiles(model, baseDirectory, txtsetupPath)) continue;
    if (name.IsEqualNoCase("adaptec")) AddAdaptecHardwareIds(model);

    CString descriptions;
    model.GetDescriptions(descriptions);
    const std::string driverText = model.FormatText();
    if (!CTxtSetup::WriteText(temporaryPath, driverText)) {
      Message("Error   Unable to write file: " + temporaryPath + "\n", 1);
      buildResult_ = 2;
      CMyFileIO(temporaryPath).Delete();
      continue;
    }

    Message("Merging  " + txtsetupPath + " -> " + combinedPath, 3);
    CTxtSetup& merged = combined.Fresh();
    // The temporary file holds exactly driverText: merging the text is
    // merging the file.
    merged.MergeText(driverText);
    bool written = combined.Commit();
    CMyFileIO(temporaryPath).Delete();
    if (!written) {
      Message("Error   Unable to write file: " + combinedPath + "\n", 1);
      buildResult_ = 2;
      continue;
    }

    // Record the driver in the set's information file.
    if (textmodeDrivers.IsEmpty()) {
      Message("", 6);
      Message("Creating " + infoPath, 6);
      const char* banner[] = {
          ";/////////////////////////////////////////////////////////",
          ";//",
          ";//  Driver Information File",
          ";//",
          nullptr,
          ";//",
          ";//",
      };
      for (int line = 0; line < 7; ++line) {
        CString text = banner[line] != nullptr
                           ? CString(banner[line])
                           : ";//  Generated by " + ProgramName +
                                 " Driver Scan Tool version " + Version;
        bool allowDuplicate = line == 3 || line == 5 || line == 6;
        textmodeInfo.SetValue(text, allowDuplicate, false);
      }
      textmodeInfo.SetValue(KeyWord(kMain), "", "", false, false);
    }
    textmodeDrivers.AppendField(name, ",");

    CString keys;
    merged.GetComponentKeys(descriptions, keys);
    textmodeInfo.SetValue(name, KeyWord(kParameters), keys, false, false);
    textmodeInfo.SetValue(
        name, KeyWord(kInstallationMode),
        merged.HasComputerKey(keys) ? KeyWord(kManual) : KeyWord(kDetect),
        false, false);
    for (int key : {kSupportedSystems, kUnsupportedSystems, kSupportedLocales,
                    kUnsupportedLocales}) {
      textmodeInfo.SetValue(name, KeyWord(key),
                            driverInfo.GetValue(infoSection, KeyWord(key)),
                            false, false);
    }
    Message("", 6);
  }

  if (buildResult_ == 0) {
    if (TextmodeFound) {
      textmodeInfo.SetValue(KeyWord(kMain), KeyWord(kDrivers), textmodeDrivers,
                            false, false);
      if (textmodeInfo.Save()) {
        Message("Error   Unable to write file: " + infoPath + "\n", 1);
        buildResult_ = 2;
      } else {
        Message("", 2);
        Message("Textmode drivers complete " + TextmodePath, 1);
      }
    } else {
      Message("No Textmode drivers found.", 1);
    }
  } else if (textmodeInfo.Save()) {
    // A failed build still keeps what it recorded; losing that is reported
    // as well.
    Message("Error   Unable to write file: " + infoPath + "\n", 1);
  }
  return buildResult_;
}
