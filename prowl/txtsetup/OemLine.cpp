// Splitting of txtsetup.oem section lines into key and value fields.
#include "OemList.h"

#include <string_view>

namespace oem_line {
namespace {

CString Trimmed(std::string_view s) {
  CString out(s);
  out.Trim(kWhiteSpace);
  return out;
}

}  // namespace

Parts Split(const CString& line) {
  Parts parts;
  std::string_view text = line.View();
  size_t eq = text.find('=');
  parts.key = Trimmed(text.substr(0, eq));
  if (eq == std::string_view::npos) return parts;
  std::string_view value = text.substr(eq + 1);
  value = value.substr(0, value.find('='));
  parts.value = Trimmed(value);
  // Three comma fields; anything from a third comma on is dropped.
  for (int i = 0; i < 3; ++i) {
    size_t comma = value.find(',');
    parts.field[i] = Trimmed(value.substr(0, comma));
    if (comma == std::string_view::npos) break;
    value = value.substr(comma + 1);
  }
  return parts;
}

}  // namespace oem_line
