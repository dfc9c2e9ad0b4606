// The walk over the driver tree: every driver without a DrvInfo.ini is
// walked file by file and gets one written.
#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.h"
#include "CDInfo.h"
#include "CErrorHandler.h"
#include "CMyFileIO.h"
#include "DriverList.h"
#include "DriverScan.h"
#include "Platform.h"

namespace {

constexpr const char* kInfoFileName = "DrvInfo.ini";
constexpr const char* kUtilities = "DrvUtils";

// The result of a driver whose information file cannot be written: the
// scan stops there.
constexpr int kInfoFileNotWritten = 3;

}  // namespace

int DriverScan::ScanAllDrivers() {
  // Every path of the scan lies below the driver root.
  const platform::Anchor anchor(options_.driverPath.Str());
  const std::vector<CString> names = ListDrivers(options_.driverPath).names;
  if (names.empty()) {
    console_.Message("\nNo drivers found in " + options_.driverPath, 1);
    return exit_code::kNoDrivers;
  }
  console_.Message("\nScanning drivers in " + options_.driverPath, 1);
  if (console_.Verbose() < 4) console_.Message("", 2);

  // A line of two parts, joined only when it is printed: most drivers of a
  // quiet re-scan print nothing.
  auto say = [this](const char* prefix, const CString& text, int level) {
    if (console_.Verbose() >= level) console_.Message(prefix + text, level);
  };
  const CString infoName(kInfoFileName);
  int result = 0;
  // The two paths of each driver, made in the same two buffers.
  CString directory, infoFile;
  for (const CString& name : names) {
    directory = options_.driverPath;
    directory.AppendPath(name);
    if (name.IsEqualNoCase(kUtilities)) {
      console_.Message("", 4);
      console_.Message("Skipping ", 5);
      console_.Message("", 4);
      continue;
    }
    console_.Message("", 4);
    say("Scanning driver ", directory, 2);
    console_.Message("", 4);
    infoFile = directory;
    infoFile.AppendPath(infoName);
    bool missing = false;
    if (HasInfoFile(directory, infoFile, infoName, driverListing_,
                    missing)) {
      say("Driver information file already exists ", infoFile, 3);
      driverListing_.directory.reset();
    } else {
      CDInfo info;
      info.DriverName = name;
      info.DriverDirectory = directory;
      WalkDriver(directory, driverListing_, info);
      console_.Message("", 4);
      // A driver whose txtsetup.oem cannot be read gets no information
      // file; the others are still scanned.
      const int written = WriteDriverInfo(
          infoFile, info, missing ? driverListing_.directory.get() : nullptr);
      driverListing_.directory.reset();
      if (result == 0) result = written;
      if (written == kInfoFileNotWritten) {
        result = written;
        break;
      }
    }
  }
  console_.Message("", 2);
  console_.Message("Driver Scan Complete", 1);
  return result;
}

int DriverScan::ScanSingleDriver() {
  CString name = options_.driverPath.GetFileName();
  if (name.IsEmpty()) {
    CErrorHandler().Report(CErrorHandler::kContinue,
                           CErrorHandler::kProgramError, "");
    return 2;
  }
  CDInfo info;
  info.DriverName = name;
  info.DriverDirectory = options_.driverPath;
  console_.Message("\nScanning driver " + options_.driverPath + "\n", 2);
  CString infoFile = options_.driverPath;
  infoFile.AppendPath(kInfoFileName);
  int result = 0;
  bool missing = false;
  if (HasInfoFile(options_.driverPath, infoFile, CString(kInfoFileName),
                  driverListing_, missing)) {
    console_.Message("Driver information file already exists " + infoFile, 3);
  } else {
    WalkDriver(options_.driverPath, driverListing_, info);
    result = WriteDriverInfo(
        infoFile, info, missing ? driverListing_.directory.get() : nullptr);
  }
  driverListing_.directory.reset();
  console_.Message("", 2);
  console_.Message("Driver Scan Complete", 3);
  return result;
}

namespace {

// path.AppendPath(piece) for a piece that holds no "\\".
void AppendPiece(std::string& path, std::string_view piece) {
  if (!path.empty() && !piece.empty() && path.back() != '\\') path += '\\';
  path += piece;
}

}  // namespace

bool DriverScan::DirectoryListing::Holds(const CString& name) const {
  // Where every name is its own piece, the names are compared directly.
  const std::string_view wanted = name.View();
  auto plain = [](const std::string& n) {
    return !n.empty() && !DriverScan::IsBlank(n.front()) &&
           !DriverScan::IsBlank(n.back()) && n.find(',') == std::string::npos;
  };
  if (std::all_of(entries.begin(), entries.end(),
                  [&plain](const platform::Entry& e) { return plain(e.name); }))
    return std::any_of(entries.begin(), entries.end(),
                       [wanted](const platform::Entry& e) {
                         return ascii::EqualNoCase(e.name, wanted);
                       });
  std::string list;
  std::vector<std::string_view> pieces;
  for (bool directories : {false, true}) {
    ListPieces(entries, directories, list, pieces);
    for (std::string_view piece : pieces)
      if (ascii::EqualNoCase(piece, name.View())) return true;
  }
  return false;
}

DriverScan::DirectoryListing DriverScan::ListDriver(const CString& directory) {
  DirectoryListing listing;
  ListDriver(directory, listing);
  return listing;
}

