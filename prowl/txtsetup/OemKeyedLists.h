// The four section lists whose records are a component key and one text:
// [scsi] and [computer] (key and description), and every [Config.*] and
// every [HardwareIds.*] section (key and whole line). Each pair is one
// generic list; the Names parameter keeps the two lists of a pair distinct
// types and gives each its record name (COemScsi::OemScsiDef and so on).
#pragma once

#include "OemList.h"

// A line of [scsi] or [computer]: Key = Description.
struct OemComponentRecord {
  CString Key;
  CString Description;
};

template <typename Names>
class OemComponentList : public OemList<OemComponentRecord>, public Names {
 public:
  using Def = OemComponentRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& description) {
    return Append(Def{key, description});
  }
  // Parses "Key = Description" and appends it.
  int AddLine(const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return Add(p.key, p.value);
  }
  // Text form: Key = Description.
  bool GetLine(int index, CString& line) const {
    line.Empty();
    const Def* r = GetRecord(index);
    if (r == nullptr) return false;
    line = r->Key + " = " + r->Description;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &Def::Key, out); }
  bool GetDescription(int i, CString& out) const { return GetField(i, &Def::Description, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &Def::Key, v); }

  // Removes the first record with this key; always true.
  bool Remove(const CString& key) {
    RemoveFirst(&Def::Key, key);
    return true;
  }
  // True if some record has this key (case-sensitive).
  bool Exists(const CString& key) const { return AnyEquals(&Def::Key, key); }
};

// A line of a [Config.*] or [HardwareIds.*] section, stored whole with the
// key of the component its section names.
struct OemKeyedLineRecord {
  CString Key;
  CString Line;
};

template <typename Names>
class OemKeyedLineList : public OemList<OemKeyedLineRecord>, public Names {
 public:
  using Def = OemKeyedLineRecord;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& line) {
    return Append(Def{key, line});
  }
  // key and line of the record at index; false (both empty) if none.
  bool Get(int index, CString& key, CString& line) const {
    key.Empty();
    line.Empty();
    const Def* r = GetRecord(index);
    if (r == nullptr) return false;
    key = r->Key;
    line = r->Line;
    return true;
  }

  bool GetKey(int i, CString& out) const { return GetField(i, &Def::Key, out); }
  int SetKey(int i, const CString& v) { return SetField(i, &Def::Key, v); }

  // Removes every record with this key; always true.
  bool RemoveAll(const CString& key) {
    RemoveEvery(&Def::Key, key);
    return true;
  }
};

struct OemScsiNames {
  using OemScsiDef = OemComponentRecord;
};
struct OemComputerNames {
  using OemComputerDef = OemComponentRecord;
};
struct OemConfigNames {
  using OemConfigDef = OemKeyedLineRecord;
};
struct OemHardwareIdsNames {
  using OemHardwareIdsDef = OemKeyedLineRecord;
};

// The records of the [scsi] section, in file order.
using COemScsi = OemComponentList<OemScsiNames>;
// The records of the [computer] section, in file order.
using COemComputer = OemComponentList<OemComputerNames>;
// The lines of every [Config.*] section, in file order.
using COemConfig = OemKeyedLineList<OemConfigNames>;
// The lines of every [HardwareIds.*] section, in file order.
using COemHardwareIds = OemKeyedLineList<OemHardwareIdsNames>;
