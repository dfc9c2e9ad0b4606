// The in-memory file system: path walk with the Windows case rule and
// links, and the operations on its entries.
#include "MemoryTree.h"

#include <utility>

#include "AsciiText.h"

namespace platform::memory {

namespace {

using ascii::ToUpper;

// The order of a and b once upper-cased: negative, zero or positive; a
// name before the longer names it begins.
int CompareUpper(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const unsigned char ua = (unsigned char)ToUpper(a[i]);
    const unsigned char ub = (unsigned char)ToUpper(b[i]);
    if (ua != ub) return ua < ub ? -1 : 1;
  }
  return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

// Byte equality by a loop of its own, not memcmp: the fuzzers' runtime
// watches every memcmp call to learn what inputs compare against, and the
// disk's own name comparisons are nothing an input should chase.
bool SameBytes(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return false;
  return true;
}

// Equality ignoring ASCII case, of the disk's own for the same reason: this
// file is built without the fuzzers' instrumentation, and a shared inline
// copy of the library's may come from a file built with it.
bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  return true;
}

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

template <typename Part>
std::string Join(const std::vector<Part>& parts, size_t from = 0,
                 size_t to = std::string::npos) {
  std::string path;
  for (size_t i = from; i < parts.size() && i < to; ++i) {
    path += '/';
    path += parts[i];
  }
  return path.empty() ? "/" : path;
}

// The components of path as views into it, "." and empty ones dropped and
// ".." applied, into parts (whose room is kept).
void Views(std::string_view path, std::vector<std::string_view>& parts) {
  parts.clear();
  // At most one component per separator, plus one: one allocation at most.
  size_t most = 1;
  for (char c : path) most += IsSeparator(c) ? 1 : 0;
  parts.reserve(most);
  size_t i = 0;
  while (i <= path.size()) {
    size_t j = i;
    while (j < path.size() && !IsSeparator(path[j])) ++j;
    std::string_view part = path.substr(i, j - i);
    if (part == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!part.empty() && part != ".") {
      parts.push_back(part);
    }
    i = j + 1;
  }
}

// Where a link leads: its target read from the directory holding it.
std::string LinkPath(const std::string& dir, const std::string& target) {
  if (!target.empty() && IsSeparator(target[0])) return target;
  std::string path;
  path.reserve(dir.size() + 1 + target.size());
  path += dir;
  path += '/';
  path += target;
  return path;
}

// True if node is dir or lies below it; the directories to look into are
// kept in a list of their own, as a tree may be of any depth.
bool Below(const Node* dir, const Node* node) {
  std::vector<const Node*> pending{dir};
  while (!pending.empty()) {
    const Node* at = pending.back();
    pending.pop_back();
    if (at == node) return true;
    for (const auto& entry : at->children)
      if (entry.second->type == NodeType::kDirectory) pending.push_back(entry.second.get());
  }
  return false;
}

const char* TypeName(NodeType t) {
  switch (t) {
    case NodeType::kFile: return "file";
    case NodeType::kDirectory: return "dir";
    case NodeType::kLink: return "link";
    case NodeType::kSpecial: return "special";
  }
  return "?";
}

}  // namespace

bool NameOrder::operator()(std::string_view a, std::string_view b) const {
  // Upper-cased bytes first; names equal that way by their own bytes (the
  // first raw difference, as both then have the same length).
  if (const int order = CompareUpper(a, b)) return order < 0;
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return (unsigned char)a[i] < (unsigned char)b[i];
  return false;
}

// The upper-cased name against a stored one: before it where their
// upper-cased bytes are equal unless it holds no lower-case letter (then
// they are the same spelling); never after it then.
bool NameOrder::operator()(AsUpper a, std::string_view b) const {
  if (const int order = CompareUpper(a.name, b)) return order < 0;
  for (char c : b)
    if (c != ToUpper(c)) return true;
  return false;
}

bool NameOrder::operator()(std::string_view a, AsUpper b) const {
  return CompareUpper(a, b.name) < 0;
}

std::vector<std::string> SplitPath(std::string_view path) {
  std::vector<std::string_view> views;
  Views(path, views);
  return std::vector<std::string>(views.begin(), views.end());
}

Node::~Node() {
  std::vector<std::unique_ptr<Node>> doomed;
  auto detach = [&doomed](Node& node) {
    for (auto& entry : node.children) doomed.push_back(std::move(entry.second));
    node.children.clear();
  };
  detach(*this);
  while (!doomed.empty()) {
    std::unique_ptr<Node> node = std::move(doomed.back());
    doomed.pop_back();
    detach(*node);
  }
}

