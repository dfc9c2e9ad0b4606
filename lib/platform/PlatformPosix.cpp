// The POSIX backend of the platform layer.
//
// Paths arrive in Windows form. Each one is turned into a native path ("\\"
// becomes "/") and resolved the way Windows would: a component that does not
// exist with the exact case is looked up in its directory ignoring ASCII
// case. Directory listings come in a fixed NTFS-like order, files opened in
// text mode translate line ends like the Windows C runtime, and a file
// without its owner write bit is read-only.
#include "Core.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace platform {

namespace {

using core::kMaxPath;
using core::UpperAscii;

std::string UpperKey(const std::string& s) {
  std::string k = s;
  for (char& c : k) c = UpperAscii(c);
  return k;
}

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

// The first entry of directory key, in enumeration order, whose name equals
// name ignoring ASCII case, read from the directory itself; "" when none.
// Names equal ignoring case differ only in their original bytes, so the
// first of them is the smallest by bytes.
std::string ReadNoCase(const std::string& key, const std::string& upper) {
  DIR* d = ::opendir(key.c_str());
  if (!d) return "";
  std::string best;
  while (struct dirent* e = ::readdir(d)) {
    std::string n(e->d_name);
    if (n == "." || n == ".." || UpperKey(n) != upper) continue;
    if (best.empty() || n < best) best = std::move(n);
  }
  ::closedir(d);
  return best;
}

#ifdef __linux__

// Lookups ignoring case read whole directories, and a program that creates
// many files in one directory (a copy into a fresh directory) would read it
// once per file. So the names of each directory looked into are cached,
// and the cache is kept exact by the kernel rather than by time stamps
// (which are too coarse on many file systems to show every change): every
// cached directory is watched with inotify, and before any entry is used
// every pending event is applied to it, whoever made the change (this
// process or another, through any path). A lost event (queue overflow)
// empties the cache. Where no watch can be set, the directory is read
// afresh for the lookup.
class NameCache {
 public:
  std::string Find(const std::string& key, const std::string& upper) {
    if (!Ready()) return ReadNoCase(key, upper);
    Drain();
    int wd = ::inotify_add_watch(fd_, key.c_str(), kWatchMask);
    if (wd < 0 && (errno == ENOSPC || errno == ENOMEM) && !dirs_.empty()) {
      Evict();  // the user's watch limit: give back ours and try once more
      wd = ::inotify_add_watch(fd_, key.c_str(), kWatchMask);
    }
    if (wd < 0) return errno == ENOTDIR ? "" : ReadNoCase(key, upper);
    auto it = dirs_.find(wd);
    if (it == dirs_.end()) {
      if (dirs_.size() >= kMaxCachedDirs) Evict(wd);
      // The watch exists before the directory is read, so a change made
      // while reading arrives as an event and is applied on the next use.
      DIR* d = ::opendir(key.c_str());
      if (!d) {
        ::inotify_rm_watch(fd_, wd);
        return "";
      }
      Names& names = dirs_[wd];
      while (struct dirent* e = ::readdir(d)) Add(names, e->d_name);
      ::closedir(d);
      it = dirs_.find(wd);
    }
    auto found = it->second.find(upper);
    if (found == it->second.end() || found->second.empty()) return "";
    return *std::min_element(found->second.begin(), found->second.end());
  }

 private:
  // Upper-cased name -> every entry name with that upper-cased form.
  using Names = std::unordered_map<std::string, std::vector<std::string>>;

  static constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF |
                                         IN_ONLYDIR;
  static constexpr size_t kMaxCachedDirs = 256;

  // Opens the inotify instance on first use. A forked child must not read
  // the instance it shares with its parent (it would take the parent's
  // events), so it starts over with one of its own.
  bool Ready() {
    if (fd_ >= 0 && pid_ == ::getpid()) return true;
    if (fd_ >= 0) ::close(fd_);
    dirs_.clear();
    pid_ = ::getpid();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    return fd_ >= 0;
  }

  static void Add(Names& names, const char* name) {
    std::string n(name);
    if (n.empty() || n == "." || n == "..") return;
    std::vector<std::string>& same = names[UpperKey(n)];
    if (std::find(same.begin(), same.end(), n) == same.end())
      same.push_back(std::move(n));
  }

  static void Drop(Names& names, const char* name) {
    std::string n(name);
    auto it = names.find(UpperKey(n));
    if (it == names.end()) return;
    auto& same = it->second;
    same.erase(std::remove(same.begin(), same.end(), n), same.end());
    if (same.empty()) names.erase(it);
  }

