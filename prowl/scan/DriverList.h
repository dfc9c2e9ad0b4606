// The driver listing: which subdirectories of a driver root are drivers.
//
// Directory names travel as comma-separated lists, so one directory name
// can come out of a list as several pieces. A piece is a driver only when
// it names one entry directly inside the root; any other piece (from names
// such as "..,x", ",x" or "a,,b") would stand for another path, or for the
// root itself, and is passed over without a message.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CString.h"
#include "Platform.h"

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

// The pieces of the field list of the entries of one kind (directories or
// everything else), in order: what joining their names by commas into list
// (as CString::AppendField does) and cutting it again with
// CString::SplitFields gives, the blanks that begin and end the whole list
// dropped. The pieces are views into the names or into list, which is left
// empty when no name needs it.
void ListPieces(const std::vector<platform::Entry>& entries, bool directories,
                std::string& list, std::vector<std::string_view>& pieces);
// The field list itself, as CString::AppendField makes it.
void JoinNames(const std::vector<platform::Entry>& entries, bool directories,
               std::string& list);
// Sorts pieces as CString::SortFields sorts a list of them, where that is
// the plain byte order: every piece neither empty nor begun or ended by a
// blank, no two equal ignoring case. False (pieces in some order) else.
bool SortPlainPieces(std::vector<std::string_view>& pieces);

// Lists the subdirectories of root (none when it cannot be listed), sorts
// them and keeps the pieces that name drivers.
DriverListing ListDrivers(const CString& root);
