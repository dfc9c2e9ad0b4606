// TextmodeBuild::RemoveDirectoryTree: deletes a directory with everything below
// it.
#include <memory>
#include <string>
#include <vector>

#include "PathChecks.h"
#include "Platform.h"
#include "TextmodeBuild.h"

namespace {

// How many directories below the top one a removal holds open at once. A
// tree of any depth is removed within it, so the process keeps its other
// descriptors; a deeper level whose directory was closed is opened again
// by its names from the deepest one still open.
constexpr size_t kOpenDirectories = 32;

// One level of the removal's work list: a directory being emptied.
struct RemovalLevel {
  // Its name in the level above ("" for the top), the length of its path
  // (the path of every level begins with the path of the level above), and
  // its directory while open (the top one is the caller's, always open).
  std::string name;
  size_t pathLength = 0;
  std::unique_ptr<platform::Directory> open;
  std::vector<platform::Entry> entries;
  // The next entry the subdirectory pass looks at; entered: the walk is
  // inside the subdirectory entries[next].
  size_t next = 0;
  bool entered = false;
};

}  // namespace

// Every entry is removed by its own name inside the directory that was
// opened and checked, never through a path read again: a name holding
// commas, "..", or (POSIX) a backslash is that entry itself, and a
// directory that is a link, or became one after the listing, is never
// entered; the link itself is removed.
//
// The walk keeps its levels in a list of its own, not on the C++ stack, and
// at most kOpenDirectories of them open. A level that was closed is opened
// again by its names, each through OpenChild from the level above, which
// again checks that it is a real directory: a directory swapped meanwhile
// is never left for what a link names. A level that cannot be opened again
// (descriptors ran out, or it is gone) is given up with everything below
// it; what stays keeps the top directory, so the removal fails.
namespace {

// One removal of a directory's contents: the levels from the top directory
// down to the one being emptied, at most kOpenDirectories of them open.
class ContentsRemoval {
 public:
  ContentsRemoval(const ProwlConsole& console, platform::Directory& top,
                  const CString& path)
      : console_(console), top_(top), levels_(1), walkPath_(path.View()) {}

  void Run() {
    if (!top_.List(levels_[0].entries)) return;
    levels_[0].pathLength = walkPath_.size();
    while (!levels_.empty()) Step();
  }

 private:
  platform::Directory* At(size_t depth) {
    return depth == 0 ? &top_ : levels_[depth].open.get();
  }
  // Counts a level just opened; over the bound, the shallowest open level
  // but the top one closes: it is the last to be needed again.
  void Opened() {
    if (++openCount_ <= kOpenDirectories) return;
    size_t shallow = 1;
    while (!levels_[shallow].open) ++shallow;
    levels_[shallow].open.reset();
    --openCount_;
  }
  // Opens the levels from the deepest open one down to depth; the first
  // level that cannot be opened, or 0 when depth is open now.
  size_t Reach(size_t depth) {
    size_t from = depth;
    while (At(from) == nullptr) --from;
    for (size_t d = from + 1; d <= depth; ++d) {
      levels_[d].open = At(d - 1)->OpenChild(levels_[d].name);
      if (!levels_[d].open) return d;
      Opened();
    }
    return 0;
  }
  void Leave() {
    if (levels_.back().open) --openCount_;
    levels_.pop_back();
    if (!levels_.empty()) walkPath_.resize(levels_.back().pathLength);
  }
  CString Shown(const std::string& name) const {
    return Joined(CString(std::string_view(walkPath_)),
                  CString(std::string_view(name)));
  }

  // One step of the walk at the deepest level.
  void Step() {
    const size_t depth = levels_.size() - 1;
    if (const size_t lost = Reach(depth)) {
      // Given up with the levels below it; the level above goes on with
      // its next entry.
      while (levels_.size() > lost) Leave();
      levels_.back().entered = false;
      ++levels_.back().next;
      return;
    }
    RemovalLevel& level = levels_.back();
    platform::Directory& self = *At(depth);
    if (level.entered) {
      // Back from the subdirectory entries[next], emptied as far as it
      // went: it goes if it is empty now.
      level.entered = false;
      const platform::Entry& entry = level.entries[level.next++];
      if (self.RemoveChild(entry.name))
        console_.Message("Removing " + Shown(entry.name) + "\n", 5);
      return;
    }
    if (std::unique_ptr<platform::Directory> sub =
            Subdirectories(level, self)) {
      Enter(level, std::move(sub));
      return;
    }
    // Then the files: plain files, links to files and special files alike.
    for (const platform::Entry& entry : level.entries) {
      if (entry.type == platform::EntryType::kDirectory) continue;
      console_.Message("Deleting " + Shown(entry.name), 5);
      self.DeleteChild(entry.name);
    }
    // Closed before the level above removes it: Windows keeps an open
    // directory.
    Leave();
  }

  // Depth first: the subdirectories, in listing order, each reported once
  // it is gone. The first one that must be emptied first comes back open,
  // at entries[next]; null when none is left.
  std::unique_ptr<platform::Directory> Subdirectories(
      RemovalLevel& level, platform::Directory& self) {
    std::unique_ptr<platform::Directory> sub;
    for (; level.next < level.entries.size(); ++level.next) {
      const platform::Entry& entry = level.entries[level.next];
      if (entry.type != platform::EntryType::kDirectory) continue;
      bool removed = false;
      if (entry.link) {
        removed = self.DeleteChild(entry.name);
      } else if (self.RemoveChild(entry.name)) {
        removed = true;
      } else if ((sub = self.OpenChild(entry.name))) {
        return sub;
      } else {
        // Swapped for a link (or a file) since the listing: only the entry
        // itself goes. A directory that cannot be opened stays.
        removed = self.DeleteChild(entry.name);
      }
      if (removed) console_.Message("Removing " + Shown(entry.name) + "\n", 5);
    }
    return nullptr;
  }

  // Walks into the subdirectory entries[next] of level, open as sub.
  void Enter(RemovalLevel& level, std::unique_ptr<platform::Directory> sub) {
    RemovalLevel below;
    below.name = level.entries[level.next].name;
    walkPath_.assign(Shown(below.name).View());
    below.pathLength = walkPath_.size();
    sub->List(below.entries);
    below.open = std::move(sub);
    level.entered = true;
    levels_.push_back(std::move(below));
    Opened();
  }

  const ProwlConsole& console_;
  platform::Directory& top_;
  std::vector<RemovalLevel> levels_;
  // The path of the deepest level.
  std::string walkPath_;
  size_t openCount_ = 0;
};

}  // namespace

void TextmodeBuild::RemoveDirectoryContents(platform::Directory& directory,
                                            const CString& path) {
  ContentsRemoval(console_, directory, path).Run();
}

// Depth first: the subdirectories, then the files, then the directory
// itself, each deletion reported at level 5. A link (to a directory or to a
// file) is removed itself and never entered, so nothing outside the tree is
// touched.
bool TextmodeBuild::RemoveDirectoryTree(const CString& path) {
  if (path.IsEmpty()) return false;
  const std::string native = path.Str();
  if (!platform::IsDirectory(native)) return true;

  if (platform::RemoveDirectory(native)) {
    console_.Message("Removing " + path + "\n", 5);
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
  console_.Message("Removing " + path + "\n", 5);
  return true;
}
