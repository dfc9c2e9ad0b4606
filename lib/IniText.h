// The INI text's line rules, shared by the model (CIniFile) and the
// lookup made while a file is read: what a line is, which lines are
// headers and items, the form in which Write gives the lines, and
// IniLookup, the rules by which lines answer a lookup, one line at a time,
// so that the model's walk and a walk of a file being read give the same
// answers from the same code.
//
// A line counts trimmed of " \t\n". For a lookup, lines that are empty or
// start with ";" are passed over. The lines that answer are those after the
// first header ("[" first) whose name equals the section ignoring ASCII
// case, up to the next header; an item takes the value of the first of them
// that names it (the text before the first "=", trimmed, equal ignoring
// case) or that holds no "=" at all (that line's text answers any item).
#pragma once

#include <cstddef>
#include <cstring>
#include <string_view>

#include "AsciiText.h"
#include "CString.h"

namespace ini {

constexpr std::string_view kTrimSet = " \t\n";

// The characters of kTrimSet, compared directly: every line and every
// name and value of a lookup is trimmed.
inline bool IsTrimmed(char c) { return c == ' ' || c == '\t' || c == '\n'; }

inline std::string_view TrimLine(std::string_view v) {
  size_t b = 0, e = v.size();
  while (b < e && IsTrimmed(v[b])) ++b;
  while (e > b && IsTrimmed(v[e - 1])) --e;
  return v.substr(b, e - b);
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

// The number of line feeds in [p, end).
size_t CountLineFeeds(const char* p, const char* end);

// The line that starts at p in a text, p moved to the start of the next. A
// line runs up to and including its line feed (the last one may have none)
// and counts trimmed; a text in the written form (see IsWrittenForm) needs
// no trim, its line is its bytes before the CR LF.
inline std::string_view TakeLine(const char*& p, const char* end,
                                 bool writtenForm) {
  const char* lf =
      static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
  const char* start = p;
  p = lf ? lf + 1 : end;
  if (writtenForm)
    return std::string_view(start, size_t((lf ? lf - 1 : end) - start));
  return TrimLine(std::string_view(start, size_t(p - start)));
}

// Calls fn with each line of text until it returns false; false then.
template <typename Fn>
bool WalkLines(std::string_view text, Fn&& fn, bool writtenForm = false) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end)
    if (!fn(TakeLine(p, end, writtenForm))) return false;
  return true;
}

// The start of the first line from p on (p starts a line) that is a header
// once trimmed: its "[" follows only blanks and tabs; end if none. Only a
// header can start a section, so a search for one needs no other line.
const char* NextHeaderLine(const char* p, const char* end);

// True when text is in the form Write gives its lines: every line ends with
// CR LF (the last may have no line end), none begins or ends with a blank
// or tab, and no byte is a NUL or a Ctrl-Z. A line is then its bytes before
// the CR LF, and the text is what Write writes for them (plus a CR LF after
// a last line without one). lineFeeds: the count of line feeds.
bool IsWrittenForm(std::string_view text, size_t& lineFeeds);

}  // namespace ini

class IniLookup {
 public:
  // Answers values[i] (and sets found[i]) for each of the count items;
  // found must start all false. The arrays outlive the lookup.
  IniLookup(std::string_view section, const CString* items, size_t count,
            CString* values, bool* found)
      : section_(section), items_(items), values_(values), found_(found),
        count_(count), open_(count), distinct_(Distinct(items, count)) {}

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
    if (distinct_) {
      // A line answers one item at most. Files mostly give the items in
      // the order asked, so the one after the last answered is tried
      // first.
      size_t i = next_;
      if (i >= count_ || found_[i] || !Names(i, name)) {
        for (i = 0; i < count_; ++i)
          if (!found_[i] && Names(i, name)) break;
      }
      if (i < count_) {
        Answer(i, ini::TrimLine(line.substr(eq + 1)));
        next_ = i + 1;
      }
      return open_ > 0;
    }
    const std::string_view value = ini::TrimLine(line.substr(eq + 1));
    for (size_t i = 0; open_ > 0 && i < count_; ++i)
      if (!found_[i] && Names(i, name)) Answer(i, value);
    return open_ > 0;
  }

  // True until a header has named the section: only a header can matter
  // then, so a reader may pass over every other line.
  bool Searching() const { return !inSection_; }

 private:
  // Whether no two of the items are equal ignoring case, for a few items
  // (more are taken as they come).
  static bool Distinct(const CString* items, size_t count) {
    constexpr size_t kFew = 16;
    if (count > kFew) return false;
    std::string_view views[kFew];
    for (size_t i = 0; i < count; ++i) views[i] = items[i].View();
    for (size_t i = 0; i < count; ++i)
      for (size_t j = i + 1; j < count; ++j)
        if (views[i].size() == views[j].size() &&
            ascii::EqualNoCase(views[i], views[j]))
          return false;
    return true;
  }
  // Files mostly spell a name as it is asked for: bytes that are equal are
  // compared at once.
  bool Names(size_t i, std::string_view name) const {
    const std::string_view item = items_[i].View();
    return name.size() == item.size() &&
           (std::memcmp(name.data(), item.data(), name.size()) == 0 ||
            ascii::EqualNoCase(name, item));
  }
  void Answer(size_t i, std::string_view value) {
    values_[i].SetText(value);
    found_[i] = true;
    --open_;
  }
  std::string_view section_;
  const CString* items_;
  CString* values_;
  bool* found_;
  size_t count_;
  size_t open_;  // items not answered yet
  bool distinct_;
  size_t next_ = 0;  // the item after the one answered last
  bool inSection_ = false;
};
