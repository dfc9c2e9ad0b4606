// The test-only fault executable: armed from the environment, it fails the
// chosen operation of a real run and reports the counts of the run.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace {

namespace ts = testing_support;

// Sets an environment variable for the lifetime of the object.
class ScopedEnv {
 public:
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
#ifdef _WIN32
    _putenv_s(name, value.c_str());
#else
    setenv(name, value.c_str(), 1);
#endif
  }
  ~ScopedEnv() {
#ifdef _WIN32
    _putenv_s(name_, "");
#else
    unsetenv(name_);
#endif
  }

 private:
  const char* name_;
};

ts::RunResult SetItem(const ts::TempDir& dir, const std::string& fault) {
  ScopedEnv count("PROWL_FAULT_COUNT", dir / "count.txt");
  ScopedEnv arm("PROWL_FAULT", fault);
  return ts::Run(QUILLET32FAULT_EXE,
                 {ts::WinPath(dir / "w/x.ini"), "/S:A", "/I:k", "/V:2"},
                 dir.path());
}

// Parses "name=N" out of the count line.
long CountOf(const std::string& line, const std::string& name) {
  size_t at = line.find(name + "=");
  if (at == std::string::npos) return -1;
  return std::strtol(line.c_str() + at + name.size() + 1, nullptr, 10);
}

TEST(PlatformFaultHarnessTest, CountsARunAndFailsTheChosenOperation) {
  const std::string old = "[A]\r\nk=1\r\n";
  ts::TempDir dir;
  ts::WriteFile(dir / "w/x.ini", old);
  // A run without a fault: the file is read (its bytes, then the end), then
  // written by one replacement, so at least two reads, one create, one
  // write and one rename.
  ts::RunResult clean = SetItem(dir, "io:999999");
  ASSERT_EQ(clean.exitCode, 0) << clean.out << clean.err;
  const std::string after = ts::ReadFile(dir / "w/x.ini");
  ASSERT_NE(after, old);
  const std::string line = ts::ReadFile(dir / "count.txt");
  ASSERT_EQ(line.back(), '\n');
  EXPECT_GE(CountOf(line, "read"), 2) << line;
  EXPECT_GE(CountOf(line, "create"), 1) << line;
  EXPECT_GE(CountOf(line, "write"), 1) << line;
  EXPECT_GE(CountOf(line, "rename"), 1) << line;
  EXPECT_GE(CountOf(line, "alloc"), 1) << line;
  EXPECT_EQ(CountOf(line, "io"),
            CountOf(line, "read") + CountOf(line, "write") +
                CountOf(line, "close") + CountOf(line, "rename") +
                CountOf(line, "create"))
      << line;

  // Failed renames leave the file as it was and no temporary file.
  ts::WriteFile(dir / "w/x.ini", old);
  ts::RunResult failed = SetItem(dir, "rename:1+");
  EXPECT_NE(failed.exitCode, 0);
  EXPECT_EQ(ts::ReadFile(dir / "w/x.ini"), old);
  EXPECT_EQ(ts::ListTree(dir / "w"), std::vector<std::string>{"x.ini"});

  // A bad fault setting stops the program before it does anything.
  ts::RunResult bad = SetItem(dir, "rename");
  EXPECT_EQ(bad.exitCode, 125);
  EXPECT_EQ(ts::ReadFile(dir / "w/x.ini"), old);
}

}  // namespace
