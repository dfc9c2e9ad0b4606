// The in-memory backend: the primitives of Backend.h over a memory::Tree.
#include "PlatformMemory.h"

#include <ctime>
#include <functional>
#include <utility>

#include "Core.h"

namespace platform {

namespace {

using memory::Node;
using memory::NodeType;
using memory::Tree;

// A link falls under the default: one whose target gives no type counts as a file, in line with
// the fallback in FindChild.
EntryType TypeOf(NodeType t) {
  switch (t) {
    case NodeType::kDirectory: return EntryType::kDirectory;
    case NodeType::kSpecial: return EntryType::kSpecial;
    default: return EntryType::kFile;
  }
}

// The entries of the directory path of tree, typed as the platform types
// them.
bool ListInto(const Tree& tree, std::string_view path, std::vector<Entry>& entries,
              uint64_t* id = nullptr) {
  // The listing belongs to the tree, so it is copied out at once and the pointer is not kept. Null
  // means there is no listing for path, and entries is then untouched.
  const std::vector<Tree::Listed>* listed = tree.Listing(path, id);
  if (listed == nullptr) return false;
  entries.resize(listed->size());
  for (size_t i = 0; i < listed->size(); ++i) {
    const Tree::Listed& e = (*listed)[i];
    entries[i].name = e.name;
    entries[i].type = TypeOf(e.type);
    entries[i].link = e.link;
  }
  return true;
}

// Id 17 gives "mem:17". Every identity of this backend is made here, so one taken from a listing
// compares equal to one from DirectoryIdentity for the same node.
std::string Identity(uint64_t id) { return "mem:" + std::to_string(id); }

// A file open for reading shares the bytes it was opened on: a later
// replacement of the file does not change what it reads.
class MemoryReader final : public BackendFile {
 public:
  // bytes must not be null, since Read and SizeHint dereference it unchecked.
  explicit MemoryReader(std::shared_ptr<const std::string> bytes)
      : bytes_(std::move(bytes)) {}
  // pos_ never passes the size, so the subtraction cannot wrap. With 10 bytes, pos_ at 8 and room
  // for 4, it copies 2 and moves to 10; the next call returns 0 for the end.
  long Read(char* data, size_t size) override {
    size_t n = bytes_->size() - pos_;
    if (n > size) n = size;
    bytes_->copy(data, n, pos_);
    pos_ += n;
    return long(n);
  }
  bool Write(const char*, size_t) override { return false; }
  bool Close() override { return true; }
  // The bytes' length, as a disk file's size is known when it opens: a
  // whole-file read then takes room for the file, not a stream's buffer.
  size_t SizeHint() const override { return bytes_->size(); }

 private:
  std::shared_ptr<const std::string> bytes_;
  size_t pos_ = 0;
};

// A temporary file being written: its content reaches the tree at Close,
// if the directory it was made in is still where it was (when there).
class MemoryWriter final : public BackendFile {
 public:
  // The tree is held by reference and must outlive the writer. An empty there_ means that Close
  // makes no check before it stores the bytes.
  MemoryWriter(Tree& tree, std::string path, std::function<bool()> there = {})
      : tree_(tree), path_(std::move(path)), there_(std::move(there)) {}
  // Answers -1, an error, where 0 would look like an empty file.
  long Read(char*, size_t) override { return -1; }
  bool Write(const char* data, size_t size) override {
    bytes_.append(data, size);
    return true;
  }
  // closed_ is set before anything else, so a second Close cannot store the moved-out bytes over
  // the content. A writer destroyed without Close stores nothing, and the temporary file stays as
  // empty as it was made.
  bool Close() override {
    if (closed_) return true;
    closed_ = true;
    if (there_ && !there_()) return false;
    return tree_.Replace(path_, std::move(bytes_));
  }

 private:
  Tree& tree_;
  std::string path_;
  std::function<bool()> there_;
  std::string bytes_;
  bool closed_ = false;
};

// An open directory: the node it was opened on, found again by its path
// and identity for every operation, so that a directory swapped for
// another entry meanwhile is never acted on (its operations fail then,
// where a real handle would still reach the directory moved away). The
// core applies the name rule to its children: every name here is exact.
class MemoryDirectory final : public BackendDirectory {
 public:
  // tempCounter belongs to the backend and is shared by all directories opened from it, so their
  // temporary names do not repeat. The backend and the tree must therefore outlive this object.
  MemoryDirectory(Tree& tree, std::string path, uint64_t id,
                  unsigned& tempCounter)
      : tree_(tree),
        path_(std::move(path)),
        id_(id),
        tempCounter_(tempCounter) {}

