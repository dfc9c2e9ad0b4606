// CProwl::BuildTextmodeDrivers and CProwl::IsSystemSupported: the textmode
// driver set in the textmode directory, built from every "Textmode" driver of
// the tree.
#include <memory>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "CTxtSetup.h"
#include "CombinedTxtSetup.h"
#include "DriverList.h"
#include "InfoFileHeader.h"
#include "PathChecks.h"
#include "PciIdIndex.h"
#include "Platform.h"
#include "TextmodeDirectory.h"

namespace {

CString Joined(const CString& dir, const CString& name) {
  CString path(dir);
  path.AppendPath(name);
  return path;
}

// The result of a build stopped by a driver information file that gives
// both systems lists.
constexpr int kBothSystemsLists = 2;
// The result of a build stopped by an old set that could not be removed.
constexpr int kUnremovedDirectory = 2;

// The files of the set beside the driver files.
constexpr const char* kInfoName = "DrvInfo.ini";
constexpr const char* kCombinedName = "TxtSetup.oem";
constexpr const char* kTemporaryName = "TxtSetup.$$$";

}  // namespace

// One run of the textmode build: the set's files and the textmode
// information file that records what was merged.
class TextmodeBuild {
 public:
  explicit TextmodeBuild(CProwl& prowl)
      : p_(prowl),
        infoPath_(Joined(prowl.Options().textmodePath, kInfoName)),
        combinedPath_(Joined(prowl.Options().textmodePath, kCombinedName)),
        temporaryPath_(Joined(prowl.Options().textmodePath, kTemporaryName)),
        combined_(combinedPath_, ProgramVersion(), prowl.Console().Verbose()) {}

  int Run();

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
  void Unreadable(const CString& path) {
    p_.Console().ReportUnreadable(path);
    p_.buildResult_ = exit_code::kUnreadableFile;
  }

  CProwl& p_;
  const CString infoPath_;
  const CString combinedPath_;
  const CString temporaryPath_;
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
  // Set once the build met its first textmode driver.
  bool textmodeFound_ = false;
};

bool CProwl::IsSystemSupported(const CString& supported,
                               const CString& unsupported,
                               const CString& machineType) const {
  if (supported.IsEqualNoCase(KeyWord(key_word::kAll))) return true;
  if (supported.IsEqualNoCase(KeyWord(key_word::kNone))) return false;
  if (supported.IsEmpty())
    return unsupported.IsEmpty() || !unsupported.HasField(machineType, ",");
  return supported.HasField(machineType, ",");
}

int CProwl::BuildTextmodeDrivers() { return TextmodeBuild(*this).Run(); }

int TextmodeBuild::Run() {
  p_.buildResult_ = 0;
  p_.pnpDrivers_.clear();
  p_.pnpDriversKnown_ = false;
  p_.oldSetRemains_ = false;
  if (!PrepareDirectory()) return p_.buildResult_;
  const std::vector<CString> names = ListDrivers(p_.Options().driverPath).names;
  textmodeFound_ = false;
  // A directory made empty has no information file to read.
  platform::Directory& files = directory_.Files();
  textmodeInfo_ = directory_.IsKnownMissing(kInfoName)
                      ? std::make_unique<CIniFile>(files, kInfoName, infoPath_,
                                                   CIniFile::kNewFile)
                      : std::make_unique<CIniFile>(files, kInfoName, infoPath_);
  // An old information file that survived the removal but cannot be read
  // would be written over with what was not read missing: no driver is
  // taken, so the set stays as it is.
  if (textmodeInfo_->GetLoadStatus() == CIniFile::LoadStatus::kReadError) {
    Unreadable(infoPath_);
    return p_.buildResult_;
  }

  p_.pnpDriversKnown_ = true;
  for (const CString& name : names) {
    Driver driver;
    const Verdict verdict = ReadDriver(name, driver);
    if (verdict == Verdict::kStop) break;
    if (verdict == Verdict::kTake) Process(driver);
  }
  Finish();
  return p_.buildResult_;
}

// The set is always rebuilt from an empty directory, and is then built
// only through the directory made and opened here. One whose old set could
// not be removed whole stops the build (false), so that no new set is
// written among what is left of the old one.
bool TextmodeBuild::PrepareDirectory() {
  const CString& target = p_.Options().textmodePath;
  if (platform::IsDirectory(target.Str())) {
    p_.Console().Message("\nRemoving directory " + target, 5);
    if (!p_.RemoveDirectoryTree(target)) {
      p_.Console().Message(
          "Error   Unable to remove directory: " + target + "\n", 1);
      p_.buildResult_ = kUnremovedDirectory;
      p_.oldSetRemains_ = true;
      return false;
    }
  }
  p_.Console().Message("\nMaking directory " + target, 5);
  directory_.Open(target, platform::CreateDirectory(target.Str()));
  combined_.ReachThrough(directory_.Files(), kCombinedName);
  if (p_.Console().Verbose() < 3) p_.Console().Message("", 2);
  return true;
}

