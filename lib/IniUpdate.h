// IniUpdate: the rules by which SetValue walks the lines of an INI text,
// one line at a time, so that the model (CIniFile::SetValue) and the update
// made while a file is read (CIniFile::SetValueInFile) make the same change
// from the same code.
//
// The new line is "item = value" (value alone with item empty), trimmed.
// The lines that matter are those after the first header whose name equals
// the section ignoring ASCII case (from the top with the section empty), up
// to the next header: the first of them that names the item gives way to
// the new line; with item empty, a line equal to value means there is
// nothing to do (unless duplicates are allowed). Else the new line goes
// before the blank lines that end the section, and a section no header
// names is added at the end of the text.
#pragma once

#include <string_view>

#include "AsciiText.h"
#include "CString.h"
#include "IniText.h"

class IniUpdate {
 public:
  enum class Step {
    kNext,       // the line stays as it is: the next one
    kReplace,    // the line gives way to the new line: done
    kInsert,     // the section ends at this header: the new line (if
                 // Adds()) goes before the blank lines before it: done
    kUnchanged,  // the section holds the line already: no change at all
  };

  IniUpdate(const CString& section, const CString& item, const CString& value,
            bool allowDuplicate)
      : section_(section), item_(item), value_(value),
        newLine_(item.IsEmpty() ? value : item + " = " + value),
        allowDuplicate_(allowDuplicate), inSection_(section.IsEmpty()) {}

  // Takes the next line, trimmed.
  Step Take(std::string_view t) {
    if (t.empty()) return Step::kNext;
    if (!inSection_) {
      if (ini::IsHeader(t) &&
          ascii::EqualNoCase(ini::SectionName(t), section_.View()))
        inSection_ = true;
      return Step::kNext;
    }
    if (ini::IsHeader(t)) return Step::kInsert;
    if (item_.IsEmpty()) {
      if (!allowDuplicate_ && t == value_.View()) return Step::kUnchanged;
    } else if (ini::IsItem(t, item_.View())) {
      return Step::kReplace;
    }
    return Step::kNext;
  }

  // True once a header has named the section (from the start with the
  // section empty). At the end of the text: the new line goes before the
  // blank lines that end it, after a new section's header if false.
  bool InSection() const { return inSection_; }
  // True if an insert adds a line (the new line is not empty).
  bool Adds() const { return !newLine_.IsEmpty(); }
  // The new line, untrimmed (an insert trims it) and trimmed.
  const CString& NewLine() const { return newLine_; }
  std::string_view Line() const { return ini::TrimLine(newLine_.View()); }
  // The header line of a new section.
  CString Header() const { return "[" + section_ + "]"; }

 private:
  const CString& section_;
  const CString& item_;
  const CString& value_;
  const CString newLine_;
  const bool allowDuplicate_;
  bool inSection_;
};
