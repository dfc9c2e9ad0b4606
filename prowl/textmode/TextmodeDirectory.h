// TextmodeDirectory: the textmode directory of the running build, held
// open, and what the build knows of the names in it.
//
// Once the build has made the directory it works in it only through the
// open directory (see platform::Directory): every file of the set is
// created, replaced, read and deleted by its name there, so that a path
// swapped meanwhile for a link to somewhere else leads no write there.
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

#include <memory>
#include <string>
#include <unordered_set>

#include "CString.h"
#include "Platform.h"

class TextmodeDirectory {
 public:
  // Opens the directory at path, which the build has just (re)made; made:
  // the build made it itself, so it holds nothing. A directory that does
  // not open (or is a link) leaves every operation of Files() failing.
  void Open(const CString& path, bool made);
  // The open directory, through which every file of the set is reached.
  platform::Directory& Files() { return *files_; }

  // The build has just made the directory: it holds nothing.
  void MadeEmpty();
  // A write of name is about to begin: from now on name may exist.
  void Add(const CString& name);
  // The file name, written by the build, was deleted again: nothing of
  // that name is there (as far as the build's knowledge goes).
  void Removed(const CString& name);
  // True when nothing of that name, in any letter case, can be in the
  // directory: it was made empty and no write of the name began since.
  bool IsKnownMissing(const CString& name) const;

 private:
  std::unique_ptr<platform::Directory> files_ = platform::Directory::Closed();
  bool empty_ = false;
  std::unordered_set<std::string> names_;  // upper case
};
