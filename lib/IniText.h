// IniLookup: the rules by which the lines of an INI text answer a lookup,
// one line at a time, so that the model's walk and a walk of a file being
// read give the same answers from the same code.
//
// A line counts trimmed of " \t\n". Lines that are empty or start with ";"
// are passed over. The lines that answer are those after the first header
// ("[" first) whose name equals the section ignoring ASCII case, up to the
// next header; an item takes the value of the first of them that names it
// (the text before the first "=", trimmed, equal ignoring case) or that
// holds no "=" at all (that line's text answers any item).
#pragma once

#include <cstddef>
#include <string_view>

#include "AsciiText.h"
#include "CString.h"

namespace ini {

constexpr std::string_view kTrimSet = " \t\n";

inline std::string_view TrimLine(std::string_view v) {
  return ascii::TrimView(v, kTrimSet);
}

inline bool IsHeader(std::string_view line) {
  return !line.empty() && line[0] == '[';
}

// The name of a header line: the text after "[" up to the first "]" (or
// the end of the line), trimmed.
inline std::string_view SectionName(std::string_view header) {
  std::string_view rest = header.substr(1);
  size_t close = rest.find(']');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  return TrimLine(rest);
}

// True if line is an item line whose name (the text before the first "=",
// trimmed) equals item ignoring case.
inline bool IsItem(std::string_view line, std::string_view item) {
  size_t eq = line.find('=');
  return eq != std::string_view::npos &&
         ascii::EqualNoCase(TrimLine(line.substr(0, eq)), item);
}

}  // namespace ini

class IniLookup {
 public:
  // Answers values[i] (and sets found[i]) for each of the count items;
  // found must start all false. The arrays outlive the lookup.
  IniLookup(std::string_view section, const CString* items, size_t count,
            CString* values, bool* found)
      : section_(section), items_(items), values_(values), found_(found),
        count_(count), open_(count) {}

  // Takes the next line of the text, trimmed; false once no later line can
  // change an answer.
  bool Take(std::string_view line) {
    if (open_ == 0) return false;
    if (line.empty() || line[0] == ';') return true;
    if (!inSection_) {
      if (ini::IsHeader(line) &&
          ascii::EqualNoCase(ini::SectionName(line), section_))
        inSection_ = true;
      return true;
    }
    if (ini::IsHeader(line)) {
      open_ = 0;  // the section ends: the rest stay unanswered
      return false;
    }
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) {
      for (size_t i = 0; i < count_; ++i)
        if (!found_[i]) Answer(i, line);
      return false;
    }
    const std::string_view name = ini::TrimLine(line.substr(0, eq));
    const std::string_view value = ini::TrimLine(line.substr(eq + 1));
    for (size_t i = 0; open_ > 0 && i < count_; ++i)
      if (!found_[i] && ascii::EqualNoCase(name, items_[i].View()))
        Answer(i, value);
    return open_ > 0;
  }

  // True until a header has named the section: only a header can matter
  // then, so a reader may pass over every other line.
  bool Searching() const { return !inSection_; }

 private:
  void Answer(size_t i, std::string_view value) {
    values_[i] = CString(value);
    found_[i] = true;
    --open_;
  }
  std::string_view section_;
  const CString* items_;
  CString* values_;
  bool* found_;
  size_t count_;
  size_t open_;  // items not answered yet
  bool inSection_ = false;
};
