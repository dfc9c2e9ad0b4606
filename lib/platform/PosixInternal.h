// Shared by the files of the POSIX backend.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "Backend.h"

namespace platform::posix {

std::string UpperKey(const std::string& s);

// The id of this process, without a system call each time: kept from the
// first call and renewed in a child made by fork.
pid_t ProcessId();

// A path as the *at calls take it: below the anchor directory, the rest
// of it from the anchor's descriptor; else the path itself from AT_FDCWD.
// path must outlive the result.
struct At {
  int fd;
  const char* path;
};
At Anchored(const std::string& path);
// Holds directory (an absolute native path) open as the anchor; "" or a
// directory that cannot be opened leaves no anchor.
void SetAnchor(const std::string& directory);

// The name cache's lookups: see Backend::FindNoCase and
// Backend::MatchName (listed false when dir cannot be read; exact then
// tells nothing).
std::string FindNoCase(const std::string& dir, const std::string& name);
Backend::NameMatch MatchName(const std::string& dir, const std::string& name);

// A regular file without its owner write bit counts as read-only.
bool IsReadOnlyMode(const struct stat& st);

// Calls visit(context, name, d_type) for every entry of the open directory
// fd but "." and "..", in any order, reading from the descriptor's position;
// false on a read error.
using NameVisitor = void (*)(void* context, const char* name,
                             unsigned char type);
bool ForEachName(int fd, NameVisitor visit, void* context);

// The same with any callable visit(name, type), called directly (no
// std::function: a listing calls it once per entry).
template <typename Visit>
bool ForEachName(int fd, Visit&& visit) {
  using V = std::remove_reference_t<Visit>;
  return ForEachName(
      fd,
      [](void* context, const char* name, unsigned char type) {
        (*static_cast<V*>(context))(name, type);
      },
      static_cast<void*>(&visit));
}

// The typed entries of the open directory fd, in any order.
bool ReadEntries(int fd, std::vector<Entry>& entries);

// The DirectoryIdentity text of what st describes.
std::string IdentityOf(const struct stat& st);

// The typed entries of directory path (native), in any order; with identity
// given, also the identity of the directory listed, from the fstat of the
// listing's own descriptor ("" when the listing fails).
bool ListPath(const std::string& path, std::vector<Entry>& entries,
              std::string* identity);

// The directory path (relative to the open directory dirfd, or AT_FDCWD),
// opened without following a final link; null if it is no real directory.
std::unique_ptr<BackendDirectory> OpenDirectoryAt(int dirfd,
                                                  const std::string& path);

// The directory path (native), opened following a link to a directory.
std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
    const std::string& path);

// The run lock file name of the user's lock directory, opened (see
// Backend::OpenLock); and a wait of about milliseconds.
std::unique_ptr<BackendLock> OpenLock(const std::string& name);
void Pause(long milliseconds);

// FindNoCase for the open directory fd.
std::string FindNoCaseAt(int fd, const std::string& name);

// --- Files -------------------------------------------------------------------

// A write beyond a file-size limit must fail with an error, not end the
// process and leave a temporary file behind.
void IgnoreFileSizeSignal();

// A name next to target that no real file uses; the directory stays the
// same so that the final rename never crosses file systems.
std::string TempNameFor(const std::string& target);

// The regular file at.path opened for reading, with more open flags
// (O_NOFOLLOW); null for anything else. With absent, it also tells whether
// the failed open showed that nothing is there (as OpenReadOrAbsent).
std::unique_ptr<BackendFile> OpenReadAt(At at, int flags = 0,
                                        bool* absent = nullptr);

// The creation time of at.path (birth time, else modification time);
// flags as fstatat takes them.
bool CreationTimeAt(At at, int flags, int64_t& seconds);

