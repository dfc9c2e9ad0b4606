// The Windows name rule as the shared core applies it for backends on
// case-sensitive systems, the one-path helpers built on it, and the same
// rule for the children of an open directory. Internal to the platform
// layer's core (Platform.cpp, File.cpp).
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "Backend.h"

namespace platform::names {

// The native form of a Windows-form path, with every component that does
// not exist in the exact case replaced by the entry that matches it
// ignoring case. A component that matches nothing stays as given, and so
// does everything after it.
std::string ResolveNames(Backend& backend, const std::string& native);

// path with every backslash a slash.
std::string Slashed(std::string_view path);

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

// Runs op on name as given and, when that fails, once more on
// resolve(name) if that differs: the exact name first, as it most often is.
template <typename Resolve, typename Op>
auto ExactThenResolved(const std::string& name, Resolve resolve, Op op)
    -> decltype(op(name)) {
  auto result = op(name);
  if (!Failure(result)) return result;
  const std::string resolved = resolve(name);
  if (resolved == name) return result;
  return op(resolved);
}

// Runs op on path: with the exact name first and, when that fails on a
// backend that leaves the name rule to the core, once more on the path
// resolved ignoring case if that differs.
template <typename Op>
auto WithNames(const std::string& path, Op op) -> decltype(op(path)) {
  Backend& backend = CurrentBackend();
  if (backend.ResolvesNames()) return op(path);
  return ExactThenResolved(
      Slashed(path),
      [&backend](const std::string& n) { return ResolveNames(backend, n); },
      op);
}

// --- The rule for the children of an open directory ---

// One entry name, never a path: the backend may refuse more.
inline bool IsChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

// The child that name stands for under the Windows name rule: name itself
// if a child is called so, else the first child matching it ignoring case,
// else name (a new child). One step of ResolveNames, on a directory held
// open.
std::string ResolveChild(BackendDirectory& dir, const std::string& name);

// Runs op on the child name, under the rule as WithNames applies it.
template <typename Op>
auto WithChildNames(BackendDirectory& dir, const std::string& name, Op op)
    -> decltype(op(name)) {
  if (dir.ResolvesNames()) return op(name);
  return ExactThenResolved(
      name, [&dir](const std::string& n) { return ResolveChild(dir, n); }, op);
}

// A one-path operation of the backend: none for an empty path, else the
// operation under the name rule.
template <typename R>
R Ask(const std::string& path, R (Backend::*op)(const std::string&), R none) {
  if (path.empty()) return none;
  return WithNames(
      path, [op](const std::string& p) { return (CurrentBackend().*op)(p); });
}

}  // namespace platform::names

namespace platform {

// An open directory: the backend's, or none for Directory::Closed.
struct Directory::Impl {
  std::unique_ptr<BackendDirectory> dir;
};

}  // namespace platform
