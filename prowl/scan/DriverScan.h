// DriverScan: the scan of a driver tree (or, for /SS, of one driver): the
// walk of each driver directory, the scoring of its files, and the
// DrvInfo.ini it writes for each driver that has none.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CString.h"
#include "Platform.h"
#include "ProwlConsole.h"
#include "ProwlOptions.h"

class CDInfo;

class DriverScan {
 public:
  // A scan of options.driverPath.
  DriverScan(const ProwlOptions& options, const ProwlConsole& console)
      : options_(options), console_(console) {}

  // Every driver of the tree; the scan's exit code (exit_code::kNoDrivers
  // for a tree without driver directories).
  int ScanAllDrivers();
  // The one driver options.driverPath names.
  int ScanSingleDriver();
  // The listing of a driver directory that starts its walk.
  struct DirectoryListing {
    bool listed = false;
    std::vector<platform::Entry> entries;  // as platform::ListEntries gives
    std::string identity;  // as platform::DirectoryIdentity gives it
    // The directory listed, held open: the driver's information file is
    // made in it.
    std::unique_ptr<platform::Directory> directory;
    // True if a piece of the field lists of the listing (its files, its
    // subdirectories, each joined by commas and cut again) is name in any
    // letter case.
    bool Holds(const CString& name) const;
  };
  static DirectoryListing ListDriver(const CString& directory);
  // The same into listing, keeping its buffers.
  static void ListDriver(const CString& directory, DirectoryListing& listing);
  // Whether the driver directory holds its information file infoFile, as
  // CMyFileIO::FileExists tells. When it does not, listing is the
  // directory's listing, and missing says whether that listing shows no
  // entry called name in any letter case: then no such file is there, and
  // nothing need look for it again.
  bool HasInfoFile(const CString& directory, const CString& infoFile,
                   const CString& name, DirectoryListing& listing,
                   bool& missing);
  // Walks one driver directory from its listing: ScanDirectory with a
  // fresh record of the directories examined.
  void WalkDriver(const CString& directory, const DirectoryListing& listing,
                  CDInfo& info);
  // Examines the files of directory (GetEntries' file list cut into its
  // comma-separated pieces, each piece appended to the path, in order),
  // then walks its subdirectories (the pieces of the sorted list) that
  // name a directory of their own; a directory already examined in the
  // running driver walk is passed over.
  void ScanDirectory(const CString& directory, CDInfo& info);
  void ScanFiles(const CString& directory, CDInfo& info);
  // ExamineFile on each name of the field list files, in order.
  void ExamineFiles(const CString& directory, const CString& files,
                    CDInfo& info);
  void ExamineFile(const CString& path, CDInfo& info);
  // True if path, without the blanks and tabs that end it, ends in ".EXE",
  // ".INF" or ".OEM" in any letter case: only such a file can score.
  static bool MayScore(std::string_view path);
  // True for a character of kWhiteSpace, tested without a search.
  static bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }
  // Writes the information file fileName of a scanned driver. newIn: the
  // open driver directory whose listing showed that no entry matches the
  // file's name in any letter case; the file is then made new in it
  // (Directory::CreateNewFile). Otherwise (null) fileName is written as
  // every file is replaced.
  int WriteDriverInfo(const CString& fileName, const CDInfo& info,
                      platform::Directory* newIn = nullptr);

  const ProwlOptions& Options() const { return options_; }
  const ProwlConsole& Console() const { return console_; }

 private:
  // The items of a driver's information file.
  static constexpr size_t kInfoItems = 12;
  // The Installation Mode, Path and Supported Systems values of a scanned
  // driver of install mode; false, with the report, when its txtsetup.oem
  // cannot be read.
  bool InstallValues(const CDInfo& info, int mode, CString& word, CString& path,
                     CString& supported) const;
  // The scores of the file at path, with name and extension upper-cased
  // below the chain of subdirectories, kept in info where they improve it.
  void ScoreFile(const CString& path, std::string_view name,
                 std::string_view extension, std::string_view subdirectories,
                 CDInfo& info);
  // Lays out infoText_, the bytes of an information file with items.
  void LayOutInfoFile(const CString* const (&items)[kInfoItems][2]);

  const ProwlOptions& options_;
  const ProwlConsole& console_;
  // What the walk keeps of one level of directories, reused from
  // directory to directory and from driver to driver.
  struct WalkLevel {
    std::vector<platform::Entry> entries;
    std::string identity;
    std::string list;                      // a field list, joined
    std::vector<CString> sorted;           // a list sorted by SortFields
    std::vector<std::string_view> pieces;  // the pieces of a list
    size_t next = 0;        // the next subdirectory piece to walk
    size_t pathLength = 0;  // path_ is the level's directory up to here
  };
  // Walks the directory path_ from its entries, at depth levels_[depth],
  // and everything below it.
  void WalkListed(const std::vector<platform::Entry>& entries, size_t depth,
                  CDInfo& info);
  void WalkDirectory(size_t depth, CDInfo& info);
  // Lists the directory path_ into levels_[depth]; false when the walk of
  // this driver has been there already.
  bool ListLevel(size_t depth);
  // Examines the files of the listed directory path_ and readies its
  // subdirectories, sorted, in levels_[depth].
  void StartLevel(const std::vector<platform::Entry>& entries, size_t depth,
                  CDInfo& info);
  // ExamineFile on the file piece of the directory path_, unless the piece
  // alone shows that nothing would come of it.
  void ExamineListedFile(std::string_view piece, CDInfo& info);

  // Identities of the directories the running driver walk has examined, so
  // that none is examined twice.
  std::unordered_set<std::string> walked_;
  // The directory being walked, and the levels of the walk.
  std::string path_;
  std::deque<WalkLevel> levels_;
  // The listing of the driver directory being decided, and whether the
  // last driver decided had no information file: the next then starts with
  // its listing, which would show that, before any look at the name.
  DirectoryListing driverListing_;
  bool listFirst_ = false;
  // The header of the information files of Version headerVersion_.
  std::string header_;
  CString headerVersion_;
  // The bytes of the information file being written, and of its line
  // being laid out.
  std::string infoText_, infoLine_;
  // The upper-cased pieces of the path of the file being scored.
  std::string upperRelative_, upperChain_, upperDriver_;
};
