// Helpers shared by the fuzz targets: a property check that aborts (so that
// libFuzzer records the input as a crash), a scratch directory for targets
// that must go through files, and splitting of raw input into words.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include <unistd.h>

// Aborts with the failed condition when a property does not hold.
#define FUZZ_CHECK(cond)                                                  \
  do {                                                                    \
    if (!(cond)) {                                                        \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__,      \
                   __LINE__, #cond);                                      \
      std::abort();                                                       \
    }                                                                     \
  } while (0)

namespace fuzz_support {

// A private directory below $TMPDIR (or /tmp), made once per process and
// removed at exit. Returns its native path without a trailing slash.
inline const std::string& ScratchDir() {
  static std::string dir = [] {
    const char* base = std::getenv("TMPDIR");
    std::string pattern = std::string(base && *base ? base : "/tmp") +
                          "/prowlfuzz-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back('\0');
    if (!mkdtemp(buf.data())) std::abort();
    static std::string made(buf.data());
    std::atexit([] {
      std::string cmd = "rm -rf '" + made + "'";
      if (std::system(cmd.c_str()) != 0) {
      }
    });
    return made;
  }();
  return dir;
}

// Native path of a file in the scratch directory.
inline std::string ScratchFile(const std::string& name) {
  return ScratchDir() + "/" + name;
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
  std::ofstream f(path, std::ios::binary | std::ios::trunc);
  f.write(bytes.data(), std::streamsize(bytes.size()));
}

inline std::string ReadBytes(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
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
