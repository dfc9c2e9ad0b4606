// Merging one driver's txtsetup.oem into a model, and the listing.
#include <gtest/gtest.h>

#include "TxtSetupTestUtil.h"

using testing_support::TempDir;
using txtsetup_test::PathIn;
using txtsetup_test::Put;
using txtsetup_test::Rows;
using txtsetup_test::Strings;

namespace {

const char kBase[] =
    "[Disks]\n"
    "d1 = \"Base 1\", x, \\b1\n"
    "d2 = \"Base 2\", x, \\b2\n"
    "d3 = \"Base 3\", x, \\b3\n"
    "[scsi]\n"
    "abc = \"ABC\"\n"
    "abc2 = \"ABC two\"\n"
    "[Files.scsi.abc]\n"
    "driver = d1, abc.sys, abc\n"
    "[Files.scsi.abc2]\n"
    "driver = d2, abc2.sys, abc\n"
    "driver = d3, more.sys\n"
    "[Config.abc]\n"
    "value = base\n"
    "[HardwareIds.scsi.abc]\n"
    "id = \"PCI\\VEN_1000&DEV_0001\", \"abc\"\n";

const char kAdded[] =
    "[Disks]\n"
    "d1 = \"New 1\", x, \\n1\n"
    "d9 = \"Unused\", x, \\n9\n"
    "d2 = \"New 2\", x, \\n2\n"
    "[SCSI]\n"
    "abc = \"New ABC\"\n"
    "ABC2 = \"Other case\"\n"
    "[Files.scsi.abc]\n"
    "driver = d1, new.sys, newsvc\n"
    "inf = d2, OEMSETUP.INF\n"
    "driver = d2, other.sys\n"
    "[Files.scsi.ABC2]\n"
    "driver = d2, case.sys\n"
    "[Config.abc]\n"
    "value = added\n"
    "[HardwareIds.scsi.abc]\n"
    "id = \"PCI\\VEN_2000&DEV_0002\", \"newsvc\"\n";

}  // namespace

TEST(TxtSetupMerge, DisksFollowAndCollidingKeysAreNumbered) {
  TempDir dir;
  CTxtSetup m(Put(dir, "base.oem", kBase), "", 3);
  m.Merge(Put(dir, "added.oem", kAdded));
  EXPECT_EQ(Rows(m.Disks),
            (Strings{"d1|\"Base 1\"|\\abc.sys|\\b1", "d2|\"Base 2\"|\\abc2.sys|\\b2",
                     "d3|\"Base 3\"|\\more.sys|\\b3", "d4|\"New 1\"|\\new.sys|\\n1",
                     "d5|\"New 2\"|\\other.sys|\\n2"}));
  EXPECT_EQ(Rows(m.Scsi), (Strings{"abc|\"ABC\"", "abc2|\"ABC two\"",
                                   "abc3|\"New ABC\"", "ABC2|\"Other case\""}));
  EXPECT_EQ(Rows(m.Files),
            (Strings{"abc|driver|d1|abc.sys|abc|", "abc2|driver|d2|abc2.sys|abc|",
                     "abc2|driver|d3|more.sys||", "abc3|driver|d4|new.sys|newsvc|",
                     "abc3|inf|d5|other.inf||OEMSETUP.INF",
                     "abc3|driver|d5|other.sys||", "ABC2|driver|d5|case.sys||"}));
  EXPECT_EQ(Rows(m.Config), (Strings{"abc|value = base", "abc3|value = added"}));
  EXPECT_EQ(Rows(m.HardwareIds),
            (Strings{"abc|id = \"PCI\\VEN_1000&DEV_0001\", \"abc\"",
                     "abc3|id = \"PCI\\VEN_2000&DEV_0002\", \"newsvc\""}));
}

TEST(TxtSetupMerge, IntoEmptyModelAndFromMissingFile) {
  TempDir dir;
  CTxtSetup m(PathIn(dir, "none.oem"), "", 3);
  m.Merge(PathIn(dir, "also-none.oem"));
  EXPECT_EQ(m.Disks.GetCount() + m.Files.GetCount(), 0u);
  m.Merge(Put(dir, "added.oem", kAdded));
  EXPECT_EQ(Rows(m.Disks), (Strings{"d1|\"New 1\"|\\new.sys|\\n1",
                                    "d2|\"New 2\"|\\other.sys|\\n2"}));
  EXPECT_EQ(Rows(m.Scsi), (Strings{"abc|\"New ABC\"", "ABC2|\"Other case\""}));
}

