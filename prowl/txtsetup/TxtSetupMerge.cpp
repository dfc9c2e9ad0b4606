// CTxtSetup: merging another txtsetup.oem into the model, and the listing.
#include <algorithm>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "CTxtSetup.h"
#include "OemReader.h"

namespace {

// Renames colliding component keys of added against existing, and moves
// the added files, config and hardware ids of each renamed key along. A new
// key is free in existing and among the driver's keys (driverKeys), so each
// component of the driver keeps a key, and records, of its own.
template <typename ComponentList>
void RenameCollisions(const ComponentList& existing, ComponentList& added,
                      COemFiles& files, COemConfig& config,
                      COemHardwareIds& ids,
                      CTxtSetup::MergedKeys& driverKeys) {
  // Most merges rename nothing: a scan of the existing keys for each added
  // key settles that without a set of all of them.
  const auto& old = existing.Records();
  bool collides = false;
  for (const auto& record : added.Records()) {
    const std::string_view key = record.Key.View();
    collides = std::any_of(old.begin(), old.end(),
                           [key](const auto& r) { return r.Key.View() == key; });
    if (collides) break;
  }
  if (!collides) return;

  // Views of the existing keys, which stay as they are meanwhile.
  std::unordered_set<std::string_view> taken;
  taken.reserve(existing.Records().size());
  for (const auto& r : existing.Records()) taken.insert(r.Key.View());

  // Where each key's added records are, so a rename touches only those.
  struct Owned {
    std::vector<size_t> files, config, ids;
  };
  std::unordered_map<std::string, Owned> byKey;
  for (size_t j = 0; j < files.Records().size(); ++j)
    byKey[files.Records()[j].Key.Str()].files.push_back(j);
  for (size_t j = 0; j < config.Records().size(); ++j)
    byKey[config.Records()[j].Key.Str()].config.push_back(j);
  for (size_t j = 0; j < ids.Records().size(); ++j)
    byKey[ids.Records()[j].Key.Str()].ids.push_back(j);

  for (auto& record : added.Records()) {
    std::string oldKey = record.Key.Str();
    if (taken.count(std::string_view(oldKey)) == 0) continue;
    // A key listed twice finds the same new key again: the one given to it.
    CString candidate;
    for (int n = 2;; ++n) {
      candidate = record.Key + CString(n);
      if (taken.count(candidate.View()) == 0 &&
          driverKeys.Allows(candidate.Str(), oldKey))
        break;
    }
    driverKeys.Give(candidate.Str(), oldKey);
    record.Key = candidate;
    // The new key is no key of the driver, so no later record of it is
    // renamed from the new key: the moved records stay where they are.
    auto it = byKey.find(oldKey);
    if (it == byKey.end()) continue;
    for (size_t j : it->second.files) files.Records()[j].Key = candidate;
    for (size_t j : it->second.config) config.Records()[j].Key = candidate;
    for (size_t j : it->second.ids) ids.Records()[j].Key = candidate;
    byKey.erase(it);
  }
}

template <typename List>
void AppendCopies(List& target, const List& source) {
  if (&target == &source) {
    List copy;
    copy.Records() = source.Records();
    AppendCopies(target, copy);
    return;
  }
  for (const auto& r : source.Records()) *target.NewRecord() = r;
}

}  // namespace

void CTxtSetup::Merge(const CString& fileName, Reading reading) {
  MergeLines(oem_reader::ReadDataLines(fileName, &ReadError), reading);
}

void CTxtSetup::MergeText(const std::string& text, Reading reading) {
  ReadError = false;
  MergeLines(oem_reader::DataLines(text), reading);
}

