// CProwl::RemoveDirectoryTree: deletes a directory with everything below it.
#include "CMyFileIO.h"
#include "CProwl.h"
#include "Platform.h"

namespace {

CString Joined(const CString& dir, const CString& name) {
  CString path(dir);
  path.AppendPath(name);
  return path;
}

}  // namespace

// Depth first: the subdirectories, then the files, then the directory
// itself, each deletion reported at level 5. A link (to a directory or to a
// file) is removed itself and never entered, so nothing outside the tree is
// touched.
bool CProwl::RemoveDirectoryTree(const CString& path) {
  if (path.IsEmpty()) return false;
  const std::string native = path.Str();
  if (!platform::IsDirectory(native)) return true;

  if (platform::RemoveDirectory(native)) {
    Message("Removing " + path + "\n", 5);
    return true;
  }
  // A link that could not be removed stays; its target is never emptied.
  if (platform::IsLink(native)) return false;

  CString list;
  CMyFileIO::GetSubdirectories(path, list);
  for (const CString& name : list.SplitFields(","))
    RemoveDirectoryTree(Joined(path, name));

  CMyFileIO::GetFiles(path, list);
  for (const CString& name : list.SplitFields(",")) {
    CString file = Joined(path, name);
    Message("Deleting " + file, 5);
    CMyFileIO::RemoveFile(file);
  }

  if (!platform::RemoveDirectory(native)) return false;
  Message("Removing " + path + "\n", 5);
  return true;
}
