// Files deleted on the way out of a run that ends through exit().
#include <algorithm>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"

namespace platform {

namespace {

// The files of the live ExitCleanups, newest last: a path, or a name in an
// open directory.
using ExitFile = std::pair<Directory*, const std::string*>;

std::vector<ExitFile>& ExitFiles() {
  static std::vector<ExitFile> files;
  return files;
}

void DeleteExitFiles() {
  // What ends the run may have been a failed allocation: if the deletion
  // cannot get memory either, the file stays, as it would have anyway.
  try {
    for (const ExitFile& file : ExitFiles()) {
      if (file.first != nullptr)
        file.first->DeleteFile(*file.second);
      else
        DeleteFile(*file.second);
    }
  } catch (...) {
  }
  ExitFiles().clear();
}

void Register(Directory* dir, const std::string* path) {
  static const bool registered =
      (ExitFiles(), std::atexit(DeleteExitFiles), true);
  (void)registered;
  ExitFiles().emplace_back(dir, path);
}

}  // namespace

ExitCleanup::ExitCleanup(const std::string& path) : path_(path) {
  Register(nullptr, &path_);
}

ExitCleanup::ExitCleanup(Directory& dir, const std::string& name)
    : dir_(&dir), path_(name) {
  Register(dir_, &path_);
}

ExitCleanup::~ExitCleanup() {
  std::vector<ExitFile>& files = ExitFiles();
  files.erase(std::remove(files.begin(), files.end(), ExitFile(dir_, &path_)),
              files.end());
}

}  // namespace platform
