// Helpers shared by the test suites: scratch directories, whole-file access
// and running the built programs with captured output.
#pragma once

#include <string>
#include <vector>

namespace testing_support {

// A fresh empty directory below the system's temporary directory, removed
// with everything in it when the object is destroyed.
class TempDir {
 public:
  TempDir();
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  // Native path of the directory (forward slashes on POSIX).
  const std::string& path() const { return path_; }
  // Native path of a file or directory below it; rel uses "/".
  std::string operator/(const std::string& rel) const;

 private:
  std::string path_;
};

// Writes bytes exactly (binary), creating parent directories.
void WriteFile(const std::string& path, const std::string& bytes);
// The bytes of a file; "" if it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
void MakeDirs(const std::string& path);
// Every file below dir, as relative paths with "/" in sorted order.
std::vector<std::string> ListTree(const std::string& dir);
// Turns each CR LF pair into LF.
std::string Lf(const std::string& text);
// Turns each LF into CR LF (the layout of a text file written on Windows).
std::string Crlf(const std::string& text);

struct RunResult {
  int exitCode = -1;
  std::string out;  // standard output, CR LF turned into LF
  std::string err;  // standard error, CR LF turned into LF
};

// Runs program with the given arguments (each passed as one word, exactly)
// in directory cwd, feeding stdinText to its standard input.
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::string& stdinText = "");

// The built programs.
inline std::string ProwlExe() { return PROWL32_EXE; }
inline std::string QuilletExe() { return QUILLET32_EXE; }

// A path as the programs spell it: on POSIX the native path with "\\" in
// place of "/" (the programs accept either separator).
std::string WinPath(const std::string& nativePath);

}  // namespace testing_support
