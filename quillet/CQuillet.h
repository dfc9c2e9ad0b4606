// CQuillet: the application object of the INI utility.
//
// Write mode sets one item (or raw line) of an INI file; read mode writes a
// batch file that sets an environment variable to one item's value.
#pragma once

#include "CString.h"

class CQuillet {
 public:
  CQuillet();

  // The whole run; the result is the process exit code (0, 1, 2 or 5).
  int Run(int argc, const char* const* argv);
  // 0 ready, 1 parameter error.
  int ParseParameters(int argc, const char* const* argv);

  bool NewFile = false;
  CString Version;
  CString FileName;
  CString Section;
  CString Item;
  CString Value;
  CString Variable;
  CString BatchFile;
};
