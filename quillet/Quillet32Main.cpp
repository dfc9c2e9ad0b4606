// Entry point of the INI utility.
#include <memory>
#include <new>

#include "CErrorHandler.h"
#include "CQuillet.h"

int main(int argc, char** argv) {
  // Exhausted memory ends the run with the memory report and exit code 1,
  // never with an uncaught exception.
  CErrorHandler::ReportFailedAllocations();
  try {
    auto quillet = std::make_unique<CQuillet>();
    int result = quillet->Run(argc, argv);
    quillet.reset();
    return result;
  } catch (const std::bad_alloc&) {
    CErrorHandler().Report(CErrorHandler::kExit, CErrorHandler::kMemoryError,
                           "CString::CreateCharString");
  }
  return 1;
}
