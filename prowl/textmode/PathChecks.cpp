/*
 * Purely textual tests and joining of names and paths; nothing here looks at the disk.
 */
#include "PathChecks.h"

#include <string>

bool IsPlainFileName(const CString& name) {
  if (name == "." || name == "..") return false;
  return !name.Contains("\\") && !name.Contains("/") && !name.Contains(":");
}

bool HasParentComponent(const CString& path) {
  std::string text;
  text.reserve(size_t(path.GetLength()) + 2);
  // Separators at both ends let one search find ".." anywhere: "C:..\x" becomes "\C\..\x\", while
  // "a..b" never matches.
  text += '\\';
  text += path.View();
  text += '\\';
  for (char& ch : text)
    if (ch == '/' || ch == ':') ch = '\\';
  return text.find("\\..\\") != std::string::npos;
}

CString Joined(const CString& directory, const CString& name) {
  CString path(directory);
  path.AppendPath(name);
  return path;
}
