// Helpers the benchmark programs share: writing a generated file, the
// Windows form of a path, and the seconds since a start.
#pragma once

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

// Writes text to path as it is, making the directories above it.
inline void Write(const std::filesystem::path& path, const std::string& text) {
  std::filesystem::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// path with "\" for every "/", as the programs take it.
inline std::string WinPath(const std::filesystem::path& p) {
  std::string s = p.string();
  for (char& ch : s)
    if (ch == '/') ch = '\\';
  return s;
}

// The seconds since start.
inline double Seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start)
      .count();
}

}  // namespace bench
