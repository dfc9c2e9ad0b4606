// Running the built programs under injected faults, and snapshots of
// directory trees to show what a run left on disk.
//
// RunLimited captures standard output and error through pipes (which no
// file-size limit touches), can limit the size of every file the program
// writes (RLIMIT_FSIZE, with SIGXFSZ ignored so that the write fails with
// an error the program sees), the descriptors it may hold and its stack,
// and ends a run that takes longer than a generous bound so that a hang
// fails the test instead of stalling it.
#pragma once

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fault_runner {

struct Outcome {
  int exitCode = -1;     // 128 + signal when the program was killed
  bool timedOut = false;
  std::string out, err;  // CR LF turned into LF
};

// One run of a program under limits.
struct RunRequest {
  std::string program;
  std::vector<std::string> args;
  std::string cwd;
  long fileSizeLimit = 0;      // > 0: every file written stays below it
  long addressSpaceLimit = 0;  // > 0: bytes of memory the program may map
  long openFilesLimit = 0;     // > 0: descriptors the program may hold open
  long stackLimit = 0;         // > 0: bytes of stack of the program's thread
  int timeoutSeconds = 300;
  std::vector<std::string> env;  // "NAME=value" set for the program
};

inline Outcome Run(const RunRequest& request) {
  Outcome result;
  int outPipe[2], errPipe[2];
  if (pipe(outPipe) != 0 || pipe(errPipe) != 0) return result;
  pid_t pid = fork();
  if (pid == 0) {
    if (!request.cwd.empty() && chdir(request.cwd.c_str()) != 0) _exit(127);
    int in = open("/dev/null", O_RDONLY);
    dup2(in, 0);
    dup2(outPipe[1], 1);
    dup2(errPipe[1], 2);
    close(outPipe[0]);
    close(errPipe[0]);
    if (request.fileSizeLimit > 0) {
      signal(SIGXFSZ, SIG_IGN);
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = rlim_t(request.fileSizeLimit);
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(126);
    }
    if (request.addressSpaceLimit > 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = rlim_t(request.addressSpaceLimit);
      if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(126);
    }
    if (request.openFilesLimit > 0) {
      struct rlimit limit;
      limit.rlim_cur = limit.rlim_max = rlim_t(request.openFilesLimit);
      if (setrlimit(RLIMIT_NOFILE, &limit) != 0) _exit(126);
    }
    if (request.stackLimit > 0) {
      // Taken over by the program that exec starts, as `ulimit -s` is.
      struct rlimit limit;
      if (getrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
      limit.rlim_cur = rlim_t(request.stackLimit);
      if (limit.rlim_max != RLIM_INFINITY && limit.rlim_max < limit.rlim_cur)
        _exit(126);
      if (setrlimit(RLIMIT_STACK, &limit) != 0) _exit(126);
    }
    for (const std::string& e : request.env) putenv(const_cast<char*>(e.c_str()));
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    execv(request.program.c_str(), argv.data());
    _exit(127);
  }
  close(outPipe[1]);
  close(errPipe[1]);
  auto deadline =
      std::chrono::steady_clock::now() + std::chrono::seconds(request.timeoutSeconds);
  std::string out, err;
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  int open = 2;
  while (open > 0) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      result.timedOut = true;
      kill(pid, SIGKILL);
      break;
    }
    if (poll(fds, 2, int(left.count())) < 0) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP))) continue;
      char buf[65536];
      ssize_t n = read(fds[i].fd, buf, sizeof buf);
      if (n <= 0) {
        close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? out : err).append(buf, size_t(n));
      }
    }
  }
  for (pollfd& f : fds)
    if (f.fd >= 0) close(f.fd);
  int status = 0;
  waitpid(pid, &status, 0);
  result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  result.out = testing_support::Lf(out);
  result.err = testing_support::Lf(err);
  return result;
}

// Runs program with args in cwd. fileSizeLimit > 0 limits every file the
// program writes to that many bytes.
inline Outcome RunLimited(const std::string& program,
                          const std::vector<std::string>& args,
                          const std::string& cwd, long fileSizeLimit = 0,
                          int timeoutSeconds = 300) {
  RunRequest request;
  request.program = program;
  request.args = args;
  request.cwd = cwd;
  request.fileSizeLimit = fileSizeLimit;
  request.timeoutSeconds = timeoutSeconds;
  return Run(request);
}

// Every entry below dir (links not followed) with its kind, permission bits
// and content: a file's bytes, a link's target. Equal snapshots mean that
// nothing in the tree was created, removed, changed or re-permissioned.
inline std::map<std::string, std::string> Snapshot(const std::string& dir) {
  namespace fs = std::filesystem;
  std::map<std::string, std::string> entries;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(dir, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = fs::relative(it->path(), dir).generic_string();
    struct stat st;
    if (lstat(it->path().c_str(), &st) != 0) continue;
    std::string mode = std::to_string(st.st_mode & 07777);
    if (S_ISLNK(st.st_mode))
      entries[rel] = "link " + fs::read_symlink(it->path(), ec).string();
    else if (S_ISDIR(st.st_mode))
      entries[rel] = "dir " + mode;
    else
      entries[rel] = "file " + mode + " " + testing_support::ReadFile(it->path());
  }
  return entries;
}

// The names directly in dir, sorted.
inline std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  std::error_code ec;
  for (const auto& e : std::filesystem::directory_iterator(dir, ec))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace fault_runner
