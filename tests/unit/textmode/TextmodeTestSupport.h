// Helpers of the textmode unit tests: stdout capture and path texts.
#pragma once

#include <unistd.h>

#include <cstdio>
#include <string>

#include "CString.h"
#include "TestSupport.h"

// A path or text as the programs' string type.
inline CString Cs(const std::string& s) { return CString(std::string_view(s)); }

// Captures what the code under test prints on stdout (C stdio) while the
// object lives.
class CaptureStdout {
 public:
  CaptureStdout() : path_(dir_ / "stdout.txt") {
    std::fflush(stdout);
    saved_ = dup(fileno(stdout));
    if (std::freopen(path_.c_str(), "w", stdout) == nullptr) saved_ = -1;
  }
  ~CaptureStdout() { Text(); }
  // Ends the capture (once) and returns everything printed.
  std::string Text() {
    if (saved_ >= 0) {
      std::fflush(stdout);
      dup2(saved_, fileno(stdout));
      close(saved_);
      saved_ = -1;
      text_ = testing_support::Lf(testing_support::ReadFile(path_));
    }
    return text_;
  }

 private:
  testing_support::TempDir dir_;
  std::string path_;
  int saved_ = -1;
  std::string text_;
};