void CTxtSetup::MergeLines(const std::vector<CString>& lines,
                           Reading reading) {
  COemDisks newDisks;
  COemScsi newScsi;
  COemComputer newComputer;
  COemFiles newFiles;
  COemConfig newConfig;
  COemHardwareIds newIds;
  oem_reader::AllSections(lines, newDisks, newScsi, newComputer, newFiles,
                          newConfig, newIds);

  Message("Txtsetup.oem information before merge.", 8);
  Dump();
  RenumberDisks(newDisks, newFiles, static_cast<int>(Disks.GetCount()) + 1);
  MergedKeys driverKeys(newScsi, newComputer);
  RenameScsiCollisions(Scsi, newScsi, newFiles, newConfig, newIds, driverKeys);
  RenameComputerCollisions(Computer, newComputer, newFiles, newConfig, newIds,
                           driverKeys);
  if (reading == Reading::kNormalised) RenameOemSetupInf(newFiles, newDisks);
  AppendDisks(Disks, newDisks);
  AppendScsi(Scsi, newScsi);
  AppendComputer(Computer, newComputer);
  AppendFiles(Files, newFiles);
  AppendConfig(Config, newConfig);
  AppendHardwareIds(HardwareIds, newIds);
  Message("Txtsetup.oem information after merge.", 8);
  Dump();
}

bool CTxtSetup::MergedKeys::Allows(const std::string& candidate,
                                   const std::string& oldKey) {
  if (!gathered_) {
    for (const auto& r : scsi_.Records()) own_.insert(r.Key.Str());
    for (const auto& r : computer_.Records()) own_.insert(r.Key.Str());
    gathered_ = true;
  }
  if (own_.count(candidate) != 0) return false;
  auto it = given_.find(candidate);
  return it == given_.end() || it->second == oldKey;
}

void CTxtSetup::MergedKeys::Give(const std::string& candidate,
                                 const std::string& oldKey) {
  given_.emplace(candidate, oldKey);
}

void CTxtSetup::RenameScsiCollisions(COemScsi& existing, COemScsi& added,
                                     COemFiles& files, COemConfig& config,
                                     COemHardwareIds& ids,
                                     MergedKeys& driverKeys) {
  RenameCollisions(existing, added, files, config, ids, driverKeys);
}

void CTxtSetup::RenameComputerCollisions(COemComputer& existing,
                                         COemComputer& added, COemFiles& files,
                                         COemConfig& config,
                                         COemHardwareIds& ids,
                                         MergedKeys& driverKeys) {
  RenameCollisions(existing, added, files, config, ids, driverKeys);
}

void CTxtSetup::AppendDisks(COemDisks& target, const COemDisks& source) {
  AppendCopies(target, source);
}
void CTxtSetup::AppendScsi(COemScsi& target, const COemScsi& source) {
  AppendCopies(target, source);
}
void CTxtSetup::AppendComputer(COemComputer& target,
                               const COemComputer& source) {
  AppendCopies(target, source);
}
void CTxtSetup::AppendFiles(COemFiles& target, const COemFiles& source) {
  AppendCopies(target, source);  // SourceFileName comes along
}
void CTxtSetup::AppendConfig(COemConfig& target, const COemConfig& source) {
  AppendCopies(target, source);
}
void CTxtSetup::AppendHardwareIds(COemHardwareIds& target,
                                  const COemHardwareIds& source) {
  AppendCopies(target, source);
}

void CTxtSetup::Dump() const {
  if (Verbose < 8) return;
  Message("", 8);
  CString line;
  for (int i = 0; Disks.GetLine(i, line); ++i)
    Message("sDisk[" + CString(i) + "] = '" + line + "'", 8);
  for (int i = 0; Scsi.GetLine(i, line); ++i)
    Message("sScsi[" + CString(i) + "] = '" + line + "'", 8);
  for (int i = 0; Computer.GetLine(i, line); ++i)
    Message("sComp[" + CString(i) + "] = '" + line + "'", 8);
  CString key;
  for (int i = 0; Files.GetLine(i, key, line); ++i)
    Message("sFile[" + CString(i) + "]." + key + " = '" + line + "'", 8);
  for (int i = 0; Config.Get(i, key, line); ++i)
    Message("sConfig[" + CString(i) + "]." + key + " = '" + line + "'", 8);
  for (int i = 0; HardwareIds.Get(i, key, line); ++i)
    Message("sHardwareId[" + CString(i) + "]." + key + " = '" + line + "'", 8);
  Message("", 8);
}
