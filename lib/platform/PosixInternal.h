// Shared by the files of the POSIX backend.
#pragma once

#include <dirent.h>
#include <sys/stat.h>
#include <sys/types.h>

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

}  // namespace platform::posix
