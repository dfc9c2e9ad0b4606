// Helpers of the txtsetup model tests: fixture files and record snapshots.
#pragma once

#include <string>
#include <vector>

#include "CTxtSetup.h"
#include "TestSupport.h"

namespace txtsetup_test {

// Writes bytes to name below dir and returns the path as the model takes it.
inline CString Put(const testing_support::TempDir& dir, const std::string& name,
                   const std::string& bytes) {
  testing_support::WriteFile(dir / name, bytes);
  return CString(testing_support::WinPath(dir / name));
}

inline CString PathIn(const testing_support::TempDir& dir,
                      const std::string& name) {
  return CString(testing_support::WinPath(dir / name));
}

// One text per record, fields joined by "|", for whole-list comparisons.
inline std::vector<std::string> Rows(const COemDisks& l) {
  std::vector<std::string> rows;
  for (const auto& r : l.Records())
    rows.push_back(r.Tag.Str() + "|" + r.Description.Str() + "|" +
                   r.TagFile.Str() + "|" + r.Directory.Str());
  return rows;
}
template <typename KeyedList>
std::vector<std::string> KeyRows(const KeyedList& l) {
  std::vector<std::string> rows;
  for (const auto& r : l.Records())
    rows.push_back(r.Key.Str() + "|" + r.Description.Str());
  return rows;
}
inline std::vector<std::string> Rows(const COemScsi& l) { return KeyRows(l); }
inline std::vector<std::string> Rows(const COemComputer& l) { return KeyRows(l); }
inline std::vector<std::string> Rows(const COemFiles& l) {
  std::vector<std::string> rows;
  for (const auto& r : l.Records())
    rows.push_back(r.Key.Str() + "|" + r.Type.Str() + "|" + r.Disk.Str() +
                   "|" + r.FileName.Str() + "|" + r.Value.Str() + "|" +
                   r.SourceFileName.Str());
  return rows;
}
template <typename LineList>
std::vector<std::string> LineRows(const LineList& l) {
  std::vector<std::string> rows;
  for (const auto& r : l.Records()) rows.push_back(r.Key.Str() + "|" + r.Line.Str());
  return rows;
}
inline std::vector<std::string> Rows(const COemConfig& l) { return LineRows(l); }
inline std::vector<std::string> Rows(const COemHardwareIds& l) { return LineRows(l); }

using Strings = std::vector<std::string>;

}  // namespace txtsetup_test
