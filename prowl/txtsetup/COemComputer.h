// COemComputer: the records of the [computer] section, in file order.
#pragma once

#include "OemList.h"

struct COemComputerRecord {
  CString Key;
  CString Description;
};

class COemComputer : public OemList<COemComputerRecord> {
 public:
  using OemComputerDef = COemComputerRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& description) {
    return Append(OemComputerDef{key, description});
  }
  // Parses "Key = Description" and appends it.
  int AddLine(const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return Add(p.key, p.value);
  }
  // Text form: Key = Description.
  bool GetLine(int index, CString& line) const {
    line.Empty();
    const OemComputerDef* r = GetRecord(index);
    if (r == nullptr) return false;
    line = r->Key + " = " + r->Description;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &OemComputerDef::Key, out); }
  bool GetDescription(int i, CString& out) const { return GetField(i, &OemComputerDef::Description, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &OemComputerDef::Key, v); }

  // Removes the first record with this key; always true.
  bool Remove(const CString& key) {
    RemoveFirst(&OemComputerDef::Key, key);
    return true;
  }
  // True if some record has this key (case-sensitive).
  bool Exists(const CString& key) const { return AnyEquals(&OemComputerDef::Key, key); }
};
