// Entry point of the driver scan tool.
#include <memory>
#include <new>

#include "CErrorHandler.h"
#include "CProwl.h"

int main(int argc, char** argv) {
  // Exhausted memory ends the run with the memory report and exit code 1,
  // never with an uncaught exception.
  CErrorHandler::ReportFailedAllocations();
  try {
    auto prowl = std::make_unique<CProwl>();
    int result = prowl->Run(argc, argv);
    prowl.reset();
    return result;
  } catch (const std::bad_alloc&) {
    CErrorHandler().Report(CErrorHandler::kExit, CErrorHandler::kMemoryError,
                           "CString::CreateCharString");
  }
  return 1;
}
