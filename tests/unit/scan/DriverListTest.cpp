// The driver listing: which pieces of a subdirectory list are drivers.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CMyFileIO.h"
#include "DriverList.h"
#include "TestSupport.h"

namespace {

namespace ts = testing_support;

CString Win(const std::string& nativePath) {
  return CString(std::string_view(ts::WinPath(nativePath)));
}

TEST(DriverListTest, PiecesThatNameNoDirectoryOfTheirOwnAreNoDrivers) {
  struct Case {
    const char* piece;
    bool driver;
  };
  const Case cases[] = {
      {"Raid", true},       {"a b", true},     {".hidden", true},
      {"...", true},        {"x..", true},     {"$OEM$", true},
      {"", false},          {".", false},      {"..", false},
      {"..\\x", false},     {"a\\b", false},   {"a/b", false},
      {"C:", false},        {"x:y", false},    {"\\", false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(c.driver, IsDriverName(c.piece)) << "'" << c.piece << "'";
}

#ifndef _WIN32
// Names holding "\\" or ":" exist only on POSIX; the others on Windows too.
TEST(DriverListTest, ListingKeepsOnlyDriverPiecesInSortedOrder) {
  ts::TempDir t;
  for (const char* name : {"zeta", "Alpha", "..,x", ",y", "a,,b", "m,."})
    ts::MakeDirs(t / (std::string("root/") + name));
  ts::WriteFile(t / "root/file,z", "a file is no driver");
  const DriverListing listing = ListDrivers(Win(t / "root"));
  // Listed: ",y", "..,x", "a,,b", "Alpha", "m,.", "zeta"; their pieces
  // sort into ".", "..", "Alpha", "a", "b", "m", "x", "y", "zeta" (the
  // empty ones drop out), and "." and ".." are no drivers.
  const std::vector<CString> expected{"Alpha", "a", "b", "m", "x", "y", "zeta"};
  EXPECT_EQ(expected, listing.names);
  EXPECT_EQ(CString("Alpha,a,b,m,x,y,zeta"), listing.list);
}
#endif

TEST(DriverListTest, ListOfAnOrdinaryRootIsTheSortedSubdirectoryList) {
  ts::TempDir t;
  for (const char* name : {"zeta", "DrvUtils", "alpha", "Zeta2"})
    ts::MakeDirs(t / (std::string("root/") + name));
  const DriverListing listing = ListDrivers(Win(t / "root"));
  EXPECT_EQ(CString("DrvUtils,Zeta2,alpha,zeta"), listing.list);
  EXPECT_EQ(4u, listing.names.size());
  EXPECT_TRUE(ListDrivers(Win(t / "missing")).names.empty());
}

// The listing as the field lists give it: the subdirectory list sorted by
// SortFields, its pieces that name drivers, and the sorted list itself when
// every piece does.
DriverListing PlainListing(const CString& root) {
  DriverListing listing;
  CString sorted;
  CMyFileIO::GetSubdirectories(root, sorted);
  sorted.SortFields(",");
  bool all = true;
  for (const CString& piece : sorted.SplitFields(",")) {
    if (IsDriverName(piece))
      listing.names.push_back(piece);
    else
      all = false;
  }
  if (all) {
    listing.list = sorted;
  } else {
    for (const CString& name : listing.names)
      listing.list.AppendField(name, ",");
  }
  return listing;
}

TEST(DriverListTest, GeneratedRootsGiveWhatTheFieldListsGive) {
  // Names in several cases (twins where the system allows them), with
  // commas, with blanks at their ends, and files beside them.
#ifdef _WIN32
  const char* const pool[] = {"Drv1", "drv2", "DRV3", "x,y", "a,,b", "..,z",
                              "Raid", "_u", "Zeta", "zeta2", "m,."};
#else
  const char* const pool[] = {"Drv1", "drv1", "DRV1", "x,y", "a,,b", "..,z",
                              " lead", "trail ", " ", "Raid", "RAID", "_u",
                              "Zeta", "zeta", "m,.", "Drv1,drv1"};
#endif
  const size_t count = sizeof pool / sizeof pool[0];
  ts::TempDir t;
  uint32_t seed = 7;
  size_t plainOrder = 0;
  for (int round = 0; round < 80; ++round) {
    const std::string root = t / ("root" + std::to_string(round));
    ts::MakeDirs(root);
    for (size_t i = 0, n = seed % 7; i < n; ++i) {
      seed = seed * 1103515245u + 12345u;
      ts::MakeDirs(root + "/" + pool[(seed >> 8) % count]);
    }
    seed = seed * 1103515245u + 12345u;
    if (seed % 3 == 0) ts::WriteFile(root + "/file,Drv9", "");
    const DriverListing fast = ListDrivers(Win(root));
    const DriverListing plain = PlainListing(Win(root));
    EXPECT_EQ(plain.names, fast.names) << round;
    EXPECT_EQ(plain.list, fast.list) << round;
    if (plain.list.Find(",") > 0 && plain.list.Find(" ") < 0) ++plainOrder;
  }
  // Many roots reach the plain byte order, the others the field sort.
  EXPECT_GT(plainOrder, 10u);
}

}  // namespace
