// CQuillet: the application object of the INI utility.
//
// Write mode sets one item (or raw line) of an INI file; read mode writes a
// batch file that sets an environment variable to one item's value.
#pragma once

#include "CString.h"
#include "Platform.h"

class CQuillet {
 public:
  CQuillet();

  // The whole run; the result is the process exit code (0, 1, 2 or 5). An
  // INI file that is there but cannot be read whole is never written over.
  int Run(int argc, const char* const* argv);
  // 0 ready, 1 parameter error (the parse failed, "/E:" and "/N" were both
  // given, or read mode's batch file is the INI file, ignoring ASCII case).
  int ParseParameters(int argc, const char* const* argv);

  // The name the usage text shows for a program started as argv0: its base
  // name ("/" counts as "\\"), lower-cased, the first three characters
  // upper-cased. "C:\\Tools\\quillet32.exe" gives "QUIllet32".
  static CString DisplayName(const char* argv0);
  // The complete usage text for a program shown as name.
  CString UsageText(const CString& name) const;
  // value spelled for the right-hand side of a cmd.exe "Set" line, so that
  // the variable receives exactly value and nothing else runs: "%" doubles,
  // '"' is kept and toggles quoting, and outside quotes each of ^ & | < > ( )
  // gets a "^" in front. Text without those characters is returned as is.
  static CString EscapeBatchValue(const CString& value);

  bool NewFile = false;
  CString Version;
  CString FileName;
  CString Section;
  CString Item;
  CString Value;
  CString Variable;
  CString BatchFile;

 private:
  // Exit codes besides 0 and the parameter error 1 (which an exhausted
  // memory gives too, through the memory report).
  static constexpr int kFailed = 2;    // a file could not be read or written
  static constexpr int kNotFound = 5;  // read mode: no INI file

  // The batch file of read mode: the default name as it is (relative to the
  // current directory), a given one made absolute (empty if it cannot be).
  CString BatchPath() const;
  int WriteMode();
  int ReadMode();
  // "Error reading file:  " and the INI file's name; the result kFailed.
  int ReadError() const;
  // Takes the run lock of the INI file, so that another write of it waits
  // until this one has read, changed and saved the file; false, with the
  // message printed, when another held it for longer than the wait or the
  // lock could not be taken.
  bool LockFile(platform::RunLock& lock) const;
};
