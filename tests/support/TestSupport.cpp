#include "TestSupport.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#ifdef _WIN32
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace testing_support {

namespace {
std::atomic<int> counter{0};
}

TempDir::TempDir() {
  fs::path base = fs::temp_directory_path();
  for (;;) {
    std::ostringstream name;
#ifdef _WIN32
    name << "prowltest-" << GetCurrentProcessId() << "-" << counter++;
#else
    name << "prowltest-" << getpid() << "-" << counter++;
#endif
    fs::path p = base / name.str();
    std::error_code ec;
    if (fs::create_directory(p, ec)) {
      path_ = p.string();
      return;
    }
  }
}

TempDir::~TempDir() {
  std::error_code ec;
  // Make read-only entries deletable again before removing the tree.
  for (auto it = fs::recursive_directory_iterator(path_, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_symlink(ec))
      fs::permissions(it->path(), fs::perms::owner_all, fs::perm_options::add, ec);
  }
  fs::remove_all(path_, ec);
}

std::string TempDir::operator/(const std::string& rel) const {
  return (fs::path(path_) / fs::path(rel)).make_preferred().string();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  fs::path p(path);
  if (p.has_parent_path()) fs::create_directories(p.parent_path());
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  if (!f) return "";
  std::ostringstream s;
  s << f.rdbuf();
  return s.str();
}

bool Exists(const std::string& path) {
  std::error_code ec;
  return fs::exists(fs::symlink_status(path, ec));
}

void MakeDirs(const std::string& path) { fs::create_directories(path); }

std::vector<std::string> ListTree(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    if (!it->is_directory(ec) || it->is_symlink(ec))
      out.push_back(fs::relative(it->path(), dir).generic_string());
  }
  std::sort(out.begin(), out.end());
  return out;
}

std::string Lf(const std::string& text) {
  std::string r;
  r.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n') continue;
    r += text[i];
  }
  return r;
}

std::string Crlf(const std::string& text) {
  std::string r;
  r.reserve(text.size() + text.size() / 8);
  for (char c : text) {
    if (c == '\n') r += '\r';
    r += c;
  }
  return r;
}

#ifndef _WIN32
std::string WinPath(const std::string& nativePath) {
  std::string r = nativePath;
  for (char& c : r)
    if (c == '/') c = '\\';
  return r;
}
#endif

#ifdef _WIN32
namespace {

// A Linux path such as a built program's location ("/x/y") is reachable
// under Wine as "Z:\x\y"; a path of the Windows file system stays as it is.
std::string HostPath(const std::string& path) {
  std::string r = path;
  for (char& c : r)
    if (c == '/') c = '\\';
  if (r.size() >= 2 && r[0] == '\\' && r[1] != '\\') r = "Z:" + r;
  return r;
}

// One argument as the C runtime's command-line parser will split it back:
// quoted when it holds blanks or quotes (or is empty), a quote escaped with
// a backslash, and backslashes doubled where they precede a quote.
std::string QuoteArgument(const std::string& arg) {
  if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos)
    return arg;
  std::string r = "\"";
  size_t backslashes = 0;
  for (char c : arg) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      r.append(backslashes * 2 + 1, '\\');
    } else {
      r.append(backslashes, '\\');
    }
    backslashes = 0;
    r += c;
  }
  r.append(backslashes * 2, '\\');
  r += '"';
  return r;
}

HANDLE InheritableFile(const std::string& path, bool write) {
  SECURITY_ATTRIBUTES sa{};
  sa.nLength = sizeof sa;
  sa.bInheritHandle = TRUE;
  return CreateFileA(path.c_str(), write ? GENERIC_WRITE : GENERIC_READ,
                     FILE_SHARE_READ | FILE_SHARE_WRITE, &sa,
                     write ? CREATE_ALWAYS : OPEN_EXISTING,
                     FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::string WinPath(const std::string& nativePath) {
  return HostPath(nativePath);
}

RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::string& stdinText) {
  RunResult result;
  TempDir io;
  std::string inPath = io / "stdin", outPath = io / "stdout",
              errPath = io / "stderr";
  WriteFile(inPath, stdinText);
  HANDLE in = InheritableFile(inPath, false);
  HANDLE out = InheritableFile(outPath, true);
  HANDLE err = InheritableFile(errPath, true);

  std::string exe = HostPath(program);
  std::string commandLine = QuoteArgument(exe);
  for (const std::string& a : args) commandLine += " " + QuoteArgument(a);
  std::string dir = cwd.empty() ? std::string() : HostPath(cwd);

  STARTUPINFOA si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::vector<char> cmd(commandLine.begin(), commandLine.end());
  cmd.push_back('\0');
  bool started = CreateProcessA(exe.c_str(), cmd.data(), nullptr, nullptr, TRUE,
                                0, nullptr, dir.empty() ? nullptr : dir.c_str(),
                                &si, &pi) != 0;
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  if (started) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    if (GetExitCodeProcess(pi.hProcess, &code)) result.exitCode = int(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    result.exitCode = 127;
  }
  result.out = Lf(ReadFile(outPath));
  result.err = Lf(ReadFile(errPath));
  return result;
}
#endif

#ifndef _WIN32
RunResult Run(const std::string& program, const std::vector<std::string>& args,
              const std::string& cwd, const std::string& stdinText) {
  RunResult result;
  TempDir io;
  std::string inPath = io / "stdin", outPath = io / "stdout",
              errPath = io / "stderr";
  WriteFile(inPath, stdinText);
  // Made before the fork: the child only makes system calls, so that runs
  // started from several threads at once are safe.
  std::vector<char*> argv;
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = fork();
  if (pid == 0) {
    if (!cwd.empty() && chdir(cwd.c_str()) != 0) _exit(127);
    int in = open(inPath.c_str(), O_RDONLY);
    int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    execv(program.c_str(), argv.data());
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = Lf(ReadFile(outPath));
  result.err = Lf(ReadFile(errPath));
  return result;
}
#endif

}  // namespace testing_support
