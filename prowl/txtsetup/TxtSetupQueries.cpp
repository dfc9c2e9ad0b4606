// CTxtSetup: removal of a driver component and the queries of the model.
#include <functional>
#include <string>
#include <string_view>
#include <unordered_set>

#include "CTxtSetup.h"

namespace {

// A set of texts that a text view can be looked up in without a copy.
struct ViewHash {
  using is_transparent = void;
  size_t operator()(std::string_view text) const {
    return std::hash<std::string_view>{}(text);
  }
};
using TextSet = std::unordered_set<std::string, ViewHash, std::equal_to<>>;

// The items of a field list, for membership tests in constant time; the
// same items HasField would find.
TextSet FieldSet(const CString& list, const CString& sep) {
  // Duplicate items collapse here, which is harmless because the callers only ask whether an item
  // is present.
  TextSet set;
  for (const CString& item : list.SplitFields(sep)) set.insert(item.Str());
  return set;
}

// Up to 4 characters of text starting at pos.
CString Take4(const CString& text, int pos) {
  std::string_view v = text.View();
  // The bounds test comes first because substr throws for a start beyond the end. A start near the
  // end is fine: substr then gives the one to three characters that are left.
  if (pos < 0 || static_cast<size_t>(pos) >= v.size()) return CString();
  return CString(v.substr(static_cast<size_t>(pos), 4));
}

}  // namespace

int CTxtSetup::GetFileCount() const { return static_cast<int>(Files.GetCount()); }

bool CTxtSetup::GetFileName(int index, CString& name) const {
  return Files.GetFileName(index, name);
}

bool CTxtSetup::GetSourceFileName(int index, CString& name) const {
  return Files.GetSourceFileName(index, name);
}

// Leaves directory empty when index names no record, so a caller never sees the result of an
// earlier call.
void CTxtSetup::GetFileDirectory(int index, CString& directory) const {
  directory.Empty();
  const COemFiles::OemFilesDef* r = Files.GetRecord(index);
  if (r != nullptr) Disks.FindDirectory(r->Disk, directory);
}

// Removes the whole component that owns the file record at index, not just that one file. An index
// without a record returns false with the model unchanged.
bool CTxtSetup::RemoveDriver(int index) {
  Message("Txtsetup.oem information before driver file is removed.", 9);
  // Dump lists from verbosity 8 on, so this test keeps the listings out of a removal at exactly 8.
  if (Verbose >= 9) Dump();
  const COemFiles::OemFilesDef* r = Files.GetRecord(index);
  if (r == nullptr) return false;
  // These are copies because r points into the records that Files.RemoveAll is about to change.
  CString key = r->Key;
  CString tag = r->Disk;
  CString value = r->Value;
  Files.RemoveAll(key);
  // Asked only after the component's files are gone, or they would count as users themselves. A
  // disk that another component's file still names stays.
  if (!Files.IsDiskUsed(tag)) Disks.Remove(tag);
  Scsi.Remove(key);
  Computer.Remove(key);
  // Config records go by the file's value here, not by the component key, and stay while a
  // remaining file uses that value.
  if (!Files.IsValueUsed(value)) Config.RemoveAll(value);
  HardwareIds.RemoveAll(key);
  // Numbering starts again at 1, since a removed disk may leave a gap; a merge instead starts
  // after the existing disks.
  RenumberDisks(Disks, Files, 1);
  RenameOemSetupInf(Files, Disks);
  Message("Txtsetup.oem information after driver file is removed.", 9);
  if (Verbose >= 9) Dump();
  return true;
}

void CTxtSetup::GetComponentKeys(CString& keys) const {
  keys.Empty();
  for (const auto& r : Scsi.Records()) keys.AppendField(r.Key, ",");
  for (const auto& r : Computer.Records()) keys.AppendField(r.Key, ",");
}

void CTxtSetup::GetComponentKeys(const CString& descriptions,
                                 CString& keys) const {
  // The set is taken before keys is emptied: descriptions may be keys.
  const TextSet wanted = FieldSet(descriptions, ",;,");
  keys.Empty();
  for (const auto& r : Scsi.Records())
    if (wanted.count(r.Description.View()) != 0) keys.AppendField(r.Key, ",");
  for (const auto& r : Computer.Records())
    if (wanted.count(r.Description.View()) != 0) keys.AppendField(r.Key, ",");
}

