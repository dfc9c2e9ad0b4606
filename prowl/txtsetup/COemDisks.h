// COemDisks: the records of the [Disks] section, in file order.
#pragma once

#include "OemList.h"

struct COemDisksRecord {
  CString Tag;
  CString Description;
  CString TagFile;
  CString Directory;
};

class COemDisks : public OemList<COemDisksRecord> {
 public:
  using OemDisksDef = COemDisksRecord;

  // Appends a record; the new count.
  int Add(const CString& tag, const CString& description,
          const CString& tagFile, const CString& directory) {
    return Append(OemDisksDef{tag, description, tagFile, directory});
  }
  // Parses "Tag = Description, TagFile, Directory" and appends it.
  int AddLine(const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return Add(p.key, p.field[0], p.field[1], p.field[2]);
  }
  // Text form: Tag = Description, TagFile, Directory.
  bool GetLine(int index, CString& line) const {
    line.Empty();
    const OemDisksDef* r = GetRecord(index);
    if (r == nullptr) return false;
    line = r->Tag + " = " + r->Description + ", " + r->TagFile + ", " +
           r->Directory;
    return true;
  }

  bool GetTag(int i, CString& out) const { return GetField(i, &OemDisksDef::Tag, out); }
  bool GetDescription(int i, CString& out) const { return GetField(i, &OemDisksDef::Description, out); }
  bool GetTagFile(int i, CString& out) const { return GetField(i, &OemDisksDef::TagFile, out); }
  bool GetDirectory(int i, CString& out) const { return GetField(i, &OemDisksDef::Directory, out); }
  int SetTag(int i, const CString& v) { return SetField(i, &OemDisksDef::Tag, v); }
  int SetTagFile(int i, const CString& v) { return SetField(i, &OemDisksDef::TagFile, v); }
  int SetDirectory(int i, const CString& v) { return SetField(i, &OemDisksDef::Directory, v); }

  // Removes the first disk with this tag; always true.
  bool Remove(const CString& tag) {
    RemoveFirst(&OemDisksDef::Tag, tag);
    return true;
  }
  // Directory of the first disk with this tag; false (dir empty) if none.
  // The search comes first, so tag and dir may be one string.
  bool FindDirectory(const CString& tag, CString& dir) const {
    for (const OemDisksDef& r : records_) {
      if (r.Tag == tag) {
        dir = r.Directory;
        return true;
      }
    }
    dir.Empty();
    return false;
  }
};
