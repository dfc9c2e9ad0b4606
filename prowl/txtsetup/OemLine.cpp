// Splitting of txtsetup.oem section lines into key and value fields.
//
// Double quotes group text: an "=" or "," between a pair of quotes belongs
// to the field it stands in, as text-mode setup itself reads vendor
// descriptions such as "Driver Disk, Version 2". The quote state toggles at
// every '"' from the start of the line, so an unbalanced quote runs to the
// end of the line. The quotes stay in the text; a line without quotes
// splits exactly at its first "=", a second "=" and its commas.
#include <string_view>

#include "OemList.h"

namespace oem_line {
namespace {

CString Trimmed(std::string_view s) {
  size_t b = s.find_first_not_of(kWhiteSpace);
  if (b == std::string_view::npos) return CString();
  return CString(s.substr(b, s.find_last_not_of(kWhiteSpace) - b + 1));
}

// The position of the first c at or after from that stands outside quotes,
// or npos. The scan starts outside quotes: every caller starts just after a
// separator found outside them (or at the start of the line).
size_t FindOutsideQuotes(std::string_view text, char c, size_t from = 0) {
  bool quoted = false;
  for (size_t i = from; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    else if (text[i] == c && !quoted)
      return i;
  }
  return std::string_view::npos;
}

}  // namespace

Parts Split(const CString& line) {
  Parts parts;
  std::string_view text = line.View();
  size_t eq = FindOutsideQuotes(text, '=');
  parts.key = Trimmed(text.substr(0, eq));
  if (eq == std::string_view::npos) return parts;
  std::string_view value = text.substr(eq + 1);
  value = value.substr(0, FindOutsideQuotes(value, '='));
  parts.value = Trimmed(value);
  // Three comma fields; anything from a third comma on is dropped.
  for (int i = 0; i < 3; ++i) {
    size_t comma = FindOutsideQuotes(value, ',');
    parts.field[i] = Trimmed(value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value = value.substr(comma + 1);
  }
  return parts;
}

}  // namespace oem_line
