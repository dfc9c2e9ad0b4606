// The POSIX backend of the platform layer.
//
// Paths arrive in Windows form. Each one is turned into a native path ("\\"
// becomes "/") and resolved the way Windows would: a component that does not
// exist with the exact case is looked up in its directory ignoring ASCII
// case. Directory listings come in a fixed NTFS-like order, files opened in
// text mode translate line ends like the Windows C runtime, and a file
// without its owner write bit is read-only.
#include "Platform.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <unordered_map>

namespace platform {

namespace {

constexpr size_t kMaxPath = 260;
constexpr size_t kBufferSize = 1 << 16;

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

std::string UpperKey(const std::string& s) {
  std::string k = s;
  for (char& c : k) c = UpperAscii(c);
  return k;
}

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
}

// Lookups ignoring case read whole directories. A program that creates
// many files in one directory (a copy into a fresh directory) would read it
// once per file, so the first entry of each upper-cased name is cached per
// directory. An entry is used only while the directory's identity and its
// change times are those seen when it was filled; changes this backend
// makes itself are applied to the entry (NoteAdded, NoteRemoved), so a
// directory that only this program changes is read once.
struct DirNames {
  dev_t dev = 0;
  ino_t ino = 0;
  struct timespec mtime = {};
  struct timespec ctime = {};
  std::unordered_map<std::string, std::string> first;  // upper -> name
};

std::unordered_map<std::string, DirNames>& DirCache() {
  static std::unordered_map<std::string, DirNames> cache;
  return cache;
}

constexpr size_t kMaxCachedDirs = 256;

bool SameTime(const struct timespec& a, const struct timespec& b) {
  return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool Matches(const DirNames& d, const struct stat& st) {
  return d.dev == st.st_dev && d.ino == st.st_ino &&
         SameTime(d.mtime, st.st_mtim) && SameTime(d.ctime, st.st_ctim);
}

void Stamp(DirNames& d, const struct stat& st) {
  d.dev = st.st_dev;
  d.ino = st.st_ino;
  d.mtime = st.st_mtim;
  d.ctime = st.st_ctim;
}

std::string DirKey(const std::string& dir) {
  std::string key = dir.empty() ? "." : dir;
  while (key.size() > 1 && key.back() == '/') key.pop_back();
  return key;
}

// Splits a native path into its directory key and its last component.
bool SplitLast(const std::string& native, std::string& dir, std::string& name) {
  std::string path = native;
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) {
    dir = ".";
    name = path;
  } else {
    dir = slash == 0 ? "/" : path.substr(0, slash);
    name = path.substr(slash + 1);
  }
  return !name.empty() && name != "." && name != "..";
}

// The entry of directory dir (native, "" for the current directory) whose
// name equals name ignoring ASCII case and comes first in enumeration
// order; "" when there is none. Names equal ignoring case differ only in
// their original bytes, so the first of them is the smallest by bytes.
std::string FindNoCase(const std::string& dir, std::string_view name) {
  const std::string key = DirKey(dir);
  struct stat st;
  if (::stat(key.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return "";
  auto& cache = DirCache();
  auto it = cache.find(key);
  if (it == cache.end() || !Matches(it->second, st)) {
    DIR* d = ::opendir(key.c_str());
    if (!d) return "";
    if (cache.size() >= kMaxCachedDirs) cache.clear();
    DirNames& names = cache[key];
    names.first.clear();
    Stamp(names, st);  // the times before reading: a change while reading
                       // makes the next lookup read again
    while (struct dirent* e = ::readdir(d)) {
      std::string n(e->d_name);
      if (n == "." || n == "..") continue;
      auto [slot, added] = names.first.try_emplace(UpperKey(n), n);
      if (!added && n < slot->second) slot->second = n;
    }
    ::closedir(d);
    it = cache.find(key);
  }
  auto found = it->second.first.find(UpperKey(std::string(name)));
  return found == it->second.first.end() ? "" : found->second;
}

// Records that this backend created native (a file or directory).
void NoteAdded(const std::string& native) {
  std::string dir, name;
  if (!SplitLast(native, dir, name)) return;
  auto& cache = DirCache();
  auto it = cache.find(dir);
  if (it == cache.end()) return;
  struct stat st;
  if (::stat(dir.c_str(), &st) != 0) {
    cache.erase(it);
    return;
  }
  auto [slot, added] = it->second.first.try_emplace(UpperKey(name), name);
  if (!added && name < slot->second) slot->second = name;
  Stamp(it->second, st);
}

// Records that this backend removed native; the directory is read again
// at its next lookup, as another entry may match the name ignoring case.
void NoteRemoved(const std::string& native) {
  std::string dir, name;
  if (SplitLast(native, dir, name)) DirCache().erase(dir);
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
  if (::unlink(native.c_str()) != 0) return false;
  NoteRemoved(native);
  return true;
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  std::string native = Resolve(path);
  if (::mkdir(native.c_str(), 0777) != 0) return false;
  NoteAdded(native);
  return true;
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
  NoteRemoved(native);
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

struct File::Impl {
  int fd = -1;
  bool writing = false;
  bool text = false;
  bool failed = false;  // a write failed: Close must not commit
  bool ended = false;   // reading met the end, an error or a Ctrl-Z
  std::string target;   // native target of a write
  std::string temp;     // native temporary file of a write
  std::vector<char> buf;
  size_t pos = 0;
  size_t end = 0;

  ~Impl() {
    if (fd >= 0) ::close(fd);
    if (writing && !temp.empty()) ::unlink(temp.c_str());
  }

  bool Fill() {
    if (ended) return false;
    for (;;) {
      ssize_t n = ::read(fd, buf.data(), buf.size());
      if (n > 0) {
        pos = 0;
        end = size_t(n);
        return true;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) failed = true;
      ended = true;
      return false;
    }
  }

  bool Flush() {
    if (failed) return false;
    if (end > 0 && !WriteAll(fd, buf.data(), end)) failed = true;
    end = 0;
    return !failed;
  }

  void Put(const char* data, size_t size) {
    while (size > 0 && !failed) {
      if (end == buf.size() && !Flush()) return;
      size_t n = std::min(size, buf.size() - end);
      std::memcpy(buf.data() + end, data, n);
      end += n;
      data += n;
      size -= n;
    }
  }
};

namespace {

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
    if (S_ISDIR(st.st_mode) || IsReadOnlyMode(st)) return nullptr;
    mode = st.st_mode & 07777;
    keepMode = true;
  }
  if (target.empty() || target.back() == '/') return nullptr;

  auto impl = std::make_unique<File::Impl>();
  impl->writing = true;
  impl->target = target;
  for (int attempt = 0; attempt < 100; ++attempt) {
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
  int fd = ::open(native.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return nullptr;
  struct stat st;
  if (::fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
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
  impl->text = text;
  impl->buf.resize(kBufferSize);
  return std::make_unique<File>(std::move(impl));
}

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

File::~File() = default;

int File::ReadChar() {
  Impl& f = *impl_;
  if (f.writing) return -1;
  if (f.pos == f.end && !f.Fill()) return -1;
  unsigned char c = static_cast<unsigned char>(f.buf[f.pos++]);
  if (!f.text) return c;
  if (c == 0x1A) {
    f.ended = true;
    f.pos = f.end = 0;
    return -1;
  }
  if (c == '\r') {
    if (f.pos == f.end && !f.Fill()) return '\r';
    if (f.buf[f.pos] == '\n') {
      ++f.pos;
      return '\n';
    }
  }
  return c;
}

bool File::Write(std::string_view data) {
  Impl& f = *impl_;
  if (!f.writing || f.fd < 0) return false;
  if (f.failed) return false;
  if (!f.text) {
    f.Put(data.data(), data.size());
    return !f.failed;
  }
  size_t pos = 0;
  while (pos < data.size()) {
    size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) {
      f.Put(data.data() + pos, data.size() - pos);
      break;
    }
    f.Put(data.data() + pos, lf - pos);
    f.Put("\r\n", 2);
    pos = lf + 1;
  }
  return !f.failed;
}

bool File::Close() {
  Impl& f = *impl_;
  if (f.fd < 0) return false;
  if (!f.writing) {
    bool ok = ::close(f.fd) == 0;
    f.fd = -1;
    return ok;
  }
  bool ok = f.Flush();
  if (::close(f.fd) != 0) ok = false;
  f.fd = -1;
  if (ok && ::rename(f.temp.c_str(), f.target.c_str()) != 0) ok = false;
  if (ok) {
    f.temp.clear();
    NoteAdded(f.target);
  } else {
    ::unlink(f.temp.c_str());
    f.temp.clear();
    f.failed = true;
  }
  return ok;
}

bool File::Failed() const { return impl_->failed; }

}  // namespace platform