  bool List(std::vector<Entry>& entries) override {
    // ListInto goes by path alone and would list whatever directory stands there now; Self first
    // confirms that it is still the one opened.
    Node* self = Self();
    if (self == nullptr) return false;
    return ListInto(tree_, path_, entries);
  }

  bool ListWithIdentity(std::vector<Entry>& entries,
                        std::string& identity) override {
    identity.clear();
    if (Self() == nullptr || !ListInto(tree_, path_, entries)) return false;
    identity = Identity(id_);
    return true;
  }

  // A link to a directory is refused, as its own type is kLink. The child's id is recorded, so the
  // new object is bound to this node and not just to its path.
  std::unique_ptr<BackendDirectory> OpenChild(const std::string& name) override {
    Node* child = Child(name);
    if (child == nullptr || child->type != NodeType::kDirectory) return nullptr;
    return std::make_unique<MemoryDirectory>(tree_, At(name), child->id,
                                             tempCounter_);
  }

  bool DeleteChild(const std::string& name) override {
    // Child settles the exact spelling and that this directory is still in place; only then is the
    // tree given a path to act on.
    Node* child = Child(name);
    return child != nullptr && tree_.Delete(At(name));
  }

  // Takes real directories only. A link to one is refused here, while
  // MemoryBackend::RemoveDirectory deletes such a link.
  bool RemoveChild(const std::string& name) override {
    Node* child = Child(name);
    return child != nullptr && child->type == NodeType::kDirectory &&
           tree_.RemoveDirectory(At(name));
  }

  bool FindChild(const std::string& name, Entry& entry) override {
    Node* child = Child(name);
    if (child == nullptr) return false;
    entry.name = name;
    entry.link = child->type == NodeType::kLink;
    Tree::Info info;
    // A link is typed by what it leads to, so one to a directory gives kDirectory with link set.
    // If Stat cannot follow it, the type is kFile.
    entry.type = !entry.link                        ? TypeOf(child->type)
                 : tree_.Stat(At(name), true, info) ? TypeOf(info.type)
                                                    : EntryType::kFile;
    return true;
  }

  bool GetCreationTime(const std::string& name, int64_t& seconds) override {
    Node* child = Child(name);
    if (child == nullptr) return false;
    // This is the time of the entry itself, for a link too; MemoryBackend::GetCreationTime follows
    // the link.
    seconds = child->time;
    return true;
  }

  bool Exists(const std::string& name) override {
    return Child(name) != nullptr;
  }

  // Uses the tree's own lookup, not the exact Child below, and returns the spelling as stored.
  // ResolveChild asks this only after Exists has failed.
  std::string FindNoCase(const std::string& name) override {
    Node* self = Self();
    std::string stored;
    if (self == nullptr || Tree::Child(*self, name, &stored) == nullptr)
      return "";
    return stored;
  }

  // A link is not followed: only a regular file opens. The reader shares the node's bytes, so no
  // content is copied.
  std::unique_ptr<BackendFile> OpenRead(const std::string& name) override {
    Node* child = Child(name);
    if (child == nullptr || child->type != NodeType::kFile) return nullptr;
    return std::make_unique<MemoryReader>(child->bytes);
  }

  std::unique_ptr<BackendFile> CreateReplacement(const std::string& name,
                                                 std::string& target,
                                                 std::string& temp) override {
    Node* self = Self();
    if (self == nullptr || !IsName(name)) return nullptr;
    // A missing child is fine, as is a link. Anything else must be a regular file that is not
    // read-only.
    Node* child = Child(name);
    // A link is replaced itself.
    if (child != nullptr && child->type != NodeType::kLink &&
        (child->type != NodeType::kFile || child->readOnly))
      return nullptr;
    // target and temp are names within this directory, not paths; Replace and RemoveTemp of this
    // class expect them in that form.
    target = name;
    for (int attempt = 0; attempt < 100; ++attempt) {
      // For "a.inf" with the counter at 5 this gives "a.inf.~pw5". The counter moves on with every
      // attempt, so a taken name is not tried twice.
      std::string candidate = name + ".~pw" + std::to_string(tempCounter_++);
      if (Tree::Child(*self, candidate) != nullptr) continue;
      // An empty file is stored at once to hold the name; the writer fills it at Close.
      if (!tree_.Replace(At(candidate), "")) return nullptr;
      temp = candidate;
      // The check captures this, so the directory object must still exist when the writer is
      // closed. If the temporary file is no longer found through it, Close fails and the content
      // is dropped.
      return std::make_unique<MemoryWriter>(
          tree_, At(candidate),
          [this, candidate] { return Child(candidate) != nullptr; });
    }
    return nullptr;
  }

