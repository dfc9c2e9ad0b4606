// CTxtSetup: construction, reading and the normalising steps after a read.
#include "CTxtSetup.h"

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "OemReader.h"

CTxtSetup::CTxtSetup(const CString& fileName, const CString& version,
                     int verbose, Reading reading)
    : FileName(fileName), Version(version), Verbose(verbose) {
  if (reading != Reading::kAsWritten) {
    Read(FileName, reading);
    return;
  }
  ReadError = !oem_reader::ReadAllSections(FileName, Disks, Scsi, Computer,
                                           Files, Config, HardwareIds);
}

void CTxtSetup::Read(const CString& fileName, Reading reading) {
  // One read of the file serves all six passes.
  ReadError = !oem_reader::ReadAllSections(fileName, Disks, Scsi, Computer,
                                           Files, Config, HardwareIds);
  Normalise(reading);
  ReportRead();
}

void CTxtSetup::Normalise(Reading reading) {
  if (reading == Reading::kAsWritten) return;
  RenumberDisks(Disks, Files, 1);
  if (reading == Reading::kNormalised) RenameOemSetupInf(Files, Disks);
}

void CTxtSetup::ReadText(const std::string& text, Reading reading) {
  ReadError = false;
  Disks.Clear();
  Scsi.Clear();
  Computer.Clear();
  Files.Clear();
  Config.Clear();
  HardwareIds.Clear();
  oem_reader::AllSections(oem_reader::DataLines(text), Disks, Scsi, Computer,
                          Files, Config, HardwareIds);
  Normalise(reading);
}

void CTxtSetup::ReportRead() const {
  Message("Txtsetup.oem information.", 8);
  Dump();
}

namespace {

// The data lines of fileName passed to pass for list; the records list holds
// then.
template <typename List>
int ReadSection(const CString& fileName, List& list,
                void (*pass)(const std::vector<CString>&, List&)) {
  pass(oem_reader::ReadDataLines(fileName), list);
  return static_cast<int>(list.GetCount());
}

}  // namespace

int CTxtSetup::ReadDisks(const CString& fileName, COemDisks& disks) {
  return ReadSection(fileName, disks, oem_reader::PassDisks);
}

int CTxtSetup::ReadScsi(const CString& fileName, COemScsi& scsi) {
  return ReadSection(fileName, scsi, oem_reader::PassScsi);
}

int CTxtSetup::ReadComputer(const CString& fileName, COemComputer& computer) {
  return ReadSection(fileName, computer, oem_reader::PassComputer);
}

int CTxtSetup::ReadFiles(const CString& fileName, COemFiles& files) {
  return ReadSection(fileName, files, oem_reader::PassFiles);
}

int CTxtSetup::ReadHardwareIds(const CString& fileName, COemHardwareIds& ids) {
  return ReadSection(fileName, ids, oem_reader::PassHardwareIds);
}

int CTxtSetup::ReadConfig(const CString& fileName, COemConfig& config) {
  return ReadSection(fileName, config, oem_reader::PassConfig);
}

void CTxtSetup::RenumberDisks(COemDisks& disks, COemFiles& files, int first) {
  std::vector<COemFiles::OemFilesDef>& fileRecords = files.Records();
  // The files of each old tag, in list order. Once a disk has claimed the
  // files of its old tag they all carry a new tag, so a later disk with the
  // same old tag finds none: the entry is dropped after its first use.
  std::unordered_map<std::string, std::vector<size_t>> filesByTag;
  for (size_t j = 0; j < fileRecords.size(); ++j)
    filesByTag[fileRecords[j].Disk.Str()].push_back(j);

  std::vector<COemDisks::OemDisksDef>& diskRecords = disks.Records();
  std::vector<COemDisks::OemDisksDef> kept;
  kept.reserve(diskRecords.size());
  for (COemDisks::OemDisksDef& disk : diskRecords) {
    auto it = filesByTag.find(disk.Tag.Str());
    if (it == filesByTag.end()) continue;  // no file uses it: dropped
    CString newTag = CString("d") + CString(static_cast<int>(kept.size()) + first);
    CString driverFile;
    bool haveDriver = false;
    for (size_t j : it->second) {
      COemFiles::OemFilesDef& f = fileRecords[j];
      f.Disk = newTag;
      if (!haveDriver && (f.Type.IsEqualNoCase("DRIVER") ||
                          f.Type.IsEqualNoCase("HAL"))) {
        driverFile = f.FileName;
        haveDriver = true;
      }
    }
    filesByTag.erase(it);
    disk.Tag = newTag;
    disk.TagFile = CString("\\") + driverFile;
    kept.push_back(std::move(disk));
  }
  diskRecords = std::move(kept);
}

void CTxtSetup::RenameOemSetupInf(COemFiles& files, COemDisks& disks) {
  // Directory of each tag (the first disk with the tag counts).
  std::unordered_map<std::string, CString> dirOfTag;
  for (const COemDisks::OemDisksDef& d : disks.Records())
    dirOfTag.emplace(d.Tag.Str(), d.Directory);
  auto dirOf = [&](const CString& tag) {
    auto it = dirOfTag.find(tag.Str());
    return it == dirOfTag.end() ? CString() : it->second;
  };
  // The first .sys file of each directory. Renaming only touches
  // OEMSETUP.INF records, so this stays exact during the loop.
  std::vector<COemFiles::OemFilesDef>& records = files.Records();
  std::unordered_map<std::string, size_t> firstSys;
  for (size_t j = 0; j < records.size(); ++j) {
    if (records[j].FileName.GetExtension().IsEqualNoCase(".SYS"))
      firstSys.emplace(dirOf(records[j].Disk).Str(), j);
  }
  for (COemFiles::OemFilesDef& r : records) {
    if (!r.FileName.IsEqualNoCase("OEMSETUP.INF")) continue;
    r.SourceFileName = r.FileName;
    auto it = firstSys.find(dirOf(r.Disk).Str());
    if (it == firstSys.end()) {
      r.SourceFileName.Empty();
      continue;
    }
    // Blanks that begin the base name go: the name is written after ", "
    // and every field reads back trimmed.
    CString base = records[it->second].FileName.GetBaseName();
    base.TrimLeft(kWhiteSpace);
    r.FileName = base + ".inf";
  }
}

void CTxtSetup::Message(const CString& text, int level) const {
  if (Verbose < level) return;
  CString line = text + "\n";
  std::fputs(line, stdout);
  std::fflush(stdout);
}
