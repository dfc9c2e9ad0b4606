// Fuzzes the txtsetup.oem model: read arbitrary bytes, check the model's
// invariants, then either write it, read the written file back and write
// again until the output is stable, or merge, query and remove components.
//
// The first write may differ from the second for reasons of the format
// (the writer puts every disk on the root directory, drops records that
// belong to no component, and a key holding "]" does not survive a section
// header), but when the component keys are distinct and the quotes of every
// written line pair up, writing what was read from a written file must
// settle: generation k + 1 equals generation k for some k of at most three.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <unordered_set>
#include <vector>

#include "CTxtSetup.h"
#include "FuzzSupport.h"

namespace {

// Bounds on the calls whose cost grows with the model.
constexpr int kQueries = 16;
constexpr int kRemovals = 3;

FUZZ_BENCH size_t DistinctFileKeys(const CTxtSetup& m) {
  std::unordered_set<std::string> keys;
  for (const auto& r : m.Files.Records()) keys.insert(r.Key.Str());
  return keys.size();
}

// True if every line of text holds an even number of double quotes.
FUZZ_BENCH bool BalancedQuotes(const std::string& text) {
  bool open = false;
  for (char c : text) {
    if (c == '"') open = !open;
    if (c == '\n' && open) return false;
  }
  return !open;
}

// True if no key is given twice among the [scsi] and [computer] records.
FUZZ_BENCH bool DistinctComponentKeys(const CTxtSetup& m) {
  std::vector<std::string> keys;
  for (const auto& r : m.Scsi.Records()) keys.push_back(r.Key.Str());
  for (const auto& r : m.Computer.Records()) keys.push_back(r.Key.Str());
  std::sort(keys.begin(), keys.end());
  return std::adjacent_find(keys.begin(), keys.end()) == keys.end();
}

// The number of file records of key.
FUZZ_BENCH int OwnedFiles(const CTxtSetup& m, const CString& key) {
  int owned = 0;
  for (const auto& r : m.Files.Records()) owned += r.Key == key ? 1 : 0;
  return owned;
}

// True if no record of [Files] or [HardwareIds] has key.
FUZZ_BENCH bool NoRecordOf(const CTxtSetup& m, const CString& key) {
  for (const auto& r : m.Files.Records())
    if (r.Key == key) return false;
  for (const auto& r : m.HardwareIds.Records())
    if (r.Key == key) return false;
  return true;
}

FUZZ_BENCH void CheckInvariants(const CTxtSetup& m) {
  // The tags the file records use, gathered once: one pass, not one per disk.
  std::unordered_set<std::string> used;
  for (const auto& r : m.Files.Records()) used.insert(r.Disk.Str());
  for (unsigned i = 0; i < m.Disks.GetCount(); ++i) {
    CString tag;
    FUZZ_CHECK(m.Disks.GetTag(int(i), tag));
    FUZZ_CHECK(tag.Str() == "d" + std::to_string(i + 1));
    FUZZ_CHECK(used.count(tag.Str()) != 0);
  }
  CString none;
  FUZZ_CHECK(!m.Disks.GetTag(int(m.Disks.GetCount()), none) && none.IsEmpty());
  FUZZ_CHECK(!m.Files.GetKey(-1, none) && none.IsEmpty());
}

// Whether rewriting what was read from the written file must settle. A
// component key given twice (in [scsi], in [computer] or in both) makes
// every group of that key write all its files again, so the file grows
// with each generation; only distinct keys must settle. Double quotes group
// text, so a line holding an odd number of them (a key such as B")
// swallows the " = " the writer puts after its key and reads back as
// another key: such a file cannot settle either.
FUZZ_BENCH bool MustSettle(const CTxtSetup& readBack, const std::string& written) {
  return DistinctComponentKeys(readBack) && BalancedQuotes(written);
}

// The names of the model's file records, or none when a field of one
// holds a double quote: quotes group text, so such a line may read back cut
// elsewhere (see MustSettle), even with its quotes paired.
FUZZ_BENCH bool FileNames(const CTxtSetup& m,
                          std::unordered_set<std::string>& names) {
  names.clear();
  for (const auto& r : m.Files.Records()) {
    for (const CString* field : {&r.Type, &r.Disk, &r.FileName, &r.Value})
      if (field->View().find('"') != std::string_view::npos) return false;
    names.insert(r.FileName.Str());
  }
  return true;
}

// A file the model wrote, read back, names only files the model named: the
// read renames no OEMSETUP.INF after a .sys file (in a written file every
// disk is the root, so the rule would pair files that never shared one).
FUZZ_BENCH void CheckReadBackNames(const std::unordered_set<std::string>& named,
                                   const CTxtSetup& readBack, size_t from = 0) {
  const auto& files = readBack.Files.Records();
  for (size_t j = from; j < files.size(); ++j)
    FUZZ_CHECK(named.count(files[j].FileName.Str()) != 0);
}

std::string WriteModel(CTxtSetup& m, const std::string& path) {
  FUZZ_CHECK(m.Write(CString(path.c_str())));
  return fuzz_support::ReadBytes(path);
}

// Writes the model, reads the written file back and writes again until the
// output is stable, and checks what survives.
void RoundTrip(CTxtSetup& model) {
  // Write, read back, write again until stable. The models read from
  // generations 0 and 1 are kept for the checks below.
  std::vector<std::string> generations;
  std::vector<std::unique_ptr<CTxtSetup>> reads;
  std::string previous = WriteModel(model, fuzz_support::ScratchFile("gen0.oem"));
  generations.push_back(previous);
  {
    const std::string path = fuzz_support::ScratchFile("gen0.oem");
    CTxtSetup readBack(CString(path.c_str()), "1.07", 0,
                       CTxtSetup::Reading::kReadBack);
    CheckInvariants(readBack);
    std::unordered_set<std::string> named;
    if (FileNames(model, named)) CheckReadBackNames(named, readBack);
  }
  bool settled = false;
  // A file that keeps growing (a key given twice writes its groups again
  // each time) is not rewritten beyond a bound linear in its first form.
  const size_t bound = 8 * previous.size() + 4096;
  // Whether the output must settle is known once generation 0 is read back.
  bool mustSettle = true;
  for (int k = 1; k <= 3 && !settled && previous.size() <= bound; ++k) {
    std::string prevPath = fuzz_support::ScratchFile("gen" + std::to_string(k - 1) + ".oem");
    reads.push_back(std::make_unique<CTxtSetup>(CString(prevPath.c_str()), "1.07", 0));
    CTxtSetup& again = *reads.back();
    CheckInvariants(again);
    if (k == 1) mustSettle = MustSettle(again, generations[0]);
    // One that need not settle is read back twice, for the survival check
    // below, and written no further: its next generation would only repeat
    // the groups of its repeated keys once more, several times larger.
    if (k == 2 && !mustSettle) break;
    std::string next = WriteModel(again, fuzz_support::ScratchFile("gen" + std::to_string(k) + ".oem"));
    settled = next == previous;
    previous = next;
    generations.push_back(next);
  }
  // FUZZ_DUMP=1 shows the generations when replaying one input.
  if (!settled && std::getenv("FUZZ_DUMP"))
    for (size_t k = 0; k < generations.size(); ++k)
      std::fprintf(stderr, "==== generation %zu\n%s", k, generations[k].c_str());
  if (mustSettle) FUZZ_CHECK(settled);
  const CTxtSetup& first = *reads[0];

  // The written file is a txtsetup.oem whose components survive a read
  // (when generation 1 settled at once, it is generation 0 again).
  const CTxtSetup& back = *reads[reads.size() > 1 ? 1 : 0];
  FUZZ_CHECK(back.Scsi.GetCount() == first.Scsi.GetCount());
  FUZZ_CHECK(back.Computer.GetCount() == first.Computer.GetCount());

}

// Merges, queries and removes components.
void MergeAndRemove(CTxtSetup& model, const uint8_t* data, size_t size,
                    const std::string& input) {
  // Merge the input and a written form into the model read from the input.
  std::string written = fuzz_support::ScratchFile("gen0.oem");
  WriteModel(model, written);
  model.Merge(CString(input.c_str()));
  CheckInvariants(model);
  // The written form merged as the build merges its own files: every name
  // it adds is one the model had (the model only grew since the write).
  std::unordered_set<std::string> named;
  const bool quoteFree = FileNames(model, named);
  const size_t before = model.Files.GetCount();
  model.Merge(CString(written.c_str()), CTxtSetup::Reading::kReadBack);
  CheckInvariants(model);
  if (quoteFree) CheckReadBackNames(named, model, before);
  // The writer on the merged model. Only its text is made: turning a text
  // into file bytes and writing them is the same code for every model, and
  // the write of gen0.oem above already ran it for this input.
  (void)model.FormatText();

  // Queries.
  CString keys, descriptions, lines;
  model.GetComponentKeys(keys);
  model.GetDescriptions(descriptions);
  model.GetHardwareIds(lines);
  CString selected;
  model.GetComponentKeys(descriptions, selected);
  (void)model.HasComputerKey(keys);
  // Each PCI query walks every hardware id of the model, so only the first
  // few lines are asked: the cost of one input stays linear in its size.
  int asked = 0;
  for (const CString& line : lines.SplitFields(",;,")) {
    if (++asked > kQueries) break;
    CString v, d, sv, sid;
    (void)CTxtSetup::ParsePciId(line, v, d, sv, sid);
    (void)model.IsPciIdDefined(line);
  }
  int count = model.GetFileCount();
  for (int i = 0; i < count && i < kQueries; ++i) {
    CString name, source, dir, key, value;
    model.GetFileName(i, name);
    model.GetSourceFileName(i, source);
    model.GetFileDirectory(i, dir);
    model.FindFile(name, key, value);
  }

  // A removal takes every file record of the key it names, and nothing
  // else (the count drops by exactly those records, so the number of
  // distinct keys drops by one): the model is empty after one removal per
  // distinct file key. Each removal costs a pass over the model, so at most
  // kRemovals are made.
  size_t keysLeft = DistinctFileKeys(model);
  for (int removal = 0; model.GetFileCount() > 0 && removal < kRemovals; ++removal) {
    int before = model.GetFileCount();
    int index = int(data[size ? size_t(removal) % size : 0]) % before;
    CString key;
    FUZZ_CHECK(model.Files.GetKey(index, key));
    int owned = OwnedFiles(model, key);
    FUZZ_CHECK(model.RemoveDriver(index));
    FUZZ_CHECK(model.GetFileCount() == before - owned);
    FUZZ_CHECK(NoRecordOf(model, key));
    --keysLeft;
    CheckInvariants(model);
  }
  FUZZ_CHECK((model.GetFileCount() == 0) == (keysLeft == 0));
  FUZZ_CHECK(!model.RemoveDriver(model.GetFileCount()));
  (void)model.FormatText();  // the writer on what the removals left
}

}  // namespace

namespace {

void RunInput(const uint8_t* data, size_t size) {
  fuzz_support::FreshDisk();
  std::string input = fuzz_support::ScratchFile("input.oem");
  fuzz_support::WriteBytes(input, std::string(reinterpret_cast<const char*>(data), size));

  CTxtSetup model(CString(input.c_str()), "1.07", 0);
  CheckInvariants(model);

  // Half of the inputs (by the parity of their length, so that every byte
  // stays part of the file) check the round trip, the other half merging,
  // queries and removal: an execution costs about half of both.
  if (size % 2 == 0)
    RoundTrip(model);
  else
    MergeAndRemove(model, data, size, input);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  // The disk goes with the input, so that every input frees what it
  // allocated (see DropDisk).
  fuzz_support::DropDisk();
  return 0;
}
