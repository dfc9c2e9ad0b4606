// The driver listing: which subdirectories of a driver root are drivers.
//
// Directory names travel as comma-separated lists, so one directory name
// can come out of a list as several pieces. A piece is a driver only when
// it names one entry directly inside the root; any other piece (from names
// such as "..,x", ",x" or "a,,b") would stand for another path, or for the
// root itself, and is passed over without a message.
#pragma once

#include <string_view>
#include <vector>

#include "CString.h"

// True if piece names a driver directory: it is not empty, not "." or
// "..", and holds none of "\\", "/" and the drive mark ":".
bool IsDriverName(const CString& piece);
bool IsDriverName(std::string_view piece);
inline bool IsDriverName(const char* piece) {
  return piece != nullptr && IsDriverName(std::string_view(piece));
}

// The drivers of a root, sorted ascending in byte order.
struct DriverListing {
  // The driver names in order.
  std::vector<CString> names;
  // The same names as a comma-separated list: the sorted subdirectory list
  // itself when every piece of it is a driver.
  CString list;
};

// Lists the subdirectories of root (none when it cannot be listed), sorts
// them and keeps the pieces that name drivers.
DriverListing ListDrivers(const CString& root);
