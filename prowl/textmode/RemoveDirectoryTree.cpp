// CProwl::RemoveDirectoryTree: deletes a directory with everything below it.
#include <string>
#include <vector>

#include "CProwl.h"
#include "Platform.h"

namespace {

CString Joined(const CString& dir, const std::string& name) {
  CString path(dir);
  path.AppendPath(CString(std::string_view(name)));
  return path;
}

}  // namespace

// Every entry is removed by its own name inside the directory that was
// opened and checked, never through a path read again: a name holding
// commas, "..", or (POSIX) a backslash is that entry itself, and a
// directory that is a link, or became one after the listing, is never
// entered; the link itself is removed.
void CProwl::RemoveDirectoryContents(platform::Directory& directory,
                                     const CString& path) {
  std::vector<platform::Entry> entries;
  if (!directory.List(entries)) return;

  // Depth first: the subdirectories, in listing order, each reported once
  // it is gone.
  for (const platform::Entry& entry : entries) {
    if (entry.type != platform::EntryType::kDirectory) continue;
    const CString child = Joined(path, entry.name);
    bool removed = false;
    if (entry.link) {
      removed = directory.DeleteChild(entry.name);
    } else if (directory.RemoveChild(entry.name)) {
      removed = true;
    } else if (std::unique_ptr<platform::Directory> sub =
                   directory.OpenChild(entry.name)) {
      RemoveDirectoryContents(*sub, child);
      sub.reset();
      removed = directory.RemoveChild(entry.name);
    } else {
      // Swapped for a link (or a file) since the listing: only the entry
      // itself goes.
      removed = directory.DeleteChild(entry.name);
    }
    if (removed) Message("Removing " + child + "\n", 5);
  }
  // Then the files: plain files, links to files and special files alike.
  for (const platform::Entry& entry : entries) {
    if (entry.type == platform::EntryType::kDirectory) continue;
    Message("Deleting " + Joined(path, entry.name), 5);
    directory.DeleteChild(entry.name);
  }
}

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

  std::unique_ptr<platform::Directory> directory =
      platform::Directory::Open(native);
  if (!directory) return false;
  RemoveDirectoryContents(*directory, path);
  directory.reset();

  if (!platform::RemoveDirectory(native)) return false;
  Message("Removing " + path + "\n", 5);
  return true;
}