  // Applies every pending event to the cached directories.
  void Drain() {
    alignas(struct inotify_event) char buf[1 << 16];
    for (;;) {
      ssize_t n = ::read(fd_, buf, sizeof buf);
      if (n < 0 && errno == EINTR) continue;
      if (n <= 0) return;  // EAGAIN: nothing more is pending
      for (ssize_t pos = 0; pos < n;) {
        const auto* ev = reinterpret_cast<const struct inotify_event*>(buf + pos);
        pos += ssize_t(sizeof(struct inotify_event) + ev->len);
        if (ev->mask & IN_Q_OVERFLOW) {
          dirs_.clear();
          continue;
        }
        auto it = dirs_.find(ev->wd);
        if (ev->mask & (IN_IGNORED | IN_DELETE_SELF | IN_MOVE_SELF)) {
          // Gone, or reachable by another path now: read again if used.
          if (it != dirs_.end()) dirs_.erase(it);
          if (ev->mask & IN_MOVE_SELF) ::inotify_rm_watch(fd_, ev->wd);
          continue;
        }
        if (it == dirs_.end() || ev->len == 0) continue;
        if (ev->mask & (IN_CREATE | IN_MOVED_TO)) Add(it->second, ev->name);
        if (ev->mask & (IN_DELETE | IN_MOVED_FROM)) Drop(it->second, ev->name);
      }
    }
  }

  // Removes every watch but keep.
  void Evict(int keep = -1) {
    for (auto& [wd, names] : dirs_)
      if (wd != keep) ::inotify_rm_watch(fd_, wd);
    dirs_.clear();
  }

  int fd_ = -1;
  pid_t pid_ = 0;
  std::unordered_map<int, Names> dirs_;  // by watch descriptor
};

#endif  // __linux__

// The entry of directory dir (native, "" for the current directory) whose
// name equals name ignoring ASCII case and comes first in enumeration
// order; "" when there is none.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  std::string key = dir.empty() ? "." : dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  const std::string upper = UpperKey(std::string(name));
#ifdef __linux__
  // Never destroyed: a path may still be resolved while other statics are.
  static NameCache& cache = *new NameCache;
  return cache.Find(key, upper);
#else
  return ReadNoCase(key, upper);
#endif
}

// The native form of a Windows-form path, with every component that does
// not exist in the exact case replaced by the entry that matches it
// ignoring case. A component that matches nothing stays as given, and so
// does everything after it.
std::string Resolve(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  if (native.empty() || Exists(native)) return native;

  std::string out;
  size_t pos = 0;
  if (native[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false;
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string_view comp(native.data() + pos, slash - pos);
    if (!comp.empty() && comp != "." && comp != ".." && !missing) {
      std::string candidate = out + std::string(comp);
      if (Exists(candidate)) {
        out = std::move(candidate);
      } else {
        std::string match = FindNoCase(out, comp);
        if (match.empty()) {
          missing = true;
          out = std::move(candidate);
        } else {
          out += match;
        }
      }
    } else {
      out += comp;
    }
    if (slash < native.size()) out += '/';
    pos = slash + 1;
  }
  return out;
}

std::string ToWindows(std::string native) {
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
}

bool IsReadOnlyMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

bool WriteAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    if (fault::Hit(fault::Kind::kWrite)) {
      errno = ENOSPC;
      return false;
    }
    ssize_t n = ::write(fd, data, size);
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    data += n;
    size -= size_t(n);
  }
  return true;
}

}  // namespace

std::string GetCurrentDirectory() {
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

bool SetCurrentDirectory(const std::string& path) {
  if (path.empty()) return false;
  return ::chdir(Resolve(path).c_str()) == 0;
}

std::string GetFullPath(const std::string& path) {
  if (path.empty()) return "";
  std::string text = path;
  std::replace(text.begin(), text.end(), '/', '\\');
  bool trailing = text.back() == '\\';
  if (text[0] != '\\') {
    std::string cwd = GetCurrentDirectory();
    if (cwd.empty()) return "";
    text = cwd + "\\" + text;
  }
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t sep = text.find('\\', pos);
    if (sep == std::string::npos) sep = text.size();
    std::string_view comp(text.data() + pos, sep - pos);
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = sep + 1;
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '\\';
    out += p;
  }
  if (out.empty() || trailing) out += '\\';
  if (out.size() >= kMaxPath) return "";
  return out;
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return false;
  DIR* d = ::opendir(Resolve(path).c_str());
  if (!d) return false;
  std::vector<std::pair<std::string, std::string>> entries;
  while (struct dirent* e = ::readdir(d)) {
    std::string n(e->d_name);
    if (n == "." || n == "..") continue;
    std::string key = UpperKey(n);
    entries.emplace_back(std::move(key), std::move(n));
  }
  ::closedir(d);
  std::sort(entries.begin(), entries.end());
  names.reserve(entries.size());
  for (auto& e : entries) names.push_back(std::move(e.second));
  return true;
}

