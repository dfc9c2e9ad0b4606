// COemConfig: the lines of every [Config.*] section, in file order, each
// stored whole with the key of the component its section names.
#pragma once

#include "OemList.h"

struct COemConfigRecord {
  CString Key;
  CString Line;
};

class COemConfig : public OemList<COemConfigRecord> {
 public:
  using OemConfigDef = COemConfigRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& line) {
    return Append(OemConfigDef{key, line});
  }
  // key and line of the record at index; false (both empty) if none.
  bool Get(int index, CString& key, CString& line) const {
    key.Empty();
    line.Empty();
    const OemConfigDef* r = GetRecord(index);
    if (r == nullptr) return false;
    key = r->Key;
    line = r->Line;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &OemConfigDef::Key, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &OemConfigDef::Key, v); }

  // Removes every record with this key; always true.
  bool RemoveAll(const CString& key) {
    RemoveEvery(&OemConfigDef::Key, key);
    return true;
  }
};