TEST(TxtSetupMerge, RepeatedAndNumberedKeys) {
  struct Case {
    const char* what;
    Strings existing;
    const char* added;
    Strings keys;   // scsi keys after the merge
    Strings files;  // key|file of the merged files
  } cases[] = {
      {"two new records with one taken key", {"a"},
       "[scsi]\na = 1\na = 2\n[Files.scsi.a]\ndriver = d1, a.sys\n",
       {"a", "a2", "a2"}, {"a2|a.sys"}},
      {"each renamed key moves only its own records", {"a", "a2"},
       "[scsi]\na = 1\na2 = 2\n[Files.scsi.a]\ndriver = d1, a.sys\n"
       "[Files.scsi.a2]\ndriver = d1, b.sys\n",
       {"a", "a2", "a3", "a22"}, {"a3|a.sys", "a22|b.sys"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CTxtSetup m(PathIn(dir, "none.oem"), "", 3);
    for (const std::string& k : c.existing) m.Scsi.Add(k.c_str(), "x");
    m.Merge(Put(dir, "added.oem", std::string("[Disks]\nd1 = a, b, c\n") + c.added));
    Strings keys, files;
    for (const auto& r : m.Scsi.Records()) keys.push_back(r.Key.Str());
    for (const auto& r : m.Files.Records())
      files.push_back(r.Key.Str() + "|" + r.FileName.Str());
    EXPECT_EQ(keys, c.keys);
    EXPECT_EQ(files, c.files);
  }
}

TEST(TxtSetupMerge, ComputerCollisions) {
  TempDir dir;
  CTxtSetup m(Put(dir, "base.oem",
                  "[Disks]\nd1 = a, b, c\n[computer]\nhal = \"H\"\n"
                  "[Files.computer.hal]\nhal = d1, h.dll\n"),
              "", 3);
  m.Merge(Put(dir, "added.oem",
              "[Disks]\nd1 = a, b, c\n[computer]\nhal = \"H2\"\n"
              "[Files.computer.hal]\nhal = d1, h2.dll, hal\n"
              "[Config.hal]\nv = 1\n[HardwareIds.computer.hal]\nid = 1\n"));
  EXPECT_EQ(Rows(m.Computer), (Strings{"hal|\"H\"", "hal2|\"H2\""}));
  EXPECT_EQ(Rows(m.Files), (Strings{"hal|hal|d1|h.dll||", "hal2|hal|d2|h2.dll|hal|"}));
  EXPECT_EQ(Rows(m.Config), (Strings{"hal2|v = 1"}));
  EXPECT_EQ(Rows(m.HardwareIds), (Strings{"hal2|id = 1"}));
}

TEST(TxtSetupDump, ListingAtLevel8) {
  TempDir dir;
  const char text[] =
      "[Disks]\nd1 = \"D\", x, \\\n[scsi]\nk = \"K\"\n[computer]\nc = \"C\"\n"
      "[Files.scsi.k]\ndriver = d1, k.sys, ksvc\ninf = d1, k.inf\n"
      "[Config.ksvc]\nvalue = 1\n[HardwareIds.scsi.k]\nid = \"x\", \"ksvc\"\n";
  CString path = Put(dir, "t.oem", text);
  const std::string listing =
      "\n"
      "sDisk[0] = 'd1 = \"D\", \\k.sys, \\'\n"
      "sScsi[0] = 'k = \"K\"'\n"
      "sComp[0] = 'c = \"C\"'\n"
      "sFile[0].k = 'driver = d1, k.sys, ksvc'\n"
      "sFile[1].k = 'inf = d1, k.inf'\n"
      "sConfig[0].ksvc = 'value = 1'\n"
      "sHardwareId[0].k = 'id = \"x\", \"ksvc\"'\n"
      "\n";
  testing::internal::CaptureStdout();
  { CTxtSetup quiet(path, "", 7); }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  // Below level 8 a merge prints nothing either.
  testing::internal::CaptureStdout();
  {
    CTxtSetup quiet(PathIn(dir, "none.oem"), "", 7);
    quiet.Merge(path);
    EXPECT_EQ(quiet.Files.GetCount(), 2u);
  }
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  testing::internal::CaptureStdout();
  CTxtSetup m(path, "", 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Txtsetup.oem information.\n" + listing);

  testing::internal::CaptureStdout();
  CTxtSetup e(PathIn(dir, "none.oem"), "", 8);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Txtsetup.oem information.\n\n\n");
  testing::internal::CaptureStdout();
  e.Merge(path);
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Txtsetup.oem information before merge.\n\n\n"
            "Txtsetup.oem information after merge.\n" + listing);
}

// Merged as read back (a driver's file written by the build), the added
// records take the next disk tags and numbered keys as in any merge, but
// an OEMSETUP.INF keeps its name beside the .sys of its own disk and of
// the model's disks alike.
TEST(TxtSetupMerge, ReadBackMergeNumbersButRenamesNothing) {
  TempDir dir;
  const CString added = Put(dir, "added.oem", kAdded);
  CTxtSetup m(Put(dir, "base.oem", kBase), "", 3);
  m.Merge(added, CTxtSetup::Reading::kReadBack);
  EXPECT_EQ(Rows(m.Disks),
            (Strings{"d1|\"Base 1\"|\\abc.sys|\\b1", "d2|\"Base 2\"|\\abc2.sys|\\b2",
                     "d3|\"Base 3\"|\\more.sys|\\b3", "d4|\"New 1\"|\\new.sys|\\n1",
                     "d5|\"New 2\"|\\other.sys|\\n2"}));
  const Strings files{"abc|driver|d1|abc.sys|abc|", "abc2|driver|d2|abc2.sys|abc|",
                      "abc2|driver|d3|more.sys||", "abc3|driver|d4|new.sys|newsvc|",
                      "abc3|inf|d5|OEMSETUP.INF||", "abc3|driver|d5|other.sys||",
                      "ABC2|driver|d5|case.sys||"};
  EXPECT_EQ(Rows(m.Files), files);

  // The text of the file merges the same way.
  CTxtSetup t(Put(dir, "base2.oem", kBase), "", 3);
  t.MergeText(kAdded, CTxtSetup::Reading::kReadBack);
  EXPECT_EQ(Rows(t.Files), files);
  // Merged normalised, the inf takes the name of other.sys of its disk.
  CTxtSetup n(Put(dir, "base3.oem", kBase), "", 3);
  n.MergeText(kAdded);
  EXPECT_EQ(Rows(n.Files)[4], "abc3|inf|d5|other.inf||OEMSETUP.INF");
}
