// Files deleted on the way out of a run that ends through exit().
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Backend.h"
#include "NameRule.h"

namespace platform {

namespace {

// The live ExitCleanups, newest last.
std::vector<const ExitCleanup*>& Live() {
  static std::vector<const ExitCleanup*> live;
  return live;
}

void DeleteLive() {
  for (const ExitCleanup* cleanup : Live()) cleanup->DeleteNow();
  Live().clear();
}

void Register(const ExitCleanup* cleanup) {
  static const bool registered = (Live(), std::atexit(DeleteLive), true);
  (void)registered;
  Live().push_back(cleanup);
}

}  // namespace

ExitCleanup::ExitCleanup(const std::string& path)
    : backend_(&CurrentBackend()),
      path_(path),
      native_(backend_->ResolvesNames() ? path : names::Slashed(path)) {
  Register(this);
}

ExitCleanup::ExitCleanup(Directory& dir, const std::string& name)
    : dir_(&dir), backend_(&CurrentBackend()), path_(name) {
  Register(this);
}

ExitCleanup::~ExitCleanup() {
  std::vector<const ExitCleanup*>& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ExitCleanup::DeleteNow() const {
  // What ends the run may have been a failed allocation, which may fail
  // again: the name as given goes first, without any. Only when that finds
  // nothing is the name matched to the disk's letter case; should that find
  // no memory, the file stays, as it would have anyway.
  try {
    if (dir_ != nullptr) {
      dir_->DeleteFile(path_);
      return;
    }
    if (backend_->DeleteFile(native_) || backend_->ResolvesNames()) return;
    DeleteFile(path_);
  } catch (...) {
  }
}

}  // namespace platform
