#include "CErrorHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

constexpr size_t kMaxMessage = 515;

std::string Compose(unsigned category, const std::string& detail) {
  std::string m = "\n";
  switch (category) {
    case 1: m += "General System Error\n\n"; m += detail; break;
    case 2: m += "General Program Error\n\n"; m += detail; break;
    case 3: m += detail; break;
    case 4:
      m += "Memory Allocation Error\n\n";
      m += "Not enough memory is available for this application.\n\n";
      m += "Please close some programs to free up memory and try running\n";
      m += "this application again.\n\n";
      m += detail;
      break;
    case 5: m += "File Open Error\n\nUnable to open file...\n\n"; m += detail; break;
    case 6: m += "File Read Error\n\nUnable to read from file...\n\n"; m += detail; break;
    case 7: m += "File Write Error\n\nUnable to write to file...\n\n"; m += detail; break;
    case 8: m += "File Close Error\n\nUnable to close file...\n\n"; m += detail; break;
    case 9:
      m += "Parse Error\n\nUnable to parse data file...\n\n";
      if (!detail.empty()) {
        m += detail;
        m += "\n\n";
      }
      m += "The data file may not be in the correct format ";
      m += "or it may be corrupt.\n\n";
      break;
    case 10: m += "TCP/IP Error\n\n"; m += detail; break;
    default: break;
  }
  if (m.size() > kMaxMessage) m.resize(kMaxMessage);
  return m;
}

}  // namespace

void CErrorHandler::Report(int action, unsigned category, const CString& detail) {
  std::string message = Compose(category, detail.Str());
  std::fflush(stdout);
  std::fprintf(stderr, "\n%s\n", message.c_str());
  std::fflush(stderr);
  if (action == 2) {
    std::fputs("\nContinue anyway? ", stderr);
    std::fflush(stderr);
    char answer = 0, second = 0;
    std::cin >> answer >> second;
    if (answer != 'y' && answer != 'Y') action = 0;
  }
  if (action == 0) std::exit(1);
}
