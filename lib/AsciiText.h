// ASCII text helpers shared by the string class's own files: case
// folding, blank trimming and comparisons that ignore ASCII case. Only
// ASCII letters change case, whatever the locale.
#pragma once

#include <string>
#include <string_view>

namespace ascii {

// Case folding by table: a lookup per character, no comparison, since the
// scans and lookups fold every character they compare.
struct CaseTable {
  char upper[256] = {};
  char lower[256] = {};
  constexpr CaseTable() {
    for (int i = 0; i < 256; ++i) {
      const char c = char(i);
      upper[i] = (c >= 'a' && c <= 'z') ? char(c - 32) : c;
      lower[i] = (c >= 'A' && c <= 'Z') ? char(c + 32) : c;
    }
  }
};
inline constexpr CaseTable kCase;

inline char ToUpper(char c) { return kCase.upper[static_cast<unsigned char>(c)]; }
inline char ToLower(char c) { return kCase.lower[static_cast<unsigned char>(c)]; }

inline bool InSet(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

// s without the characters of set at either end.
inline std::string_view TrimView(std::string_view s, std::string_view set) {
  size_t b = 0, e = s.size();
  while (b < e && InSet(s[b], set)) ++b;
  while (e > b && InSet(s[e - 1], set)) --e;
  return s.substr(b, e - b);
}

inline bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpper(a[i]) != ToUpper(b[i])) return false;
  return true;
}

// The order of the upper-case forms, byte by byte (unsigned), a shorter
// text first: texts equal ignoring case are equivalent in it, and so stand
// next to each other once sorted by it.
inline bool LessNoCase(std::string_view a, std::string_view b) {
  const size_t n = a.size() < b.size() ? a.size() : b.size();
  for (size_t i = 0; i < n; ++i) {
    const auto ca = static_cast<unsigned char>(ToUpper(a[i]));
    const auto cb = static_cast<unsigned char>(ToUpper(b[i]));
    if (ca != cb) return ca < cb;
  }
  return a.size() < b.size();
}

inline std::string UpperCopy(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToUpper(c);
  return r;
}

}  // namespace ascii
