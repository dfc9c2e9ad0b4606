// Shared by the files of the POSIX backend: the resolution of Windows-form
// paths and the read-only rule.
#pragma once

#include <sys/stat.h>

#include <string>
#include <string_view>

namespace platform::posix {

std::string UpperKey(const std::string& s);

// True if anything (a dangling link included) exists at native.
bool Exists(const std::string& native);

// The entry of directory dir (native, "" for the current directory) whose
// name equals name ignoring ASCII case and comes first in enumeration
// order; "" when there is none. Kept exact by the name cache.
std::string FindNoCase(const std::string& dir, std::string_view name);

// The native form of a Windows-form path, with every component that does
// not exist in the exact case replaced by the entry that matches it
// ignoring case.
std::string Resolve(const std::string& path);

// A regular file without its owner write bit counts as read-only.
bool IsReadOnlyMode(const struct stat& st);

}  // namespace platform::posix
