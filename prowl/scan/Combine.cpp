// Gathering the DrvInfo.ini files of all drivers into one combined file.
#include <string>
#include <unordered_set>
#include <vector>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "DriverList.h"
#include "InfoFileHeader.h"

namespace {

// Whether the combined file may be laid out line by line instead of through
// one CIniFile::SetValue call per item.
//
// SetValue walks the whole model from the top on every call, which makes a
// combine of thousands of drivers quadratic. On a model that starts empty its
// sequence (seven header lines; "Main" with Path and Drivers; per driver one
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
  const DriverListing drivers = ListDrivers(DriverPath);
  const std::vector<CString>& names = drivers.names;
  if (VerboseLevel < 4) Message("", 2);

  // The model starts empty and replaces the old file only once it is
  // complete, so a failed combine leaves the old file as it was.
  CIniFile combined{CString()};
  const CString& mainSection = KeyWord(kMain);
  const bool direct = CanLayOutDirectly(names);
  std::vector<CString> lines;
  if (direct) {
    CString header[7];
    GetInfoFileHeader(Version, header);
    lines.assign(header, header + 7);
    lines.push_back("");
    lines.push_back("[" + mainSection + "]");
    lines.push_back(KeyWord(kPath) + KeyWord(kAssignment) + DriverPath);
    lines.push_back(KeyWord(kDrivers) + KeyWord(kAssignment) + drivers.list);
  } else {
    AddInfoFileHeader(combined, Version);
    combined.SetValue(mainSection, KeyWord(kPath), DriverPath, false, false);
    combined.SetValue(mainSection, KeyWord(kDrivers), drivers.list, false,
                      false);
  }

  // PCIVenDevId stays behind; the other keys keep their order.
  const CString keys[11] = {
      KeyWord(kInstallationMode),    KeyWord(kPath),
      KeyWord(kParameters),          KeyWord(kAutomaticallyReboots),
      KeyWord(kRebootRequired),      "Time Delay After",
      KeyWord(kOrderBefore),         KeyWord(kSupportedSystems),
      KeyWord(kUnsupportedSystems),  KeyWord(kSupportedLocales),
      KeyWord(kUnsupportedLocales)};
  int result = 0;
  for (const CString& name : names) {
    CString directory = DriverPath;
    directory.AppendPath(name);
    Message("", 4);
    Message("Scanning driver " + directory, 2);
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
    Message("Reading driver information file " + infoFile, 3);
    if (direct) {
      lines.push_back("");
      lines.push_back("[" + name + "]");
    }
    for (const CString& key : keys) {
      CString value = driver.GetValue(KeyWord(kDriverInformation), key);
      if (direct)
        lines.push_back(key + KeyWord(kAssignment) + value);
      else
        combined.SetValue(name, key, value, false, false);
    }
  }

  // Without a name there is nothing to write to, as ever.
  if (result == 0 && !OutputFile.IsEmpty()) {
    // AddLine trims each line as SetValue would have.
    if (direct)
      for (const CString& line : lines) combined.AddLine(line);
    if (!combined.Write(OutputFile)) {
      Message("Error   Unable to write file: " + OutputFile + "\n", 1);
      result = 2;
    }
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return result;
}
