// CProwl: the application object of the driver scan tool.
//
// Holds the options of one run, the verbose level and the vocabulary of the
// driver information files. Its operations are spread over the scanner
// (prowl/scan) and the textmode build (prowl/textmode).
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "CString.h"
#include "Platform.h"

class CDInfo;
class CMyFileIO;
class CopyTarget;
class CTxtSetup;
class TextmodeDirectory;

class CProwl {
 public:
  CProwl();

  // The whole run; the result is the process exit code.
  int Run(int argc, const char* const* argv);
  // 0 ready, 1 usage error, 4 the driver path cannot be made absolute.
  int ParseParameters(int argc, const char* const* argv);
  // Prints text and a line end on stdout when VerboseLevel >= level.
  void Message(const CString& text, int level) const;
  // The result of an operation that met a file it could not read to its
  // end, and the message that tells of it (at level 1, with an empty line
  // after it).
  static constexpr int kUnreadableFile = 2;
  // The results of a command line that is not understood, of a path that
  // cannot be made absolute, and of a run over a driver root that holds no
  // driver directory.
  static constexpr int kUsageError = 1;
  static constexpr int kPathNotFound = 4;
  static constexpr int kNoDrivers = 5;
  void ReportUnreadable(const CString& path) const;
  // Takes the run lock of the driver tree and of the textmode directory
  // that the run builds into, so that runs on either take turns. False,
  // with the message printed (level 1, an empty line before and after it),
  // when another run held one for longer than the wait or a lock could not
  // be taken; the run's result is then kTreeInUse.
  static constexpr int kTreeInUse = 2;
  bool LockRun(platform::RunLock& lock) const;

  // Scanner (prowl/scan).
  int ScanAllDrivers();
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
  int GetOsScore(const CString& text) const;
  // GetOsScore of a text already upper-cased.
  int OsScore(std::string_view upper) const;
  // Writes the information file fileName of a scanned driver. newIn: the
  // open driver directory whose listing showed that no entry matches the
  // file's name in any letter case; the file is then made new in it
  // (Directory::CreateNewFile). Otherwise (null) fileName is written as
  // every file is replaced.
  int WriteDriverInfo(const CString& fileName, const CDInfo& info,
                      platform::Directory* newIn = nullptr);
  int CombineDriverInfo();

  // Textmode build (prowl/textmode).
  int BuildTextmodeDrivers();
  bool IsSystemSupported(const CString& supported, const CString& unsupported,
                         const CString& machineType) const;
  void CopyDriverFile(const CString& source, const CString& target,
                      bool differentName);
  // The same copy from source opened for a byte read; targetMissing: the
  // caller knows that nothing is at target.
  void CopyDriverFile(CMyFileIO& source, const CString& target,
                      bool differentName, bool targetMissing);
  // The same copy onto the file name of the open directory set, whose path
  // target is (for the messages).
  void CopyDriverFile(CMyFileIO& source, platform::Directory& set,
                      const CString& name, const CString& target,
                      bool differentName, bool targetMissing);
  // directory: what the build knows of the textmode directory, if anything.
  bool PrepareDriverFiles(CTxtSetup& model, const CString& baseDirectory,
                          const CString& txtsetupPath,
                          TextmodeDirectory* directory = nullptr);
  void AddAdaptecHardwareIds(CTxtSetup& model);
  bool RemoveDirectoryTree(const CString& path);
  // Removes every entry of directory (opened at path), depth first.
  void RemoveDirectoryContents(platform::Directory& directory,
                               const CString& path);
  // Fills the answer file named by /A: in from the textmode set; 0 or 2.
  int UpdateAnswerFile();
  // A PnP driver the textmode build looked at: its directory name and the
  // Path value of its information file.
  struct PnPDriver {
    std::string name;
    std::string path;
  };

  CString DriverPath;
  CString TextmodePath;
  CString OutputFile;
  CString ProgramName;
  CString MachineType;
  // The answer file to update after the textmode build (/A:), absolute.
  CString AnswerFile;
  bool ScanOnly = false;
  bool ScanSingle = false;
  bool TextmodeOnly = false;
  bool CombineOnly = false;
  bool TextmodeFound = false;
  int32_t VerboseLevel = 3;
  int32_t WindowsVersion = 0;
  CString Version;
  // The entries of the key-word table: the sections, keys and fixed values
  // of the driver information files. Each value is the entry's number.
  enum KeyWordId {
    kDriverInformation = 1,
    kInstallationMode,
    kPath,
    kParameters,
    kAutomaticallyReboots,
    kRebootRequired,
    kOrderBefore,
    kPciVenDevId,
    kSupportedSystems,
    kUnsupportedSystems,
    kSupportedLocales,
    kUnsupportedLocales,
    kDrivers,
    kMain,
    kTextmode,
    kPnP,
    kExecutable,
    kNone,
    kAll,
    kDetect,
    kManual,
    kTrue,
    kFalse,
    kListSeparator,
    kAssignment,
  };
  // The key-word table, entries 1..25 at indexes 0..24 (see KeyWord).
  CString KeyWords[25];
  CString WindowsVersionNames[4];

  const CString& KeyWord(KeyWordId id) const { return KeyWords[id - 1]; }

 private:
  friend class TextmodeBuild;

  // The copy policy onto a target reached by path or in a directory.
  void CopyDriverFile(CMyFileIO& source, CopyTarget& target, bool differentName,
                      bool targetMissing);

  // Result of the running textmode build; a failed copy sets it to 2.
  int buildResult_ = 0;
  // The PnP drivers that the last textmode build looked at and the machine
  // type filter took, in its order; known once it went through its drivers
  // (also when a driver stopped it).
  std::vector<PnPDriver> pnpDrivers_;
  bool pnpDriversKnown_ = false;
  // OemPnPDriversPath for them, with its messages; unset: leave it alone.
  std::optional<std::string> PnPDriversPath() const;
  // Set by a textmode build that stopped because the old set could not be
  // removed: the answer file is then not updated from what is left of it.
  bool oldSetRemains_ = false;
  // What the walk keeps of one level of directories, reused from
  // directory to directory and from driver to driver.
  struct WalkLevel {
    std::vector<platform::Entry> entries;
    std::string identity;
    std::string list;                     // a field list, joined
    std::vector<CString> sorted;          // a list sorted by SortFields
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
