// CTxtSetup: the in-memory model of one txtsetup.oem file.
//
// Six section lists hold the records of [Disks], [scsi], [computer] and all
// [Files.*], [HardwareIds.*] and [Config.*] sections. After every read,
// merge or removal the disk tags are d1, d2, ... without gaps and every disk
// is used by a Files record; in a driver's own file each OEMSETUP.INF beside
// a .sys file takes a name of its own from it.
#pragma once

#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CString.h"
#include "COemDisks.h"
#include "COemFiles.h"
#include "OemKeyedLists.h"

class CTxtSetup {
 public:
  // How a file is taken:
  // - normalised: disks renumbered, each OEMSETUP.INF given the name of the
  //   first .sys file of its disk directory, the model's listing printed;
  //   a driver's own txtsetup.oem, whose names decide what its files are
  //   copied as;
  // - read back: as normalised, but every file keeps the name it has; a
  //   txtsetup file the build wrote itself (the combined file, a driver's
  //   temporary file). Its names are those the files were copied under,
  //   and as the writer gives every disk the root directory, the
  //   OEMSETUP.INF rule would pair an inf with the .sys of another disk
  //   or driver;
  // - as written: the records exactly as the file holds them, without a
  //   message, as a reader of a finished set needs them.
  enum class Reading { kNormalised, kReadBack, kAsWritten };
  // Reads fileName at once; a missing file gives an empty model.
  CTxtSetup(const CString& fileName, const CString& version, int verbose,
            Reading reading = Reading::kNormalised);
  ~CTxtSetup() = default;

  // Reading (each Read* is one pass over the file; returns the list count).
  // Read takes a file normalised or read back.
  void Read(const CString& fileName, Reading reading = Reading::kNormalised);
  int ReadDisks(const CString& fileName, COemDisks& disks);
  int ReadScsi(const CString& fileName, COemScsi& scsi);
  int ReadComputer(const CString& fileName, COemComputer& computer);
  int ReadFiles(const CString& fileName, COemFiles& files);
  int ReadHardwareIds(const CString& fileName, COemHardwareIds& ids);
  int ReadConfig(const CString& fileName, COemConfig& config);
  void RenumberDisks(COemDisks& disks, COemFiles& files, int first);
  void RenameOemSetupInf(COemFiles& files, COemDisks& disks);
  void Message(const CString& text, int level) const;

  // Merging. The merged records always number their disks on from the
  // model's; reading says whether the OEMSETUP.INF rule renames them (only
  // normalised does).
  void Merge(const CString& fileName, Reading reading = Reading::kNormalised);
  void Dump() const;
  // What a new key for a colliding key of the merged driver must not be,
  // besides a key of the set: one of the driver's own scsi or computer
  // keys, or the new key given to another key of the driver. Made from the
  // driver's lists before either of them is renamed; the keys are only
  // gathered once a key collides.
  class MergedKeys {
   public:
    MergedKeys(const COemScsi& scsi, const COemComputer& computer)
        : scsi_(scsi), computer_(computer) {}
    // Whether candidate may become the new key of oldKey.
    bool Allows(const std::string& candidate, const std::string& oldKey);
    void Give(const std::string& candidate, const std::string& oldKey);

   private:
    const COemScsi& scsi_;
    const COemComputer& computer_;
    bool gathered_ = false;
    std::unordered_set<std::string> own_;
    std::unordered_map<std::string, std::string> given_;  // new key -> old
  };
  void RenameScsiCollisions(COemScsi& existing, COemScsi& added,
                            COemFiles& files, COemConfig& config,
                            COemHardwareIds& ids, MergedKeys& driverKeys);
  void RenameComputerCollisions(COemComputer& existing, COemComputer& added,
                                COemFiles& files, COemConfig& config,
                                COemHardwareIds& ids, MergedKeys& driverKeys);
  void AppendDisks(COemDisks& target, const COemDisks& source);
  void AppendScsi(COemScsi& target, const COemScsi& source);
  void AppendComputer(COemComputer& target, const COemComputer& source);
  void AppendFiles(COemFiles& target, const COemFiles& source);
  void AppendConfig(COemConfig& target, const COemConfig& source);
  void AppendHardwareIds(COemHardwareIds& target,
                         const COemHardwareIds& source);

