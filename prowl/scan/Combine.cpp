// Gathering the DrvInfo.ini files of all drivers into one combined file.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "DriverList.h"
#include "InfoFileHeader.h"
#include "Platform.h"

namespace {

// Whether the combined file may be laid out as one text of lines instead of
// through one CIniFile::SetValue call per item, which looks for its section
// and item again on every call.
//
// On a model that starts empty the SetValue sequence (seven header lines; "Main" with Path and Drivers; per driver one
// new section with eleven distinct keys) always produces: the header lines,
// an empty line, "[Main]", the two items, then per driver an empty line,
// "[name]" and its eleven items, each line trimmed. That holds as long as
// every driver section is new when its first item is set and is found again
// for the following items, that is when the section name read back from
// "[" + name + "]" is name itself (no "]" inside, no blanks at either end)
// and no two names, and no name and "Main", are equal ignoring case.
// Otherwise the real SetValue path is taken, which merges or splits such
// sections exactly as the INI model does.
bool CanLayOutDirectly(const std::vector<CString>& names) {
  std::unordered_set<std::string> seen;
  seen.insert("MAIN");
  for (const CString& name : names) {
    if (name.Contains("]")) return false;
    CString trimmed = name;
    trimmed.Trim(kWhiteSpace);
    if (trimmed != name) return false;
    if (!seen.insert(name.Upper().Str()).second) return false;
  }
  return true;
}

}  // namespace

int CProwl::CombineDriverInfo() {
  Message("\nScanning drivers in " + DriverPath, 3);
  // The driver files read lie below the driver root.
  const platform::Anchor anchor(DriverPath.Str());
  const DriverListing drivers = ListDrivers(DriverPath);
  const std::vector<CString>& names = drivers.names;
  if (VerboseLevel < 4) Message("", 2);

  // The combined file replaces the old one only once it is complete, so a
  // failed combine leaves the old file as it was. Laid out directly, it is
  // one text of lines; a line feed in the root's path (or in a name) would
  // make two lines of one, so such a combine takes the model's way too.
  const CString& mainSection = KeyWord(kMain);
  const CString& assignment = KeyWord(kAssignment);
  const bool direct = CanLayOutDirectly(names) &&
                      DriverPath.Find("\n") < 0 && drivers.list.Find("\n") < 0;
  std::optional<CIniFile> model;
  std::string text;
  auto addLine = [&text](std::initializer_list<std::string_view> pieces) {
    for (std::string_view piece : pieces) text += piece;
    text += '\n';
  };
  if (direct) {
    AppendInfoFileHeader(text, Version);
    addLine({});
    addLine({"[", mainSection.View(), "]"});
    addLine({KeyWord(kPath).View(), assignment.View(), DriverPath.View()});
    addLine({KeyWord(kDrivers).View(), assignment.View(), drivers.list.View()});
  } else {
    model.emplace(CString());
    AddInfoFileHeader(*model, Version);
    model->SetValue(mainSection, KeyWord(kPath), DriverPath, false, false);
    model->SetValue(mainSection, KeyWord(kDrivers), drivers.list, false, false);
  }

  // PCIVenDevId stays behind; the other keys keep their order.
  constexpr size_t kKeys = 11;
  const CString keys[kKeys] = {
      KeyWord(kInstallationMode),    KeyWord(kPath),
      KeyWord(kParameters),          KeyWord(kAutomaticallyReboots),
      KeyWord(kRebootRequired),      "Time Delay After",
      KeyWord(kOrderBefore),         KeyWord(kSupportedSystems),
      KeyWord(kUnsupportedSystems),  KeyWord(kSupportedLocales),
      KeyWord(kUnsupportedLocales)};
  CString values[kKeys];
  int result = 0;
  for (const CString& name : names) {
    CString directory = DriverPath;
    directory.AppendPath(name);
    Message("", 4);
    if (VerboseLevel >= 2) Message("Scanning driver " + directory, 2);
    Message("", 4);
    CString infoFile = directory;
    infoFile.AppendPath("DrvInfo.ini");
    CIniFile driver(infoFile);
    // A driver file that cannot be read whole would be combined with
    // values missing: no combined file is written then.
    if (driver.GetLoadStatus() == CIniFile::LoadStatus::kReadError) {
      ReportUnreadable(infoFile);
      result = kUnreadableFile;
      continue;
    }
    if (!driver.FileExists()) continue;
    if (VerboseLevel >= 3) Message("Reading driver information file " + infoFile, 3);
    driver.GetValues(KeyWord(kDriverInformation), keys, kKeys, values);
    if (direct) {
      addLine({});
      addLine({"[", name.View(), "]"});
      for (size_t i = 0; i < kKeys; ++i)
        addLine({keys[i].View(), assignment.View(), values[i].View()});
    } else {
      for (size_t i = 0; i < kKeys; ++i)
        model->SetValue(name, keys[i], values[i], false, false);
    }
  }

  // Without a name there is nothing to write to, as ever.
  if (result == 0 && !OutputFile.IsEmpty()) {
    // Each line of the text is written trimmed, as SetValue would have
    // stored it.
    const bool written = direct ? CIniFile::WriteText(OutputFile, text)
                                : model->Write(OutputFile);
    if (!written) {
      Message("Error   Unable to write file: " + OutputFile + "\n", 1);
      result = 2;
    }
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return result;
}
