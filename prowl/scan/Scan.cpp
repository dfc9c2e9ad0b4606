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
  // Every path of the scan lies below the driver root.
  const platform::Anchor anchor(DriverPath.Str());
  const std::vector<CString> names = ListDrivers(DriverPath).names;
  if (names.empty()) {
    Message("\nNo drivers found in " + DriverPath, 1);
    return kNoDrivers;
  }
  Message("\nScanning drivers in " + DriverPath, 1);
  if (VerboseLevel < 4) Message("", 2);

  // A line of two parts, joined only when it is printed: most drivers of a
  // quiet re-scan print nothing.
  auto say = [this](const char* prefix, const CString& text, int level) {
    if (VerboseLevel >= level) Message(prefix + text, level);
  };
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
    Message("", 4);
    say("Scanning driver ", directory, 2);
    Message("", 4);
    CString infoFile = directory;
    infoFile.AppendPath(kInfoFileName);
    DirectoryListing listing;
    bool missing = false;
    if (HasInfoFile(directory, infoFile, kInfoFileName, listing, missing)) {
      say("Driver information file already exists ", infoFile, 3);
    } else {
      CDInfo info;
      info.DriverName = name;
      info.DriverDirectory = directory;
      WalkDriver(directory, listing, info);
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
  DirectoryListing listing;
  bool missing = false;
  if (HasInfoFile(DriverPath, infoFile, kInfoFileName, listing, missing)) {
    Message("Driver information file already exists " + infoFile, 3);
  } else {
    WalkDriver(DriverPath, listing, info);
    result = WriteDriverInfo(infoFile, info, missing);
  }
  Message("", 2);
  Message("Driver Scan Complete", 3);
  return result;
}

bool CProwl::DirectoryListing::Holds(const CString& name) const {
  for (const CString* list : {&files, &subdirectories})
    for (const CString& entry : list->SplitFields(","))
      if (entry.IsEqualNoCase(name)) return true;
  return false;
}

CProwl::DirectoryListing CProwl::ListDriver(const CString& directory) {
  DirectoryListing listing;
  listing.listed = CMyFileIO::GetEntries(directory, listing.files,
                                         listing.subdirectories,
                                         listing.identity);
  return listing;
}

bool CProwl::HasInfoFile(const CString& directory, const CString& infoFile,
                         const CString& name, DirectoryListing& listing,
                         bool& missing) {
  // The exact name is what FileExists tries first: a readable file there
  // is the answer, found without opening it.
  missing = false;
  if (platform::IsReadableFileAsWritten(infoFile.Str())) return true;
  // Else the walk's own first listing shows whether any entry carries the
  // name in some letter case; only then is the full lookup needed.
  listing = ListDriver(directory);
  missing = listing.listed && !listing.Holds(name);
  return !missing && CMyFileIO::FileExists(infoFile);
}

void CProwl::WalkDriver(const CString& directory, DirectoryListing& listing,
                        CDInfo& info) {
  walked_.clear();
  if (!listing.identity.empty()) walked_.insert(listing.identity);
  ScanListedDirectory(directory, listing.files, listing.subdirectories, info);
}

void CProwl::ScanDirectory(const CString& directory, CDInfo& info) {
  // Each directory is examined once per driver: one reached again through
  // a link (a loop, or a second way to the same place) is passed over, so
  // the walk never takes more steps than there are directories.
  // One listing gives the directory's identity, the files, examined in
  // enumeration order, and the subdirectories, walked sorted.
  CString files, subdirectories;
  std::string identity;
  CMyFileIO::GetEntries(directory, files, subdirectories, identity);
  if (!identity.empty() && !walked_.insert(std::move(identity)).second) return;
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
