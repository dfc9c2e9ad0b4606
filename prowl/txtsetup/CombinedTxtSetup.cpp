#include "CombinedTxtSetup.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <utility>

#include "CMyFileIO.h"
#include "OemReader.h"

namespace {

// True if tag is one of "d1" ... "dN".
bool IsDiskTagUpTo(const CString& tag, size_t n) {
  std::string_view t = tag.View();
  if (t.size() < 2 || t[0] != 'd' || t[1] == '0') return false;
  size_t value = 0;
  for (char c : t.substr(1)) {
    if (c < '0' || c > '9' || value > n) return false;
    value = value * 10 + size_t(c - '0');
  }
  return value >= 1 && value <= n;
}

// The data lines of text, each of which must read as a line of the section
// it was written into: none of them may start a section.
bool SectionLines(const std::string& text, size_t expected,
                  std::vector<CString>& lines) {
  lines = oem_reader::DataLines(text);
  if (lines.size() != expected) return false;
  for (const CString& line : lines)
    if (line.GetAt(0) == '[') return false;
  return true;
}

// Puts a at offset first and b at offset second (first <= second) of text,
// moving each part of the old text once.
void InsertTwo(std::string& text, size_t first, std::string_view a,
               size_t second, std::string_view b) {
  const size_t old = text.size();
  text.resize(old + a.size() + b.size());
  char* p = text.data();
  std::memmove(p + second + a.size() + b.size(), p + second, old - second);
  std::memmove(p + first + a.size(), p + first, second - first);
  std::memcpy(p + first, a.data(), a.size());
  std::memcpy(p + second + a.size(), b.data(), b.size());
}

template <typename List>
void AppendRecords(List& target, List& source) {
  for (auto& r : source.Records()) target.Records().push_back(std::move(r));
  source.Clear();
}

}  // namespace

CombinedTxtSetup::Counts CombinedTxtSetup::CountsOf(const CTxtSetup& m) {
  Counts c;
  c.disks = m.Disks.GetCount();
  c.scsi = m.Scsi.GetCount();
  c.computer = m.Computer.GetCount();
  c.files = m.Files.GetCount();
  c.config = m.Config.GetCount();
  c.ids = m.HardwareIds.GetCount();
  return c;
}

bool CombinedTxtSetup::Exists() const {
  if (known_) return true;
  return dir_ != nullptr ? CMyFileIO::FileExists(*dir_, name_)
                         : CMyFileIO::FileExists(path_);
}

std::unique_ptr<CTxtSetup> CombinedTxtSetup::ReadInDirectory(
    bool& exists) const {
  // What the constructor's read of the path gives, from a read through the
  // directory: an empty model made without a read, then the text.
  auto model = std::make_unique<CTxtSetup>(CString(), version_, 0);
  model->FileName = path_;
  model->Verbose = verbose_;
  CMyFileIO file(*dir_, name_);
  std::string text;
  exists = file.Open("r");
  const bool failed =
      exists ? !file.ReadAll(text) : CMyFileIO::IsUnopenableFile(*dir_, name_);
  file.Close();
  // Part of a file is not the file: none of it is taken.
  if (!failed) model->ReadText(text, CTxtSetup::Reading::kReadBack);
  model->ReadError = failed;
  model->ReportRead();
  return model;
}

CTxtSetup& CombinedTxtSetup::Fresh() {
  if (!known_) {
    ++epoch_;
    bool exists = false;
    if (dir_ != nullptr) {
      model_ = ReadInDirectory(exists);
    } else {
      model_ = std::make_unique<CTxtSetup>(path_, version_, verbose_,
                                           CTxtSetup::Reading::kReadBack);
      exists = CMyFileIO::FileExists(path_);
    }
    // A file that could not be read whole is read again next time.
    known_ = !model_->ReadError && exists;
    pending_ = Pending::kNone;
    learned_ = false;  // its text was not written here
    base_ = CountsOf(*model_);
    return *model_;
  }
  CTxtSetup& m = *model_;
  if (pending_ == Pending::kWhole) {
    ++epoch_;
    m.ReadText(text_, CTxtSetup::Reading::kReadBack);
    Learn();
  } else if (pending_ == Pending::kAdded) {
    // The old records as the read-back gives them, then the added ones.
    m.Disks.Records().resize(base_.disks);
    m.Scsi.Records().resize(base_.scsi);
    m.Files.Records().resize(base_.files);
    m.Config.Records().resize(base_.config);
    m.HardwareIds.Records().resize(base_.ids);
    for (const auto& r : newScsi_.Records()) keys_.insert(r.Key.Str());
    for (const auto& r : newFiles_.Records()) fileTags_.insert(r.Disk.Str());
    AppendRecords(m.Disks, newDisks_);
    AppendRecords(m.Scsi, newScsi_);
    AppendRecords(m.Files, newFiles_);
    AppendRecords(m.Config, newConfig_);
    AppendRecords(m.HardwareIds, newIds_);
  }
  pending_ = Pending::kNone;
  m.ReportRead();
  base_ = CountsOf(m);
  return m;
}

