// Gathering the DrvInfo.ini files of all drivers into one combined file.
#include <string>
#include <unordered_set>
#include <vector>

#include "CErrorHandler.h"
#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CProwl.h"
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
    if (name.IsEmpty()) continue;  // fatal before anything is written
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
  CString list;
  CMyFileIO::GetSubdirectories(DriverPath, list);
  list.SortFields(",");
  std::vector<CString> names = list.SplitFields(",");
  if (VerboseLevel < 4) Message("", 2);

  CMyFileIO::RemoveFile(OutputFile);
  CIniFile combined(OutputFile);
  const CString& mainSection = KeyWord(14);
  const bool direct = combined.Lines().empty() && CanLayOutDirectly(names);
  std::vector<CString> lines;
  if (direct) {
    CString header[7];
    GetInfoFileHeader(Version, header);
    lines.assign(header, header + 7);
    lines.push_back("");
    lines.push_back("[" + mainSection + "]");
    lines.push_back(KeyWord(3) + KeyWord(25) + DriverPath);
    lines.push_back(KeyWord(13) + KeyWord(25) + list);
  } else {
    AddInfoFileHeader(combined, Version);
    combined.SetValue(mainSection, KeyWord(3), DriverPath, false, false);
    combined.SetValue(mainSection, KeyWord(13), list, false, false);
  }

  // PCIVenDevId stays behind; the other keys keep their order.
  const CString keys[11] = {KeyWord(2),  KeyWord(3), KeyWord(4),
                            KeyWord(5),  KeyWord(6), "Time Delay After",
                            KeyWord(7),  KeyWord(9), KeyWord(10),
                            KeyWord(11), KeyWord(12)};
  for (const CString& name : names) {
    if (name.IsEmpty()) CErrorHandler().Report(0, 2, "");
    CString directory = DriverPath;
    directory.AppendPath(name);
    Message("", 4);
    Message("Scanning driver " + directory, 2);
    Message("", 4);
    CString infoFile = directory;
    infoFile.AppendPath("DrvInfo.ini");
    CIniFile driver(infoFile);
    if (!driver.FileExists()) continue;
    Message("Reading driver information file " + infoFile, 3);
    if (direct) {
      lines.push_back("");
      lines.push_back("[" + name + "]");
    }
    for (const CString& key : keys) {
      CString value = driver.GetValue(KeyWord(1), key);
      if (direct)
        lines.push_back(key + KeyWord(25) + value);
      else
        combined.SetValue(name, key, value, false, false);
    }
  }

  if (direct) {
    // AddLine trims each line as SetValue would have.
    for (const CString& line : lines) combined.AddLine(line);
    combined.Write(OutputFile);
  } else {
    combined.Save();
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return 0;
}
