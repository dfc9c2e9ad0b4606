// A file system held in memory: directories, files, symbolic links and
// special entries (FIFOs, devices, sockets), for tests and fuzzers that must
// not touch the disk.
//
// Paths are absolute, their components separated by "/" or "\\" (both mean
// the same; an empty component and "." are skipped, ".." goes up one level
// and stays at the root). Names follow the Windows case rule: a component is
// looked up with its exact bytes first, then ignoring ASCII case, and the
// first match in listing order is taken. Listing order is NTFS-like: names
// compared after upper-casing ASCII letters, then by their own bytes. Two
// names that differ only in case (as on a disk shared with POSIX) can only be
// made with the Add* builders; every other operation that creates an entry
// uses the existing entry that matches ignoring case.
//
// Links hold a path, absolute or relative to the link's own directory, and
// are followed everywhere but in the last component of the operations that
// act on an entry itself (Delete, Rename, Stat without follow, List types).
// A chain of more than kMaxLinks links fails like a missing entry.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace platform::memory {

enum class NodeType { kFile, kDirectory, kLink, kSpecial };

struct Node;

// A name to be compared as if upper-cased: it stands before every
// spelling of itself in other letter cases.
struct AsUpper {
  std::string_view name;
};

// The NTFS-like order of names.
struct NameOrder {
  using is_transparent = void;  // lookups by string_view and AsUpper
  bool operator()(std::string_view a, std::string_view b) const;
  bool operator()(AsUpper a, std::string_view b) const;
  bool operator()(std::string_view a, AsUpper b) const;
};

struct Node {
  NodeType type = NodeType::kFile;
  uint64_t id = 0;               // unique for the tree's life
  bool readOnly = false;         // files only
  int64_t time = 0;              // creation time, seconds
  std::shared_ptr<const std::string> bytes;  // file content
  std::string target;            // link target
  std::map<std::string, std::unique_ptr<Node>, NameOrder> children;

  Node() = default;
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;
  // Takes the subtree apart through a list of its own, so that a tree of
  // any depth goes without nested destructors on the C++ stack.
  ~Node();
};

class Tree {
 public:
  static constexpr int kMaxLinks = 32;

  Tree();

  // --- Builders: the last component is taken exactly as given, so case
  // twins can be made; the parent must exist. False if an entry of exactly
  // that name exists (AddFile replaces a file's content instead).
  bool AddDirectory(std::string_view path);
  bool AddFile(std::string_view path, std::string bytes);
  bool AddLink(std::string_view path, std::string target);
  bool AddSpecial(std::string_view path);
  bool SetReadOnly(std::string_view path, bool readOnly);
  // Every directory of path that is missing is made (names as given).
  bool AddDirectories(std::string_view path);

  // --- Queries.
  struct Info {
    NodeType type = NodeType::kFile;  // after following links when asked
    bool link = false;                // the entry itself is a link
    bool readOnly = false;
    uint64_t id = 0;
    uint64_t size = 0;
    int64_t time = 0;
  };
  // False if nothing is there (or a link leads nowhere when following).
  bool Stat(std::string_view path, bool follow, Info& info) const;
  struct Listed {
    std::string name;
    NodeType type;  // a link counts as what it leads to; kFile if nowhere
    bool link;
  };
  // The entries of a directory (links followed to reach it), in order.
  bool List(std::string_view path, std::vector<Listed>& entries) const;
  // The same, held by the tree: valid until the tree changes or lists
  // again; null if path is no directory. id: the directory's Info::id.
  const std::vector<Listed>* Listing(std::string_view path,
                                     uint64_t* id = nullptr) const;
  // The content of a file (links followed); false for anything else.
  bool Read(std::string_view path, std::shared_ptr<const std::string>& bytes) const;
  // The path with every component spelled as stored (links not followed in
  // the last one); "" if some component is missing.
  std::string Canonical(std::string_view path) const;
  // Where path leads with links followed in the last component too: the
  // stored spelling of the entry, or of the parent plus the name as given
  // when nothing matches it; "" if the parent is missing or a link leads
  // nowhere.
  std::string Destination(std::string_view path) const;

  // --- Changes, as an OS would make them.
  // Replaces the content of the file path, or makes a file there when the
  // name matches nothing. Fails for a directory, a special entry, a
  // read-only file, a missing parent or a dangling link.
  bool Replace(std::string_view path, std::string bytes);
  // Moves an entry to another name; an existing target must be a file that
  // is not read-only, and is replaced. A directory cannot be moved below
  // itself.
  bool Rename(std::string_view from, std::string_view to);
  // Deletes a file, link (never what it names) or special entry; fails for
  // a directory and a read-only file.
  bool Delete(std::string_view path);
  // Makes one directory; fails if anything matches its name.
  bool MakeDirectory(std::string_view path);
  // Removes an empty directory (never through a link).
  bool RemoveDirectory(std::string_view path);

