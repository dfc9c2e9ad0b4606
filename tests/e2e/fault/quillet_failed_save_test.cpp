// A Quillet32 save that fails is the end of the run: the file is not written
// again behind the error report when the INI model is discarded.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "TestSupport.h"

namespace {

namespace ts = testing_support;

void SetFault(const char* value) {
#ifdef _WIN32
  _putenv_s("PROWL_FAULT", value);
#else
  if (*value)
    setenv("PROWL_FAULT", value, 1);
  else
    unsetenv("PROWL_FAULT");
#endif
}

TEST(QuilletFailedSave, OneFailedCommitLeavesTheFileAsItWas) {
  const std::string before = "[A]\r\nk = 1\r\n";
  // Only the first commit fails; a second save would succeed. The file's
  // one read closes first, so the commit is the second close.
  for (const char* fault : {"rename:1", "write:1", "close:2"}) {
    ts::TempDir dir;
    ts::WriteFile(dir.path() + "/x.ini", before);
    SetFault(fault);
    ts::RunResult r =
        ts::Run(QUILLET32_FAULT_EXE, {"x.ini", "/S:A", "/I:k", "/V:2"}, dir.path());
    SetFault("");
    EXPECT_EQ(r.exitCode, 2) << fault;
    EXPECT_EQ(r.out, "Error writing to file:  x.ini\n") << fault;
    EXPECT_EQ(ts::ReadFile(dir.path() + "/x.ini"), before) << fault;
  }
}

}  // namespace
