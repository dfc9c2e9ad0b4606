// The walk over the driver tree: every driver without a DrvInfo.ini is
// walked file by file and gets one written.
#include "CDInfo.h"
#include "CErrorHandler.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "DriverList.h"
#include "Platform.h"

namespace {

constexpr const char* kInfoFileName = "DrvInfo.ini";
constexpr const char* kUtilities = "DrvUtils";

// The result of a driver whose information file cannot be written: the
// scan stops there.
constexpr int kInfoFileNotWritten = 3;

}  // namespace

int CProwl::ScanAllDrivers() {
  const std::vector<CString> names = ListDrivers(DriverPath).names;
  if (names.empty()) {
    Message("\nNo drivers found in " + DriverPath, 1);
    return kNoDrivers;
  }
  Message("\nScanning drivers in " + DriverPath, 1);
  if (VerboseLevel < 4) Message("", 2);

  int result = 0;
  for (const CString& name : names) {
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
      const bool missing = WalkDriverWithout(directory, kInfoFileName, info);
      Message("", 4);
      // A driver whose txtsetup.oem cannot be read gets no information
      // file; the others are still scanned.
      const int written = WriteDriverInfo(infoFile, info, missing);
      if (result == 0) result = written;
      if (written == kInfoFileNotWritten) {
        result = written;
        break;
      }
    }
  }
  Message("", 2);
  Message("Driver Scan Complete", 1);
  return result;
}

int CProwl::ScanSingleDriver() {
  CString name = DriverPath.GetFileName();
  if (name.IsEmpty()) {
    CErrorHandler().Report(CErrorHandler::kContinue,
                           CErrorHandler::kProgramError, "");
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
    const bool missing = WalkDriverWithout(DriverPath, kInfoFileName, info);
    result = WriteDriverInfo(infoFile, info, missing);
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return result;
}

bool CProwl::WalkDriverWithout(const CString& directory, const CString& name,
                               CDInfo& info) {
  walked_.clear();
  std::string identity = platform::DirectoryIdentity(directory.Str());
  if (!identity.empty()) walked_.insert(std::move(identity));
  CString files, subdirectories;
  const bool listed = CMyFileIO::GetEntries(directory, files, subdirectories);
  ScanListedDirectory(directory, files, subdirectories, info);
  auto holds = [&](const CString& list) {
    for (const CString& entry : list.SplitFields(","))
      if (entry.IsEqualNoCase(name)) return true;
    return false;
  };
  return listed && !holds(files) && !holds(subdirectories);
}

void CProwl::ScanDirectory(const CString& directory, CDInfo& info) {
  // Each directory is examined once per driver: one reached again through
  // a link (a loop, or a second way to the same place) is passed over, so
  // the walk never takes more steps than there are directories.
  std::string identity = platform::DirectoryIdentity(directory.Str());
  if (!identity.empty() && !walked_.insert(std::move(identity)).second) return;
  // One listing gives both the files, examined in enumeration order, and
  // the subdirectories, walked sorted.
  CString files, subdirectories;
  CMyFileIO::GetEntries(directory, files, subdirectories);
  ScanListedDirectory(directory, files, subdirectories, info);
}

void CProwl::ScanListedDirectory(const CString& directory,
                                 const CString& files,
                                 CString& subdirectories, CDInfo& info) {
  ExamineFiles(directory, files, info);
  subdirectories.SortFields(",");
  for (const CString& name : subdirectories.SplitFields(",")) {
    // A piece of a listed name that is no name of its own ("..", "" from
    // "..,x" or ",x") would lead out of the directory or back into it.
    if (!IsDriverName(name)) continue;
    CString sub = directory;
    sub.AppendPath(name);
    ScanDirectory(sub, info);
  }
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
