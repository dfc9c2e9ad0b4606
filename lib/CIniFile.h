// CIniFile: the model of one INI file and the owner of the INI text format.
//
// Keeps every line, trimmed of " \t\n", in file order. Lookups walk from the
// top; section and item names compare ignoring ASCII case and the first
// occurrence counts. The destructor saves a modified model.
#pragma once

#include <list>

#include "CString.h"

class CIniFile {
 public:
  struct IniLineDef {
    CString text;
  };

  explicit CIniFile(const CString& fileName);
  ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  bool FileExists() const;
  CString GetValue(const CString& section, const CString& item);
  CString GetValue(const CString& section, const CString& item,
                   const CString& defaultValue);
  bool SetValue(const CString& section, const CString& item,
                const CString& value, bool allowDuplicate, bool saveNow);
  bool SetValue(const CString& text, bool allowDuplicate, bool saveNow);
  // Writes the file if modified; returns true while changes are unsaved.
  bool Save();
  bool Load(const CString& fileName);
  // Rewrites the file whole by safe replacement; true if every line and the
  // commit succeeded (the old file is unchanged otherwise).
  bool Write(const CString& fileName);
  bool AddLine(const CString& text);
  bool IsModified() const { return modified_; }
  // True when Load met a NUL byte (dropped from its line): the model does
  // not hold the file exactly, so tools should not rewrite it.
  bool HadNulBytes() const { return hadNul_; }
  const CString& GetFileName() const { return fileName_; }
  // The lines of the model, in order (for tests and tools).
  const std::list<IniLineDef>& Lines() const { return lines_; }

 private:
  using LineIter = std::list<IniLineDef>::iterator;
  bool InsertLine(LineIter before, const CString& text);

  bool modified_ = false;
  bool hadNul_ = false;
  CString fileName_;
  CString lastValue_;
  std::list<IniLineDef> lines_;
};
