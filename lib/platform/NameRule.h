// The Windows name rule as the shared core applies it for backends on
// case-sensitive systems, and the one-path helpers built on it. Internal to
// the platform layer's core (Platform.cpp, File.cpp).
#pragma once

#include <memory>
#include <string>

#include "Backend.h"

namespace platform::names {

// The backend in use.
Backend& B();

// The native form of a Windows-form path, with every component that does
// not exist in the exact case replaced by the entry that matches it
// ignoring case. A component that matches nothing stays as given, and so
// does everything after it.
std::string ResolveNames(Backend& backend, const std::string& native);

// path with every backslash a slash.
std::string Slashed(const std::string& path);

// The path for an operation that creates an entry: resolved first, so that
// an existing entry matching ignoring case is the one used.
std::string ForCreate(Backend& backend, const std::string& path);

// The path of ExpectNewName, "" when none is expected.
std::string& ExpectedNewName();

// The path for creating the file path whose last name a listing showed to
// match nothing: only the directories before it are resolved.
std::string ForNewName(Backend& backend, const std::string& path);

inline bool Failure(bool ok) { return !ok; }
inline bool Failure(const std::string& s) { return s.empty(); }
template <typename T>
bool Failure(const std::unique_ptr<T>& p) {
  return !p;
}

// Runs op on path: with the exact name first and, when that fails on a
// backend that leaves the name rule to the core, once more on the path
// resolved ignoring case if that differs.
template <typename Op>
auto WithNames(const std::string& path, Op op) -> decltype(op(path)) {
  Backend& backend = B();
  if (backend.ResolvesNames()) return op(path);
  const std::string native = Slashed(path);
  auto result = op(native);
  if (!Failure(result)) return result;
  const std::string resolved = ResolveNames(backend, native);
  if (resolved == native) return result;
  return op(resolved);
}

// A one-path operation of the backend: none for an empty path, else the
// operation under the name rule.
template <typename R>
R Ask(const std::string& path, R (Backend::*op)(const std::string&), R none) {
  if (path.empty()) return none;
  return WithNames(path, [op](const std::string& p) { return (B().*op)(p); });
}

}  // namespace platform::names
