// TextmodeBuild: one build of the textmode driver set in the textmode
// directory, from every "Textmode" driver of the tree, with its one merged
// TxtSetup.oem and the textmode information file that records what was
// merged.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "AnswerFile.h"
#include "CIniFile.h"
#include "CString.h"
#include "CombinedTxtSetup.h"
#include "PciIdIndex.h"
#include "Platform.h"
#include "ProwlConsole.h"
#include "ProwlOptions.h"
#include "TextmodeDirectory.h"

class CMyFileIO;
class CopyTarget;
class CTxtSetup;

class TextmodeBuild {
 public:
  // A build of options.textmodePath from the drivers of options.driverPath.
  TextmodeBuild(const ProwlOptions& options, const ProwlConsole& console);

  // The whole build; 0, or 2 when a file could not be read or written, a
  // driver gives both systems lists or the old set cannot be removed.
  int BuildTextmodeDrivers();
  // The PnP drivers that the build looked at and the machine type filter
  // took, in its order; null unless the build went through its drivers
  // (also when a driver stopped it).
  const std::vector<answer_file::PnPDriver>* PnPDrivers() const {
    return pnpDriversKnown_ ? &pnpDrivers_ : nullptr;
  }
  // True when the build stopped because the old set could not be removed:
  // the answer file is then not updated from what is left of it.
  bool OldSetRemains() const { return oldSetRemains_; }

  // The machine-type filter of a driver's systems lists.
  static bool IsSystemSupported(const CString& supported,
                                const CString& unsupported,
                                const CString& machineType);
  // Copies one driver file into the set unless an existing copy is at
  // least as new; a failed copy makes the build's result 2.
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
  // Cuts a driver's model down to the components whose files suit the
  // target and copies those files; directory: what the build knows of the
  // textmode directory, if anything.
  bool PrepareDriverFiles(CTxtSetup& model, const CString& baseDirectory,
                          const CString& txtsetupPath,
                          TextmodeDirectory* directory = nullptr);
  void AddAdaptecHardwareIds(CTxtSetup& model);
  bool RemoveDirectoryTree(const CString& path);

  const ProwlOptions& Options() const { return options_; }
  const ProwlConsole& Console() const { return console_; }

 private:
  // A driver of the tree with the values of its information file.
  struct Driver {
    CString name;
    CString directory;
    std::unique_ptr<CIniFile> info;
    CString mode, path, supported, unsupported;
  };
  enum class Verdict { kSkip, kTake, kStop };

  bool PrepareDirectory();
  Verdict ReadDriver(const CString& name, Driver& driver);
  void Process(const Driver& driver);
  bool IsDefinedInSet(const CTxtSetup& model, const CString& txtsetupPath);
  // The temporary file of the set: written with the driver's model, and
  // deleted again after the merge.
  bool WriteTemporary(const std::string& text);
  void DeleteTemporary();
  void Record(const Driver& driver, const CTxtSetup& combined,
              const CString& descriptions);
  void Finish();
  void Unreadable(const CString& path);
  // The copy policy onto a target reached by path or in a directory.
  void CopyDriverFile(CMyFileIO& source, CopyTarget& target, bool differentName,
                      bool targetMissing);
  // Removes every entry of directory (opened at path), depth first.
  void RemoveDirectoryContents(platform::Directory& directory,
                               const CString& path);

  const ProwlOptions& options_;
  const ProwlConsole& console_;
  const CString infoPath_;
  const CString combinedPath_;
  const CString temporaryPath_;
  // Result of the build; a failed copy sets it to 2.
  int buildResult_ = 0;
  std::vector<answer_file::PnPDriver> pnpDrivers_;
  bool pnpDriversKnown_ = false;
  bool oldSetRemains_ = false;
  // Set once the build met its first textmode driver.
  bool textmodeFound_ = false;
  // The combined set, kept in memory between the drivers, and the index of
  // its PCI ids, extended as the set grows.
  CombinedTxtSetup combined_;
  PciIdIndex setIds_;
  // The textmode directory, held open, and the names the build may have
  // written into it.
  TextmodeDirectory directory_;
  unsigned setIdsEpoch_ = 0;
  size_t setIdsCount_ = 0;
  std::unique_ptr<CIniFile> textmodeInfo_;
  CString textmodeDrivers_;
};