  bool Replace(const std::string& temp, const std::string& target) override {
    Node* child = Child(target);
    // Checked before the link is deleted, so a missing temporary file leaves the target as it was.
    if (Child(temp) == nullptr) return false;
    // The link goes first, so the new file takes its place and the file it named keeps its
    // content.
    if (child != nullptr && child->type == NodeType::kLink &&
        !tree_.Delete(At(target)))
      return false;
    return tree_.Rename(At(temp), At(target));
  }

  void RemoveTemp(const std::string& temp) override {
    if (Child(temp) != nullptr) tree_.Delete(At(temp));
  }

 private:
  // Looked up anew each time, because a kept node pointer could dangle after a change to the tree.
  // If the directory opened had id 7 and its path now holds id 9, the answer is null and the
  // operation fails.
  Node* Self() {
    Node* n = tree_.Find(path_, false);
    return n != nullptr && n->id == id_ && n->type == NodeType::kDirectory ? n : nullptr;
  }
  // The tree takes "\\" for a separator too: such a name is no child here.
  static bool IsName(const std::string& name) {
    // "a\\b" would otherwise reach the entry b inside a, beyond the direct children.
    return name.find('\\') == std::string::npos;
  }
  // The child of exactly this name (never another case of it).
  Node* Child(const std::string& name) {
    // The pointer belongs to the tree and is good only until the tree changes, so callers read
    // from it first and pass At(name) to the calls that change anything.
    if (!IsName(name)) return nullptr;
    Node* self = Self();
    if (self == nullptr) return nullptr;
    auto it = self->children.find(name);
    return it == self->children.end() ? nullptr : it->second.get();
  }
  // The path of the child name in the tree.
  std::string At(const std::string& name) const {
    std::string at;
    at.reserve(path_.size() + 1 + name.size());
    // The root already is the separator: "/" and "a" give "/a", while "/work" and "a" give
    // "/work/a".
    if (path_ != "/") at = path_;
    at += '/';
    at += name;
    return at;
  }

  Tree& tree_;
  std::string path_;
  uint64_t id_;
  unsigned& tempCounter_;
};

// A lock of MemoryBackend: held while its entry of the backend's map says
// so and this object took it.
class MemoryLock final : public BackendLock {
 public:
  // held is the flag in the backend's map, shared by every lock opened under the same name.
  explicit MemoryLock(bool& held) : held_(held) {}
  // Only the object that took the lock gives it back; one that was refused must not free it for
  // the others.
  ~MemoryLock() override {
    if (taken_) held_ = false;
  }
  // Taking it again through the same object succeeds, while a second object on the same name gets
  // kBusy until the first is destroyed.
  RunLock::Status TryTake() override {
    if (taken_) return RunLock::Status::kTaken;
    if (held_) return RunLock::Status::kBusy;
    held_ = taken_ = true;
    return RunLock::Status::kTaken;
  }

