// CIniFile when a line record cannot be allocated: the failure is reported
// as a memory error naming the operation, and the model goes on without
// the line instead of ending the program.
//
// This file replaces the global allocation functions for the whole test
// program; they behave like the standard ones until a test asks for the
// next allocation to fail.
#include <gtest/gtest.h>

#include <cstdlib>
#include <new>
#include <string>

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

TEST(CIniFileMemoryTest, ALineRecordThatCannotBeAllocatedIsReportedAndSkipped) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "a.ini", "[S]\r\nA=1\r\n");
  CIniFile ini(testing_support::WinPath(dir / "a.ini").c_str());
  ASSERT_EQ(ini.Lines().size(), 2u);

  const CString line("x");  // short: its text needs no allocation of its own
  testing::internal::CaptureStderr();
  failNextAllocation = true;
  const bool added = ini.AddLine(line);
  failNextAllocation = false;
  const std::string err = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(added);
  EXPECT_EQ(err,
            "\n\nMemory Allocation Error\n\n"
            "Not enough memory is available for this application.\n\n"
            "Please close some programs to free up memory and try running\n"
            "this application again.\n\n"
            "IniFile.AddLine()\n");
  EXPECT_EQ(ini.Lines().size(), 2u);
  EXPECT_FALSE(ini.IsModified());
  // Everything works on afterwards.
  EXPECT_TRUE(ini.AddLine(line));
  EXPECT_EQ(ini.Lines().size(), 3u);
  EXPECT_EQ(ini.GetValue("S", "A").Str(), "1");
}

}  // namespace
