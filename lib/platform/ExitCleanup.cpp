// Files deleted on the way out of a run that ends through exit().
#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "Platform.h"

namespace platform {

namespace {

// The paths of the live ExitCleanups, newest last.
std::vector<const std::string*>& ExitPaths() {
  static std::vector<const std::string*> paths;
  return paths;
}

void DeleteExitPaths() {
  // What ends the run may have been a failed allocation: if the deletion
  // cannot get memory either, the file stays, as it would have anyway.
  try {
    for (const std::string* path : ExitPaths()) DeleteFile(*path);
  } catch (...) {
  }
  ExitPaths().clear();
}

}  // namespace

ExitCleanup::ExitCleanup(const std::string& path) : path_(path) {
  static const bool registered = (ExitPaths(), std::atexit(DeleteExitPaths), true);
  (void)registered;
  ExitPaths().push_back(&path_);
}

ExitCleanup::~ExitCleanup() {
  std::vector<const std::string*>& paths = ExitPaths();
  paths.erase(std::remove(paths.begin(), paths.end(), &path_), paths.end());
}

}  // namespace platform
