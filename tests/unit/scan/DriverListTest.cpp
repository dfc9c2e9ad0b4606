// The driver listing: which pieces of a subdirectory list are drivers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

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

}  // namespace
