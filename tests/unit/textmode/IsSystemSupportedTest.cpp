// The machine-type filter of the textmode build.
#include <gtest/gtest.h>

#include "TextmodeBuild.h"

namespace {

struct FilterCase {
  const char* supported;
  const char* unsupported;
  const char* machineType;
  bool expected;
};

TEST(IsSystemSupportedTest, DecidesByTheTwoLists) {
  const FilterCase cases[] = {
      {"All", "", "1234", true},
      {"ALL", "", "1234", true},
      {"all", "1234", "1234", true},  // "All" wins over the unsupported list
      {"None", "", "1234", false},
      {"NONE", "", "1234", false},
      {"1234,5678", "", "1234", true},
      {"5678,1234", "", "1234", true},
      {"5678", "", "1234", false},
      {"5678, 1234", "", "1234", false},  // the field is " 1234"
      {" 1234 ", "", "1234", true},       // the ends of the list are trimmed
      {"", "1234", "1234", false},
      {"", "5678,1234", "1234", false},
      {"", "5678", "1234", true},
      {"", "", "1234", true},
      {"", "All", "1234", true},   // the words count only when supported
      {"", "None", "1234", true},
      {"abcd", "", "ABCD", false},  // machine types compare exactly
  };
  for (const FilterCase& c : cases) {
    EXPECT_EQ(c.expected,
              TextmodeBuild::IsSystemSupported(c.supported, c.unsupported, c.machineType))
        << "supported '" << c.supported << "' unsupported '" << c.unsupported
        << "' machine '" << c.machineType << "'";
  }
}

}  // namespace
