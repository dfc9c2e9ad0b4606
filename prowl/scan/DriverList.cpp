#include "DriverList.h"

#include "CMyFileIO.h"

bool IsDriverName(const CString& piece) {
  if (piece.IsEmpty() || piece == "." || piece == "..") return false;
  return !piece.Contains("\\") && !piece.Contains("/") && !piece.Contains(":");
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
