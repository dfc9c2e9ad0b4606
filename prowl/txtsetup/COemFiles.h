// COemFiles: the lines of every [Files.*] section, in file order, each
// with the key of the component its section names.
#pragma once

#include "OemList.h"

struct COemFilesRecord {
  CString Key;
  CString Type;
  CString Disk;
  CString FileName;
  CString Value;
  CString SourceFileName;  // the name as read, when the model renamed it
};

class COemFiles : public OemList<COemFilesRecord> {
 public:
  using OemFilesDef = COemFilesRecord;

  // Appends a record (SourceFileName empty); the new count.
  int Add(const CString& key, const CString& type, const CString& disk,
          const CString& fileName, const CString& value) {
    return Append(OemFilesDef{key, type, disk, fileName, value, CString()});
  }
  // Parses "Type = Disk, FileName, Value" and appends it under key.
  int AddLine(const CString& key, const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return Add(key, p.key, p.field[0], p.field[1], p.field[2]);
  }
  // key = Key; line = "Type = Disk, FileName" plus ", Value" if any.
  bool GetLine(int index, CString& key, CString& line) const {
    key.Empty();
    line.Empty();
    const OemFilesDef* r = GetRecord(index);
    if (r == nullptr) return false;
    key = r->Key;
    line = TextForm(*r);
    return true;
  }
  static CString TextForm(const OemFilesDef& r) {
    CString line = r.Type + " = " + r.Disk + ", " + r.FileName;
    if (!r.Value.IsEmpty()) line += ", " + r.Value;
    return line;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &OemFilesDef::Key, out); }
  bool GetType(int i, CString& out) const { return GetField(i, &OemFilesDef::Type, out); }
  bool GetDisk(int i, CString& out) const { return GetField(i, &OemFilesDef::Disk, out); }
  bool GetFileName(int i, CString& out) const { return GetField(i, &OemFilesDef::FileName, out); }
  bool GetValue(int i, CString& out) const { return GetField(i, &OemFilesDef::Value, out); }
  bool GetSourceFileName(int i, CString& out) const { return GetField(i, &OemFilesDef::SourceFileName, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &OemFilesDef::Key, v); }
  int SetDisk(int i, const CString& v) { return SetField(i, &OemFilesDef::Disk, v); }
  int SetFileName(int i, const CString& v) { return SetField(i, &OemFilesDef::FileName, v); }
  int SetSourceFileName(int i, const CString& v) { return SetField(i, &OemFilesDef::SourceFileName, v); }

  // Removes every record with this key; always true.
  bool RemoveAll(const CString& key) {
    RemoveEvery(&OemFilesDef::Key, key);
    return true;
  }
  // True if some record's Disk equals tag.
  bool IsDiskUsed(const CString& tag) const { return AnyEquals(&OemFilesDef::Disk, tag); }
  // True if some record's Value equals value.
  bool IsValueUsed(const CString& value) const { return AnyEquals(&OemFilesDef::Value, value); }
};