void DriverScan::ListDriver(const CString& directory,
                            DirectoryListing& listing) {
  // The one open of the driver directory: it is listed, and its
  // information file is made in it.
  listing.directory =
      directory.IsEmpty()
          ? nullptr
          : platform::Directory::OpenFollowingLinks(directory.Str());
  listing.listed = listing.directory &&
                   listing.directory->ListNames(listing.entries,
                                                listing.identity);
  if (!listing.listed) {
    listing.directory.reset();
    listing.entries.clear();
    listing.identity.clear();
  }
}

bool DriverScan::HasInfoFile(const CString& directory, const CString& infoFile,
                             const CString& name, DirectoryListing& listing,
                             bool& missing) {
  // The exact name is what FileExists tries first: a readable file there
  // is the answer, found without opening it. The listing that starts the
  // walk shows whether any entry carries the name in some letter case;
  // only then is the full lookup needed. After a driver without the file
  // the listing comes first: it answers alone when no entry carries the
  // name, and the exact name is looked at only when one does.
  missing = false;
  if (listFirst_) {
    ListDriver(directory, listing);
    if ((!listing.listed || listing.Holds(name)) &&
        platform::IsReadableFileAsWritten(infoFile.View())) {
      listFirst_ = false;
      return true;
    }
  } else {
    if (platform::IsReadableFileAsWritten(infoFile.View())) return true;
    ListDriver(directory, listing);
  }
  missing = listing.listed && !listing.Holds(name);
  listFirst_ = missing;
  return !missing && CMyFileIO::FileExists(infoFile);
}

void DriverScan::WalkDriver(const CString& directory,
                            const DirectoryListing& listing, CDInfo& info) {
  walked_.clear();
  if (!listing.identity.empty()) walked_.insert(listing.identity);
  path_.assign(directory.View());
  WalkListed(listing.entries, 0, info);
}

void DriverScan::ScanDirectory(const CString& directory, CDInfo& info) {
  path_.assign(directory.View());
  WalkDirectory(0, info);
}

void DriverScan::WalkDirectory(size_t depth, CDInfo& info) {
  if (ListLevel(depth)) WalkListed(levels_[depth].entries, depth, info);
}

bool DriverScan::ListLevel(size_t depth) {
  // Each directory is examined once per driver: one reached again through
  // a link (a loop, or a second way to the same place) is passed over, so
  // the walk never takes more steps than there are directories.
  while (levels_.size() <= depth) levels_.emplace_back();
  WalkLevel& level = levels_[depth];
  if (path_.empty() ||
      !platform::ListEntries(path_, level.entries, level.identity)) {
    level.entries.clear();
    level.identity.clear();
  }
  return level.identity.empty() || walked_.insert(level.identity).second;
}

void DriverScan::StartLevel(const std::vector<platform::Entry>& entries,
                            size_t depth, CDInfo& info) {
  // One listing gives the directory's identity, the files, examined in
  // enumeration order, and the subdirectories, walked sorted.
  // The level's buffers stay where they are while deeper levels are added.
  while (levels_.size() <= depth) levels_.emplace_back();
  WalkLevel& level = levels_[depth];
  ListPieces(entries, false, level.list, level.pieces);
  for (std::string_view piece : level.pieces) ExamineListedFile(piece, info);

  ListPieces(entries, true, level.list, level.pieces);
  if (!SortPlainPieces(level.pieces)) {
    // Pieces that SortFields orders otherwise: the list sorted as it is.
    JoinNames(entries, true, level.list);
    CString list{std::string_view(level.list)};
    list.SortFields(",");
    level.sorted = list.SplitFields(",");
    level.pieces.clear();
    for (const CString& piece : level.sorted)
      level.pieces.push_back(piece.View());
  }
  level.next = 0;
  level.pathLength = path_.size();
}

void DriverScan::WalkListed(const std::vector<platform::Entry>& entries,
                            size_t depth, CDInfo& info) {
  // Depth first through the levels of its own list, not the C++ stack: a
  // directory's files, then each of its subdirectories in sorted order,
  // each walked whole before the next.
  StartLevel(entries, depth, info);
  for (size_t at = depth;;) {
    WalkLevel& level = levels_[at];
    if (level.next == level.pieces.size()) {
      if (at == depth) return;
      path_.resize(levels_[--at].pathLength);
      continue;
    }
    const std::string_view piece = level.pieces[level.next++];
    // A piece of a listed name that is no name of its own ("..", "" from
    // "..,x" or ",x") would lead out of the directory or back into it.
    if (!IsDriverName(piece)) continue;
    AppendPiece(path_, piece);
    if (!ListLevel(at + 1)) {
      path_.resize(level.pathLength);
      continue;
    }
    ++at;
    StartLevel(levels_[at].entries, at, info);
  }
}

void DriverScan::ExamineListedFile(std::string_view piece, CDInfo& info) {
  // A piece of four or more characters without its closing blanks ends the
  // path as it ends the piece; below that the directory's name may show.
  if (console_.Verbose() < 4) {
    std::string_view name = piece;
    while (!name.empty() && DriverScan::IsBlank(name.back()))
      name.remove_suffix(1);
    if (name.size() >= 4 && !MayScore(name)) return;
  }
  CString file{std::string_view(path_)};
  file.AppendPath(CString(piece));
  ExamineFile(file, info);
}

void DriverScan::ScanFiles(const CString& directory, CDInfo& info) {
  CString list;
  CMyFileIO::GetFiles(directory, list);
  ExamineFiles(directory, list, info);
}

void DriverScan::ExamineFiles(const CString& directory, const CString& files,
                              CDInfo& info) {
  for (const CString& name : files.SplitFields(",")) {
    CString file = directory;
    file.AppendPath(name);
    ExamineFile(file, info);
  }
}
