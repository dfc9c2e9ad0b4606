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

// A line of a [Config.*] or [HardwareIds.*] section, stored whole with the
// key of the component its section names.
struct OemKeyedLineRecord {
  CString Key;
  CString Line;
};

// What both kinds of list do: records of a key and one text (Record's
// second field).
template <typename Record, typename Names>
class OemKeyedList : public OemList<Record>, public Names {
 public:
  using Def = Record;

  // Appends a record; the new count.
  int Add(const CString& key, const CString& text) {
    return this->Append(Def{key, text});
  }
  bool GetKey(int i, CString& out) const {
    return this->GetField(i, &Def::Key, out);
  }
  int SetKey(int i, const CString& v) { return this->SetField(i, &Def::Key, v); }
};

template <typename Names>
class OemComponentList : public OemKeyedList<OemComponentRecord, Names> {
 public:
  using Def = OemComponentRecord;

  // Parses "Key = Description" and appends it.
  int AddLine(const CString& line) {
    oem_line::Parts p = oem_line::Split(line);
    return this->Add(p.key, p.value);
  }
  // Text form: Key = Description.
  bool GetLine(int index, CString& line) const {
    line.Empty();
    const Def* r = this->GetRecord(index);
    if (r == nullptr) return false;
    line = r->Key + " = " + r->Description;
    return true;
  }
  bool GetDescription(int i, CString& out) const {
    return this->GetField(i, &Def::Description, out);
  }

  // Removes the first record with this key; always true.
  bool Remove(const CString& key) {
    this->RemoveFirst(&Def::Key, key);
    return true;
  }
  // True if some record has this key (case-sensitive).
  bool Exists(const CString& key) const {
    return this->AnyEquals(&Def::Key, key);
  }
};

template <typename Names>
class OemKeyedLineList : public OemKeyedList<OemKeyedLineRecord, Names> {
 public:
  using Def = OemKeyedLineRecord;

  // key and line of the record at index; false (both empty) if none.
  bool Get(int index, CString& key, CString& line) const {
    key.Empty();
    line.Empty();
    const Def* r = this->GetRecord(index);
    if (r == nullptr) return false;
    key = r->Key;
    line = r->Line;
    return true;
  }

  // Removes every record with this key; always true.
  bool RemoveAll(const CString& key) {
    this->RemoveEvery(&Def::Key, key);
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
