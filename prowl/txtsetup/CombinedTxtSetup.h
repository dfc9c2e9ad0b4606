// CombinedTxtSetup: the combined txtsetup file of a textmode set, kept in
// memory between the drivers of a build.
//
// The build reads the combined file afresh for every driver, as a file it
// wrote itself (CTxtSetup::Reading::kReadBack): the OEMSETUP.INF rule named
// each driver's files when the driver was read, and its files were copied
// under those names, so the read names none anew. Once this class has
// written the file itself, the model such a read gives is the written text
// read back (disk directories as the root, records regrouped by component,
// records of no component gone, disks renumbered, every file under the name
// it was written with), and that is what Fresh returns without touching the
// disk. The file itself is only read while its content is not known: before
// the first write, and after a write failed and left the old file in place.
//
// Most drivers only add scsi components whose records name nothing of the
// set before them. Then the new file is the old text with the new disk and
// scsi lines and the new components' parts added where they belong, and the
// read-back model is the old one with the records read from those added
// lines appended; both cost the size of the driver, not of the set. Every
// other merge writes and reads back the whole text.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CString.h"
#include "CTxtSetup.h"

namespace platform {
class Directory;
}

class CombinedTxtSetup {
 public:
  CombinedTxtSetup(const CString& path, const CString& version, int verbose)
      : path_(path), version_(version), verbose_(verbose) {}

  // From now on the file is reached as name in the open directory dir
  // (see CMyFileIO), which must outlive this object; its path stays the
  // one given, for the model's name.
  void ReachThrough(platform::Directory& dir, const CString& name) {
    dir_ = &dir;
    name_ = name;
  }

  // Whether the combined file exists.
  bool Exists() const;

  // The model that reading the file now gives, with the messages of that
  // read.
  CTxtSetup& Fresh();

  // Writes the model (as changed since Fresh) as the combined file by safe
  // replacement. The model stays as it is for the queries that follow; the
  // next Fresh gives the file read back. False if the write failed.
  bool Commit();

  // Changes whenever Fresh gives a model that was read or rebuilt whole.
  // While it stays the same, each model Fresh gives holds the HardwareIds
  // records of the one before it, in the same places, and perhaps more
  // after them: an index of them need only take in the new ones.
  unsigned Epoch() const { return epoch_; }

  // How many commits added to the text instead of writing it afresh.
  int AppendedCommits() const { return appended_; }

 private:
  struct Counts {
    size_t disks = 0, scsi = 0, computer = 0, files = 0, config = 0, ids = 0;
  };
  static Counts CountsOf(const CTxtSetup& model);

  // Whether the records merged since Fresh leave every part of the old text
  // as it is (see the header comment).
  bool AddsOnlyNewParts() const;
  // The added text and its records; false if they do not read back alone
  // exactly as they would inside the whole text.
  bool Append();
  // The two checks of Append on the added texts of the sections.
  bool ReadBack(const std::string& disks, const std::string& scsi,
                const std::string& groups);
  bool WritesAgain(const std::string& disks, const std::string& scsi,
                   const std::string& groups, bool haveConfig);
  // After a full read-back: what the checks of the next merge need.
  void Learn();
  // The model a read of the file gives now, through the directory; exists
  // tells whether the file opened.
  std::unique_ptr<CTxtSetup> ReadInDirectory(bool& exists) const;
  // Writes bytes_ as the file by safe replacement.
  bool Write() const;

  CString path_;
  platform::Directory* dir_ = nullptr;
  CString name_;
  CString version_;
  int verbose_;
  std::unique_ptr<CTxtSetup> model_;
  // The file exists and holds model_ (as read back once pending_ is done).
  bool known_ = false;
  enum class Pending { kNone, kWhole, kAdded } pending_ = Pending::kNone;
  int appended_ = 0;
  unsigned epoch_ = 0;

  // Valid while the file holds what this class wrote: a whole text and
  // what was added to it since.
  bool learned_ = false;
  // The last whole text written, with its ends of sections in format_: a
  // whole read-back reads it. Added parts go into bytes_ only, since a whole
  // read-back always follows a whole write, which sets it again.
  std::string text_;
  std::string bytes_;  // the file as written, line ends and all
  size_t bytesDisksEnd_ = 0, bytesScsiEnd_ = 0;  // section ends in bytes_
  CTxtSetup::FormatState format_;
  Counts base_;  // the record counts of the model the last Fresh gave
  std::unordered_set<std::string> keys_;      // its scsi keys
  std::unordered_set<std::string> fileTags_;  // the disk tags of its files

  // The records read from the added text, for the next Fresh.
  COemDisks newDisks_;
  COemScsi newScsi_;
  COemFiles newFiles_;
  COemConfig newConfig_;
  COemHardwareIds newIds_;
};
