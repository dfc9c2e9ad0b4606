#include "IniText.h"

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

namespace {

bool Blank(unsigned char c) { return c == ' ' || c == '\t'; }

// The conditions of the written form on the byte at j of text[0, size): a
// byte that is a line feed has a CR before it, no blank or tab before that
// (the end of its line, or the line feed before an empty line) and none
// after it (the start of the next line). A NUL or Ctrl-Z byte anywhere
// fails too: the bytes are then no text as it is.
bool Fits(const unsigned char* t, size_t size, size_t j) {
  if (t[j] == 0 || t[j] == 0x1A) return false;
  if (t[j] != '\n') return true;
  return j >= 1 && t[j - 1] == '\r' && (j < 2 || !Blank(t[j - 2])) &&
         (j + 1 >= size || !Blank(t[j + 1]));
}

}  // namespace

bool IsWrittenForm(std::string_view text, size_t& lineFeeds) {
  const auto* t = reinterpret_cast<const unsigned char*>(text.data());
  const size_t size = text.size();
  if (size == 0) {
    lineFeeds = 0;
    return true;
  }
  // The first line's start and the last line's end.
  if (Blank(t[0]) || Blank(t[size - 1])) return false;
  size_t count = 0;
  size_t j = 0;
  for (; j < size && j < 2; ++j) {
    if (!Fits(t, size, j)) return false;
    count += t[j] == '\n';
  }
#if defined(__GNUC__)
  // Sixteen bytes at a time, each compared with the bytes one and two
  // before it and one after it; the compiler turns the vectors into the
  // machine's vector instructions, or into plain ones where there are none.
  // (Where the target has no vector registers, GCC warns that such a value
  // is passed differently; the lambda below never leaves this function.)
#if !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpsabi"
#endif
  typedef signed char Bytes __attribute__((vector_size(16)));
  auto load = [](const unsigned char* at) {
    Bytes v;
    std::memcpy(&v, at, sizeof v);
    return v;
  };
  Bytes bad = {};
  while (size - j >= 17) {
    // Line feeds counted per byte lane, 255 rounds at most before a lane
    // could overflow.
    Bytes lanes = {};
    for (int round = 0; round < 255 && size - j >= 17; ++round, j += 16) {
      const Bytes v = load(t + j);
      const Bytes before = load(t + j - 1);
      const Bytes before2 = load(t + j - 2);
      const Bytes after = load(t + j + 1);
      const Bytes lf = v == '\n';
      bad |= (v == 0) | (v == 0x1A) |
             (lf & ((before != '\r') | (before2 == ' ') | (before2 == '\t') |
                    (after == ' ') | (after == '\t')));
      lanes -= lf;
    }
    for (int k = 0; k < 16; ++k) count += static_cast<unsigned char>(lanes[k]);
  }
  for (int k = 0; k < 16; ++k)
    if (bad[k] != 0) return false;
#if !defined(__clang__)
#pragma GCC diagnostic pop
#endif
#endif
  for (; j < size; ++j) {
    if (!Fits(t, size, j)) return false;
    count += t[j] == '\n';
  }
  lineFeeds = count;
  return true;
}

}  // namespace ini
