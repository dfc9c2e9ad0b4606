// CFieldSet: a comma-separated list built by AppendField that answers
// HasField in constant time.
#pragma once

#include <string>
#include <string_view>
#include <unordered_set>

#include "CString.h"

// Keeps the list text exactly as AppendField builds it, and beside it the
// set of its fields. While no field is padded with blanks, tabs or line
// feeds, the fields of the trimmed text are exactly the pieces of the
// appended items, so a set lookup gives the same answer as HasField with
// ","; a padded field switches every later lookup to HasField itself.
class CFieldSet {
 public:
  const CString& Text() const { return text_; }
  bool IsEmpty() const { return text_.IsEmpty(); }

  // Same result as Text().HasField(word, ",").
  bool Has(const CString& word) const {
    if (!exact_ || word.IsEmpty()) return text_.HasField(word, ",");
    std::string_view w = word.View();
    if (w.find(',') != std::string_view::npos) return false;
    return pieces_.count(std::string(w)) != 0;
  }

  // Same as Text().AppendField(item, ",").
  void Append(const CString& item) {
    const bool wasEmpty = text_.IsEmpty();
    text_.AppendField(item, ",");
    if (!exact_ || (wasEmpty && item.IsEmpty())) return;
    std::string_view rest = item.View();
    for (;;) {
      size_t comma = rest.find(',');
      std::string_view piece = rest.substr(0, comma);
      if (!piece.empty() && (IsBlank(piece.front()) || IsBlank(piece.back())))
        exact_ = false;
      pieces_.insert(std::string(piece));
      if (comma == std::string_view::npos) break;
      rest.remove_prefix(comma + 1);
    }
  }

  // The list becomes item alone.
  void Reset(const CString& item) {
    Clear();
    Append(item);
  }
  void Clear() {
    text_.Empty();
    pieces_.clear();
    exact_ = true;
  }

 private:
  static bool IsBlank(char ch) { return ch == ' ' || ch == '\t' || ch == '\n'; }

  CString text_;
  std::unordered_set<std::string> pieces_;
  bool exact_ = true;
};
