// ProwlConsole: the console of one run of the driver scan tool. Every line
// a job prints goes through Message, shown or not by the run's verbose
// level.
#pragma once

#include <cstdint>

#include "CString.h"

class ProwlConsole {
 public:
  explicit ProwlConsole(int32_t verbose = 3) : verbose_(verbose) {}

  int32_t Verbose() const { return verbose_; }
  // Prints text and a line end on stdout when the verbose level is at
  // least level.
  void Message(const CString& text, int level) const;
  // The report of a file that could not be read to its end (at level 1,
  // with an empty line after it); the job's result is then
  // exit_code::kUnreadableFile.
  void ReportUnreadable(const CString& path) const;

 private:
  int32_t verbose_;
};
