// The POSIX backend's typed listings and open directories: types come from
// the listing itself, and an open directory reaches its children by name
// relative to its descriptor, never following a link.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <memory>

#include "Core.h"
#include "PosixInternal.h"

namespace platform {

using posix::Exists;
using posix::IsReadOnlyMode;
using posix::Resolve;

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


}  // namespace platform
