// Helpers shared by the fuzz targets: a property check that aborts (so that
// libFuzzer records the input as a crash), a disk held in memory for targets
// that go through files (no target opens a real file for an input), and
// splitting of raw input into words.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformMemory.h"

// Aborts with the failed condition when a property does not hold.
#define FUZZ_CHECK(cond)                                                  \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__,      \
                   __LINE__, #cond);                                      \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

// Marks a function of a harness's own checks: it is the bench, not code
// under test, so it is left out of the coverage instrumentation (as the
// memory disk is) and the fuzzer neither spends its time tracing its loops
// over every byte and record nor steers by its branches. Product code it
// calls keeps its instrumentation.
#define FUZZ_BENCH __attribute__((no_sanitize("coverage"), noinline))

namespace fuzz_support {

struct MemoryDisk {
  std::unique_ptr<platform::memory::Tree> tree;
  std::unique_ptr<platform::MemoryBackend> backend;
};

inline MemoryDisk& Disk() {
  static MemoryDisk disk;
  return disk;
}

// Installs an empty in-memory disk holding the directory \work, which is
// the current directory, and returns its tree. Every input starts on a
// fresh one.
inline platform::memory::Tree& FreshDisk() {
  MemoryDisk& disk = Disk();
  auto tree = std::make_unique<platform::memory::Tree>();
  tree->AddDirectory("/work");
  auto backend = std::make_unique<platform::MemoryBackend>(*tree, "\\work");
  platform::InstallBackend(backend.get());
  disk.backend = std::move(backend);
  disk.tree = std::move(tree);
  return *disk.tree;
}

// Takes the memory disk down and puts the system backend back. A target
// that calls it before returning frees within each input all that the input
// allocated: libFuzzer runs an input again, and then checks for leaks, when
// its allocations outnumber its frees, as they would whenever a tree larger
// than the last input's is built while that one is freed.
inline void DropDisk() {
  MemoryDisk& disk = Disk();
  platform::InstallBackend(nullptr);
  disk.backend.reset();
  disk.tree.reset();
}

// Path of a file in the current directory of the memory disk.
inline std::string ScratchFile(const std::string& name) {
  return "\\work\\" + name;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  Disk().tree->AddFile(path, bytes);
}

// The bytes of a file of the memory disk; "" if there is none.
inline std::string ReadBytes(const std::string& path) {
  std::shared_ptr<const std::string> bytes;
  return Disk().tree->Read(path, bytes) ? *bytes : std::string();
}

// Splits raw input at NUL and line feed bytes into words (empty words kept),
// as a stand-in for an argument vector.
inline std::vector<std::string> SplitWords(const uint8_t* data, size_t size) {
  std::vector<std::string> words(1);
  for (size_t i = 0; i < size; ++i) {
    char c = char(data[i]);
    if (c == '\0' || c == '\n')
      words.emplace_back();
    else
      words.back() += c;
  }
  return words;
}

// Drops NUL bytes: CString holds none, so texts handed to it must not
// either.
inline std::string NoNul(std::string s) {
  std::string r;
  for (char c : s)
    if (c != '\0') r += c;
  return r;
}

}  // namespace fuzz_support
