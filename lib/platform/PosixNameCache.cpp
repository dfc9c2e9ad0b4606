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
#include <cstring>
#include <functional>
#include <unordered_map>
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

// The first entry of directory dirfd/path, in enumeration order, whose name
// equals name ignoring ASCII case, read from the directory itself; "" when
// none. Names equal ignoring case differ only in their original bytes, so
// the first of them is the smallest by bytes.
std::string ReadNoCaseAt(int dirfd, const char* path,
                         const std::string& upper) {
  const int fd =
      ::openat(dirfd, path, O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return "";
  std::string best;
  ForEachName(fd, [&](const char* name, unsigned char) {
    if (std::strlen(name) != upper.size()) return;
    std::string n(name);
    if (UpperKey(n) != upper) return;
    if (best.empty() || n < best) best = std::move(n);
  });
  ::close(fd);
  return best;
}

using NameMatch = Backend::NameMatch;

// Opens directory key for reading its names, from the anchor when it lies
// below it.
int OpenNames(const std::string& key) {
  const At at = Anchored(key);
  return ::openat(at.fd, at.path,
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

// What directory key, read itself, shows of name (upper: its upper-case
// form): whether an entry has exactly that name, and the first entry, in
// enumeration order, whose name equals it ignoring ASCII case ("" when
// none; listed false when the directory cannot be read). Names equal
// ignoring case differ only in their original bytes, so the first of them
// is the smallest by bytes.
NameMatch ReadMatch(const std::string& key, const std::string& name,
                    const std::string& upper) {
  NameMatch m;
  const int fd = OpenNames(key);
  if (fd < 0) return m;
  std::string& best = m.match;
  m.listed = ForEachName(fd, [&](const char* entry, unsigned char) {
    if (std::strlen(entry) != upper.size()) return;
    std::string n(entry);
    if (UpperKey(n) != upper) return;
    if (n == name) m.exact = true;
    if (best.empty() || n < best) best = std::move(n);
  });
  ::close(fd);
  return m;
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
  NameMatch Find(const std::string& key, const std::string& name,
                 const std::string& upper) {
    if (!Ready()) return ReadMatch(key, name, upper);
    // A directory is watched from its second lookup on: many are looked
    // into once only (a scan's one new file in each driver directory), and
    // for those a plain read costs less than a watch, its events and its
    // removal.
    if (FirstLook(key)) return ReadMatch(key, name, upper);
    // Events only matter to a cached directory.
    if (!dirs_.empty()) Drain();
    int wd = ::inotify_add_watch(fd_, key.c_str(), kWatchMask);
    if (wd < 0 && (errno == ENOSPC || errno == ENOMEM) && !dirs_.empty()) {
      Evict();  // the user's watch limit: give back ours and try once more
      wd = ::inotify_add_watch(fd_, key.c_str(), kWatchMask);
    }
    if (wd < 0)
      return errno == ENOTDIR ? NameMatch() : ReadMatch(key, name, upper);
    auto it = dirs_.find(wd);
    if (it == dirs_.end()) {
      if (dirs_.size() >= kMaxCachedDirs) Evict(wd);
      // The watch exists before the directory is read, so a change made
      // while reading arrives as an event and is applied on the next use.
      const int dir = OpenNames(key);
      if (dir < 0) {
        ::inotify_rm_watch(fd_, wd);
        return NameMatch();
      }
      Names& names = dirs_[wd];
      ForEachName(dir, [&names](const char* name, unsigned char) {
        Add(names, name);
      });
      ::close(dir);
      it = dirs_.find(wd);
    }
    NameMatch m;
    m.listed = true;
    auto found = it->second.find(upper);
    if (found == it->second.end() || found->second.empty()) return m;
    const std::vector<std::string>& same = found->second;
    m.exact = std::find(same.begin(), same.end(), name) != same.end();
    m.match = *std::min_element(same.begin(), same.end());
    return m;
  }

 private:
  // Upper-cased name -> every entry name with that upper-cased form.
  using Names = std::unordered_map<std::string, std::vector<std::string>>;

  static constexpr uint32_t kWatchMask = IN_CREATE | IN_DELETE |
                                         IN_MOVED_FROM | IN_MOVED_TO |
                                         IN_DELETE_SELF | IN_MOVE_SELF |
                                         IN_ONLYDIR;
  static constexpr size_t kMaxCachedDirs = 256;
  static constexpr size_t kLookedSlots = 4096;

  // Opens the inotify instance on first use. A forked child must not read
  // the instance it shares with its parent (it would take the parent's
  // events), so it starts over with one of its own.
  bool Ready() {
    if (fd_ >= 0 && pid_ == ProcessId()) return true;
    if (fd_ >= 0) ::close(fd_);
    dirs_.clear();
    pid_ = ProcessId();
    fd_ = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (fd_ < 0) return false;
    looked_.assign(kLookedSlots, 0);
    return true;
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
  // True unless directory key was looked into lately. The directories
  // looked into are remembered by the hash of their path, one in each of
  // kLookedSlots slots, a later one taking the slot of an earlier: a
  // directory whose slot was taken in between is only read once more
  // without a watch, and one that shares the hash of another is watched
  // from its first lookup.
  bool FirstLook(const std::string& key) {
    const size_t hash = std::hash<std::string>()(key) | 1;  // 0: empty slot
    size_t& slot = looked_[hash % kLookedSlots];
    if (slot == hash) return false;
    slot = hash;
    return true;
  }
  std::vector<size_t> looked_;  // kLookedSlots slots, made by Ready
};

#endif  // __linux__

}  // namespace

NameMatch MatchName(const std::string& dir, const std::string& name) {
  std::string key = dir.empty() ? "." : dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  const std::string upper = UpperKey(name);
#ifdef __linux__
  // Never destroyed: a path may still be resolved while other statics are.
  static NameCache& cache = *new NameCache;
  return cache.Find(key, name, upper);
#else
  return ReadMatch(key, name, upper);
#endif
}

std::string FindNoCase(const std::string& dir, const std::string& name) {
  return MatchName(dir, name).match;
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
