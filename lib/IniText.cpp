#include "IniText.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace ini {

// The number of line feeds in [p, end), eight bytes at a time: for each
// byte that equals '\n' the XOR makes a zero byte, the expression below
// sets exactly the top bit of each zero byte, and the multiplication sums
// those bits into the top byte.
size_t CountLineFeeds(const char* p, const char* end) {
  constexpr uint64_t kOnes = 0x0101010101010101ull;
  constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
  size_t count = 0;
  for (; end - p >= 8; p += 8) {
    uint64_t x;
    std::memcpy(&x, p, 8);
    x ^= kOnes * '\n';
    const uint64_t zeros = ~(((x & kLow7) + kLow7) | x | kLow7);
    count += size_t(((zeros >> 7) * kOnes) >> 56);
  }
  for (; p < end; ++p) count += *p == '\n';
  return count;
}

const char* NextHeaderLine(const char* p, const char* end) {
  for (const char* from = p;;) {
    const char* open =
        static_cast<const char*>(std::memchr(from, '[', size_t(end - from)));
    if (open == nullptr) return end;
    const char* b = open;
    while (b > p && (b[-1] == ' ' || b[-1] == '\t')) --b;
    if (b == p || b[-1] == '\n') return b;
    from = open + 1;
  }
}

// Eight bytes at a time where that works out (little-endian byte order):
// the line feeds among them flagged as in CountLineFeeds, taken lowest byte
// (first in the text) first.
bool IsWrittenForm(std::string_view text, size_t& lineFeeds) {
  const char* const base = text.data();
  const size_t size = text.size();
  auto blank = [](char c) { return c == ' ' || c == '\t'; };
  size_t lineStart = 0;
  size_t count = 0;
  // The line ending with the line feed at lf.
  auto fits = [&](size_t lf) {
    if (lf == lineStart || base[lf - 1] != '\r') return false;
    const size_t last = lf - 1;  // the CR: the line is [lineStart, last)
    if (last != lineStart && (blank(base[lineStart]) || blank(base[last - 1])))
      return false;
    lineStart = lf + 1;
    ++count;
    return true;
  };
  size_t i = 0;
  if constexpr (std::endian::native == std::endian::little) {
    constexpr uint64_t kOnes = 0x0101010101010101ull;
    constexpr uint64_t kLow7 = 0x7F7F7F7F7F7F7F7Full;
    for (; size - i >= 8; i += 8) {
      uint64_t x;
      std::memcpy(&x, base + i, 8);
      x ^= kOnes * '\n';
      for (uint64_t lfs = ~(((x & kLow7) + kLow7) | x | kLow7); lfs != 0;
           lfs &= lfs - 1)
        if (!fits(i + size_t(std::countr_zero(lfs)) / 8)) return false;
    }
  }
  for (; i < size; ++i)
    if (base[i] == '\n' && !fits(i)) return false;
  if (lineStart < size && (blank(base[lineStart]) || blank(base[size - 1])))
    return false;
  lineFeeds = count;
  return true;
}

}  // namespace ini