void CombinedTxtSetup::Learn() {
  const CTxtSetup& m = *model_;
  keys_.clear();
  fileTags_.clear();
  for (const auto& r : m.Scsi.Records()) keys_.insert(r.Key.Str());
  for (const auto& r : m.Files.Records()) fileTags_.insert(r.Disk.Str());
  // Added text is only ever put into a text that writing its own read-back
  // model gives again; some texts do not settle so (unbalanced quotes).
  CTxtSetup::FormatState state;
  learned_ = model_->FormatText(&state) == text_;
  if (learned_) format_ = std::move(state);
}

bool CombinedTxtSetup::AddsOnlyNewParts() const {
  const CTxtSetup& m = *model_;
  // The old text has each section the new lines go into, and no computer
  // part, so the new components' parts come after every old one.
  if (!learned_ || base_.disks == 0 || base_.scsi == 0 ||
      base_.files == 0 || base_.computer != 0 || m.Computer.GetCount() != 0)
    return false;
  // The first config record of the set makes every part write the config
  // sections of its services, empty ones too.
  if (base_.config == 0 && m.Config.GetCount() != 0) return false;
  // Nothing added may belong to an old component or to a config section
  // the old text wrote: the old parts would change.
  const auto& files = m.Files.Records();
  for (size_t j = base_.files; j < files.size(); ++j)
    if (keys_.count(files[j].Key.Str()) != 0) return false;
  const auto& ids = m.HardwareIds.Records();
  for (size_t j = base_.ids; j < ids.size(); ++j)
    if (keys_.count(ids[j].Key.Str()) != 0) return false;
  const auto& config = m.Config.Records();
  for (size_t j = base_.config; j < config.size(); ++j) {
    const std::string name = config[j].Key.Str();
    if (keys_.count(name) != 0 || format_.configWritten.count(name) != 0)
      return false;
  }
  const auto& scsi = m.Scsi.Records();
  for (size_t j = base_.scsi; j < scsi.size(); ++j)
    if (keys_.count(scsi[j].Key.Str()) != 0) return false;
  return true;
}

bool CombinedTxtSetup::Append() {
  CTxtSetup& m = *model_;
  std::string disks, scsi;
  const auto& diskRecords = m.Disks.Records();
  for (size_t j = base_.disks; j < diskRecords.size(); ++j)
    CTxtSetup::FormatDisk(disks, diskRecords[j]);
  const auto& scsiRecords = m.Scsi.Records();
  for (size_t j = base_.scsi; j < scsiRecords.size(); ++j)
    CTxtSetup::FormatComponent(scsi, scsiRecords[j].Key,
                               scsiRecords[j].Description);
  const bool haveConfig = m.Config.GetCount() != 0;
  std::string groups = m.FormatScsiGroups(base_.scsi, base_.files, base_.config,
                                          base_.ids, haveConfig, format_);
  // format_ now holds the names of the whole new text; on any refusal below
  // the whole text is made afresh, which sets it again.
  if (disks.find('\x1A') != std::string::npos ||
      scsi.find('\x1A') != std::string::npos ||
      groups.find('\x1A') != std::string::npos)
    return false;

  if (!ReadBack(disks, scsi, groups)) return false;
  if (!WritesAgain(disks, scsi, groups, haveConfig)) return false;

  const std::string diskBytes = CTxtSetup::FileBytes(disks);
  const std::string scsiBytes = CTxtSetup::FileBytes(scsi);
  InsertTwo(bytes_, bytesDisksEnd_, diskBytes, bytesScsiEnd_, scsiBytes);
  bytes_ += CTxtSetup::FileBytes(groups);
  bytesDisksEnd_ += diskBytes.size();
  bytesScsiEnd_ += diskBytes.size() + scsiBytes.size();
  return true;
}

