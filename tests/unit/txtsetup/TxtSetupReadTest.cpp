// Reading txtsetup.oem files: section rules, shapes of vendor files, and
// the renumbering and renaming that follow every read.
#include <gtest/gtest.h>

#include "TxtSetupTestUtil.h"

using testing_support::TempDir;
using txtsetup_test::Put;
using txtsetup_test::Rows;
using txtsetup_test::Strings;

namespace {

// A driver disk in the shapes vendors ship: odd tags, mixed-case section
// words, comments after values, tabs, indented comments, quoted commas,
// interleaved sections and a second [scsi] section.
const char kVendorLike[] =
    "; sample driver disk\n"
    "[Disks]\n"
    "disk1 = \"Sample RAID Driver Disk\", \\sraid.sys, \\win2k   ; comment\n"
    "disk2 = \"Sample Utility Disk\",\\sutil.tag,\\util\n"
    "\n"
    "[Defaults]\n"
    "SCSI = SRAID_2K\n"
    "\n"
    "[SCSI]\n"
    "SRAID_2K\t=  \"Sample RAID, Windows 2000\" , sraid\n"
    "   ; indented comment\n"
    "SRAID_XP = \"Sample RAID XP\"\n"
    "\n"
    "[Files.SCSI.SRAID_2K]\n"
    "driver = disk1, sraid.sys, sraid\n"
    "inf    = disk1, oemsetup.inf\n"
    "catalog = disk1, sraid.cat\n"
    "\n"
    "[HardwareIds.Scsi.SRAID_2K]\n"
    "id = \"PCI\\VEN_1111&DEV_2222\", \"sraid\"\n"
    "\n"
    "[Config.sraid]\n"
    "value = \"\", Tag, REG_DWORD, 1\n"
    "\n"
    "[files.scsi.SRAID_XP]\n"
    "driver = disk2, sutil.sys, sutil\n"
    "a line without equals\n"
    "[scsi]\n"
    "SECOND = \"only the first scsi section counts\"\n";

void ExpectVendorModel(const CTxtSetup& m) {
  EXPECT_EQ(Rows(m.Disks),
            (Strings{"d1|\"Sample RAID Driver Disk\"|\\sraid.sys|\\win2k   ; comment",
                     "d2|\"Sample Utility Disk\"|\\sutil.sys|\\util"}));
  EXPECT_EQ(Rows(m.Scsi),
            (Strings{"SRAID_2K|\"Sample RAID, Windows 2000\" , sraid",
                     "SRAID_XP|\"Sample RAID XP\""}));
  EXPECT_EQ(m.Computer.GetCount(), 0u);
  EXPECT_EQ(Rows(m.Files),
            (Strings{"SRAID_2K|driver|d1|sraid.sys|sraid|",
                     "SRAID_2K|inf|d1|sraid.inf||oemsetup.inf",
                     "SRAID_2K|catalog|d1|sraid.cat||",
                     "SRAID_XP|driver|d2|sutil.sys|sutil|",
                     "SRAID_XP|a line without equals||||"}));
  EXPECT_EQ(Rows(m.HardwareIds),
            (Strings{"SRAID_2K|id = \"PCI\\VEN_1111&DEV_2222\", \"sraid\""}));
  EXPECT_EQ(Rows(m.Config), (Strings{"sraid|value = \"\", Tag, REG_DWORD, 1"}));
}

}  // namespace

