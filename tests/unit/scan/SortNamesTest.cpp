// Sorting of directory name lists: the same result as the list sort of the
// string class, for every kind of list.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "CString.h"
#include "SortNames.h"

namespace {

CString Sorted(const CString& list) {
  CString s = list;
  SortNames(s);
  return s;
}

TEST(SortNames, ByteOrder) {
  const std::pair<const char*, const char*> cases[] = {
      {"Zeta,alpha,DrvUtils", "DrvUtils,Zeta,alpha"},
      {"b", "b"},
      {"", ""},
      {"Raid,Net,DrvUtils", "DrvUtils,Net,Raid"},
      {"a2,a10,a1", "a1,a10,a2"},
      {"x y,x,x-y", "x,x y,x-y"},
  };
  for (const auto& c : cases) EXPECT_EQ(Sorted(c.first), CString(c.second)) << c.first;
}

// Lists built from pieces with case-equal names, empty fields and blanks:
// each must come out as SortFields leaves it.
TEST(SortNames, SameAsSortFields) {
  const char* const pieces[] = {"a", "A", "b", "B", "main", "Main", " ",
                                "\t", "x", "", "z z", "]", "Zed", "zed"};
  const size_t count = sizeof(pieces) / sizeof(pieces[0]);
  uint32_t seed = 7;
  auto next = [&seed](size_t n) {
    seed = seed * 1103515245u + 12345u;
    return size_t((seed >> 8) % n);
  };
  for (int trial = 0; trial < 2000; ++trial) {
    std::string list;
    size_t fields = 1 + next(8);
    for (size_t i = 0; i < fields; ++i) {
      if (i) list += ',';
      list += pieces[next(count)];
      if (next(3) == 0) list += pieces[next(count)];
    }
    CString expected(list.c_str());
    expected.SortFields(",");
    EXPECT_EQ(Sorted(list.c_str()), expected) << "[" << list << "]";
  }
}

}  // namespace