 private:
  bool& held_;
  bool taken_ = false;
};

}  // namespace

MemoryBackend::MemoryBackend(Tree& tree, std::string cwd)
    : tree_(tree), cwd_(std::move(cwd)) {}

// The view points into path or into room, so both must stay alive and unchanged while it is used.
// With cwd_ "\\work", "a.txt" becomes "\\work\\a.txt" in room, while an absolute path is returned
// without a copy.
std::string_view MemoryBackend::InTree(const std::string& path,
                                       std::string& room) const {
  if (!path.empty() && (path[0] == '\\' || path[0] == '/')) return path;
  room.reserve(cwd_.size() + 1 + path.size());
  room = cwd_;
  room += '\\';
  room += path;
  return room;
}

// The view into room ends with this call, but the node is the tree's own, so returning it is fine.
const Node* MemoryBackend::FindInTree(const std::string& path,
                                     bool follow) const {
  std::string room;
  return tree_.Find(InTree(path, room), follow);
}

std::string MemoryBackend::FullPath(const std::string& path) {
  std::string text = path;
  for (char& c : text)
    if (c == '/') c = '\\';
  // The slashes were changed first because only a leading backslash is tested here: "/a/b" counts
  // as absolute and gets no base, anything else starts at cwd_.
  return core::AbsolutePath(text, !text.empty() && text[0] == '\\' ? "" : cwd_);
}

bool MemoryBackend::ChangeDirectory(const std::string& path) {
  std::string full = FullPath(path);
  // Links are followed, so a link to a directory can become the current one; cwd_ then keeps the
  // path through the link.
  const Node* n = FindInTree(full, true);
  if (full.empty() || n == nullptr || n->type != NodeType::kDirectory) return false;
  // Kept as given, without a trailing separator (but for the root).
  while (full.size() > 1 && full.back() == '\\') full.pop_back();
  // Reached only after all checks, so a failed change leaves the old directory in force.
  cwd_ = full;
  return true;
}

bool MemoryBackend::IsDirectory(const std::string& path) {
  const Node* n = FindInTree(path, true);
  return n != nullptr && n->type == NodeType::kDirectory;
}

bool MemoryBackend::IsLink(const std::string& path) {
  // Not followed, or the node would be the target and its type never kLink.
  const Node* n = FindInTree(path, false);
  return n != nullptr && n->type == NodeType::kLink;
}

// A link counts as existing even when it leads nowhere, since the link itself is the entry.
bool MemoryBackend::EntryExists(const std::string& path) {
  return FindInTree(path, false) != nullptr;
}

// Asks about the file at the end of a link. Directories and missing paths answer false.
bool MemoryBackend::IsReadOnly(const std::string& path) {
  const Node* n = FindInTree(path, true);
  return n != nullptr && n->type == NodeType::kFile && n->readOnly;
}

std::string MemoryBackend::DirectoryIdentity(const std::string& path) {
  // Followed, so a directory and a link to it give the same identity.
  const Node* n = FindInTree(path, true);
  if (n == nullptr || n->type != NodeType::kDirectory) return "";
  return Identity(n->id);
}

bool MemoryBackend::ListWithIdentity(const std::string& path,
                                     std::vector<Entry>& entries,
                                     std::string& identity) {
  uint64_t id = 0;
  std::string room;
  if (!ListInto(tree_, InTree(path, room), entries, &id)) {
    identity.clear();
    return false;
  }
  // The id comes from the walk that gave the entries, so the two describe the same directory.
  identity = Identity(id);
  return true;
}

bool MemoryBackend::GetCreationTime(const std::string& path, int64_t& seconds) {
  const Node* n = FindInTree(path, true);
  if (n == nullptr) return false;
  seconds = n->time;
  return true;
}

bool MemoryBackend::List(const std::string& path, std::vector<Entry>& entries) {
  std::string room;
  return ListInto(tree_, InTree(path, room), entries);
}

bool MemoryBackend::LocalTime(int64_t seconds, struct tm& local) {
  // The tree's clock is UTC: runs give the same text in every time zone.
  std::time_t t = std::time_t(seconds);
  // gmtime returns a buffer shared by the whole process, so the result is copied out at once. It
  // is null for a time whose year does not fit.
  const struct tm* utc = std::gmtime(&t);
  if (utc == nullptr) return false;
  local = *utc;
  return true;
}

bool MemoryBackend::DeleteFile(const std::string& path) {
  std::string room;
  return tree_.Delete(InTree(path, room));
}

bool MemoryBackend::CreateDirectory(const std::string& path) {
  std::string room;
  return tree_.MakeDirectory(InTree(path, room));
}

bool MemoryBackend::RemoveDirectory(const std::string& path) {
  std::string room;
  const std::string_view p = InTree(path, room);
  // First looked up without following, to tell a link from the directory behind it.
  const Node* n = tree_.Find(p, false);
  if (n != nullptr && n->type == NodeType::kLink) {
    // A link to a directory goes itself; what it names stays.
    const Node* to = tree_.Find(p, true);
    // A link to a file, or one that leads nowhere, is refused here and not deleted.
    return to != nullptr && to->type == NodeType::kDirectory && tree_.Delete(p);
  }
  return tree_.RemoveDirectory(p);
}

std::unique_ptr<BackendFile> MemoryBackend::OpenRead(const std::string& path) {
  bool absent = false;
  return OpenReadOrAbsent(path, absent);
}

std::unique_ptr<BackendFile> MemoryBackend::OpenReadOrAbsent(
    const std::string& path, bool& absent) {
  std::shared_ptr<const std::string> bytes;
  std::string room;
  const std::string_view p = InTree(path, room);
  absent = false;
  if (!tree_.Read(p, bytes)) {
    // Set only when no entry stands at the path. A directory, or a link without a target, also
    // fails to read but leaves absent false.
    absent = tree_.Find(p, false) == nullptr;
    return nullptr;
  }
  return std::make_unique<MemoryReader>(std::move(bytes));
}

std::unique_ptr<BackendFile> MemoryBackend::CreateReplacement(
    const std::string& path, std::string& target, std::string& temp) {
  std::string room;
  const std::string_view p = InTree(path, room);
  // A trailing separator names a directory, which this call cannot replace.
  if (!p.empty() && (p.back() == '\\' || p.back() == '/')) return nullptr;
  target = tree_.Destination(p);
  if (target.empty() || target == "/") return nullptr;
  Tree::Info info;
  // A destination that does not exist yet passes. One that exists must be a regular file and not
  // read-only.
  if (tree_.Stat(target, false, info) &&
      (info.type != NodeType::kFile || info.readOnly))
    return nullptr;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // The suffix is added to the whole target path, so the temporary file lies in the same
    // directory as the file it will replace.
    std::string name = target + ".~pw" + std::to_string(tempCounter_++);
    if (tree_.Find(name, false) != nullptr) continue;
    if (!tree_.Replace(name, "")) return nullptr;
    temp = name;
    // No check is passed: this writer stores by path alone, unlike the one a MemoryDirectory
    // makes.
    return std::make_unique<MemoryWriter>(tree_, name);
  }
  return nullptr;
}