Tree::Tree() : root_(NewNode(NodeType::kDirectory)) {
  scratch_.resize(size_t(kMaxLinks) + 2);
}

std::unique_ptr<Node> Tree::NewNode(NodeType type) {
  auto node = std::make_unique<Node>();
  node->type = type;
  node->id = nextId_++;
  node->time = now_;
  if (type == NodeType::kFile) node->bytes = std::make_shared<const std::string>();
  return node;
}

std::unique_ptr<Node> Tree::NewFile(std::string bytes) {
  auto node = std::make_unique<Node>();
  node->type = NodeType::kFile;
  node->id = nextId_++;
  node->time = now_;
  node->bytes = std::make_shared<const std::string>(std::move(bytes));
  return node;
}

Node* Tree::Child(Node& dir, std::string_view name, std::string* stored) {
  const std::string* key = nullptr;
  Node* node = Lookup(dir, name, key);
  if (node != nullptr && stored != nullptr) *stored = *key;
  return node;
}

Node* Tree::Lookup(Node& dir, std::string_view name, const std::string*& key) {
  // Names equal ignoring case sort next to each other, the all upper-case
  // spelling (the smallest bytes) first: one descent finds the first of
  // them in listing order, and the exact spelling, if stored, among them.
  auto first = dir.children.lower_bound(AsUpper{name});
  auto end = dir.children.end();
  if (first == end || !EqualNoCase(first->first, name)) return nullptr;
  auto match = first;
  while (match != end && !SameBytes(match->first, name) &&
         EqualNoCase(match->first, name))
    ++match;
  if (match == end || !SameBytes(match->first, name)) match = first;
  key = &match->first;
  return match->second.get();
}

bool Tree::SameSpelling::operator()(std::string_view a, std::string_view b) const {
  return SameBytes(a, b);
}

void Tree::FileChanged(const Node& dir, std::string_view name) {
  // A walk passes through directories and links only, so a file that comes
  // or goes changes what a walk reaches only where the case rule may now
  // pick another entry for a spelling: where another entry carries the
  // name in other letter cases. (Through a file, as through nothing, every
  // walk fails; a link to a file, as one to nothing, lists as a file.)
  listed_.erase(&dir);
  auto end = dir.children.end();
  for (auto it = dir.children.lower_bound(AsUpper{name});
       it != end && EqualNoCase(it->first, name); ++it)
    if (!SameBytes(it->first, name)) {
      Changed();
      return;
    }
}

void Tree::Remember(std::string_view spelling, Node* dir, std::string_view path,
                    int links) const {
  auto known = reached_.find(spelling);
  if (known != reached_.end()) {
    known->second.dir = dir;
    known->second.path.assign(path);
    known->second.links = links;
    known->second.era = era_;
    return;
  }
  // A bound on what a long run may hold; forgetting costs only walks.
  if (reached_.size() >= 4096) reached_.clear();
  reached_.emplace(std::string(spelling),
                   Reached{dir, std::string(path), links, era_});
}

