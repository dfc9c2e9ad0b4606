/*
 * Prints a run's messages to stdout, filtered by verbose level.
 */
#include "ProwlConsole.h"

#include <cstdio>

void ProwlConsole::Message(const CString& text, int level) const {
  if (verbose_ < level) return;
  std::fputs(text, stdout);
  std::fputs("\n", stdout);
  // Flushed per message, so output shows without waiting for a full buffer.
  std::fflush(stdout);
}

void ProwlConsole::ReportUnreadable(const CString& path) const {
  Message("Error   Unable to read file: " + path + "\n", 1);
}
