// Shared by the files of the POSIX backend.
#pragma once

#include <dirent.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "Backend.h"

namespace platform::posix {

std::string UpperKey(const std::string& s);

// The name cache's lookup: see Backend::FindNoCase.
std::string FindNoCase(const std::string& dir, const std::string& name);

// A regular file without its owner write bit counts as read-only.
bool IsReadOnlyMode(const struct stat& st);

// The typed entries of the open directory stream d, in any order.
bool ReadEntries(DIR* d, std::vector<Entry>& entries);

// The directory path (relative to the open directory dirfd, or AT_FDCWD),
// opened without following a final link; null if it is no real directory.
std::unique_ptr<BackendDirectory> OpenDirectoryAt(int dirfd,
                                                  const std::string& path);

}  // namespace platform::posix
