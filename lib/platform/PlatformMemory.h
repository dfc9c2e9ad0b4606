// The in-memory backend of the platform layer: every call of Platform.h
// goes to a memory::Tree instead of the disk while it is installed, so that
// tests and fuzzers can run the programs' own file handling in-process, on
// trees no disk could hold, without opening a single real file.
//
//   platform::memory::Tree tree;
//   tree.AddDirectories("/work/Drivers/Net");
//   platform::MemoryBackend backend(tree, "\\work");
//   platform::ScopedBackend use(backend);
//   ... run the code under test, then look at tree ...
//
// The backend applies the Windows rules itself (ResolvesNames): paths arrive
// in Windows form with either separator, absolute paths start at the root of
// the tree ("\\" or "/"; there are no drive letters), and names are looked
// up as Tree describes. Console output is not part of it.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "Backend.h"
#include "MemoryTree.h"

namespace platform {

class MemoryBackend final : public Backend {
 public:
  // cwd is the current directory in Windows form ("\\" for the root).
  explicit MemoryBackend(memory::Tree& tree, std::string cwd = "\\");

  memory::Tree& tree() { return tree_; }

  bool ResolvesNames() const override { return true; }
  std::string FullPath(const std::string& path) override;
  std::string CurrentDirectory() override { return cwd_; }
  bool ChangeDirectory(const std::string& path) override;

  bool IsDirectory(const std::string& path) override;
  bool IsLink(const std::string& path) override;
  bool EntryExists(const std::string& path) override;
  bool IsReadOnly(const std::string& path) override;
  std::string DirectoryIdentity(const std::string& path) override;
  bool GetCreationTime(const std::string& path, int64_t& seconds) override;
  bool List(const std::string& path, std::vector<Entry>& entries) override;
  // One walk to the directory gives both.
  bool ListWithIdentity(const std::string& path, std::vector<Entry>& entries,
                        std::string& identity) override;
  bool LocalTime(int64_t seconds, struct tm& local) override;

  bool DeleteFile(const std::string& path) override;
  bool CreateDirectory(const std::string& path) override;
  bool RemoveDirectory(const std::string& path) override;

  std::unique_ptr<BackendFile> OpenRead(const std::string& path) override;
  std::unique_ptr<BackendFile> OpenReadOrAbsent(const std::string& path,
                                                bool& absent) override;
  std::unique_ptr<BackendFile> CreateReplacement(const std::string& path,
                                                 std::string& target,
                                                 std::string& temp) override;
  bool Replace(const std::string& temp, const std::string& target) override;
  void RemoveTemp(const std::string& temp) override;

  std::unique_ptr<BackendDirectory> OpenDirectory(const std::string& path) override;
  std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
      const std::string& path) override;

  // Run locks of the backend's own: a lock is held by at most one open lock
  // of the backend, as if each RunLock were another process, so that the
  // order, the sharing and the giving up of RunLock show in-process. A
  // pause passes no time; the tries of RunLock end the wait.
  std::unique_ptr<BackendLock> OpenLock(const std::string& name) override;
  // The lock files named so far, each once, in name order.
  std::vector<std::string> LockNames() const;

 private:
  // The path inside the tree: relative paths start at the current
  // directory, spelled out in room; an absolute path is itself.
  std::string_view InTree(const std::string& path, std::string& room) const;
  // The node at path in the tree (see Tree::Find), or null.
  const memory::Node* FindInTree(const std::string& path, bool follow) const;

  memory::Tree& tree_;
  std::string cwd_;
  unsigned tempCounter_ = 0;
  // Every lock file named, and whether an open lock holds it.
  std::map<std::string, bool> locks_;
};

// Installs a backend for the life of the object, then restores the one
// that was installed before.
class ScopedBackend {
 public:
  explicit ScopedBackend(Backend& backend);
  ~ScopedBackend();
  ScopedBackend(const ScopedBackend&) = delete;
  ScopedBackend& operator=(const ScopedBackend&) = delete;

 private:
  Backend* previous_;
};

}  // namespace platform
