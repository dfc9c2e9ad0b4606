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
// the added files, config and hardware ids of each renamed key along.
template <typename ComponentList>
void RenameCollisions(const ComponentList& existing, ComponentList& added,
                      COemFiles& files, COemConfig& config,
                      COemHardwareIds& ids) {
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
    CString candidate;
    for (int n = 2;; ++n) {
      candidate = record.Key + CString(n);
      if (taken.count(candidate.View()) == 0) break;
    }
    record.Key = candidate;
    auto it = byKey.find(oldKey);
    if (it == byKey.end()) continue;
    Owned moved = std::move(it->second);
    byKey.erase(it);
    for (size_t j : moved.files) files.Records()[j].Key = candidate;
    for (size_t j : moved.config) config.Records()[j].Key = candidate;
    for (size_t j : moved.ids) ids.Records()[j].Key = candidate;
    // Records now under the candidate key follow any later rename of it.
    Owned& target = byKey[candidate.Str()];
    target.files.insert(target.files.end(), moved.files.begin(), moved.files.end());
    target.config.insert(target.config.end(), moved.config.begin(), moved.config.end());
    target.ids.insert(target.ids.end(), moved.ids.begin(), moved.ids.end());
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
  for (const auto& r : source.Records()) {
    auto* added = target.NewRecord();
    if (added != nullptr) *added = r;
  }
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
  RenameScsiCollisions(Scsi, newScsi, newFiles, newConfig, newIds);
  RenameComputerCollisions(Computer, newComputer, newFiles, newConfig, newIds);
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

void CTxtSetup::RenameScsiCollisions(COemScsi& existing, COemScsi& added,
                                     COemFiles& files, COemConfig& config,
                                     COemHardwareIds& ids) {
  RenameCollisions(existing, added, files, config, ids);
}

void CTxtSetup::RenameComputerCollisions(COemComputer& existing,
                                         COemComputer& added, COemFiles& files,
                                         COemConfig& config,
                                         COemHardwareIds& ids) {
  RenameCollisions(existing, added, files, config, ids);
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
  if (VerboseLevel < 8) return;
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