// The records the added lines read back as, into the new_ lists, and the
// added disks numbered on from the old ones; false where that reading would
// renumber the old disks or their files.
bool CombinedTxtSetup::ReadBack(const std::string& disks,
                                const std::string& scsi,
                                const std::string& groups) {
  CTxtSetup& m = *model_;
  const auto& diskRecords = m.Disks.Records();
  const auto& scsiRecords = m.Scsi.Records();
  std::vector<CString> lines;
  if (!SectionLines(disks, diskRecords.size() - base_.disks, lines))
    return false;
  lines.insert(lines.begin(), CString("[Disks]"));
  newDisks_.Clear();
  oem_reader::PassDisks(lines, newDisks_);
  if (!SectionLines(scsi, scsiRecords.size() - base_.scsi, lines))
    return false;
  lines.insert(lines.begin(), CString("[scsi]"));
  newScsi_.Clear();
  oem_reader::PassScsi(lines, newScsi_);
  lines = oem_reader::DataLines(groups);
  newFiles_.Clear();
  newConfig_.Clear();
  newIds_.Clear();
  oem_reader::PassFiles(lines, newFiles_);
  oem_reader::PassConfig(lines, newConfig_);
  oem_reader::PassHardwareIds(lines, newIds_);

  // The renumbering of the whole read leaves the old disks and their files
  // alone when no added file names an old disk and no added disk the tag of
  // an old file; then the added disks number on from the old ones.
  for (const auto& r : newFiles_.Records())
    if (IsDiskTagUpTo(r.Disk, base_.disks)) return false;
  for (const auto& r : newDisks_.Records())
    if (fileTags_.count(r.Tag.Str()) != 0) return false;
  m.RenumberDisks(newDisks_, newFiles_, int(base_.disks) + 1);
  return true;
}

// The read-back records must write the added text again, so that the
// whole text stays what writing the read-back model gives.
bool CombinedTxtSetup::WritesAgain(const std::string& disks,
                                   const std::string& scsi,
                                   const std::string& groups, bool haveConfig) {
  CTxtSetup check{CString(), CString(), 0};
  check.Disks.Records() = newDisks_.Records();
  check.Scsi.Records() = newScsi_.Records();
  check.Files.Records() = newFiles_.Records();
  check.Config.Records() = newConfig_.Records();
  check.HardwareIds.Records() = newIds_.Records();
  std::string again;
  for (const auto& r : check.Disks.Records()) CTxtSetup::FormatDisk(again, r);
  if (again != disks) return false;
  again.clear();
  for (const auto& r : check.Scsi.Records())
    CTxtSetup::FormatComponent(again, r.Key, r.Description);
  if (again != scsi) return false;
  // The names the added parts took are given back first, so that the check
  // starts from the names of the old text, as the added parts did.
  const std::vector<std::string> services = format_.addedServices;
  const std::vector<std::string> config = format_.addedConfigWritten;
  const std::vector<std::string> parts = format_.addedGroups;
  for (const std::string& name : services) format_.services.erase(name);
  for (const std::string& name : config) format_.configWritten.erase(name);
  for (const std::string& key : parts) format_.groups.erase(key);
  if (check.FormatScsiGroups(0, 0, 0, 0, haveConfig, format_) != groups ||
      format_.addedServices != services ||
      format_.addedConfigWritten != config || format_.addedGroups != parts)
    return false;
  return true;
}

bool CombinedTxtSetup::Write() const {
  if (dir_ == nullptr) return CTxtSetup::WriteBytes(path_, bytes_, true);
  // The file is rewritten after every driver: committed by a swap of names
  // where the system has one (see CTxtSetup::WriteBytes).
  CMyFileIO file(*dir_, name_);
  if (!file.Open("wb+s")) return false;
  const bool ok = file.WriteText(bytes_);
  return file.Close() && ok;
}

bool CombinedTxtSetup::Commit() {
  bool added = AddsOnlyNewParts() && Append();
  if (!added) {
    text_ = model_->FormatText(&format_);
    bytes_ = CTxtSetup::FileBytes(text_);
    // Each line feed before a place became two bytes.
    auto inBytes = [&](size_t at) {
      return at + size_t(std::count(text_.begin(), text_.begin() + long(at), '\n'));
    };
    bytesDisksEnd_ = inBytes(format_.disksEnd);
    bytesScsiEnd_ = inBytes(format_.scsiEnd);
  }
  if (!Write()) {
    known_ = false;  // the old file is still there: read it next time
    learned_ = false;
    return false;
  }
  known_ = true;
  pending_ = added ? Pending::kAdded : Pending::kWhole;
  if (added) ++appended_;
  return true;
}