// Reads the driver's information file and decides whether the driver goes
// into the set: it must pass the machine-type filter and be a textmode
// driver. A file that gives both systems lists stops the build.
TextmodeBuild::Verdict TextmodeBuild::ReadDriver(const CString& name,
                                                 Driver& driver) {
  driver.name = name;
  driver.directory = Joined(p_.Options().driverPath, name);
  driver.info =
      std::make_unique<CIniFile>(Joined(driver.directory, "DrvInfo.ini"));
  const CIniFile& info = *driver.info;
  if (info.GetLoadStatus() == CIniFile::LoadStatus::kReadError) {
    Unreadable(info.GetFileName());
    return Verdict::kSkip;
  }
  if (!info.FileExists()) return Verdict::kSkip;
  p_.Console().Message("Reading driver information file " + info.GetFileName(),
                       6);

  const CString& section = KeyWord(key_word::kDriverInformation);
  driver.mode =
      driver.info->GetValue(section, KeyWord(key_word::kInstallationMode));
  driver.path = driver.info->GetValue(section, KeyWord(key_word::kPath));
  driver.supported =
      driver.info->GetValue(section, KeyWord(key_word::kSupportedSystems));
  driver.unsupported =
      driver.info->GetValue(section, KeyWord(key_word::kUnsupportedSystems));

  if (!driver.supported.IsEmpty() && !driver.unsupported.IsEmpty()) {
    p_.buildResult_ = kBothSystemsLists;
    p_.Console().Message(
        "Error  Supported Systems and Unsupported Systems are both "
        "specified",
        1);
    p_.Console().Message(
        "       in the driver information file " + info.GetFileName(), 1);
    return Verdict::kStop;
  }
  if (!p_.Options().machineType.IsEmpty() &&
      !p_.IsSystemSupported(driver.supported, driver.unsupported,
                            p_.Options().machineType))
    return Verdict::kSkip;
  // The answer file lists the PnP drivers among those the build looks at.
  if (driver.mode.IsEqualNoCase(KeyWord(key_word::kPnP)))
    p_.pnpDrivers_.push_back({name.Str(), driver.path.Str()});
  if (!driver.mode.IsEqualNoCase(KeyWord(key_word::kTextmode)))
    return Verdict::kSkip;

  if (!textmodeFound_) {
    textmodeFound_ = true;
    p_.Console().Message(
        "\nBuilding textmode drivers " + p_.Options().textmodePath, 1);
    if (p_.Console().Verbose() == 2) p_.Console().Message("", 2);
  }
  return Verdict::kTake;
}

// One textmode driver: its txtsetup.oem is read, checked against the set's
// PCI ids, cut down to what suits the target while its files are copied,
// merged into the set and recorded.
void TextmodeBuild::Process(const Driver& driver) {
  // The disk directories of a txtsetup.oem are relative to its directory.
  const CString baseDirectory =
      Joined(driver.directory, driver.path.GetDirectory());
  const CString txtsetupPath = Joined(
      baseDirectory, driver.path.GetBaseName() + driver.path.GetExtension());
  p_.Console().Message("", 3);
  p_.Console().Message("Processing textmode driver " + txtsetupPath, 2);
  p_.Console().Message("", 3);

  // A Path that climbs out of the driver's directory reads as a missing
  // txtsetup.oem: nothing outside the driver is read.
  CTxtSetup model(HasParentComponent(driver.path) ? CString() : txtsetupPath,
                  ProgramVersion(), p_.Console().Verbose());
  if (model.ReadError) return Unreadable(txtsetupPath);
  if (IsDefinedInSet(model, txtsetupPath)) return;

  if (!p_.PrepareDriverFiles(model, baseDirectory, txtsetupPath, &directory_))
    return;
  if (driver.name.IsEqualNoCase("adaptec")) p_.AddAdaptecHardwareIds(model);

  CString descriptions;
  model.GetDescriptions(descriptions);
  const std::string driverText = model.FormatText();
  // The temporary file goes with the merge, also when the run ends in it.
  platform::Directory& files = directory_.Files();
  const platform::ExitCleanup temporary(files, kTemporaryName);
  if (!WriteTemporary(driverText)) {
    p_.Console().Message(
        "Error   Unable to write file: " + temporaryPath_ + "\n", 1);
    p_.buildResult_ = 2;
    DeleteTemporary();
    return;
  }

  p_.Console().Message("Merging  " + txtsetupPath + " -> " + combinedPath_, 3);
  CTxtSetup& merged = combined_.Fresh();
  // A set that cannot be read whole is not rewritten: what was not read
  // would be lost, and the information file would list drivers it lacks.
  if (merged.ReadError) {
    DeleteTemporary();
    return Unreadable(combinedPath_);
  }
  // The temporary file holds exactly driverText: merging the text is
  // merging the file. It is read back as written: its files were copied
  // under the names it gives them.
  merged.MergeText(driverText, CTxtSetup::Reading::kReadBack);
  directory_.Add(kCombinedName);
  const bool written = combined_.Commit();
  DeleteTemporary();
  if (!written) {
    p_.Console().Message(
        "Error   Unable to write file: " + combinedPath_ + "\n", 1);
    p_.buildResult_ = 2;
    return;
  }
  Record(driver, merged, descriptions);
  p_.Console().Message("", 6);
}

