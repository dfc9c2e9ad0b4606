// The walk over the driver tree: every driver without a DrvInfo.ini is
// walked file by file and gets one written.
#include <algorithm>

#include "CDInfo.h"
#include "CErrorHandler.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "Platform.h"

namespace {

constexpr const char* kInfoFileName = "DrvInfo.ini";
constexpr const char* kUtilities = "DrvUtils";

// The sorted subdirectory names of directory; empty when it cannot be listed.
std::vector<CString> SortedSubdirectories(const CString& directory,
                                          CString& list) {
  CMyFileIO::GetSubdirectories(directory, list);
  list.SortFields(",");
  return list.SplitFields(",");
}

}  // namespace

int CProwl::ScanAllDrivers() {
  CString list;
  std::vector<CString> names = SortedSubdirectories(DriverPath, list);
  if (names.empty()) {
    Message("\nNo drivers found in " + DriverPath, 1);
    return 5;
  }
  Message("\nScanning drivers in " + DriverPath, 1);
  if (VerboseLevel < 4) Message("", 2);

  int result = 0;
  for (const CString& name : names) {
    if (name.IsEmpty()) CErrorHandler().Report(0, 2, "");
    CString directory = DriverPath;
    directory.AppendPath(name);
    if (name.IsEqualNoCase(kUtilities)) {
      Message("", 4);
      Message("Skipping ", 5);
      Message("", 4);
      continue;
    }
    CDInfo info;
    info.DriverName = name;
    info.DriverDirectory = directory;
    Message("", 4);
    Message("Scanning driver " + directory, 2);
    Message("", 4);
    CString infoFile = directory;
    infoFile.AppendPath(kInfoFileName);
    if (CMyFileIO::FileExists(infoFile)) {
      Message("Driver information file already exists " + infoFile, 3);
    } else {
      ScanDirectory(directory, info);
      Message("", 4);
      result = WriteDriverInfo(infoFile, info);
    }
    if (result != 0) break;
  }
  Message("", 2);
  Message("Driver Scan Complete", 1);
  return result;
}

int CProwl::ScanSingleDriver() {
  CString name = DriverPath.GetFileName();
  if (name.IsEmpty()) {
    CErrorHandler().Report(1, 2, "");
    return 2;
  }
  CDInfo info;
  info.DriverName = name;
  info.DriverDirectory = DriverPath;
  Message("\nScanning driver " + DriverPath + "\n", 2);
  CString infoFile = DriverPath;
  infoFile.AppendPath(kInfoFileName);
  int result = 0;
  if (CMyFileIO::FileExists(infoFile)) {
    Message("Driver information file already exists " + infoFile, 3);
  } else {
    ScanDirectory(DriverPath, info);
    result = WriteDriverInfo(infoFile, info);
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return result;
}

void CProwl::ScanDirectory(const CString& directory, CDInfo& info) {
  // A directory already on the path of this walk (reached again through a
  // symbolic link) is not entered, so that a link loop ends.
  std::string identity = platform::DirectoryIdentity(directory.Str());
  if (!identity.empty()) {
    if (std::find(walkStack_.begin(), walkStack_.end(), identity) !=
        walkStack_.end())
      return;
    walkStack_.push_back(identity);
  }
  // One listing gives both the files, examined in enumeration order, and
  // the subdirectories, walked sorted.
  CString files, subdirectories;
  CMyFileIO::GetEntries(directory, files, subdirectories);
  ExamineFiles(directory, files, info);
  subdirectories.SortFields(",");
  for (const CString& name : subdirectories.SplitFields(",")) {
    CString sub = directory;
    sub.AppendPath(name);
    ScanDirectory(sub, info);
  }
  if (!identity.empty()) walkStack_.pop_back();
}

void CProwl::ScanFiles(const CString& directory, CDInfo& info) {
  CString list;
  CMyFileIO::GetFiles(directory, list);
  ExamineFiles(directory, list, info);
}

void CProwl::ExamineFiles(const CString& directory, const CString& files,
                          CDInfo& info) {
  for (const CString& name : files.SplitFields(",")) {
    CString file = directory;
    file.AppendPath(name);
    ExamineFile(file, info);
  }
}
