// CIniFile when a line record cannot be allocated: the failure is reported
// as a memory error naming the operation, and the run ends there with exit
// code 1, as for any exhausted memory, instead of going on without the
// line.
//
// This file replaces the global allocation functions for the whole test
// program; they behave like the standard ones until a test asks for the
// next allocation to fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

#include "CErrorHandler.h"
#include "CIniFile.h"
#include "TestSupport.h"

namespace {
bool failNextAllocation = false;
}  // namespace

// GCC takes malloc inside a replaced operator new and free inside the
// matching delete for a mismatch; they are the pair here by design.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif

void* operator new(std::size_t size) {
  if (failNextAllocation) {
    failNextAllocation = false;
    // As the standard allocation does when memory runs out: the installed
    // handler gets its chance, and without one the failure is thrown.
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
  void* p = std::malloc(size ? size : 1);
  if (!p) throw std::bad_alloc();
  return p;
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { ::operator delete(p); }

namespace {

// Adds a line to a loaded model with its record's allocation failing.
void AddLineWithoutMemory() {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "a.ini", "[S]\r\nA=1\r\n");
  CIniFile ini(testing_support::WinPath(dir / "a.ini").c_str());
  const CString line("x");  // short: its text needs no allocation of its own
  failNextAllocation = true;
  ini.AddLine(line);
  failNextAllocation = false;
  std::exit(0);  // not reached: the report ends the run
}

TEST(CIniFileMemoryDeathTest, ALineRecordThatCannotBeAllocatedEndsTheRun) {
  EXPECT_EXIT(AddLineWithoutMemory(), testing::ExitedWithCode(1),
              testing::Eq(
                  "\n\nMemory Allocation Error\n\n"
                  "Not enough memory is available for this application.\n\n"
                  "Please close some programs to free up memory and try running\n"
                  "this application again.\n\n"
                  "IniFile.AddLine()\n"));
}

// Any other allocation that fails, once the program has installed the
// handler of CErrorHandler, ends the run with the report that names the
// string class.
void AllocateWithoutMemory() {
  CErrorHandler::ReportFailedAllocations();
  failNextAllocation = true;
  void* volatile p = ::operator new(64);
  failNextAllocation = false;
  ::operator delete(p);
  std::exit(0);  // not reached
}

TEST(CIniFileMemoryDeathTest, AnyOtherFailedAllocationEndsTheRun) {
  EXPECT_EXIT(AllocateWithoutMemory(), testing::ExitedWithCode(1),
              testing::Eq(
                  "\n\nMemory Allocation Error\n\n"
                  "Not enough memory is available for this application.\n\n"
                  "Please close some programs to free up memory and try running\n"
                  "this application again.\n\n"
                  "CString::CreateCharString\n"));
}

// The program's own new-handler is set aside for the record and back in
// place once it is made.
TEST(CIniFileMemoryTest, TheProgramsNewHandlerIsKeptAroundARecord) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "a.ini", "[S]\r\nA=1\r\n");
  CIniFile ini(testing_support::WinPath(dir / "a.ini").c_str());
  std::new_handler own = [] { std::abort(); };
  std::new_handler before = std::set_new_handler(own);
  EXPECT_TRUE(ini.AddLine("x"));
  EXPECT_EQ(std::set_new_handler(before), own);
  EXPECT_EQ(ini.Lines().size(), 3u);
  EXPECT_EQ(ini.GetValue("S", "A").Str(), "1");
}

}  // namespace
