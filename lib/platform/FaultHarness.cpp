// Linked only into the test-only executables Prowl32Fault and Quillet32Fault:
// arms the fault counter from the environment before main runs, sets the
// run lock's wait from PROWL_LOCK_WAIT, reports the counts at exit, and
// replaces the global allocator so that allocations are counted and can
// fail. See the fault injection section of Platform.h.
#include <cstdio>
#include <cstdlib>
#include <new>
#include <string>

#include "Platform.h"

namespace {

const char* countFile = nullptr;

void ReportCounts() {
  // The report itself is not an operation of the run.
  platform::fault::Arm(platform::fault::Kind::kIo, 0);
  const std::string line = platform::fault::CountLine();
  if (std::string(countFile) == "-") {
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    return;
  }
  if (FILE* f = std::fopen(countFile, "wb")) {
    std::fputs(line.c_str(), f);
    std::fclose(f);
  }
}

struct Setup {
  Setup() {
    if (const char* setting = std::getenv("PROWL_FAULT")) {
      if (!platform::fault::ArmFromText(setting)) {
        std::fprintf(stderr, "PROWL_FAULT: not kind:N or kind:N+: %s\n", setting);
        std::exit(125);
      }
    }
    if (const char* wait = std::getenv("PROWL_LOCK_WAIT"))
      platform::RunLock::SetWait(std::atol(wait));
    countFile = std::getenv("PROWL_FAULT_COUNT");
    if (countFile && *countFile) std::atexit(ReportCounts);
  }
};

// Before any other static object of the program, so that its allocations
// are counted too.
__attribute__((init_priority(101))) Setup setup;

void* Allocate(std::size_t size) {
  if (platform::fault::Hit(platform::fault::Kind::kAlloc)) return nullptr;
  return std::malloc(size ? size : 1);
}

}  // namespace

// As the library's own operator new: a failed allocation calls the new
// handler, if one is set, and tries again; without one it throws.
void* operator new(std::size_t size) {
  for (;;) {
    if (void* p = Allocate(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return Allocate(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept {
  std::free(p);
}