  // Everything below path (links not followed), one line per entry, in
  // listing order, with types, contents and attributes: equal texts mean
  // equal trees. Entries whose path relative to path ("a/b") is in skip
  // are left out with everything below them.
  std::string Dump(std::string_view path = "/",
                   const std::vector<std::string>& skip = {}) const;

  // The node at path, for backends that keep handles (links followed in
  // the last component when follow is true); null if there is none.
  Node* Find(std::string_view path, bool follow);
  const Node* Find(std::string_view path, bool follow) const;
  // Entry name in dir: exact first, then ignoring case; null if none.
  static Node* Child(Node& dir, std::string_view name, std::string* stored = nullptr);
  // The same, with the stored name as the key held by dir.
  static Node* Lookup(Node& dir, std::string_view name, const std::string*& key);

  void SetTime(int64_t seconds) { now_ = seconds; }

 private:
  struct Place {
    Node* parent = nullptr;  // null for the root itself
    std::string dir;         // the parent's path as stored
    std::string name;        // as given, or as stored when an entry matches
    std::string_view given;  // the last name as given: a view into the path
                             // that Locate was handed ("" for the root)
    Node* node = nullptr;
    int depth = 0;         // the link depth the walk ended at
    bool limited = false;  // failed: more links than kMaxLinks allows
  };
  // Walks every component but the last (following links), then looks up
  // the last one without following it. False if the parent is missing.
  // place's strings keep their room: a place used again walks without
  // allocating.
  bool Locate(std::string_view path, Place& place, int depth = 0) const;
  // Locate, then follows links in the last component too.
  Node* Resolve(std::string_view path, bool follow, int depth = 0) const;
  std::unique_ptr<Node> NewNode(NodeType type);
  // A new file holding bytes.
  std::unique_ptr<Node> NewFile(std::string bytes);
  // What one walk at a link depth works in, kept from walk to walk so that
  // walks allocate nothing once the room is there: the components of its
  // path, and the place Resolve locates at that depth. A walk at depth d
  // only starts walks at depth d + 1 while it uses them. At depth 0, the
  // places of the operations that walk no further while they hold them
  // (Add, Listing, Rename, ...): place, and spare for a second one.
  struct Scratch {
    std::vector<std::string_view> parts;
    Place place;
    Place spare;
  };
  Scratch& ScratchAt(int depth) const { return scratch_[size_t(depth)]; }
  mutable std::vector<Scratch> scratch_;
  bool Add(std::string_view path, std::unique_ptr<Node> node);

  // The directories earlier walks reached, by the spelling of the path that
  // led there: a path as given up to the separator before its last name,
  // or a directory listed. dir is null where the walk found something
  // missing or no directory (a failure at any link depth). Walks of a
  // directory's entries one after the other (a listing, then a query per
  // entry, or the targets of its links) then walk the path once. A change
  // of the tree's structure that a walk could see forgets them all: it
  // starts a new era, and only what was learnt in the current one counts
  // (the records of earlier ones are written over in place, so that
  // walking the same spellings again after a change allocates nothing).
  struct Reached {
    Node* dir = nullptr;
    std::string path;  // as Place::dir
    int links = 0;     // followed on the way: usable from a link depth d
                       // where d + links <= kMaxLinks
    uint64_t era = 0;  // when it was learnt
  };
  struct SameSpelling {
    using is_transparent = void;
    bool operator()(std::string_view a, std::string_view b) const;
  };
  struct ViewHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const {
      return std::hash<std::string_view>()(s);
    }
  };
  void Remember(std::string_view spelling, Node* dir, std::string_view path,
                int links) const;
  // What walks learnt in the current era, if anything, by spelling.
  const Reached* Known(std::string_view spelling) const {
    auto known = reached_.find(spelling);
    return known != reached_.end() && known->second.era == era_ ? &known->second
                                                                : nullptr;
  }
  // Forgets what walks learnt: after any change of the tree's structure
  // but one that FileChanged shows walks cannot see.
  void Changed() {
    ++era_;
    listed_.clear();
  }
  uint64_t era_ = 0;
  // After a file entry named name was added to dir or removed from it.
  void FileChanged(const Node& dir, std::string_view name);
  mutable std::unordered_map<std::string, Reached, ViewHash, SameSpelling>
      reached_;
  // The listings made, by directory: what List gives for it until its
  // entries change or a change that a walk could see is made anywhere (the
  // types of its links may change then). A walk through a directory to
  // list it reaches it by one spelling or another: its entries are the
  // same.
  mutable std::unordered_map<const Node*, std::vector<Listed>> listed_;

  std::unique_ptr<Node> root_;
  uint64_t nextId_ = 1;
  int64_t now_ = 1046700309;  // a fixed clock: runs are repeatable
};

// The components of a path, with "." and empty ones dropped and ".."
// applied.
std::vector<std::string> SplitPath(std::string_view path);

}  // namespace platform::memory