bool Tree::Locate(std::string_view path, Place& place, int depth) const {
  place.parent = nullptr;
  place.dir.clear();
  place.name.clear();
  place.given = {};
  place.node = nullptr;
  place.depth = 0;
  place.limited = false;
  // The walk's end: the parent reached (its path already in place.dir),
  // and the last name looked up in it.
  auto reach = [&place](Node* dir, int at, std::string_view name) {
    place.parent = dir;
    place.depth = at;
    place.given = name;
    const std::string* key = nullptr;
    place.node = Lookup(*dir, name, key);
    place.name.assign(place.node ? std::string_view(*key) : name);
    return true;
  };
  // A path that ends in a plain name: its directory is what its spelling up
  // to the last separator reaches, which an earlier walk may know. ("." or
  // ".." as the last name, or no separator, would make the part before it
  // mean something else.)
  std::string_view spelling, last;
  bool plain = false;
  const size_t sep = path.find_last_of("/\\");
  if (sep != std::string_view::npos) {
    last = path.substr(sep + 1);
    plain = !last.empty() && last != "." && last != "..";
    spelling = path.substr(0, sep);
  }
  if (plain) {
    if (const Reached* known = Known(spelling)) {
      const Reached& r = *known;
      if (r.dir == nullptr) return false;
      if (depth + r.links <= kMaxLinks) {
        place.dir.assign(r.path);
        return reach(r.dir, depth + r.links, last);
      }
    }
  }
  std::vector<std::string_view>& parts = ScratchAt(depth).parts;
  Views(path, parts);
  if (parts.empty()) {
    place.node = root_.get();
    place.depth = depth;
    return true;
  }
  Node* dir = root_.get();
  // The stored path of dir, "/name" per directory walked ("" at the root).
  std::string& walked = place.dir;
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    const std::string* key = nullptr;
    Node* child = Lookup(*dir, parts[i], key);
    if (child == nullptr || (child->type != NodeType::kDirectory &&
                             child->type != NodeType::kLink)) {
      if (plain) Remember(spelling, nullptr, std::string(), 0);
      return false;
    }
    if (child->type == NodeType::kLink) {
      if (depth >= kMaxLinks) {
        place.limited = true;
        return false;
      }
      std::string next = LinkPath(walked.empty() ? std::string("/") : walked,
                                  child->target);
      next += Join(parts, i + 1);
      const bool found = Locate(next, place, depth + 1);
      if (plain && (found || !place.limited))
        Remember(spelling, found ? place.parent : nullptr,
                 found ? std::string_view(place.dir) : std::string_view(),
                 place.depth - depth);
      // The name as given in this path: next is gone.
      place.given = parts.back();
      return found;
    }
    dir = child;
    walked += '/';
    walked += *key;
  }
  if (walked.empty()) walked.push_back('/');
  if (plain) Remember(spelling, dir, walked, 0);
  return reach(dir, depth, parts.back());
}

Node* Tree::Resolve(std::string_view path, bool follow, int depth) const {
  // Only the node is handed on: the place of this depth serves every walk.
  Place& place = ScratchAt(depth).place;
  if (!Locate(path, place, depth) || place.node == nullptr) return nullptr;
  if (!follow || place.node->type != NodeType::kLink) return place.node;
  if (depth >= kMaxLinks) return nullptr;
  return Resolve(LinkPath(place.dir, place.node->target), true, depth + 1);
}

Node* Tree::Find(std::string_view path, bool follow) { return Resolve(path, follow); }
const Node* Tree::Find(std::string_view path, bool follow) const {
  return Resolve(path, follow);
}

bool Tree::Add(std::string_view path, std::unique_ptr<Node> node) {
  // No walk runs while this place is used: the one of depth 0 serves.
  Place& place = ScratchAt(0).place;
  if (!Locate(path, place)) return false;
  // The root (no name) has no parent.
  if (place.parent == nullptr || place.parent->type != NodeType::kDirectory) return false;
  auto& children = place.parent->children;
  const std::string_view name = place.given;
  if (children.count(name)) return false;
  const bool file = node->type == NodeType::kFile;
  Node& parent = *place.parent;
  children.emplace(std::string(name), std::move(node));
  if (file)
    FileChanged(parent, name);
  else
    Changed();
  return true;
}

bool Tree::AddDirectory(std::string_view path) {
  return Add(path, NewNode(NodeType::kDirectory));
}

bool Tree::AddDirectories(std::string_view path) {
  std::vector<std::string_view> parts;
  Views(path, parts);
  std::string prefix;  // "/" + each part so far, "/" between them
  for (std::string_view part : parts) {
    prefix += '/';
    prefix += part;
    Node* n = Resolve(prefix, true);
    if (n != nullptr && n->type == NodeType::kDirectory) continue;
    if (n != nullptr || !AddDirectory(prefix)) return false;
  }
  return true;
}

bool Tree::AddFile(std::string_view path, std::string bytes) {
  Place& place = ScratchAt(0).place;
  if (Locate(path, place) && place.parent) {
    auto it = place.parent->children.find(place.given);
    if (it != place.parent->children.end()) {
      if (it->second->type != NodeType::kFile) return false;
      it->second->bytes = std::make_shared<const std::string>(std::move(bytes));
      return true;
    }
  }
  return Add(path, NewFile(std::move(bytes)));
}

bool Tree::AddLink(std::string_view path, std::string target) {
  auto node = NewNode(NodeType::kLink);
  node->target = std::move(target);
  return Add(path, std::move(node));
}

bool Tree::AddSpecial(std::string_view path) {
  return Add(path, NewNode(NodeType::kSpecial));
}

bool Tree::SetReadOnly(std::string_view path, bool readOnly) {
  Node* n = Resolve(path, true);
  if (n == nullptr || n->type != NodeType::kFile) return false;
  n->readOnly = readOnly;
  return true;
}

