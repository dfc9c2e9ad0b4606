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

}  // namespace

ExitCleanup::ExitCleanup(const std::string& path)
    : backend_(&names::B()),
      path_(path),
      native_(backend_->ResolvesNames() ? path : names::Slashed(path)) {
  static const bool registered = (Live(), std::atexit(DeleteLive), true);
  (void)registered;
  Live().push_back(this);
}

ExitCleanup::~ExitCleanup() {
  std::vector<const ExitCleanup*>& live = Live();
  live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

void ExitCleanup::DeleteNow() const {
  // What ends the run may have been a failed allocation, which may fail
  // again: the path as given goes first, straight to the backend, without
  // any. Only when that finds nothing is the path matched to the disk's
  // letter case; should that find no memory, the file stays, as it would
  // have anyway.
  if (backend_->DeleteFile(native_) || backend_->ResolvesNames()) return;
  try {
    DeleteFile(path_);
  } catch (...) {
  }
}

}  // namespace platform