bool IsLink(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  return ::lstat(Resolve(path).c_str(), &st) == 0 && S_ISLNK(st.st_mode);
}

bool EntryExists(const std::string& path) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return Exists(native);
}

namespace {

EntryType TypeOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryType::kDirectory;
  if (S_ISREG(mode)) return EntryType::kFile;
  return EntryType::kSpecial;
}

// Reads every entry of the open directory d, typed from the listing itself
// (lstat only when the file system gives no type, stat to see where a link
// leads), in enumeration order.
bool ReadEntries(DIR* d, std::vector<Entry>& entries) {
  entries.clear();
  const int dfd = ::dirfd(d);
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (!e) break;
    Entry entry;
    entry.name = e->d_name;
    if (entry.name == "." || entry.name == "..") continue;
    unsigned char type = e->d_type;
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (::fstatat(dfd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
      type = S_ISLNK(st.st_mode) ? DT_LNK : S_ISDIR(st.st_mode) ? DT_DIR
                                           : S_ISREG(st.st_mode) ? DT_REG
                                                                 : DT_FIFO;
    }
    switch (type) {
      case DT_REG: entry.type = EntryType::kFile; break;
      case DT_DIR: entry.type = EntryType::kDirectory; break;
      case DT_LNK:
        entry.link = true;
        // A link whose target is missing is deleted like a file.
        entry.type = ::fstatat(dfd, e->d_name, &st, 0) == 0
                         ? TypeOfMode(st.st_mode)
                         : EntryType::kFile;
        break;
      default: entry.type = EntryType::kSpecial; break;
    }
    entries.push_back(std::move(entry));
  }
  if (errno != 0) return false;
  core::SortEntries(entries);
  return true;
}

// A child name used as it is: one entry of the directory, never a path.
bool IsChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

}  // namespace

bool ListEntriesRaw(const std::string& path, std::vector<Entry>& entries) {
  entries.clear();
  if (path.empty()) return false;
  DIR* d = ::opendir(Resolve(path).c_str());
  if (!d) return false;
  bool ok = ReadEntries(d, entries);
  ::closedir(d);
  return ok;
}

// --- Directory ---------------------------------------------------------------

struct Directory::Impl {
  int fd = -1;
  ~Impl() {
    if (fd >= 0) ::close(fd);
  }
};

namespace {

constexpr int kDirectoryFlags =
    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

std::unique_ptr<Directory> WrapDirectory(int fd) {
  if (fd < 0) return nullptr;
  auto impl = std::make_unique<Directory::Impl>();
  impl->fd = fd;
  return std::make_unique<Directory>(std::move(impl));
}

}  // namespace

std::unique_ptr<Directory> Directory::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  std::string native = Resolve(path);
  // A trailing separator would make the open follow a final link.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  return WrapDirectory(::open(native.c_str(), kDirectoryFlags));
}

Directory::Directory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Directory::~Directory() = default;

bool Directory::List(std::vector<Entry>& entries) {
  entries.clear();
  // The listing reads through a descriptor of its own, so that this one
  // stays usable (and its position untouched) for the operations by name.
  int fd = ::openat(impl_->fd, ".", kDirectoryFlags);
  if (fd < 0) return false;
  DIR* d = ::fdopendir(fd);
  if (!d) {
    ::close(fd);
    return false;
  }
  bool ok = ReadEntries(d, entries);
  ::closedir(d);
  return ok;
}

std::unique_ptr<Directory> Directory::OpenChild(const std::string& name) {
  if (!IsChildName(name)) return nullptr;
  return WrapDirectory(::openat(impl_->fd, name.c_str(), kDirectoryFlags));
}

