// The POSIX backend's typed listings and open directories: types come from
// the listing itself, and an open directory reaches its children (their
// files too) by name relative to its descriptor, never following a link.
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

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

// Everything by name from the directory's own descriptor, never through a
// path: the directory may be renamed or its path taken by a link meanwhile,
// and the work still happens in it. No call follows a child that is a link.
class PosixDirectory final : public ReplacingPlace<BackendDirectory> {
 public:
  explicit PosixDirectory(int fd) : fd_(fd) {}
  ~PosixDirectory() override { ::close(fd_); }

  bool List(std::vector<Entry>& entries) override {
    // The listing reads through a descriptor of its own, so that this one
    // stays usable (and its position untouched) for the operations by name.
    int fd = ::openat(fd_, ".", kDirectoryFlags);
    if (fd < 0) return false;
    bool ok = ReadEntries(fd, entries);
    ::close(fd);
    return ok;
  }

  bool ListWithIdentity(std::vector<Entry>& entries,
                        std::string& identity) override {
    // The walk's one listing reads this descriptor itself, which spares the
    // open of another: the operations by name do not use its position, and
    // a later listing starts it over from the beginning.
    identity.clear();
    struct stat st;
    if (::fstat(fd_, &st) != 0) return false;
    if (read_ && ::lseek(fd_, 0, SEEK_SET) != 0) return false;
    read_ = true;
    if (!ReadEntries(fd_, entries)) return false;
    identity = IdentityOf(st);
    return true;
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

  bool FindChild(const std::string& name, Entry& entry) override {
    struct stat st;
    if (::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
      return false;
    entry.name = name;
    entry.link = S_ISLNK(st.st_mode);
    // A link counts as what it leads to, as in a listing; one that leads
    // nowhere as a file.
    if (entry.link)
      entry.type = ::fstatat(fd_, name.c_str(), &st, 0) == 0
                       ? TypeOfMode(st.st_mode)
                       : EntryType::kFile;
    else
      entry.type = TypeOfMode(st.st_mode);
    return true;
  }

  bool GetCreationTime(const std::string& name, int64_t& seconds) override {
    return CreationTimeAt(At{fd_, name.c_str()}, AT_SYMLINK_NOFOLLOW, seconds);
  }

  bool Exists(const std::string& name) override {
    struct stat st;
    return ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
  }

  std::string FindNoCase(const std::string& name) override {
    return FindNoCaseAt(fd_, name);
  }

  std::unique_ptr<BackendFile> OpenRead(const std::string& name) override {
    return OpenReadAt(At{fd_, name.c_str()}, O_NOFOLLOW);
  }

  std::unique_ptr<BackendFile> CreateReplacement(const std::string& name,
                                                 std::string& target,
                                                 std::string& temp) override {
    IgnoreFileSizeSignal();
    target = name;
    struct stat st;
    const bool present =
        ::fstatat(fd_, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0;
    freshTarget_ = present ? std::string() : target;
    // A link is replaced itself, with the bits of a new file; a file keeps
    // its bits.
    if (!present || S_ISLNK(st.st_mode))
      return CreateTemp(target, false, 0666, temp);
    if (!S_ISREG(st.st_mode) || IsReadOnlyMode(st)) return nullptr;
    return CreateTemp(target, true, st.st_mode & 07777, temp);
  }

  std::unique_ptr<BackendFile> CreateNew(const std::string& name,
                                         std::string& target,
                                         std::string& temp) override {
    IgnoreFileSizeSignal();
    target = name;
    // Made under its own name: one create, no link or rename. When the
    // name is taken after all, the file is made beside it and replaces it
    // as always.
    if (auto file = CreateInPlace(At{fd_, name.c_str()}, target, temp))
      return file;
    freshTarget_ = target;
    return CreateTemp(target, false, 0666, temp);
  }

 private:
  At Reach(const std::string& name) const override {
    return At{fd_, name.c_str()};
  }

  int fd_;
  bool read_ = false;  // the descriptor's position has moved
};

}  // namespace

bool ForEachName(int fd, NameVisitor visit, void* context) {
#ifdef __linux__
  // getdents64 straight into a buffer of the listing's own: a directory
  // stream would cost an fstat and an allocation for each listing.
  alignas(struct dirent64) char buffer[32768];
  for (;;) {
    const ssize_t n = ::getdents64(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) return true;
    for (ssize_t pos = 0; pos < n;) {
      const auto* e = reinterpret_cast<const struct dirent64*>(buffer + pos);
      pos += e->d_reclen;
      const char* name = e->d_name;
      if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
        continue;
      visit(context, name, e->d_type);
    }
  }
#else
  // The stream takes its own descriptor, so that the caller's stays open.
  const int own = ::dup(fd);
  if (own < 0) return false;
  DIR* d = ::fdopendir(own);
  if (!d) {
    ::close(own);
    return false;
  }
  for (;;) {
    errno = 0;
    struct dirent* e = ::readdir(d);
    if (!e) break;
    const char* name = e->d_name;
    if (name[0] == '.' && (name[1] == 0 || (name[1] == '.' && name[2] == 0)))
      continue;
    visit(context, name, e->d_type);
  }
  const bool ok = errno == 0;
  ::closedir(d);
  return ok;
#endif
}

// Types come from d_type; lstat only when the file system gives none, stat
// to see where a link leads.
bool ReadEntries(int dfd, std::vector<Entry>& entries) {
  entries.clear();
  return ForEachName(dfd, [&](const char* name, unsigned char type) {
    struct stat st;
    if (type == DT_UNKNOWN) {
      if (::fstatat(dfd, name, &st, AT_SYMLINK_NOFOLLOW) != 0) return;
      type = S_ISLNK(st.st_mode)   ? DT_LNK
             : S_ISDIR(st.st_mode) ? DT_DIR
             : S_ISREG(st.st_mode) ? DT_REG
                                   : DT_FIFO;
    }
    Entry entry;
    entry.name = name;
    switch (type) {
      case DT_REG: entry.type = EntryType::kFile; break;
      case DT_DIR: entry.type = EntryType::kDirectory; break;
      case DT_LNK:
        entry.link = true;
        // A link whose target is missing is deleted like a file.
        entry.type = ::fstatat(dfd, name, &st, 0) == 0
                         ? TypeOfMode(st.st_mode)
                         : EntryType::kFile;
        break;
      default: entry.type = EntryType::kSpecial; break;
    }
    entries.push_back(std::move(entry));
  });
}

std::string IdentityOf(const struct stat& st) {
  // "device:inode", made in place: one text per directory walked.
  char text[48];
  char* end = std::to_chars(text, text + 20,
                            static_cast<unsigned long long>(st.st_dev)).ptr;
  *end++ = ':';
  end = std::to_chars(end, text + sizeof text,
                      static_cast<unsigned long long>(st.st_ino)).ptr;
  return std::string(text, end);
}

namespace {

// The directory path (native) opened for listing, a link to a directory
// followed; -1 on failure. O_NONBLOCK: a FIFO in the directory's place must
// not make the open wait.
int OpenFollowing(const std::string& path) {
  const At at = Anchored(path);
  return ::openat(at.fd, at.path,
                  O_RDONLY | O_DIRECTORY | O_CLOEXEC | O_NONBLOCK);
}

}  // namespace

bool ListPath(const std::string& path, std::vector<Entry>& entries,
              std::string* identity) {
  const int fd = OpenFollowing(path);
  if (fd < 0) return false;
  bool ok = true;
  if (identity != nullptr) {
    struct stat st;
    ok = ::fstat(fd, &st) == 0;
    if (ok) *identity = IdentityOf(st);
  }
  if (ok) ok = ReadEntries(fd, entries);
  ::close(fd);
  if (!ok && identity != nullptr) identity->clear();
  return ok;
}

std::unique_ptr<BackendDirectory> OpenDirectoryAt(int dirfd,
                                                  const std::string& path) {
  int fd = ::openat(dirfd, path.c_str(), kDirectoryFlags);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixDirectory>(fd);
}

std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
    const std::string& path) {
  const int fd = OpenFollowing(path);
  if (fd < 0) return nullptr;
  return std::make_unique<PosixDirectory>(fd);
}

}  // namespace platform::posix
