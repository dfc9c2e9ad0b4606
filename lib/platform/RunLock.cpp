// Run locks (see RunLock in Platform.h): the lock file names, their order
// and the bounded wait, written once over the backends' OpenLock and Pause.
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <utility>

#include "AsciiText.h"
#include "Backend.h"

namespace platform {

namespace {

// How long a run waits for another, and how often it looks again meanwhile.
constexpr long kDefaultWait = 30000;
constexpr long kPollInterval = 10;
long wait = kDefaultWait;

// The lock file of path: a 64-bit FNV-1a hash of the path as Windows
// compares it (ASCII case folded, either separator, no final separator) in
// 16 hexadecimal digits. Two spellings of one path share the lock; two paths
// that are different share it only by a collision of the hash, which only
// makes their runs take turns.
std::string LockFileName(const std::string& path) {
  size_t end = path.size();
  while (end > 1 && (path[end - 1] == '\\' || path[end - 1] == '/')) --end;
  uint64_t hash = 14695981039346656037ull;
  for (size_t i = 0; i < end; ++i) {
    const char c = path[i] == '/' ? '\\' : ascii::ToUpper(path[i]);
    hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ull;
  }
  static const char kDigits[] = "0123456789abcdef";
  std::string name(16, '0');
  for (int i = 15; i >= 0; --i, hash >>= 4) name[size_t(i)] = kDigits[hash & 15];
  return name + ".lck";
}

// The RunLocks that hold locks, for a run that ends through exit() (a
// fatal report ends it wherever it stands, without destroying them).
std::vector<const std::vector<std::unique_ptr<BackendLock>>*>& Holders() {
  static std::vector<const std::vector<std::unique_ptr<BackendLock>>*> holders;
  return holders;
}

void DeleteHeldLockFiles() {
  for (const auto* held : Holders())
    for (const auto& lock : *held) lock->DeleteAtExit();
}

class AlwaysTakenLock final : public BackendLock {
 public:
  RunLock::Status TryTake() override { return RunLock::Status::kTaken; }
};

}  // namespace

std::unique_ptr<BackendLock> Backend::OpenLock(const std::string& name) {
  (void)name;
  return std::make_unique<AlwaysTakenLock>();
}

RunLock::RunLock() {
  static const bool registered = (Holders(), std::atexit(DeleteHeldLockFiles), true);
  (void)registered;
  Holders().push_back(&held_);
}

RunLock::~RunLock() {
  auto& holders = Holders();
  holders.erase(std::remove(holders.begin(), holders.end(), &held_), holders.end());
}

long RunLock::Wait() { return wait; }
void RunLock::SetWait(long milliseconds) {
  wait = milliseconds < 0 ? 0 : milliseconds;
}

RunLock::Status RunLock::Take(const std::vector<std::string>& paths,
                              std::string& which) {
  which.clear();
  std::vector<std::pair<std::string, const std::string*>> locks;
  for (const std::string& path : paths) locks.emplace_back(LockFileName(path), &path);
  std::sort(locks.begin(), locks.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  locks.erase(std::unique(locks.begin(), locks.end(),
                          [](const auto& a, const auto& b) { return a.first == b.first; }),
              locks.end());

  Backend& backend = CurrentBackend();
  const auto deadline =
      std::chrono::steady_clock::now() + std::chrono::milliseconds(wait);
  // A backend whose Pause does not wait still gives up after as many tries.
  long triesLeft = wait / kPollInterval + 1;
  for (const auto& [name, path] : locks) {
    std::unique_ptr<BackendLock> lock = backend.OpenLock(name);
    Status status = lock ? lock->TryTake() : Status::kFailed;
    while (status == Status::kBusy && --triesLeft > 0 &&
           std::chrono::steady_clock::now() < deadline) {
      backend.Pause(kPollInterval);
      status = lock->TryTake();
    }
    if (status != Status::kTaken) {
      held_.clear();
      which = *path;
      return status;
    }
    held_.push_back(std::move(lock));
  }
  return Status::kTaken;
}

}  // namespace platform
