// TextmodeDirectory: what the running build knows of the names in its
// textmode directory.
//
// The build makes the directory afresh before its first driver and is then
// the only writer in it. While that holds, a name the build never began to
// write names nothing there, and the copy of a driver file under that name
// need not look for an older copy first. Only names that every file system
// compares the same way are known: printable ASCII without blanks and "~",
// not ending in "."; any other name (a blank, a "~" of a short name, a
// letter beyond ASCII) is always looked up on the disk, and the write of
// one ends the knowledge (Windows may take it for a known name).
#pragma once

#include <string>
#include <unordered_set>

#include "CString.h"

class TextmodeDirectory {
 public:
  // The build has just made the directory: it holds nothing.
  void MadeEmpty();
  // A write of name is about to begin: from now on name may exist.
  void Add(const CString& name);
  // True when nothing of that name, in any letter case, can be in the
  // directory: it was made empty and no write of the name began since.
  bool IsKnownMissing(const CString& name) const;

 private:
  bool empty_ = false;
  std::unordered_set<std::string> names_;  // upper case
};
