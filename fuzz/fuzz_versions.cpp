// Fuzzes CMyFileIO::CompareVersions: an order on dotted version texts that
// looks at the first four numbers and ignores a remark after a blank.
//
// Input: up to three version texts separated by 0x01 bytes.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CMyFileIO.h"
#include "FuzzSupport.h"

namespace {

int Cmp(const std::string& a, const std::string& b) {
  return CMyFileIO::CompareVersions(CString(a.c_str()), CString(b.c_str()));
}

// Digits and dots only, at most four short components: compared here as
// plain numbers.
bool Plain(const std::string& v, std::vector<long>& parts) {
  parts.assign(4, 0);
  if (v.empty()) return false;
  size_t k = 0, digits = 0;
  for (char c : v) {
    if (c == '.') {
      if (++k >= 4) return false;
      digits = 0;
    } else if (c >= '0' && c <= '9') {
      if (++digits > 6) return false;
      parts[k] = parts[k] * 10 + (c - '0');
    } else {
      return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string all = fuzz_support::NoNul(
      std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> v;
  size_t start = 0;
  for (;;) {
    size_t p = all.find('\x01', start);
    v.push_back(all.substr(start, p == std::string::npos ? p : p - start));
    if (p == std::string::npos || v.size() == 3) break;
    start = p + 1;
  }
  while (v.size() < 3) v.push_back("");

  for (const std::string& a : v) {
    FUZZ_CHECK(Cmp(a, a) == 0);
    // A remark after a blank is ignored.
    FUZZ_CHECK(Cmp(a + " (remark)", a) == 0 || a.find_first_not_of(" \t\n") == std::string::npos);
    for (const std::string& b : v) {
      int ab = Cmp(a, b);
      FUZZ_CHECK(ab == -1 || ab == 0 || ab == 1);
      FUZZ_CHECK(ab == -Cmp(b, a));
    }
  }
  // The order is transitive.
  for (const std::string& a : v)
    for (const std::string& b : v)
      for (const std::string& c : v)
        if (Cmp(a, b) >= 0 && Cmp(b, c) >= 0) FUZZ_CHECK(Cmp(a, c) >= 0);

  std::vector<long> pa, pb;
  if (Plain(v[0], pa) && Plain(v[1], pb)) {
    int expect = pa < pb ? -1 : pa > pb ? 1 : 0;
    FUZZ_CHECK(Cmp(v[0], v[1]) == expect);
    // Components after the fourth are never looked at.
    FUZZ_CHECK(Cmp(v[0] + ".0.0.0.9", v[0] + ".0.0.0.1") == 0 ||
               std::count(v[0].begin(), v[0].end(), '.') != 0);
  }
  return 0;
}
