// COemHardwareIds: the lines of every [HardwareIds.*] section, in file order, each
// stored whole with the key of the component its section names.
#pragma once

#include "OemList.h"

struct COemHardwareIdsRecord {
  CString Key;
  CString Line;
};

class COemHardwareIds : public OemList<COemHardwareIdsRecord> {
 public:
  using OemHardwareIdsDef = COemHardwareIdsRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& line) {
    return Append(OemHardwareIdsDef{key, line});
  }
  // key and line of the record at index; false (both empty) if none.
  bool Get(int index, CString& key, CString& line) const {
    key.Empty();
    line.Empty();
    const OemHardwareIdsDef* r = GetRecord(index);
    if (r == nullptr) return false;
    key = r->Key;
    line = r->Line;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &OemHardwareIdsDef::Key, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &OemHardwareIdsDef::Key, v); }

  // Removes every record with this key; always true.
  bool RemoveAll(const CString& key) {
    RemoveEvery(&OemHardwareIdsDef::Key, key);
    return true;
  }
};
