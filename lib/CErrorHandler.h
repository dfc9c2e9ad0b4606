// CErrorHandler: error reports by category on the standard error stream.
//
// Report composes "\n" + the category's texts + detail (at most 515
// characters), writes it as "\n%s\n" to stderr, then acts: 0 ends the
// program with exit code 1; 2 asks "Continue anyway? " and ends the program
// unless the answer starts with y/Y; every other action returns.
#pragma once

#include "CString.h"

class CErrorHandler {
 public:
  CErrorHandler() = default;
  virtual ~CErrorHandler() = default;

  void Report(int action, unsigned category, const CString& detail);
};