  // Writing, by safe replacement: true if the whole file was written and
  // committed; on failure the old file is left unchanged.
  bool Write();
  bool Write(const CString& fileName);
  // Where a text from FormatText has its parts, and the names its
  // component parts took (which later components of the file depend on).
  struct FormatState {
    size_t disksEnd = 0;  // offset just after the last [Disks] line
    size_t scsiEnd = 0;   // offset just after the last [scsi] line
    std::unordered_set<std::string> services;
    std::unordered_set<std::string> configWritten;
    std::unordered_set<std::string> groups;  // keys that have their part
    // What the last FormatScsiGroups added to the three sets, in order.
    std::vector<std::string> addedServices;
    std::vector<std::string> addedConfigWritten;
    std::vector<std::string> addedGroups;
  };

  // The text Write puts in the file, with line feeds as line ends.
  std::string FormatText(FormatState* state = nullptr);
  // The lines FormatText gives a disk record and a scsi or computer record.
  static void FormatDisk(std::string& out, const COemDisks::OemDisksDef& d);
  static void FormatComponent(std::string& out, const CString& key,
                              const CString& description);
  // The component parts FormatText writes for the scsi records from
  // firstScsi on, after the parts of the records before them, which left
  // state; only the files, config and hardware ids from the given
  // positions on are looked at, and haveConfig says whether the whole set
  // has config records. Updates state as FormatText would.
  std::string FormatScsiGroups(size_t firstScsi, size_t firstFiles,
                               size_t firstConfig, size_t firstIds,
                               bool haveConfig, FormatState& state);
  // Writes text (from FormatText) to fileName as Write does.
  static bool WriteText(const CString& fileName, const std::string& text);
  // The bytes of the file that holds text, and their write by safe
  // replacement: WriteText is the two together.
  // rewritten: the file is one the run writes again and again (the
  // combined file of a build), committed by a swap of names where the OS
  // has one (see the "wb+s" mode of platform::File).
  static std::string FileBytes(std::string_view text);
  static bool WriteBytes(const CString& fileName, const std::string& bytes,
                         bool rewritten = false);

  // The model as reading a file written from text would give it, without
  // the messages of that read (ReportRead prints them).
  void ReadText(const std::string& text,
                Reading reading = Reading::kNormalised);
  // The messages a read of the file ends with.
  void ReportRead() const;
  // Merge of a txtsetup.oem holding text, without reading any file.
  void MergeText(const std::string& text,
                 Reading reading = Reading::kNormalised);

  // Removal and queries.
  int GetFileCount() const;
  bool GetFileName(int index, CString& name) const;
  bool GetSourceFileName(int index, CString& name) const;
  void GetFileDirectory(int index, CString& directory) const;
  bool RemoveDriver(int index);
  void GetComponentKeys(CString& keys) const;
  void GetComponentKeys(const CString& descriptions, CString& keys) const;
  void GetDescriptions(CString& descriptions) const;
  void FindFile(const CString& fileName, CString& key, CString& value) const;
  void AddHardwareId(const CString& key, const CString& line);
  void GetHardwareIds(CString& lines) const;
  static bool ParsePciId(const CString& text, CString& vendor, CString& device,
                         CString& subsystemVendor, CString& subsystemId);
  bool IsPciIdDefined(const CString& text) const;
  bool HasComputerKey(const CString& keys) const;

  // The lists, for tests and the writer.
  CString FileName;
  CString Version;
  COemDisks Disks;
  COemScsi Scsi;
  COemComputer Computer;
  COemFiles Files;
  COemHardwareIds HardwareIds;
  COemConfig Config;
  int Verbose;
  // True when the last Read or Merge met a file that is there but could not
  // be read to its end; the model then misses what was not read.
  bool ReadError = false;

 private:
  void WriteConfig(const CString& name, std::string& out, bool writeEmpty,
                   bool& wrote);
  void WriteHardwareIds(const CString& key, std::string& out);
  void FormatGroup(std::string& out, const CString& key,
                   const CString& description, const char* type);
  void MergeLines(const std::vector<CString>& lines, Reading reading);
  // The steps that follow the passes of a read.
  void Normalise(Reading reading);

  // Record positions by key for the write in progress (null otherwise).
  struct WriteIndex;
  WriteIndex* writeIndex_ = nullptr;
};
