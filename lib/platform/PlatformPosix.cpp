// The POSIX backend of the platform layer.
//
// Paths arrive in Windows form. Each one is turned into a native path ("\\"
// becomes "/") and resolved the way Windows would: a component that does not
// exist with the exact case is looked up in its directory ignoring ASCII
// case. Directory listings come in a fixed NTFS-like order, files opened in
// text mode translate line ends like the Windows C runtime, and a file
// without its owner write bit is read-only.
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

#include "Core.h"
#include "PosixInternal.h"

namespace platform {

namespace posix {

bool Exists(const std::string& native) {
  struct stat st;
  return ::lstat(native.c_str(), &st) == 0;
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

bool IsReadOnlyMode(const struct stat& st) {
  return S_ISREG(st.st_mode) && (st.st_mode & S_IWUSR) == 0;
}

}  // namespace posix

namespace {

using core::kMaxPath;
using posix::IsReadOnlyMode;
using posix::Resolve;
using posix::UpperKey;

std::string ToWindows(std::string native) {
  std::replace(native.begin(), native.end(), '/', '\\');
  return native;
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
