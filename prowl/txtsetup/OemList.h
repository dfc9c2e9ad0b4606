// OemList: the ordered record list shared by the six txtsetup.oem lists.
//
// Records keep insertion order. Index access is O(1). A record pointer
// returned by GetRecord or NewRecord stays valid only until the list is
// next changed (records live in a vector).
#pragma once

#include <utility>
#include <vector>

#include "CString.h"

template <typename Def>
class OemList {
 public:
  OemList() = default;
  ~OemList() { Clear(); }

  // Number of records.
  unsigned GetCount() const { return static_cast<unsigned>(records_.size()); }
  // The record at index, or null if there is none.
  Def* GetRecord(int index) {
    return InRange(index) ? &records_[static_cast<size_t>(index)] : nullptr;
  }
  const Def* GetRecord(int index) const {
    return InRange(index) ? &records_[static_cast<size_t>(index)] : nullptr;
  }
  // Appends an empty record and returns it.
  Def* NewRecord() {
    Append(Def{});
    return &records_.back();
  }
  // Removes one record of this list; nothing for null or a foreign pointer.
  void DeleteRecord(Def* record) {
    if (record == nullptr || records_.empty()) return;
    const Def* first = records_.data();
    if (record < first || record >= first + records_.size()) return;
    records_.erase(records_.begin() + (record - first));
  }
  // Deletes the record at index; false if there is none.
  bool RemoveAt(int index) {
    if (!InRange(index)) return false;
    records_.erase(records_.begin() + index);
    return true;
  }
  // Destroys every record.
  void Clear() { records_.clear(); }

  // All records in order (for linear walks by the model).
  const std::vector<Def>& Records() const { return records_; }
  std::vector<Def>& Records() { return records_; }

 protected:
  bool InRange(int index) const {
    return index >= 0 && static_cast<size_t>(index) < records_.size();
  }
  // Appends rec; the new count. A record that cannot be stored is an
  // exhausted memory, which ends the run like any other (the lists never
  // go on without a record).
  int Append(Def&& rec) {
    records_.push_back(std::move(rec));
    return static_cast<int>(records_.size());
  }
  bool GetField(int index, CString Def::*field, CString& out) const {
    out.Empty();
    if (!InRange(index)) return false;
    out = records_[static_cast<size_t>(index)].*field;
    return true;
  }
  int SetField(int index, CString Def::*field, const CString& value) {
    if (!InRange(index)) return -1;
    records_[static_cast<size_t>(index)].*field = value;
    return index;
  }
  // Deletes the first record whose field equals value (case-sensitive).
  void RemoveFirst(CString Def::*field, const CString& value) {
    for (size_t i = 0; i < records_.size(); ++i) {
      if (records_[i].*field == value) {
        records_.erase(records_.begin() + static_cast<long>(i));
        return;
      }
    }
  }
  // Deletes every record whose field equals value, in one pass.
  void RemoveEvery(CString Def::*field, const CString& value) {
    std::erase_if(records_, [&](const Def& r) { return r.*field == value; });
  }
  bool AnyEquals(CString Def::*field, const CString& value) const {
    for (const Def& r : records_)
      if (r.*field == value) return true;
    return false;
  }

  std::vector<Def> records_;
};

namespace oem_line {

// The pieces of one section line: the trimmed text before the first "=",
// and the value part (between the first and a second "=") both whole and
// cut into its first three comma fields, each trimmed of " \t\n".
struct Parts {
  CString key;
  CString value;
  CString field[3];
};
Parts Split(const CString& line);

}  // namespace oem_line
