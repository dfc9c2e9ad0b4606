// The POSIX backend's lookup of names ignoring case, with the cache of
// directory names that keeps it cheap.
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/inotify.h>
#endif

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "AsciiText.h"
#include "Core.h"
#include "PosixInternal.h"

namespace platform::posix {

std::string UpperKey(const std::string& s) {
  std::string k = s;
  for (char& c : k) c = ascii::ToUpper(c);
  return k;
}

namespace {

// The first entry of directory key, in enumeration order, whose name equals
// name ignoring ASCII case, read from the directory itself; "" when none.
// Names equal ignoring case differ only in their original bytes, so the
// first of them is the smallest by bytes.
std::string ReadNoCaseAt(int dirfd, const char* path,
                         const std::string& upper) {
  const int fd =
      ::openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string best;
  ForEachName(fd, [&](const char* name, unsigned char) {
    std::string n(name);
    if (UpperKey(n) != upper) return;
    if (best.empty() || n < best) best = std::move(n);
  });
  ::close(fd);
  return best;
}

std::string ReadNoCase(const std::string& key, const std::string& upper) {
  return ReadNoCaseAt(AT_FDCWD, key.c_str(), upper);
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
    // A directory is watched from its second lookup on: many are looked
    // into once only (a scan's one new file in each driver directory), and
    // for those a plain read costs less than a watch, its events and its
    // removal.
    if (looked_.insert(key).second) {
      if (looked_.size() > kMaxLookedDirs) {
        looked_.clear();
        looked_.insert(key);
      }
      return ReadNoCase(key, upper);
    }
    // Events only matter to a cached directory.
    if (!dirs_.empty()) Drain();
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
      const int dir = ::open(key.c_str(),
                             O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
      if (dir < 0) {
        ::inotify_rm_watch(fd_, wd);
        return "";
      }
      Names& names = dirs_[wd];
      ForEachName(dir, [&names](const char* name, unsigned char) {
        Add(names, name);
      });
      ::close(dir);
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
  static constexpr size_t kMaxLookedDirs = 4096;

  // Opens the inotify instance on first use. A forked child must not read
  // the instance it shares with its parent (it would take the parent's
  // events), so it starts over with one of its own.
  bool Ready() {
    if (fd_ >= 0 && pid_ == ProcessId()) return true;
    if (fd_ >= 0) ::close(fd_);
    dirs_.clear();
    looked_.clear();
    pid_ = ProcessId();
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
  std::unordered_set<std::string> looked_;  // directories looked into
};

#endif  // __linux__

}  // namespace

std::string FindNoCase(const std::string& dir, const std::string& name) {
  std::string key = dir.empty() ? "." : dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  const std::string upper = UpperKey(name);
#ifdef __linux__
  // Never destroyed: a path may still be resolved while other statics are.
  static NameCache& cache = *new NameCache;
  return cache.Find(key, upper);
#else
  return ReadNoCase(key, upper);
#endif
}

std::string FindNoCaseAt(int fd, const std::string& name) {
#ifdef __linux__
  // The descriptor's entry in /proc names the directory itself, wherever
  // it has moved: the cache watches and reads it by that name.
  static const bool kByDescriptor = ::access("/proc/self/fd", X_OK) == 0;
  if (kByDescriptor)
    return FindNoCase("/proc/self/fd/" + std::to_string(fd), name);
#endif
  return ReadNoCaseAt(fd, ".", UpperKey(name));
}

}  // namespace platform::posix
