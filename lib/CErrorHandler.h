// CErrorHandler: error reports by category on the standard error stream.
//
// Report composes "\n" + the category's texts + detail (at most 515
// characters), writes it as "\n%s\n" to stderr, then acts: kExit ends the
// program with exit code 1; kAsk asks "Continue anyway? " and ends the
// program unless the answer starts with y/Y; kContinue returns. A report
// allocates nothing, so it can tell of an exhausted memory too.
//
// ReportFailedAllocations makes that the end of every failed allocation of
// the process; each program's main calls it before anything else.
#pragma once

#include <string_view>

#include "CString.h"

class CErrorHandler {
 public:
  // What the program does after the report.
  enum Action { kExit = 0, kContinue = 1, kAsk = 2 };
  // The kinds of error, each with its own heading.
  enum Category : unsigned {
    kSystemError = 1,
    kProgramError = 2,
    kOwnWords = 3,
    kMemoryError = 4,
    kOpenError = 5,
    kReadError = 6,
    kWriteError = 7,
    kCloseError = 8,
    kParseError = 9,
    kNetworkError = 10,
  };

  CErrorHandler() = default;
  virtual ~CErrorHandler() = default;

  void Report(int action, unsigned category, const CString& detail);
  // The same for a detail text that needs no string of its own.
  void Report(int action, unsigned category, const char* detail);

  // Installs the process-wide new-handler: an allocation that fails
  // anywhere ends the run with the memory report (detail
  // "CString::CreateCharString") and exit code 1.
  static void ReportFailedAllocations();

 private:
  void Report(int action, unsigned category, std::string_view detail);
};
