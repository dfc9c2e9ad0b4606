// CProwl: the application object of the driver scan tool. It keeps the
// command line, makes the options of the run from it and runs the jobs it
// asks for: the scan (DriverScan), the combine (DriverCombine), the textmode
// build (TextmodeBuild) and the answer-file update (AnswerFileUpdate).
#pragma once

#include "Platform.h"
#include "ProwlConsole.h"
#include "ProwlOptions.h"

class CProwl {
 public:
  // The whole run; the result is the process exit code.
  int Run(int argc, const char* const* argv);
  // Makes the options of the command line; 0 ready, 1 usage error, 4 the
  // driver path cannot be made absolute.
  int ParseParameters(int argc, const char* const* argv);
  const ProwlOptions& Options() const { return options_; }
  const ProwlConsole& Console() const { return console_; }
  // Takes the run lock of the driver tree and of the textmode directory
  // that the run builds into, so that runs on either take turns. False,
  // with the message printed (level 1, an empty line before and after it),
  // when another run held one for longer than the wait or a lock could not
  // be taken; the run's result is then exit_code::kTreeInUse.
  bool LockRun(platform::RunLock& lock) const;

 private:
  // The jobs of a run whose command line was understood, in their order;
  // the exit code.
  int RunJobs();

  // Made by ParseParameters; until then the defaults.
  ProwlOptions options_;
  ProwlConsole console_;
};
