#include "SortNames.h"

#include <algorithm>
#include <string>
#include <unordered_set>
#include <vector>

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n'; }

}  // namespace

void SortNames(CString& list) {
  std::vector<CString> names = list.SplitFields(",");
  if (names.empty()) return;  // SortFields leaves such a list as it is
  std::unordered_set<std::string> seen;
  seen.reserve(names.size());
  for (const CString& name : names) {
    std::string_view v = name.View();
    // SortFields inserts before the first name equal ignoring case to the
    // one it found, which only differs from a plain sort for such names.
    if (v.empty() || IsBlank(v.front()) || IsBlank(v.back()) ||
        !seen.insert(name.Upper().Str()).second) {
      list.SortFields(",");
      return;
    }
  }
  std::stable_sort(names.begin(), names.end(),
                   [](const CString& a, const CString& b) { return a < b; });
  std::string joined;
  for (size_t i = 0; i < names.size(); ++i) {
    if (i) joined += ',';
    joined += names[i].View();
  }
  list = CString(std::string_view(joined));
}