bool Tree::Stat(std::string_view path, bool follow, Info& info) const {
  Place place;
  if (!Locate(path, place) || place.node == nullptr) return false;
  const Node* n = place.node;
  info = Info{};
  info.link = n->type == NodeType::kLink;
  if (follow && info.link) {
    n = Resolve(path, true);
    if (n == nullptr) return false;
  }
  info.type = n->type;
  info.readOnly = n->readOnly;
  info.id = n->id;
  info.size = n->type == NodeType::kFile ? n->bytes->size() : 0;
  info.time = n->time;
  return true;
}

bool Tree::List(std::string_view path, std::vector<Listed>& entries) const {
  const std::vector<Listed>* listed = Listing(path);
  if (listed == nullptr) {
    entries.clear();
    return false;
  }
  entries = *listed;
  return true;
}

const std::vector<Tree::Listed>* Tree::Listing(std::string_view path,
                                               uint64_t* id) const {
  // One walk gives both the directory (as Resolve follows a link in the
  // last component) and its canonical path (as Canonical spells it). The
  // walks below start at depth 1 or use the spare place.
  Place& at = ScratchAt(0).place;
  if (!Locate(path, at) || at.node == nullptr) return nullptr;
  const Node* dir = at.node;
  if (dir->type == NodeType::kLink) dir = Resolve(LinkPath(at.dir, dir->target), true, 1);
  if (dir == nullptr || dir->type != NodeType::kDirectory) return nullptr;
  if (id != nullptr) *id = dir->id;
  auto here = [&at] {
    return at.parent == nullptr ? std::string("/")
                                : (at.dir == "/" ? "" : at.dir) + "/" + at.name;
  };
  // The entries' own paths are walked next: through this spelling, to here.
  if (dir == at.node) {
    const Reached* known = Known(path);
    if (known == nullptr || known->dir != dir || known->links != at.depth)
      Remember(path, at.node, here(), at.depth);
  }
  auto known = listed_.find(dir);
  if (known != listed_.end()) return &known->second;
  // Each link is resolved as here + "/" + its name would be. The walk of
  // here does not depend on the name (a stored name is one component, never
  // "." or ".."), so it is made once, for the first link, and each link is
  // then looked up in the directory that walk reached.
  std::vector<Listed> entries;
  entries.reserve(dir->children.size());
  Place& base = ScratchAt(0).spare;
  bool walked = false, reached = false;
  for (const auto& [name, child] : dir->children) {
    Listed e{name, child->type, false};
    if (child->type == NodeType::kLink) {
      e.link = true;
      if (!walked) {
        reached = Locate(here() + "/" + name, base);
        walked = true;
      }
      const Node* to = nullptr;
      const std::string* key = nullptr;
      Node* n = reached ? Lookup(*base.parent, name, key) : nullptr;
      if (n != nullptr)
        to = n->type == NodeType::kLink ? Resolve(LinkPath(base.dir, n->target), true, 1) : n;
      e.type = to ? to->type : NodeType::kFile;
    }
    entries.push_back(std::move(e));
  }
  if (listed_.size() >= 4096) listed_.clear();
  return &listed_.emplace(dir, std::move(entries)).first->second;
}

bool Tree::Read(std::string_view path,
                std::shared_ptr<const std::string>& bytes) const {
  const Node* n = Resolve(path, true);
  if (n == nullptr || n->type != NodeType::kFile) return false;
  bytes = n->bytes;
  return true;
}

std::string Tree::Canonical(std::string_view path) const {
  Place& place = ScratchAt(0).place;
  if (!Locate(path, place) || place.node == nullptr) return "";
  if (place.parent == nullptr) return "/";
  return (place.dir == "/" ? "" : place.dir) + "/" + place.name;
}

std::string Tree::Destination(std::string_view path) const {
  std::string current(path);
  for (int depth = 0; depth <= kMaxLinks; ++depth) {
    Place place;
    if (!Locate(current, place)) return "";
    if (place.parent == nullptr) return "/";
    if (place.node == nullptr || place.node->type != NodeType::kLink)
      return (place.dir == "/" ? "" : place.dir) + "/" + place.name;
    current = LinkPath(place.dir, place.node->target);
    // A link whose target is missing leads nowhere.
    if (Resolve(current, false) == nullptr) return "";
  }
  return "";
}