// An open file of the POSIX backend.
class PosixFile final : public BackendFile {
 public:
  // nonblocking: the descriptor was opened with O_NONBLOCK (so that opening
  // a FIFO could not wait); the flag is cleared before the first read, so a
  // file only opened to see that it is there costs no more calls.
  //
  // size: the size of the regular file being read, from its fstat. A read
  // that returns fewer bytes than asked for has met the end of a regular
  // file; when that end is where the fstat put it, the next read would only
  // return 0, and is answered without asking the OS again. (A file of no
  // known size has size 0: only a read of nothing ends it, as it would.)
  PosixFile(int fd, size_t size, bool nonblocking)
      : fd_(fd), size_(size), nonblocking_(nonblocking) {}
  explicit PosixFile(int fd) : fd_(fd) {}
  // Takes over fd, for an object made before the file it stands for.
  void Adopt(int fd) { fd_ = fd; }
  size_t SizeHint() const override { return size_; }
  ~PosixFile() override;

  long Read(char* data, size_t size) override;
  bool Write(const char* data, size_t size) override;
  bool Close() override;

  // Makes Close hand the descriptor to slot instead of closing it.
  void HandOverTo(int* slot) { handOver_ = slot; }

 private:
  int fd_;
  size_t size_ = 0;
  bool nonblocking_ = false;
  bool atEnd_ = false;
  size_t read_ = 0;  // bytes read so far
  int* handOver_ = nullptr;
};

// The safe replacement over the names of one place of files: the backend's
// paths (reached below the anchor from its descriptor) or the children of
// an open directory (reached from the directory's descriptor). The
// temporary file is made beside its target and renamed over it; none of
// these calls follows a link in the last component.
class Replacement {
 public:
  virtual ~Replacement() = default;

 protected:
  // A name of the place as the *at calls take it; name must outlive it.
  virtual At Reach(const std::string& name) const = 0;

  // A new temporary file beside target, with the permission bits mode when
  // keepMode; null on failure, with nothing left behind.
  std::unique_ptr<BackendFile> CreateTemp(const std::string& target,
                                          bool keepMode, mode_t mode,
                                          std::string& temp);
  // A file without a name in the directory dir, for target, which the
  // commit links under target: one change of the directory instead of a
  // create and a rename. Null where the system cannot (then CreateTemp).
  std::unique_ptr<BackendFile> CreateUnnamed(At dir, const std::string& target,
                                             std::string& temp);
  // A new file made under target itself, which must be free (O_EXCL): no
  // temporary name and nothing to do at the commit. temp becomes target, so
  // that a failed write, a discard or the way out deletes the unfinished
  // file as it would a temporary one; the termination signals wait until
  // the file is committed or discarded, so that an interrupted run leaves
  // no unfinished file under the target's name. Null, with errno, when the
  // name is taken or the create fails.
  std::unique_ptr<BackendFile> CreateInPlace(At at, const std::string& target,
                                             std::string& temp);
  // The commits of BackendFiles (Replace, Swap, RemoveTemp).
  bool Commit(const std::string& temp, const std::string& target);
  bool CommitBySwap(const std::string& temp, const std::string& target);
  void Discard(const std::string& temp);

  // The target of the latest replacement begun where nothing was; "" if
  // something was there.
  std::string freshTarget_;

 private:
  bool LinkUnnamed(const std::string& target);
  // Ends the wait of the termination signals begun by CreateInPlace.
  void EndInPlace();

  // The descriptor of a file without a name whose commit is next; -1 when
  // none.
  int unnamed_ = -1;
  // The target of the file CreateInPlace made that is neither committed
  // nor discarded; "" when none.
  std::string inPlace_;
};

// A place of files (Base: Backend or BackendDirectory) whose commits are
// those of Replacement.
template <typename Base>
class ReplacingPlace : public Base, protected Replacement {
 public:
  bool Replace(const std::string& temp, const std::string& target) override {
    return Commit(temp, target);
  }
  bool Swap(const std::string& temp, const std::string& target) override {
    return CommitBySwap(temp, target);
  }
  void RemoveTemp(const std::string& temp) override { Discard(temp); }
};

}  // namespace platform::posix