bool Directory::DeleteChild(const std::string& name) {
  if (!IsChildName(name)) return false;
  struct stat st;
  if (::fstatat(impl_->fd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
      S_ISDIR(st.st_mode) || IsReadOnlyMode(st))
    return false;
  return ::unlinkat(impl_->fd, name.c_str(), 0) == 0;
}

bool Directory::RemoveChild(const std::string& name) {
  if (!IsChildName(name)) return false;
  return ::unlinkat(impl_->fd, name.c_str(), AT_REMOVEDIR) == 0;
}

std::string DirectoryIdentity(const std::string& path) {
  if (path.empty()) return "";
  struct stat st;
  if (::stat(Resolve(path).c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
    return "";
  return std::to_string(static_cast<unsigned long long>(st.st_dev)) + ":" +
         std::to_string(static_cast<unsigned long long>(st.st_ino));
}

bool DeleteFile(const std::string& path) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
  if (IsReadOnlyMode(st)) return false;
  return ::unlink(native.c_str()) == 0;
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
  if (fault::Hit(fault::Kind::kCreate)) {
    errno = ENOSPC;
    return false;
  }
  return ::mkdir(native.c_str(), 0777) == 0;
}

bool RemoveDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
  // A trailing separator would make lstat follow a link.
  while (native.size() > 1 && native.back() == '/') native.pop_back();
  struct stat st;
  if (::lstat(native.c_str(), &st) != 0) return false;
  if (S_ISLNK(st.st_mode)) {
    struct stat target;
    if (::stat(native.c_str(), &target) != 0 || !S_ISDIR(target.st_mode))
      return false;
    if (::unlink(native.c_str()) != 0) return false;
  } else if (!S_ISDIR(st.st_mode) || ::rmdir(native.c_str()) != 0) {
    return false;
  }
  return true;
}

bool IsReadOnly(const std::string& path) {
  if (path.empty()) return false;
  struct stat st;
  return ::stat(Resolve(path).c_str(), &st) == 0 && IsReadOnlyMode(st);
}

bool GetCreationTime(const std::string& path, int64_t& seconds) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
#ifdef STATX_BTIME
  struct statx sx;
  if (::statx(AT_FDCWD, native.c_str(), 0, STATX_BTIME | STATX_MTIME, &sx) ==
      0) {
    seconds = (sx.stx_mask & STATX_BTIME) ? int64_t(sx.stx_btime.tv_sec)
                                          : int64_t(sx.stx_mtime.tv_sec);
    return true;
  }
#endif
  struct stat st;
  if (::stat(native.c_str(), &st) != 0) return false;
  seconds = int64_t(st.st_mtime);
  return true;
}

std::string FormatTime(int64_t seconds) {
  time_t t = time_t(seconds);
  struct tm local;
  if (!::localtime_r(&t, &local)) return "";
  // The asctime layout, "Mon Mar  3 14:05:09 2003", without its line end.
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr",
                                      "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"};
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.3s %.3s%3d %.2d:%.2d:%.2d %d",
                kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
  return buf;
}

// --- File --------------------------------------------------------------------

struct File::Impl final : core::ByteSource, core::ByteSink {
  int fd = -1;
  bool writing = false;
  bool failed = false;  // the close or the commit failed
  std::string target;   // native target of a write
  std::string temp;     // native temporary file of a write
  std::unique_ptr<core::Reader> reader;
  std::unique_ptr<core::Writer> writer;

  ~Impl() {
    if (fd >= 0) ::close(fd);
    if (writing && !temp.empty()) ::unlink(temp.c_str());
  }

  long ReadBytes(char* data, size_t size) override {
    for (;;) {
      if (fault::Hit(fault::Kind::kRead)) {
        errno = EIO;
        return -1;
      }
      ssize_t n = ::read(fd, data, size);
      if (n < 0 && errno == EINTR) continue;
      return long(n);
    }
  }

  bool WriteBytes(const char* data, size_t size) override {
    return WriteAll(fd, data, size);
  }
};

namespace {

bool CloseDescriptor(int fd) {
  bool injected = fault::Hit(fault::Kind::kClose);
  bool ok = ::close(fd) == 0;
  if (injected) {
    errno = EIO;
    return false;
  }
  return ok;
}

// False when a directory, FIFO, device or socket sits at native: the
// rename never replaces one (a link is replaced itself, never its target).
bool ReplaceableTarget(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) != 0 || S_ISREG(st.st_mode) ||
         S_ISLNK(st.st_mode);
}

// A name next to target that no real file uses; the directory stays the
// same so that the final rename never crosses file systems.
std::string TempNameFor(const std::string& target) {
  static unsigned counter = 0;
  std::string suffix =
      ".~pw" + std::to_string(::getpid()) + "-" + std::to_string(counter++);
  size_t slash = target.rfind('/');
  size_t nameLength =
      target.size() - (slash == std::string::npos ? 0 : slash + 1);
  if (nameLength + suffix.size() <= NAME_MAX) return target + suffix;
  return target.substr(0, slash == std::string::npos ? 0 : slash + 1) + suffix;
}