// Joined with the separator that GetComponentKeys splits on, so the result can be passed there as
// it is.
void CTxtSetup::GetDescriptions(CString& descriptions) const {
  descriptions.Empty();
  for (const auto& r : Scsi.Records())
    descriptions.AppendField(r.Description, ",;,");
  for (const auto& r : Computer.Records())
    descriptions.AppendField(r.Description, ",;,");
}

void CTxtSetup::FindFile(const CString& fileName, CString& key,
                         CString& value) const {
  const CString name(fileName);  // fileName may be one of the outputs
  key.Empty();
  value.Empty();
  // The first record with the name wins; without a match both outputs stay empty.
  for (const auto& r : Files.Records()) {
    if (r.FileName.IsEqualNoCase(name)) {
      key = r.Key;
      value = r.Value;
      return;
    }
  }
}

void CTxtSetup::AddHardwareId(const CString& key, const CString& line) {
  HardwareIds.Add(key, line);
}

void CTxtSetup::GetHardwareIds(CString& lines) const {
  lines.Empty();
  for (const auto& r : HardwareIds.Records()) lines.AppendField(r.Line, ",;,");
}

// Works by fixed offsets from the markers: in "PCI\VEN_1000&DEV_0030&SUBSYS_12345678", VEN is at
// 4, so the vendor starts at 8 and is "1000"; the device is "0030". True means that VEN and DEV
// were found, not that four characters followed each. Empty text returns false before any output
// is cleared.
bool CTxtSetup::ParsePciId(const CString& text, CString& vendor,
                           CString& device, CString& subsystemVendor,
                           CString& subsystemId) {
  if (text.IsEmpty()) return false;
  CString upper = text.Upper();
  vendor.Empty();
  device.Empty();
  subsystemVendor.Empty();
  subsystemId.Empty();
  int ven = upper.Find("VEN");
  if (ven < 0) return false;
  vendor = Take4(upper, ven + 4);
  int dev = upper.Find("DEV");
  if (dev < 0) {
    vendor.Empty();
    return false;
  }
  device = Take4(upper, dev + 4);
  int subsys = upper.Find("SUBSYS");
  if (subsys > 0) {
    // SUBSYS is at 22 in that example: the id "1234" starts at 29, the vendor "5678" at 33.
    // Without SUBSYS both stay empty and the result is still true.
    subsystemId = Take4(upper, subsys + 7);
    subsystemVendor = Take4(upper, subsys + 11);
  }
  return true;
}

bool CTxtSetup::IsPciIdDefined(const CString& text) const {
  if (text.IsEmpty()) return false;
  CString vendor, device, subVendor, subId;
  if (!ParsePciId(text, vendor, device, subVendor, subId)) return false;
  // A text that ends right after "VEN_" parses but yields an empty vendor, which must not count as
  // an id.
  if (vendor.IsEmpty() || device.IsEmpty()) return false;
  for (const auto& r : HardwareIds.Records()) {
    CString v, d, sv, si;
    if (!ParsePciId(r.Line, v, d, sv, si)) continue;
    if (v.IsEmpty() || d.IsEmpty()) continue;
    if (!v.IsEqualNoCase(vendor) || !d.IsEqualNoCase(device)) continue;
    // A missing subsystem on either side acts as a wildcard, so vendor and device alone decide.
    // When both sides have one, both of its halves must match too.
    bool eitherLacks = subVendor.IsEmpty() || subId.IsEmpty() ||
                       sv.IsEmpty() || si.IsEmpty();
    if (eitherLacks ||
        (sv.IsEqualNoCase(subVendor) && si.IsEqualNoCase(subId)))
      return true;
  }
  return false;
}

// True as soon as one item of the comma-separated keys is a Computer key; Scsi keys do not count.
bool CTxtSetup::HasComputerKey(const CString& keys) const {
  const TextSet wanted = FieldSet(keys, ",");
  for (const auto& r : Computer.Records())
    if (wanted.count(r.Key.View()) != 0) return true;
  return false;
}
