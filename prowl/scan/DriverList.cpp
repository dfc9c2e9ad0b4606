#include "DriverList.h"

#include "CMyFileIO.h"

bool IsDriverName(const CString& piece) { return IsDriverName(piece.View()); }

bool IsDriverName(std::string_view piece) {
  if (piece.empty() || piece == "." || piece == "..") return false;
  return piece.find_first_of("\\/:") == std::string_view::npos;
}

DriverListing ListDrivers(const CString& root) {
  DriverListing listing;
  CString sorted;
  CMyFileIO::GetSubdirectories(root, sorted);
  sorted.SortFields(",");
  bool all = true;
  for (CString& piece : sorted.SplitFields(",")) {
    if (IsDriverName(piece))
      listing.names.push_back(std::move(piece));
    else
      all = false;
  }
  if (all) {
    listing.list = sorted;
  } else {
    for (const CString& name : listing.names)
      listing.list.AppendField(name, ",");
  }
  return listing;
}
