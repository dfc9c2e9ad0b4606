// The POSIX backend of the platform layer: the primitives of Backend.h over
// POSIX calls. Paths arrive in native form, already resolved by the core's
// Windows name rule; this file adds what only POSIX needs: the read-only
// rule of the owner write bit, the birth time, descriptors opened so that
// nothing blocks, and files that keep their permission bits when replaced.
#include <fcntl.h>
#include <pthread.h>
#include <limits.h>
#include <stdio.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "Core.h"
#include "PosixInternal.h"

namespace platform {

namespace posix {

namespace {

pid_t processId = 0;

void RenewProcessId() { processId = ::getpid(); }

}  // namespace

pid_t ProcessId() {
  static const bool kRenewedInChildren =
      (::pthread_atfork(nullptr, nullptr, RenewProcessId), true);
  (void)kRenewedInChildren;
  if (processId == 0) RenewProcessId();
  return processId;
}

bool IsReadOnlyMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

namespace {

int anchorFd = -1;
std::string anchorPrefix;  // the anchor's path with a final "/"

}  // namespace

At Anchored(const std::string& path) {
  const size_t n = anchorPrefix.size();
  // What follows the prefix must be a relative path: a further "/" would
  // make it absolute for the *at call.
  if (anchorFd >= 0 && path.size() > n && path[n] != '/' &&
      path.compare(0, n, anchorPrefix) == 0)
    return At{anchorFd, path.c_str() + n};
  return At{AT_FDCWD, path.c_str()};
}

void SetAnchor(const std::string& directory) {
  if (anchorFd >= 0) ::close(anchorFd);
  anchorFd = -1;
  anchorPrefix.clear();
  std::string prefix = directory;
  while (prefix.size() > 1 && prefix.back() == '/') prefix.pop_back();
  // Only an absolute path names the same directory after a change of the
  // current directory; the root gains nothing.
  if (prefix.size() < 2 || prefix[0] != '/') return;
  // O_NONBLOCK: a FIFO in the directory's place must not make the open wait.
  anchorFd = ::open(prefix.c_str(),
                    O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (anchorFd >= 0) anchorPrefix = prefix + "/";
}

// --- Files ----------------------------------------------------------------

void IgnoreFileSizeSignal() {
  static const bool kIgnored = (::signal(SIGXFSZ, SIG_IGN), true);
  (void)kIgnored;
}

PosixFile::~PosixFile() {
  if (fd_ >= 0) ::close(fd_);
}

long PosixFile::Read(char* data, size_t size) {
  // F_SETFL changes only the status flags, and the open set none but
  // O_NONBLOCK: no F_GETFL is needed first.
  if (nonblocking_) {
    if (::fcntl(fd_, F_SETFL, 0) != 0) return -1;
    nonblocking_ = false;
  }
  if (atEnd_) return 0;
  for (;;) {
    ssize_t n = ::read(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n >= 0) {
      read_ += size_t(n);
      atEnd_ = size_t(n) < size && read_ == size_;
    }
    return long(n);
  }
}

bool PosixFile::Write(const char* data, size_t size) {
  while (size > 0) {
    ssize_t n = ::write(fd_, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

bool PosixFile::Close() {
  int fd = fd_;
  fd_ = -1;
  if (fd >= 0 && handOver_ != nullptr) {
    // A file without a name lives only while its descriptor is open: it
    // goes to the backend, whose commit gives it its name and closes it.
    if (*handOver_ >= 0) ::close(*handOver_);
    *handOver_ = fd;
    return true;
  }
  return fd >= 0 && ::close(fd) == 0;
}

std::string TempNameFor(const std::string& target) {
  static unsigned counter = 0;
  std::string suffix =
      ".~pw" + std::to_string(ProcessId()) + "-" + std::to_string(counter++);
  size_t slash = target.rfind('/');
  size_t nameLength =
      target.size() - (slash == std::string::npos ? 0 : slash + 1);
  if (nameLength + suffix.size() <= NAME_MAX) return target + suffix;
  return target.substr(0, slash == std::string::npos ? 0 : slash + 1) + suffix;
}

std::unique_ptr<BackendFile> OpenReadAt(At at, int flags, bool* absent) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer. What
  // was opened is checked on the descriptor: only a regular file is read.
  int fd = ::openat(at.fd, at.path, O_RDONLY | O_CLOEXEC | O_NONBLOCK | flags);
  // ENOENT: no entry of that name, or a link to nothing.
  if (absent != nullptr) *absent = fd < 0 && errno == ENOENT;
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return nullptr;
  }
  // On Linux O_NONBLOCK has no effect on a regular file (reads still wait
  // for the disk), so the flag stays and the read costs no fcntl; other
  // systems leave that open, and get the flag cleared before reading.
#ifdef __linux__
  constexpr bool kClearNonblocking = false;
#else
  constexpr bool kClearNonblocking = true;
#endif
  return std::make_unique<PosixFile>(fd, size_t(st.st_size), kClearNonblocking);
}

bool CreationTimeAt(At at, int flags, int64_t& seconds) {
#ifdef STATX_BTIME
  struct statx sx;
  if (::statx(at.fd, at.path, flags, STATX_BTIME | STATX_MTIME, &sx) == 0) {
    seconds = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec)
                                          : int64_t(sx.stx_mtime.tv_sec);
    return true;
  }
#endif
  struct stat st;
  if (::fstatat(at.fd, at.path, &st, flags) != 0) return false;
  seconds = int64_t(st.st_mtime);
  return true;
}

// --- The safe replacement --------------------------------------------------

std::unique_ptr<BackendFile> Replacement::CreateTemp(const std::string& target,
                                                     bool keepMode, mode_t mode,
                                                     std::string& temp) {
  // The object comes first: once the file exists nothing may allocate
  // before its name is known to the caller, since a failed allocation
  // ends the run on the spot and the file would stay behind.
  auto file = std::make_unique<PosixFile>(-1);
  for (int attempt = 0; attempt < 100; ++attempt) {
    std::string name = TempNameFor(target);
    const At at = Reach(name);
    // O_EXCL: never a file that is there, nor one a link names.
    int fd =
        ::openat(at.fd, at.path, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return nullptr;
    }
    if (keepMode && ::fchmod(fd, mode) != 0) {
      ::close(fd);
      ::unlinkat(at.fd, at.path, 0);
      return nullptr;
    }
    file->Adopt(fd);
    temp = std::move(name);
    return file;
  }
  return nullptr;
}

std::unique_ptr<BackendFile> Replacement::CreateUnnamed(
    At dir, const std::string& target, std::string& temp) {
#ifdef O_TMPFILE
  // The link goes through /proc/self/fd, which must be there.
  static const bool kLinkByDescriptor = ::access("/proc/self/fd", X_OK) == 0;
  if (kLinkByDescriptor) {
    const int fd =
        ::openat(dir.fd, dir.path, O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      auto file = std::make_unique<PosixFile>(fd);
      file->HandOverTo(&unnamed_);
      temp.clear();
      freshTarget_ = target;
      return file;
    }
  }
#else
  (void)dir, (void)target, (void)temp;
#endif
  return nullptr;
}

namespace {

// The termination signals a user or a system sends a run; they wait while
// a file made in place is unfinished.
sigset_t TerminationSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (int s : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) sigaddset(&set, s);
  return set;
}

// The mask before the first file made in place, and how many are open.
sigset_t savedMask;
int inPlaceOpen = 0;

}  // namespace

std::unique_ptr<BackendFile> Replacement::CreateInPlace(
    At at, const std::string& target, std::string& temp) {
  // The object and the name first: once the file exists nothing may
  // allocate before the way out can find it.
  auto file = std::make_unique<PosixFile>(-1);
  std::string name = target;
  if (inPlaceOpen++ == 0) {
    const sigset_t set = TerminationSignals();
    ::pthread_sigmask(SIG_BLOCK, &set, &savedMask);
  }
  const int fd = ::openat(at.fd, at.path,
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                          0666);
  if (fd < 0) {
    const int error = errno;
    if (--inPlaceOpen == 0) ::pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
    errno = error;
    return nullptr;
  }
  file->Adopt(fd);
  temp = std::move(name);
  inPlace_ = temp;
  return file;
}

void Replacement::EndInPlace() {
  inPlace_.clear();
  if (inPlaceOpen > 0 && --inPlaceOpen == 0)
    ::pthread_sigmask(SIG_SETMASK, &savedMask, nullptr);
}

// The commit of a file without a name (see CreateUnnamed): a link under
// target if that is still free, else under a temporary name that then
// replaces target as always.
bool Replacement::LinkUnnamed(const std::string& target) {
  const int fd = unnamed_;
  unnamed_ = -1;
  char self[40];
  std::snprintf(self, sizeof self, "/proc/self/fd/%d", fd);
  const At to = Reach(target);
  freshTarget_.clear();
  if (::linkat(AT_FDCWD, self, to.fd, to.path, AT_SYMLINK_FOLLOW) == 0) {
    if (::close(fd) == 0) return true;
    ::unlinkat(to.fd, to.path, 0);
    return false;
  }
  bool named = false;
  std::string temp;
  if (errno == EEXIST) {
    for (int attempt = 0; attempt < 100 && !named; ++attempt) {
      temp = TempNameFor(target);
      const At at = Reach(temp);
      named = ::linkat(AT_FDCWD, self, at.fd, at.path, AT_SYMLINK_FOLLOW) == 0;
      if (!named && errno != EEXIST) break;
    }
  }
  const bool closed = ::close(fd) == 0;
  if (!named) return false;
  if (closed && Commit(temp, target)) return true;
  const At at = Reach(temp);
  ::unlinkat(at.fd, at.path, 0);
  return false;
}

bool Replacement::Commit(const std::string& temp, const std::string& target) {
  if (temp.empty() && unnamed_ >= 0) return LinkUnnamed(target);
  // A file made in place is where it belongs once it is closed.
  if (!inPlace_.empty() && temp == inPlace_ && temp == target) {
    EndInPlace();
    return true;
  }
  const At from = Reach(temp);
  const At to = Reach(target);
  // A directory, FIFO, device or socket that took the target's place is
  // never replaced (a link is replaced itself, never its target).
#ifdef RENAME_NOREPLACE
  // A target that was missing when its replacement began is most likely
  // still missing: a rename that refuses to replace anything settles that
  // in one call; when it fails (something took the place, or the file
  // system has no such rename) the target is looked at as always.
  if (target == freshTarget_) {
    freshTarget_.clear();
    if (::renameat2(from.fd, from.path, to.fd, to.path, RENAME_NOREPLACE) == 0)
      return true;
  }
#endif
  struct stat st;
  if (::fstatat(to.fd, to.path, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
    return false;
  return ::renameat(from.fd, from.path, to.fd, to.path) == 0;
}

bool Replacement::CommitBySwap(const std::string& temp,
                               const std::string& target) {
  if (!inPlace_.empty() && temp == inPlace_) return Commit(temp, target);
#ifdef RENAME_EXCHANGE
  // The old file takes temp's name and is deleted. A rename over a file
  // makes ext4 give the new content its blocks first (and the old file's
  // blocks, freed, may wait for a discard of the device); a swap of names
  // does neither.
  const At from = Reach(temp);
  const At to = Reach(target);
  struct stat st;
  if (::fstatat(to.fd, to.path, &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      !S_ISREG(st.st_mode) ||
      ::renameat2(from.fd, from.path, to.fd, to.path, RENAME_EXCHANGE) != 0)
    return Commit(temp, target);
  // What was at target in the moment of the swap is now at temp. Anything
  // but a file or a link that took the target's place meanwhile is put
  // back, and the commit fails as Commit would refuse it.
  if (::fstatat(from.fd, from.path, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
      !S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
    ::renameat2(from.fd, from.path, to.fd, to.path, RENAME_EXCHANGE);
    return false;
  }
  ::unlinkat(from.fd, from.path, 0);
  return true;
#else
  return Commit(temp, target);
#endif
}

void Replacement::Discard(const std::string& temp) {
  if (temp.empty()) {
    // A file without a name goes with its descriptor.
    if (unnamed_ >= 0) ::close(unnamed_);
    unnamed_ = -1;
    return;
  }
  const At at = Reach(temp);
  ::unlinkat(at.fd, at.path, 0);
  if (!inPlace_.empty() && temp == inPlace_) EndInPlace();
}

}  // namespace posix

namespace {

using posix::IsReadOnlyMode;

std::string ToWindows(std::string native) {
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

// A trailing separator would make lstat and O_NOFOLLOW follow a final link.
std::string WithoutTrailingSlash(std::string native) {
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return native;
}

class PosixBackend final : public posix::ReplacingPlace<Backend> {
 public:
  bool ResolvesNames() const override { return false; }

  std::string CurrentDirectory() override {
    std::string buf(PATH_MAX, '\0');
    for (;;) {
      if (::getcwd(buf.data(), buf.size())) {
        buf.resize(std::strlen(buf.c_str()));
        return ToWindows(buf);
      }
      if (errno != ERANGE) return "";
      buf.resize(buf.size() * 2);
    }
  }

  std::string FullPath(const std::string& path) override {
    std::string text = path;
    std::replace(text.begin(), text.end(), '/', '\\');
    std::string cwd;
    if (!text.empty() && text[0] != '\\') {
      cwd = CurrentDirectory();
      if (cwd.empty()) return "";
    }
    return core::AbsolutePath(text, cwd);
  }

  bool ChangeDirectory(const std::string& path) override {
    return ::chdir(path.c_str()) == 0;
  }

  bool Exists(const std::string& path) override {
    struct stat st;
    const posix::At at = posix::Anchored(path);
    return ::fstatat(at.fd, at.path, &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  std::string FindNoCase(const std::string& dir,
                         const std::string& name) override {
    return posix::FindNoCase(dir, name);
  }

  // One listing of dir answers all three; only a directory that cannot be
  // read is asked about as by default.
  NameMatch MatchName(const std::string& dir,
                      const std::string& name) override {
    NameMatch m = posix::MatchName(dir, name);
    if (!m.listed) return Backend::MatchName(dir, name);
    return m;
  }

  bool IsDirectory(const std::string& path) override {
    struct stat st;
    const posix::At at = posix::Anchored(path);
    return ::fstatat(at.fd, at.path, &st, 0) == 0 && S_ISDIR(st.st_mode);
  }

  bool IsLink(const std::string& path) override {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISLNK(st.st_mode);
  }

  bool EntryExists(const std::string& path) override {
    return Exists(WithoutTrailingSlash(path));
  }

  bool IsReadOnly(const std::string& path) override {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && IsReadOnlyMode(st);
  }

  bool IsReadableFile(const std::string& path) override {
    // What an open for reading checks, asked without opening: the type and
    // the permission of the effective ids. For the owner the owner's read
    // bit decides (an ACL's owner entry is that bit); anyone else asks
    // faccessat, which also weighs ACLs and capabilities. Only a refusal
    // that these do not show (a security module's rule, a lease, no
    // descriptor left) would make an open fail where this says true.
    struct stat st;
    const posix::At at = posix::Anchored(path);
    if (::fstatat(at.fd, at.path, &st, 0) != 0 || !S_ISREG(st.st_mode))
      return false;
    // The programs never change their ids: the effective user id is asked
    // once.
    static const uid_t kUser = ::geteuid();
    if (st.st_uid == kUser && (st.st_mode & S_IRUSR) != 0) return true;
    return ::faccessat(at.fd, at.path, R_OK, AT_EACCESS) == 0;
  }

  std::string DirectoryIdentity(const std::string& path) override {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
    return posix::IdentityOf(st);
  }

  bool GetCreationTime(const std::string& path, int64_t& seconds) override {
    return posix::CreationTimeAt(posix::At{AT_FDCWD, path.c_str()}, 0, seconds);
  }

  bool List(const std::string& path, std::vector<Entry>& entries) override {
    return posix::ListPath(path, entries, nullptr);
  }

  bool ListWithIdentity(const std::string& path, std::vector<Entry>& entries,
                        std::string& identity) override {
    return posix::ListPath(path, entries, &identity);
  }

  bool LocalTime(int64_t seconds, struct tm& local) override {
    time_t t = time_t(seconds);
    return ::localtime_r(&t, &local) != nullptr;
  }

  bool DeleteFile(const std::string& path) override {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    if (IsReadOnlyMode(st)) return false;
    return ::unlink(path.c_str()) == 0;
  }

  bool CreateDirectory(const std::string& path) override {
    return ::mkdir(path.c_str(), 0777) == 0;
  }

  bool RemoveDirectory(const std::string& path) override {
    const std::string native = WithoutTrailingSlash(path);
    struct stat st;
    if (::lstat(native.c_str(), &st) != 0) return false;
    if (S_ISLNK(st.st_mode)) {
      struct stat target;
      return ::stat(native.c_str(), &target) == 0 &&
             S_ISDIR(target.st_mode) && ::unlink(native.c_str()) == 0;
    }
    return S_ISDIR(st.st_mode) && ::rmdir(native.c_str()) == 0;
  }

  std::unique_ptr<BackendFile> OpenRead(const std::string& path) override {
    return posix::OpenReadAt(posix::Anchored(path));
  }

  std::unique_ptr<BackendFile> OpenReadOrAbsent(const std::string& path,
                                                bool& absent) override {
    return posix::OpenReadAt(posix::Anchored(path), 0, &absent);
  }

  std::unique_ptr<BackendFile> CreateReplacement(const std::string& path,
                                                 std::string& target,
                                                 std::string& temp) override {
    posix::IgnoreFileSizeSignal();
    target = path;
    mode_t mode = 0666;
    bool keepMode = false;
    struct stat st;
    // What lstat finds is what stat would find, unless it is a link.
    bool present = ::lstat(target.c_str(), &st) == 0;
    if (present && S_ISLNK(st.st_mode)) {
      // Writing through a link replaces the file it points to.
      char* real = ::realpath(target.c_str(), nullptr);
      if (real) {
        target = real;
        std::free(real);
      }
      present = ::stat(target.c_str(), &st) == 0;
    }
    freshTarget_ = present ? std::string() : target;
    if (present) {
      if (!S_ISREG(st.st_mode) || IsReadOnlyMode(st)) return nullptr;
      mode = st.st_mode & 07777;
      keepMode = true;
    }
    if (target.empty() || target.back() == '/') return nullptr;
    return CreateTemp(target, keepMode, mode, temp);
  }

  std::unique_ptr<BackendFile> CreateNew(const std::string& path,
                                         std::string& target,
                                         std::string& temp) override {
    posix::IgnoreFileSizeSignal();
    // Nothing is looked at: the commit's rename refuses to replace
    // anything, and only when something took the place does Replace look
    // at it.
    target = path;
    if (target.empty() || target.back() == '/') return nullptr;
    freshTarget_ = target;
    const size_t slash = target.rfind('/');
    const std::string dir = slash == std::string::npos ? std::string(".")
                            : slash == 0               ? std::string("/")
                                         : target.substr(0, slash);
    if (auto file = CreateUnnamed(posix::Anchored(dir), target, temp))
      return file;
    return CreateTemp(target, false, 0666, temp);
  }

  void SetAnchor(const std::string& directory) override {
    posix::SetAnchor(directory);
  }

  std::unique_ptr<BackendLock> OpenLock(const std::string& name) override {
    return posix::OpenLock(name);
  }
  void Pause(long milliseconds) override { posix::Pause(milliseconds); }

  std::unique_ptr<BackendDirectory> OpenDirectory(
      const std::string& path) override {
    return posix::OpenDirectoryAt(AT_FDCWD, WithoutTrailingSlash(path));
  }

  std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
      const std::string& path) override {
    return posix::OpenDirectoryFollowing(path);
  }

 private:
  posix::At Reach(const std::string& name) const override {
    return posix::Anchored(name);
  }
};

}  // namespace

Backend& SystemBackend() {
  // Never destroyed: a path may still be used while other statics are.
  static Backend& backend = *new PosixBackend;
  return backend;
}

}  // namespace platform
