#include "CErrorHandler.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <algorithm>
#include <cstring>
#include <new>
#include <string_view>

namespace {

constexpr size_t kMaxMessage = 515;

// The message is composed in a fixed buffer: a report of exhausted memory
// must not need memory itself.
class Message {
 public:
  void Add(std::string_view text) {
    size_t n = std::min(text.size(), kMaxMessage - size_);
    std::memcpy(text_ + size_, text.data(), n);
    size_ += n;
    text_[size_] = '\0';
  }
  const char* Text() const { return text_; }

 private:
  char text_[kMaxMessage + 1] = {};
  size_t size_ = 0;
};

void Compose(unsigned category, std::string_view detail, Message& m) {
  m.Add("\n");
  switch (category) {
    case CErrorHandler::kSystemError: m.Add("General System Error\n\n"); m.Add(detail); break;
    case CErrorHandler::kProgramError: m.Add("General Program Error\n\n"); m.Add(detail); break;
    case CErrorHandler::kOwnWords: m.Add(detail); break;
    case CErrorHandler::kMemoryError:
      m.Add("Memory Allocation Error\n\n");
      m.Add("Not enough memory is available for this application.\n\n");
      m.Add("Please close some programs to free up memory and try running\n");
      m.Add("this application again.\n\n");
      m.Add(detail);
      break;
    case CErrorHandler::kOpenError: m.Add("File Open Error\n\nUnable to open file...\n\n"); m.Add(detail); break;
    case CErrorHandler::kReadError: m.Add("File Read Error\n\nUnable to read from file...\n\n"); m.Add(detail); break;
    case CErrorHandler::kWriteError: m.Add("File Write Error\n\nUnable to write to file...\n\n"); m.Add(detail); break;
    case CErrorHandler::kCloseError: m.Add("File Close Error\n\nUnable to close file...\n\n"); m.Add(detail); break;
    case CErrorHandler::kParseError:
      m.Add("Parse Error\n\nUnable to parse data file...\n\n");
      if (!detail.empty()) {
        m.Add(detail);
        m.Add("\n\n");
      }
      m.Add("The data file may not be in the correct format ");
      m.Add("or it may be corrupt.\n\n");
      break;
    case CErrorHandler::kNetworkError: m.Add("TCP/IP Error\n\n"); m.Add(detail); break;
    default: break;
  }
}

// The new-handler of ReportFailedAllocations. It takes itself out first,
// so that nothing on the way out can call it again.
void OnFailedAllocation() {
  std::set_new_handler(nullptr);
  CErrorHandler().Report(CErrorHandler::kExit, CErrorHandler::kMemoryError,
                         "CString::CreateCharString");
}

}  // namespace

void CErrorHandler::ReportFailedAllocations() {
  std::set_new_handler(&OnFailedAllocation);
}

void CErrorHandler::Report(int action, unsigned category, const CString& detail) {
  Report(action, category, detail.View());
}

void CErrorHandler::Report(int action, unsigned category, const char* detail) {
  Report(action, category, std::string_view(detail != nullptr ? detail : ""));
}

void CErrorHandler::Report(int action, unsigned category,
                           std::string_view detail) {
  Message message;
  Compose(category, detail, message);
  std::fflush(stdout);
  std::fprintf(stderr, "\n%s\n", message.Text());
  std::fflush(stderr);
  if (action == kAsk) {
    std::fputs("\nContinue anyway? ", stderr);
    std::fflush(stderr);
    char answer = 0, second = 0;
    std::cin >> answer >> second;
    if (answer != 'y' && answer != 'Y') action = kExit;
  }
  if (action == kExit) std::exit(1);
}
