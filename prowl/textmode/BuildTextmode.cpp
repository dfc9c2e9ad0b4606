// TextmodeBuild::BuildTextmodeDrivers and IsSystemSupported: the textmode
// driver set in the textmode directory, built from every "Textmode" driver of
// the tree.
#include <memory>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "CombinedTxtSetup.h"
#include "DriverList.h"
#include "InfoFileHeader.h"
#include "KeyWords.h"
#include "PathChecks.h"
#include "PciIdIndex.h"
#include "Platform.h"
#include "TextmodeBuild.h"
#include "TextmodeDirectory.h"

namespace {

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

TextmodeBuild::TextmodeBuild(const ProwlOptions& options,
                             const ProwlConsole& console)
    : options_(options),
      console_(console),
      infoPath_(Joined(options.textmodePath, kInfoName)),
      combinedPath_(Joined(options.textmodePath, kCombinedName)),
      temporaryPath_(Joined(options.textmodePath, kTemporaryName)),
      combined_(combinedPath_, ProgramVersion(), console.Verbose()) {}

void TextmodeBuild::Unreadable(const CString& path) {
  console_.ReportUnreadable(path);
  buildResult_ = exit_code::kUnreadableFile;
}

bool TextmodeBuild::IsSystemSupported(const CString& supported,
                                      const CString& unsupported,
                                      const CString& machineType) {
  if (supported.IsEqualNoCase(KeyWord(key_word::kAll))) return true;
  if (supported.IsEqualNoCase(KeyWord(key_word::kNone))) return false;
  if (supported.IsEmpty())
    return unsupported.IsEmpty() || !unsupported.HasField(machineType, ",");
  return supported.HasField(machineType, ",");
}

int TextmodeBuild::BuildTextmodeDrivers() {
  buildResult_ = 0;
  pnpDrivers_.clear();
  pnpDriversKnown_ = false;
  oldSetRemains_ = false;
  if (!PrepareDirectory()) return buildResult_;
  const std::vector<CString> names = ListDrivers(options_.driverPath).names;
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
    return buildResult_;
  }

  pnpDriversKnown_ = true;
  for (const CString& name : names) {
    Driver driver;
    const Verdict verdict = ReadDriver(name, driver);
    if (verdict == Verdict::kStop) break;
    if (verdict == Verdict::kTake) Process(driver);
  }
  Finish();
  return buildResult_;
}

// The set is always rebuilt from an empty directory, and is then built
// only through the directory made and opened here. One whose old set could
// not be removed whole stops the build (false), so that no new set is
// written among what is left of the old one.
bool TextmodeBuild::PrepareDirectory() {
  const CString& target = options_.textmodePath;
  if (platform::IsDirectory(target.Str())) {
    console_.Message("\nRemoving directory " + target, 5);
    if (!RemoveDirectoryTree(target)) {
      console_.Message("Error   Unable to remove directory: " + target + "\n",
                       1);
      buildResult_ = kUnremovedDirectory;
      oldSetRemains_ = true;
      return false;
    }
  }
  console_.Message("\nMaking directory " + target, 5);
  directory_.Open(target, platform::CreateDirectory(target.Str()));
  combined_.ReachThrough(directory_.Files(), kCombinedName);
  if (console_.Verbose() < 3) console_.Message("", 2);
  return true;
}

