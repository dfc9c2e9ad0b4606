// The enumeration order of listings for names that agree in their first
// eight characters ignoring case, that begin one another, or that differ
// only in case: upper-cased bytes decide, then the shorter name, then the
// names' own bytes.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"
#include "platform/Core.h"

namespace {

namespace ts = testing_support;

TEST(PlatformListingOrder, LongCommonStartsShortNamesAndCaseTwins) {
  ts::TempDir dir;
  std::vector<std::string> made = {
      "Installer_b", "INSTALLER_A", "installerZ", "Install",    "Installer",
      "INSTALLER.TXT", "installer1", "a",         "Installe"};
#ifndef _WIN32
  // Equal ignoring case: their own bytes decide ("I" 0x49 before "i").
  made.push_back("INSTALLERz");
  made.push_back("installer");
#endif
  // Enough other names that the order cannot come from the directory.
  for (int i = 29; i >= 0; --i)
    made.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  for (const std::string& name : made) ts::WriteFile(dir / name, "");
  ts::MakeDirs(dir / "INSTALLER.D");

  std::vector<std::string> expected = {"a"};
  for (int i = 0; i < 30; ++i)
    expected.push_back("f" + std::string(i < 10 ? "0" : "") + std::to_string(i));
  // "." (0x2E) < "1" (0x31) < "Z" (0x5A) < "_" (0x5F); a name before every
  // longer name it begins.
  for (const char* name :
       {"Install", "Installe", "Installer",
#ifndef _WIN32
        "installer",
#endif
        "INSTALLER.D", "INSTALLER.TXT", "installer1",
#ifndef _WIN32
        "INSTALLERz",
#endif
        "installerZ", "INSTALLER_A", "Installer_b"})
    expected.push_back(name);

  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory(ts::WinPath(dir.path()), names));
  EXPECT_EQ(names, expected);
  std::vector<platform::Entry> entries;
  ASSERT_TRUE(platform::ListEntries(ts::WinPath(dir.path()), entries));
  ASSERT_EQ(entries.size(), expected.size());
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, expected[i]) << i;
    EXPECT_EQ(entries[i].type, expected[i] == "INSTALLER.D"
                                   ? platform::EntryType::kDirectory
                                   : platform::EntryType::kFile)
        << expected[i];
  }
}

// Listings come sorted from some disks and in any order from others: the
// order given is the one a full sort by the name rule gives, whatever the
// order taken, for names that share long starts, begin one another and
// differ only in case.
TEST(PlatformListingOrder, SortGivesTheRuleOrderFromAnyStartingOrder) {
  std::mt19937 random(7);
  const std::string letters = "aAbB_.1";
  for (int round = 0; round < 300; ++round) {
    std::set<std::string> unique;
    const int count = 1 + int(random() % 12);
    while (int(unique.size()) < count) {
      std::string name = (random() % 2) ? "installer" : "";
      for (int n = 1 + int(random() % 4); n > 0; --n) name += letters[random() % letters.size()];
      unique.insert(name);
    }
    std::vector<std::string> expected(unique.begin(), unique.end());
    std::sort(expected.begin(), expected.end(), platform::core::NameLess);
    std::vector<std::string> start = expected;
    switch (round % 3) {
      case 0: break;                                     // already in order
      case 1: std::shuffle(start.begin(), start.end(), random); break;
      case 2:                                            // one pair swapped
        if (start.size() > 1) std::swap(start[random() % start.size()], start.back());
        break;
    }
    std::vector<platform::Entry> entries;
    for (const std::string& name : start) entries.push_back({name});
    platform::core::SortEntries(entries);
    std::vector<std::string> got;
    for (const platform::Entry& e : entries) got.push_back(e.name);
    EXPECT_EQ(got, expected) << "round " << round;
  }
}

}  // namespace