bool Tree::Replace(std::string_view path, std::string bytes) {
  Place place;
  if (!Locate(path, place) || place.parent == nullptr) return false;
  Node* n = place.node;
  if (n != nullptr && n->type == NodeType::kLink) {
    n = Resolve(path, true);
    if (n == nullptr) return false;  // a dangling link is not followed
  }
  if (n == nullptr) {
    place.parent->children.emplace(place.name, NewFile(std::move(bytes)));
    FileChanged(*place.parent, place.name);
    return true;
  }
  if (n->type != NodeType::kFile || n->readOnly) return false;
  n->bytes = std::make_shared<const std::string>(std::move(bytes));
  return true;
}

bool Tree::Rename(std::string_view from, std::string_view to) {
  Place& src = ScratchAt(0).place;
  Place& dst = ScratchAt(0).spare;
  if (!Locate(from, src) || src.node == nullptr || src.parent == nullptr) return false;
  if (!Locate(to, dst) || dst.parent == nullptr) return false;
  if (dst.node == src.node) return true;
  if (dst.node != nullptr &&
      (dst.node->type != NodeType::kFile || dst.node->readOnly))
    return false;
  if (src.node->type == NodeType::kDirectory && Below(src.node, dst.parent)) return false;
  const bool file = src.node->type == NodeType::kFile;
  if (!file) Changed();
  std::unique_ptr<Node> moving = std::move(src.parent->children[src.name]);
  src.parent->children.erase(src.name);
  if (file) FileChanged(*src.parent, src.name);
  if (dst.node != nullptr) dst.parent->children.erase(dst.name);
  dst.parent->children.emplace(dst.name, std::move(moving));
  if (file) FileChanged(*dst.parent, dst.name);
  return true;
}

bool Tree::Delete(std::string_view path) {
  Place& place = ScratchAt(0).place;
  if (!Locate(path, place) || place.node == nullptr || place.parent == nullptr) return false;
  if (place.node->type == NodeType::kDirectory || place.node->readOnly) return false;
  const bool file = place.node->type == NodeType::kFile;
  if (!file) Changed();
  place.parent->children.erase(place.name);
  if (file) FileChanged(*place.parent, place.name);
  return true;
}

bool Tree::MakeDirectory(std::string_view path) {
  Place& place = ScratchAt(0).place;
  if (!Locate(path, place) || place.parent == nullptr || place.node != nullptr)
    return false;
  Changed();
  place.parent->children.emplace(place.name, NewNode(NodeType::kDirectory));
  return true;
}

bool Tree::RemoveDirectory(std::string_view path) {
  Place& place = ScratchAt(0).place;
  if (!Locate(path, place) || place.node == nullptr || place.parent == nullptr) return false;
  if (place.node->type != NodeType::kDirectory || !place.node->children.empty())
    return false;
  Changed();
  place.parent->children.erase(place.name);
  return true;
}

std::string Tree::Dump(std::string_view path,
                       const std::vector<std::string>& skip) const {
  std::string out;
  const Node* top = Resolve(path, false);
  if (top == nullptr) return out;
  // One path buffer for the whole walk: each entry's path is its
  // directory's with the name put behind it. Depth first through a list of
  // its own: each directory's entries in order, a subdirectory's entries
  // right after its own line.
  if (top->type != NodeType::kDirectory) return out;
  struct Level {
    const Node* dir;
    decltype(Node::children)::const_iterator next;
    size_t at;  // the length of rel for the entries of dir
  };
  std::string rel;
  std::vector<Level> levels{{top, top->children.begin(), 0}};
  while (!levels.empty()) {
    Level& level = levels.back();
    if (level.next == level.dir->children.end()) {
      levels.pop_back();
      continue;
    }
    const auto& [name, child] = *level.next++;
    rel.resize(level.at);
    rel += name;
    bool skipped = false;
    for (const std::string& s : skip) skipped = skipped || SameBytes(s, rel);
    if (skipped) continue;
    out += TypeName(child->type);
    out += ' ';
    out += rel;
    if (child->type == NodeType::kFile) {
      out += child->readOnly ? " ro " : " rw ";
      out += std::to_string(child->bytes->size());
      out += ':';
      out += *child->bytes;
    }
    if (child->type == NodeType::kLink) {
      out += " -> ";
      out += child->target;
    }
    out += '\n';
    if (child->type == NodeType::kDirectory) {
      rel += '/';
      levels.push_back({child.get(), child->children.begin(), rel.size()});
    }
  }
  return out;
}

}  // namespace platform::memory