TEST(TxtSetupRead, VendorShapesWithLfAndCrlfAndCtrlZ) {
  TempDir dir;
  std::string crlf = testing_support::Crlf(kVendorLike);
  struct Case {
    const char* name;
    std::string bytes;
  } cases[] = {
      {"lf.oem", kVendorLike},
      {"crlf.oem", crlf},
      {"ctrlz.oem", crlf + "\x1a[Files.scsi.SRAID_XP]\r\ndriver = disk1, junk.sys\r\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CTxtSetup m(Put(dir, c.name, c.bytes), "", 3);
    ExpectVendorModel(m);
  }
}

TEST(TxtSetupRead, MissingFileGivesEmptyModel) {
  TempDir dir;
  CTxtSetup m(txtsetup_test::PathIn(dir, "absent.oem"), "1.07", 3);
  EXPECT_EQ(m.Disks.GetCount() + m.Scsi.GetCount() + m.Computer.GetCount() +
                m.Files.GetCount() + m.Config.GetCount() +
                m.HardwareIds.GetCount(),
            0u);
  EXPECT_EQ(m.Version, "1.07");
  EXPECT_EQ(m.Verbose, 3);
}

TEST(TxtSetupRead, SectionHeaders) {
  struct Case {
    const char* text;
    Strings disks;
    Strings files;
    Strings config;
  } cases[] = {
      {"[DISKS]\nd1 = a, \\x.sys, \\\n[Files.x]\ndriver = d1, x.sys\n",
       {"d1|a|\\x.sys|\\"}, {"x|driver|d1|x.sys||"}, {}},
      {"[ Disks ]\nd1 = a, b, \\\n[Files.scsi.x]\ndriver = d1, x.sys\n",
       {"d1|a|\\x.sys|\\"}, {"x|driver|d1|x.sys||"}, {}},
      {"[Disks] trailing text\nd1 = a, b, \\\n[Files.computer.x]\nhal = d1, h.dll\n",
       {"d1|a|\\h.dll|\\"}, {"x|hal|d1|h.dll||"}, {}},
      // [Files] and [.abc] start no section; [Config.scsi.abc] keys scsi.abc.
      {"[Disks]\nd1 = a, b, c\n[Files]\nx = d1, f\n[.abc]\ny = d1, g\n"
       "[Config.scsi.abc]\nc = 1\n[Files.scsi.abc]\nz = d1, h\n",
       {"d1|a|\\|c"}, {"abc|z|d1|h||"}, {"scsi.abc|c = 1"}},
      // A "[" line without "]" ends the disks section; later headers work.
      {"[Disks]\nd1 = a, b, c\n[broken\nd2 = e, f, g\n[Files.scsi.k]\nq = d1, r\n",
       {"d1|a|\\|c"}, {"k|q|d1|r||"}, {}},
      // Files, Config and Files interleaved: both Files sections are read.
      {"[Files.scsi.a]\ndriver = d1, a.sys\n[Config.a]\nv = 1\n[Disks]\n"
       "d1 = a, b, c\n[Files.scsi.b]\ndriver = d1, b.sys\n",
       {"d1|a|\\a.sys|c"}, {"a|driver|d1|a.sys||", "b|driver|d1|b.sys||"},
       {"a|v = 1"}},
      // Data lines before the first section header belong to no section.
      {"d9 = x, \\y, \\\ndriver = d9, pre.sys\nid = 1\n[Disks]\n"
       "d1 = a, b, c\n[Files.scsi.k]\ndriver = d1, k.sys\n",
       {"d1|a|\\k.sys|c"}, {"k|driver|d1|k.sys||"}, {}},
      // A single slash starts a data line; "//" and indented ";" are comments.
      {"[Disks]\n  ; note\n// note\n/d1 = a, b, c\n[Files.s.k]\nx = /d1, y\n",
       {"d1|a|\\|c"}, {"k|x|d1|y||"}, {}},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CTxtSetup m(Put(dir, "h" + std::to_string(n++) + ".oem", c.text), "", 3);
    EXPECT_EQ(Rows(m.Disks), c.disks);
    EXPECT_EQ(Rows(m.Files), c.files);
    EXPECT_EQ(Rows(m.Config), c.config);
  }
}

TEST(TxtSetupRead, ReadPassesReturnCounts) {
  TempDir dir;
  CString path = Put(dir, "t.oem", kVendorLike);
  CTxtSetup m(txtsetup_test::PathIn(dir, "none.oem"), "", 3);
  COemDisks disks;
  COemScsi scsi;
  COemComputer computer;
  COemFiles files;
  COemHardwareIds ids;
  COemConfig config;
  EXPECT_EQ(m.ReadDisks(path, disks), 2);
  EXPECT_EQ(m.ReadScsi(path, scsi), 2);
  EXPECT_EQ(m.ReadComputer(path, computer), 0);
  EXPECT_EQ(m.ReadFiles(path, files), 5);
  EXPECT_EQ(m.ReadHardwareIds(path, ids), 1);
  EXPECT_EQ(m.ReadConfig(path, config), 1);
  // A pass appends to what the list already holds and does not renumber.
  EXPECT_EQ(m.ReadDisks(path, disks), 4);
  EXPECT_EQ(Rows(disks)[0], "disk1|\"Sample RAID Driver Disk\"|\\sraid.sys|\\win2k   ; comment");
}

TEST(TxtSetupRenumber, Table) {
  struct Case {
    const char* what;
    Strings disks;  // tag|tagfile pairs given to the model
    Strings files;  // type|disk|file
    int first;
    Strings disksAfter;  // tag|tagfile
    Strings filesAfter;  // disk|file
  } cases[] = {
      {"reversed tags keep their files", {"d2|x", "d1|x"},
       {"driver|d1|one.sys", "driver|d2|two.sys"}, 1,
       {"d1|\\two.sys", "d2|\\one.sys"}, {"d2|one.sys", "d1|two.sys"}},
      {"unused middle disk is dropped", {"d1|x", "d2|x", "d3|x"},
       {"driver|d1|a.sys", "hal|d3|h.dll"}, 1,
       {"d1|\\a.sys", "d2|\\h.dll"}, {"d1|a.sys", "d2|h.dll"}},
      {"only inf and dll give a lone backslash", {"disk1|x"},
       {"inf|disk1|a.inf", "dll|disk1|a.dll"}, 1, {"d1|\\"},
       {"d1|a.inf", "d1|a.dll"}},
      {"first driver or hal record names the tag file", {"a|x"},
       {"inf|a|a.inf", "HAL|a|h1.dll", "Driver|a|d.sys"}, 1, {"d1|\\h1.dll"},
       {"d1|a.inf", "d1|h1.dll", "d1|d.sys"}},
      {"numbering starts at first", {"d1|x", "d2|x"},
       {"driver|d2|b.sys", "driver|d1|a.sys"}, 4,
       {"d4|\\a.sys", "d5|\\b.sys"}, {"d5|b.sys", "d4|a.sys"}},
      {"a second disk with a taken tag gets no files", {"d1|x", "d1|y"},
       {"driver|d1|a.sys"}, 1, {"d1|\\a.sys"}, {"d1|a.sys"}},
      {"tags compare case-sensitively", {"D1|x"}, {"driver|d1|a.sys"}, 1, {},
       {"d1|a.sys"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TempDir dir;
    CTxtSetup m(txtsetup_test::PathIn(dir, "none.oem"), "", 3);
    COemDisks disks;
    COemFiles files;
    for (const std::string& d : c.disks) {
      CString s(d.c_str());
      disks.Add(s.GetField(0, "|"), "desc", s.GetField(1, "|"), "\\");
    }
    for (const std::string& f : c.files) {
      CString s(f.c_str());
      files.Add("k", s.GetField(0, "|"), s.GetField(1, "|"), s.GetField(2, "|"), "");
    }
    m.RenumberDisks(disks, files, c.first);
    Strings disksAfter, filesAfter;
    for (const auto& r : disks.Records())
      disksAfter.push_back(r.Tag.Str() + "|" + r.TagFile.Str());
    for (const auto& r : files.Records())
      filesAfter.push_back(r.Disk.Str() + "|" + r.FileName.Str());
    EXPECT_EQ(disksAfter, c.disksAfter);
    EXPECT_EQ(filesAfter, c.filesAfter);
  }
}

TEST(TxtSetupRead, OemSetupInfRule) {
  struct Case {
    const char* what;
    const char* text;
    Strings files;
  } cases[] = {
      {"sys file in the same directory",
       "[Disks]\nd1 = a, x, \\\n[Files.scsi.k]\ninf = d1, OemSetup.Inf\n"
       "driver = d1, abc.SYS, abc\n",
       {"k|inf|d1|abc.inf||OemSetup.Inf", "k|driver|d1|abc.SYS|abc|"}},
      {"no sys file in that directory",
       "[Disks]\nd1 = a, x, \\one\nd2 = b, y, \\two\n[Files.scsi.k]\n"
       "inf = d1, OEMSETUP.INF\ndriver = d2, abc.sys\n",
       {"k|inf|d1|OEMSETUP.INF||", "k|driver|d2|abc.sys||"}},
      {"other disk, same directory; first sys file counts",
       "[Disks]\nd1 = a, x, \\dir\nd2 = b, y, \\dir\n[Files.scsi.k]\n"
       "driver = d2, first.sys\ninf = d1, oemsetup.inf\ndriver = d1, second.sys\n",
       {"k|driver|d2|first.sys||", "k|inf|d1|first.inf||oemsetup.inf",
        "k|driver|d1|second.sys||"}},
      {"directory compares case-sensitively",
       "[Disks]\nd1 = a, x, \\Dir\nd2 = b, y, \\dir\n[Files.scsi.k]\n"
       "inf = d1, oemsetup.inf\ndriver = d2, abc.sys\n",
       {"k|inf|d1|oemsetup.inf||", "k|driver|d2|abc.sys||"}},
      // The new name is written after ", " and read back trimmed: blanks
      // that begin the .sys file's own name are not part of it, or the
      // line would name another file than the set holds.
      {"sys file name after its directory begins with blanks",
       "[Disks]\nd1 = a, x, \\dir\n[Files.scsi.k]\n"
       "driver = d1, sub\\ \t abc.sys\ninf = d1, OEMSETUP.INF\n",
       {"k|driver|d1|sub\\ \t abc.sys||", "k|inf|d1|abc.inf||OEMSETUP.INF"}},
  };
  TempDir dir;
  int n = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTxtSetup m(Put(dir, "o" + std::to_string(n++) + ".oem", c.text), "", 3);
    EXPECT_EQ(Rows(m.Files), c.files);
    CString src;
    EXPECT_TRUE(m.GetSourceFileName(0, src));
    EXPECT_EQ(src.Str(), CString(c.files[0].c_str()).GetField(5, "|").Str());
  }
}

TEST(TxtSetupRead, RenamingTwiceLeavesRenamedRecords) {
  TempDir dir;
  CTxtSetup m(Put(dir, "t.oem",
                  "[Disks]\nd1 = a, x, \\\n[Files.scsi.k]\n"
                  "inf = d1, oemsetup.inf\ndriver = d1, abc.sys\n"),
              "", 3);
  m.RenameOemSetupInf(m.Files, m.Disks);
  EXPECT_EQ(Rows(m.Files),
            (Strings{"k|inf|d1|abc.inf||oemsetup.inf", "k|driver|d1|abc.sys||"}));
}

// Read as written, a file keeps its tags, its disks that no file uses and
// its OEMSETUP.INF names, and the read prints nothing, even at the listing
// levels.
TEST(TxtSetupRead, AsWrittenTakesTheRecordsAsTheFileHoldsThem) {
  TempDir dir;
  const CString path =
      Put(dir, "t.oem",
          "[Disks]\nd2 = b, \\b.sys, \\\nd1 = a, \\a.sys, \\\nd3 = c, x, \\\n"
          "[scsi]\nA = \"Alpha, Model 5\", a\n"
          "[Files.scsi.A]\ndriver = d2, RAID.sys, raid\n"
          "inf = d1, oemsetup.inf\n");
  ::testing::internal::CaptureStdout();
  CTxtSetup m(path, "", 9, CTxtSetup::Reading::kAsWritten);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_FALSE(m.ReadError);
  EXPECT_EQ(Rows(m.Disks), (Strings{"d2|b|\\b.sys|\\", "d1|a|\\a.sys|\\",
                                    "d3|c|x|\\"}));
  EXPECT_EQ(Rows(m.Scsi), (Strings{"A|\"Alpha, Model 5\", a"}));
  EXPECT_EQ(Rows(m.Files), (Strings{"A|driver|d2|RAID.sys|raid|",
                                    "A|inf|d1|oemsetup.inf||"}));

  // The same file read the usual way: renumbered and renamed, and listed.
  ::testing::internal::CaptureStdout();
  CTxtSetup normalised(path, "", 9);
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStdout().find(
                                   "Txtsetup.oem information."));
  EXPECT_EQ(Rows(normalised.Files), (Strings{"A|driver|d1|RAID.sys|raid|",
                                             "A|inf|d2|RAID.inf||oemsetup.inf"}));
}

// Read back, a file the build wrote is renumbered and listed as any read,
// but every file keeps the name it has: an OEMSETUP.INF beside a .sys file
// of the same directory (in a written file, of any disk) stays OEMSETUP.INF.
// The file on disk and the same text read from memory give one model.
TEST(TxtSetupRead, ReadBackRenumbersAndListsButRenamesNothing) {
  const std::string text =
      "[Disks]\nd2 = b, \\b.sys, \\\nd1 = a, \\a.sys, \\\nd3 = c, x, \\\n"
      "[scsi]\nA = \"Alpha\"\n"
      "[Files.scsi.A]\ndriver = d2, RAID.sys, raid\n"
      "inf = d1, oemsetup.inf\ninf = d1, OEMSETUP.INF\n";
  TempDir dir;
  ::testing::internal::CaptureStdout();
  CTxtSetup m(Put(dir, "t.oem", text), "", 8, CTxtSetup::Reading::kReadBack);
  const std::string listing = ::testing::internal::GetCapturedStdout();
  EXPECT_NE(std::string::npos, listing.find("Txtsetup.oem information.\n"));
  EXPECT_NE(std::string::npos,
            listing.find("sFile[1].A = 'inf = d2, oemsetup.inf'"));
  EXPECT_FALSE(m.ReadError);
  // d2 comes first and becomes d1, the old d1 becomes d2 (no driver file:
  // a lone backslash), d3 is used by no file and is dropped.
  EXPECT_EQ(Rows(m.Disks), (Strings{"d1|b|\\RAID.sys|\\", "d2|a|\\|\\"}));
  const Strings files{"A|driver|d1|RAID.sys|raid|", "A|inf|d2|oemsetup.inf||",
                      "A|inf|d2|OEMSETUP.INF||"};
  EXPECT_EQ(Rows(m.Files), files);

  CTxtSetup fromText(CString(), "", 0);
  fromText.Verbose = 8;
  ::testing::internal::CaptureStdout();
  fromText.ReadText(text, CTxtSetup::Reading::kReadBack);
  EXPECT_EQ("", ::testing::internal::GetCapturedStdout());
  EXPECT_EQ(Rows(fromText.Disks), Rows(m.Disks));
  EXPECT_EQ(Rows(fromText.Files), files);

  // Normalised, the same text names both infs after RAID.sys.
  fromText.ReadText(text);
  EXPECT_EQ(Rows(fromText.Files),
            (Strings{"A|driver|d1|RAID.sys|raid|", "A|inf|d2|RAID.inf||oemsetup.inf",
                     "A|inf|d2|RAID.inf||OEMSETUP.INF"}));
}
