// COemScsi: the records of the [scsi] section, in file order.
#pragma once

#include "OemList.h"

struct COemScsiRecord {
  CString Key;
  CString Description;
};

class COemScsi : public OemList<COemScsiRecord> {
 public:
  using OemScsiDef = COemScsiRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& description) {
    return Append(OemScsiDef{key, description});
  }
  // Parses "Key = Description" and appends it.
  int AddLine(const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return Add(p.key, p.value);
  }
  // Text form: Key = Description.
  bool GetLine(int index, CString& line) const {
    line.Empty();
    const OemScsiDef* r = GetRecord(index);
    if (r == nullptr) return false;
    line = r->Key + " = " + r->Description;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &OemScsiDef::Key, out); }
  bool GetDescription(int i, CString& out) const { return GetField(i, &OemScsiDef::Description, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &OemScsiDef::Key, v); }

  // Removes the first record with this key; always true.
  bool Remove(const CString& key) {
    RemoveFirst(&OemScsiDef::Key, key);
    return true;
  }
  // True if some record has this key (case-sensitive).
  bool Exists(const CString& key) const { return AnyEquals(&OemScsiDef::Key, key); }
};