// The driver's model, as the temporary file of the set.
bool TextmodeBuild::WriteTemporary(const std::string& text) {
  const bool fresh = directory_.IsKnownMissing(kTemporaryName);
  directory_.Add(kTemporaryName);
  CMyFileIO file(directory_.Files(), kTemporaryName);
  if (!(fresh ? file.OpenNew("wb+") : file.Open("wb+"))) return false;
  const bool ok = file.WriteText(CTxtSetup::FileBytes(text));
  return file.Close() && ok;
}

void TextmodeBuild::DeleteTemporary() {
  if (CMyFileIO::RemoveFile(directory_.Files(), kTemporaryName))
    directory_.Removed(kTemporaryName);
}

// The PCI check: a driver may not define a PCI device that the set already
// holds. True when the driver is cancelled for it (or for a set that
// cannot be read).
bool TextmodeBuild::IsDefinedInSet(const CTxtSetup& model,
                                   const CString& txtsetupPath) {
  if (!combined_.Exists()) {
    if (!CMyFileIO::IsUnopenableFile(directory_.Files(), kCombinedName))
      return false;
    Unreadable(combinedPath_);
    return true;
  }
  const CTxtSetup& existing = combined_.Fresh();
  if (existing.ReadError) {
    Unreadable(combinedPath_);
    return true;
  }
  if (setIdsEpoch_ != combined_.Epoch()) {
    setIds_ = PciIdIndex();
    setIdsCount_ = 0;
    setIdsEpoch_ = combined_.Epoch();
  }
  setIds_.Add(existing, setIdsCount_);
  setIdsCount_ = existing.HardwareIds.GetCount();
  const PciIdIndex& set = setIds_;
  CString lines;
  model.GetHardwareIds(lines);
  bool defined = false;
  for (const CString& line : lines.SplitFields(",;,")) {
    if (set.IsDefined(line)) {
      defined = true;
      break;
    }
  }
  if (!defined) return false;
  p_.Console().Message(
      "Warning  A PCI VendorID/DeviceID is already defined by another "
      "driver.",
      3);
  p_.Console().Message("Cancelled processing of " + txtsetupPath, 3);
  p_.Console().Message("", 6);
  return true;
}

// Records a merged driver in the textmode information file, with the keys
// its components received in the set.
void TextmodeBuild::Record(const Driver& driver, const CTxtSetup& combined,
                           const CString& descriptions) {
  CIniFile& info = *textmodeInfo_;
  if (textmodeDrivers_.IsEmpty()) {
    p_.Console().Message("", 6);
    p_.Console().Message("Creating " + infoPath_, 6);
    AddInfoFileHeader(info, ProgramVersion(), p_.Options().programName);
    info.SetValue(KeyWord(key_word::kMain), "", "", false, false);
  }
  textmodeDrivers_.AppendField(driver.name, ",");

  const CString& name = driver.name;
  CString keys;
  combined.GetComponentKeys(descriptions, keys);
  info.SetValue(name, KeyWord(key_word::kParameters), keys, false, false);
  info.SetValue(name, KeyWord(key_word::kInstallationMode),
                combined.HasComputerKey(keys) ? KeyWord(key_word::kManual)
                                              : KeyWord(key_word::kDetect),
                false, false);
  const CString& section = KeyWord(key_word::kDriverInformation);
  for (key_word::Id key :
       {key_word::kSupportedSystems, key_word::kUnsupportedSystems,
        key_word::kSupportedLocales, key_word::kUnsupportedLocales}) {
    info.SetValue(name, KeyWord(key),
                  driver.info->GetValue(section, KeyWord(key)), false, false);
  }
}

// Closes the set: the driver list and the closing line after a build that
// ran to its end; what was recorded is saved in any case.
void TextmodeBuild::Finish() {
  CIniFile& info = *textmodeInfo_;
  if (p_.buildResult_ == 0) {
    if (textmodeFound_) {
      info.SetValue(KeyWord(key_word::kMain), KeyWord(key_word::kDrivers),
                    textmodeDrivers_, false, false);
      directory_.Add(kInfoName);
      if (info.Save()) {
        p_.Console().Message(
            "Error   Unable to write file: " + infoPath_ + "\n", 1);
        p_.buildResult_ = 2;
      } else {
        p_.Console().Message("", 2);
        p_.Console().Message(
            "Textmode drivers complete " + p_.Options().textmodePath, 1);
      }
    } else {
      p_.Console().Message("No Textmode drivers found.", 1);
    }
  } else if (info.Save()) {
    // A failed build still keeps what it recorded; losing that is reported
    // as well.
    p_.Console().Message("Error   Unable to write file: " + infoPath_ + "\n",
                         1);
  }
}