std::unique_ptr<File::Impl> OpenForWriting(const std::string& native) {
  // A write beyond a file-size limit must fail with an error, not end the
  // process and leave a temporary file behind.
  static const bool kIgnoreFileSizeSignal =
      (::signal(SIGXFSZ, SIG_IGN), true);
  (void)kIgnoreFileSizeSignal;

  std::string target = native;
  mode_t mode = 0666;
  bool keepMode = false;
  struct stat st;
  if (::lstat(target.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
    // Writing through a link replaces the file it points to.
    char* real = ::realpath(target.c_str(), nullptr);
    if (real) {
      target = real;
      std::free(real);
    }
  }
  if (::stat(target.c_str(), &st) == 0) {
    if (!S_ISREG(st.st_mode) || IsReadOnlyMode(st)) return nullptr;
    mode = st.st_mode & 07777;
    keepMode = true;
  }
  if (target.empty() || target.back() == '/') return nullptr;

  auto impl = std::make_unique<File::Impl>();
  impl->writing = true;
  impl->target = target;
  for (int attempt = 0; attempt < 100; ++attempt) {
    if (fault::Hit(fault::Kind::kCreate)) {
      errno = ENOSPC;
      return nullptr;
    }
    std::string temp = TempNameFor(target);
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC,
                    0666);
    if (fd >= 0) {
      impl->fd = fd;
      impl->temp = temp;
      break;
    }
    if (errno != EEXIST) return nullptr;
  }
  if (impl->fd < 0) return nullptr;
  if (keepMode && ::fchmod(impl->fd, mode) != 0) return nullptr;
  return impl;
}

std::unique_ptr<File::Impl> OpenForReading(const std::string& native) {
  // Without O_NONBLOCK the open of a FIFO would wait for a writer. What was
  // opened is checked on the descriptor: only a regular file is read.
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return nullptr;
  struct stat st;
  int flags = ::fcntl(fd, F_GETFL);
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || flags < 0 ||
      ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
    ::close(fd);
    return nullptr;
  }
  auto impl = std::make_unique<File::Impl>();
  impl->fd = fd;
  return impl;
}

}  // namespace

std::unique_ptr<File> File::Open(const std::string& path,
                                 const std::string& mode) {
  if (path.empty()) return nullptr;
  bool text;
  bool writing;
  if (mode == "r") {
    text = true, writing = false;
  } else if (mode == "rb") {
    text = false, writing = false;
  } else if (mode == "w+") {
    text = true, writing = true;
  } else if (mode == "wb+") {
    text = false, writing = true;
  } else {
    return nullptr;
  }
  std::string native = Resolve(path);
  std::unique_ptr<Impl> impl =
      writing ? OpenForWriting(native) : OpenForReading(native);
  if (!impl) return nullptr;
  if (writing)
    impl->writer = std::make_unique<core::Writer>(*impl, text);
  else
    impl->reader = std::make_unique<core::Reader>(*impl, text);
  return std::make_unique<File>(std::move(impl));
}

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

File::~File() = default;

int File::ReadChar() {
  Impl& f = *impl_;
  if (f.writing || f.fd < 0) return -1;
  return f.reader->ReadChar();
}

bool File::ReadRest(std::string& text) {
  Impl& f = *impl_;
  if (f.writing || f.fd < 0) return false;
  return f.reader->ReadRest(text);
}

bool File::Write(std::string_view data) {
  Impl& f = *impl_;
  if (!f.writing || f.fd < 0) return false;
  return f.writer->Write(data);
}

bool File::Close() {
  Impl& f = *impl_;
  if (f.fd < 0) return false;
  if (!f.writing) {
    bool ok = CloseDescriptor(f.fd);
    f.fd = -1;
    return ok;
  }
  bool ok = f.writer->Flush();
  if (!CloseDescriptor(f.fd)) ok = false;
  f.fd = -1;
  if (ok && !ReplaceableTarget(f.target)) ok = false;
  if (ok && fault::Hit(fault::Kind::kRename)) ok = false;
  if (ok && ::rename(f.temp.c_str(), f.target.c_str()) != 0) ok = false;
  if (ok) {
    f.temp.clear();
  } else {
    ::unlink(f.temp.c_str());
    f.temp.clear();
    f.failed = true;
  }
  return ok;
}

bool File::Failed() const {
  const Impl& f = *impl_;
  return f.failed || (f.reader && f.reader->failed()) ||
         (f.writer && f.writer->failed());
}

}  // namespace platform
