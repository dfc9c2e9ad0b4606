// The POSIX backend's typed listings and open directories: types come from
// the listing itself, and an open directory reaches its children by name
// relative to its descriptor, never following a link.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "PosixInternal.h"

namespace platform::posix {

namespace {

EntryType TypeOfMode(mode_t mode) {
  if (S_ISDIR(mode)) return EntryType::kDirectory;
  if (S_ISREG(mode)) return EntryType::kFile;
  return EntryType::kSpecial;
}

constexpr int kDirectoryFlags =
    O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK;

class PosixDirectory final : public BackendDirectory {
 public:
  explicit PosixDirectory(int fd) : fd_(fd) {}
  ~PosixDirectory() override { ::close(fd_); }

  bool List(std::vector<Entry>& entries) override {
    // The listing reads through a descriptor of its own, so that this one
    // stays usable (and its position untouched) for the operations by name.
    int fd = ::openat(fd_, ".", kDirectoryFlags);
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

  std::unique_ptr<BackendDirectory> OpenChild(const std::string& name) override {
    return OpenDirectoryAt(fd_, name);
  }

  bool DeleteChild(const std::string& name) override {
    struct stat st;
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 ||
        S_ISDIR(st.st_mode) || IsReadOnlyMode(st))
      return false;
    return ::unlinkat(fd_, name.c_str(), 0) == 0;
  }

  bool RemoveChild(const std::string& name) override {
    return ::unlinkat(fd_, name.c_str(), AT_REMOVEDIR) == 0;
  }

 private:
  int fd_;
};

}  // namespace

// Types come from d_type; lstat only when the file system gives none, stat
// to see where a link leads.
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
      type = S_ISLNK(st.st_mode)   ? DT_LNK
             : S_ISDIR(st.st_mode) ? DT_DIR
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
  return errno == 0;
}

std::unique_ptr<BackendDirectory> OpenDirectoryAt(int dirfd,
                                                  const std::string& path) {
  int fd = ::openat(dirfd, path.c_str(), kDirectoryFlags);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixDirectory>(fd);
}

}  // namespace platform::posix