// Both arguments are tree paths as CreateReplacement gave them, so they skip InTree and still hold
// if the current directory has changed since.
bool MemoryBackend::Replace(const std::string& temp, const std::string& target) {
  return tree_.Rename(temp, target);
}

void MemoryBackend::RemoveTemp(const std::string& temp) { tree_.Delete(temp); }

std::unique_ptr<BackendDirectory> MemoryBackend::OpenDirectory(const std::string& path) {
  std::string room;
  const std::string_view p = InTree(path, room);
  // Not followed: a link to a directory gives null here, and OpenDirectoryFollowing is the call
  // that accepts it.
  const Node* n = tree_.Find(p, false);
  if (n == nullptr || n->type != NodeType::kDirectory) return nullptr;
  return std::make_unique<MemoryDirectory>(tree_, tree_.Canonical(p), n->id,
                                           tempCounter_);
}

std::unique_ptr<BackendDirectory> MemoryBackend::OpenDirectoryFollowing(
    const std::string& path) {
  std::string room;
  // Destination resolves the path first, so the object is bound to the real directory and its
  // path, and the later lookups in Self meet no link at the end.
  const std::string p = tree_.Destination(InTree(path, room));
  const Node* n = p.empty() ? nullptr : tree_.Find(p, false);
  if (n == nullptr || n->type != NodeType::kDirectory) return nullptr;
  return std::make_unique<MemoryDirectory>(tree_, p, n->id, tempCounter_);
}

// previous_ is read in the initializer, before the body installs the new backend; the other way
// round it would restore itself.
ScopedBackend::ScopedBackend(Backend& backend) : previous_(&CurrentBackend()) {
  InstallBackend(&backend);
}

// The system backend is put back as null, the state without an installation. Nested objects must
// end in reverse order, as locals do.
ScopedBackend::~ScopedBackend() {
  InstallBackend(previous_ == &SystemBackend() ? nullptr : previous_);
}

std::unique_ptr<BackendLock> MemoryBackend::OpenLock(const std::string& name) {
  // The first use of a name adds it as not held, so LockNames shows it even if the lock is never
  // taken. Map entries do not move when others are added, so the reference stays good as long as
  // the backend lives.
  return std::make_unique<MemoryLock>(locks_[name]);
}

std::vector<std::string> MemoryBackend::LockNames() const {
  std::vector<std::string> names;
  for (const auto& lock : locks_) names.push_back(lock.first);
  return names;
}

}  // namespace platform
