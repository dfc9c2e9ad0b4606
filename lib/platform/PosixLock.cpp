// Run locks of the POSIX backend: flock on a lock file of the user's own
// lock directory, $TMPDIR (or /tmp) / "varrow-locks-" and the user id. A lock
// file goes when its run lets go of it, so the directory holds only the
// files of runs under way (and of runs that were killed, until the next run
// of the same path takes and deletes them).
#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "PosixInternal.h"

namespace platform::posix {

namespace {

// The lock directory, made when missing, opened without following a link
// and accepted only when it is this user's and nobody else may write to it:
// a directory that another user made in the shared temporary directory
// could otherwise hand this user's runs lock files of the other's choice.
int OpenLockDirectory() {
  const char* tmp = std::getenv("TMPDIR");
  std::string path = tmp && tmp[0] == '/' ? tmp : "/tmp";
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  if (path != "/") path += '/';
  path += "varrow-locks-" + std::to_string(::geteuid());
  if (::mkdir(path.c_str(), 0700) != 0 && errno != EEXIST) return -1;
  const int fd =
      ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::geteuid() ||
      (st.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    ::close(fd);
    return -1;
  }
  return fd;
}

// The lock file name of the lock directory. It exists only while a run
// holds or waits for it: the holder deletes it before it lets go. A waiter
// that then takes the lock of the deleted file sees that the name no longer
// leads to that file, and opens the name again.
class PosixLock final : public BackendLock {
 public:
  PosixLock(int dir, std::string name) : dir_(dir), name_(std::move(name)) {}
  ~PosixLock() override {
    // Deleted while still held, so that no other run holds this file then.
    if (taken_) ::unlinkat(dir_, name_.c_str(), 0);
    if (fd_ >= 0) ::close(fd_);  // the lock ends with the descriptor
    ::close(dir_);
  }

  void DeleteAtExit() override {
    if (taken_) ::unlinkat(dir_, name_.c_str(), 0);
    taken_ = false;  // the descriptor still holds the lock
  }

  // Opens the lock file, creating it when missing; false on failure.
  bool Open() {
    if (fd_ >= 0) ::close(fd_);
    // O_NONBLOCK: whatever took the name must not make the open wait.
    fd_ = ::openat(dir_, name_.c_str(),
                   O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK, 0600);
    struct stat st;
    return fd_ >= 0 && ::fstat(fd_, &st) == 0 && S_ISREG(st.st_mode);
  }

  RunLock::Status TryTake() override {
    if (taken_) return RunLock::Status::kTaken;
    // A few rounds at most: each is a file that its holder deleted between
    // this open and this lock.
    for (int round = 0; round < 100; ++round) {
      if (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
        if (errno == EINTR) continue;
        return errno == EWOULDBLOCK ? RunLock::Status::kBusy
                                    : RunLock::Status::kFailed;
      }
      struct stat held, named;
      if (::fstat(fd_, &held) != 0) return RunLock::Status::kFailed;
      if (::fstatat(dir_, name_.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
          named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        taken_ = true;
        return RunLock::Status::kTaken;
      }
      if (!Open()) return RunLock::Status::kFailed;
    }
    return RunLock::Status::kBusy;
  }

 private:
  int dir_;
  std::string name_;
  int fd_ = -1;
  bool taken_ = false;
};

}  // namespace

std::unique_ptr<BackendLock> OpenLock(const std::string& name) {
  const int dir = OpenLockDirectory();
  if (dir < 0) return nullptr;
  auto lock = std::make_unique<PosixLock>(dir, name);
  if (!lock->Open()) return nullptr;
  return lock;
}

void Pause(long milliseconds) {
  struct timespec left = {milliseconds / 1000, (milliseconds % 1000) * 1000000L};
  while (::nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

}  // namespace platform::posix