// Reads the driver's information file and decides whether the driver goes
// into the set: it must pass the machine-type filter and be a textmode
// driver. A file that gives both systems lists stops the build.
TextmodeBuild::Verdict TextmodeBuild::ReadDriver(const CString& name,
                                                 Driver& driver) {
  driver.name = name;
  driver.directory = Joined(options_.driverPath, name);
  driver.info =
      std::make_unique<CIniFile>(Joined(driver.directory, "DrvInfo.ini"));
  const CIniFile& info = *driver.info;
  if (info.GetLoadStatus() == CIniFile::LoadStatus::kReadError) {
    Unreadable(info.GetFileName());
    return Verdict::kSkip;
  }
  if (!info.FileExists()) return Verdict::kSkip;
  console_.Message("Reading driver information file " + info.GetFileName(), 6);

  const CString& section = KeyWord(key_word::kDriverInformation);
  driver.mode =
      driver.info->GetValue(section, KeyWord(key_word::kInstallationMode));
  driver.path = driver.info->GetValue(section, KeyWord(key_word::kPath));
  driver.supported =
      driver.info->GetValue(section, KeyWord(key_word::kSupportedSystems));
  driver.unsupported =
      driver.info->GetValue(section, KeyWord(key_word::kUnsupportedSystems));

  if (!driver.supported.IsEmpty() && !driver.unsupported.IsEmpty()) {
    buildResult_ = kBothSystemsLists;
    console_.Message(
        "Error  Supported Systems and Unsupported Systems are both "
        "specified",
        1);
    console_.Message(
        "       in the driver information file " + info.GetFileName(), 1);
    return Verdict::kStop;
  }
  if (!options_.machineType.IsEmpty() &&
      !IsSystemSupported(driver.supported, driver.unsupported,
                         options_.machineType))
    return Verdict::kSkip;
  // The answer file lists the PnP drivers among those the build looks at.
  if (driver.mode.IsEqualNoCase(KeyWord(key_word::kPnP)))
    pnpDrivers_.push_back({name.Str(), driver.path.Str()});
  if (!driver.mode.IsEqualNoCase(KeyWord(key_word::kTextmode)))
    return Verdict::kSkip;

  if (!textmodeFound_) {
    textmodeFound_ = true;
    console_.Message("\nBuilding textmode drivers " + options_.textmodePath, 1);
    if (console_.Verbose() == 2) console_.Message("", 2);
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
  console_.Message("", 3);
  console_.Message("Processing textmode driver " + txtsetupPath, 2);
  console_.Message("", 3);

  // A Path that climbs out of the driver's directory reads as a missing
  // txtsetup.oem: nothing outside the driver is read.
  CTxtSetup model(HasParentComponent(driver.path) ? CString() : txtsetupPath,
                  ProgramVersion(), console_.Verbose());
  if (model.ReadError) return Unreadable(txtsetupPath);
  if (IsDefinedInSet(model, txtsetupPath)) return;

  if (!PrepareDriverFiles(model, baseDirectory, txtsetupPath, &directory_))
    return;
  if (driver.name.IsEqualNoCase("adaptec")) AddAdaptecHardwareIds(model);

  CString descriptions;
  model.GetDescriptions(descriptions);
  const std::string driverText = model.FormatText();
  // The temporary file goes with the merge, also when the run ends in it.
  platform::Directory& files = directory_.Files();
  const platform::ExitCleanup temporary(files, kTemporaryName);
  if (!WriteTemporary(driverText)) {
    console_.Message("Error   Unable to write file: " + temporaryPath_ + "\n",
                     1);
    buildResult_ = 2;
    DeleteTemporary();
    return;
  }

  console_.Message("Merging  " + txtsetupPath + " -> " + combinedPath_, 3);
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
    console_.Message("Error   Unable to write file: " + combinedPath_ + "\n",
                     1);
    buildResult_ = 2;
    return;
  }
  Record(driver, merged, descriptions);
  console_.Message("", 6);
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
  console_.Message(
      "Warning  A PCI VendorID/DeviceID is already defined by another "
      "driver.",
      3);
  console_.Message("Cancelled processing of " + txtsetupPath, 3);
  console_.Message("", 6);
  return true;
}

// Records a merged driver in the textmode information file, with the keys
// its components received in the set.
void TextmodeBuild::Record(const Driver& driver, const CTxtSetup& combined,
                           const CString& descriptions) {
  CIniFile& info = *textmodeInfo_;
  if (textmodeDrivers_.IsEmpty()) {
    console_.Message("", 6);
    console_.Message("Creating " + infoPath_, 6);
    AddInfoFileHeader(info, ProgramVersion(), options_.programName);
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
  if (buildResult_ == 0) {
    if (textmodeFound_) {
      info.SetValue(KeyWord(key_word::kMain), KeyWord(key_word::kDrivers),
                    textmodeDrivers_, false, false);
      directory_.Add(kInfoName);
      if (info.Save()) {
        console_.Message("Error   Unable to write file: " + infoPath_ + "\n",
                         1);
        buildResult_ = 2;
      } else {
        console_.Message("", 2);
        console_.Message("Textmode drivers complete " + options_.textmodePath,
                         1);
      }
    } else {
      console_.Message("No Textmode drivers found.", 1);
    }
  } else if (info.Save()) {
    // A failed build still keeps what it recorded; losing that is reported
    // as well.
    console_.Message("Error   Unable to write file: " + infoPath_ + "\n", 1);
  }
}
