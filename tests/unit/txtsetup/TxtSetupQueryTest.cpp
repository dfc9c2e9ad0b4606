// Removing a driver component and the queries of the model.
#include <gtest/gtest.h>

#include "TxtSetupTestUtil.h"

using testing_support::TempDir;
using txtsetup_test::PathIn;
using txtsetup_test::Put;
using txtsetup_test::Rows;
using txtsetup_test::Strings;

namespace {

const char kTwoDrivers[] =
    "[Disks]\n"
    "d1 = \"Disk 1\", x, \\one\n"
    "d2 = \"Disk 2\", x, \\two\n"
    "[scsi]\n"
    "a = \"A\"\n"
    "b = \"B\"\n"
    "[computer]\n"
    "c = \"C\"\n"
    "[Files.scsi.a]\n"
    "driver = d1, a.sys, asvc\n"
    "inf = d2, a.inf\n"
    "[Files.scsi.b]\n"
    "driver = d2, b.sys, bsvc\n"
    "[Files.computer.c]\n"
    "hal = d2, c.dll, bsvc\n"
    "[Config.asvc]\n"
    "value = a\n"
    "[Config.bsvc]\n"
    "value = b\n"
    "[HardwareIds.scsi.a]\n"
    "id = \"PCI\\VEN_1111&DEV_0001\", \"asvc\"\n"
    "[HardwareIds.scsi.b]\n"
    "id = \"PCI\\VEN_2222&DEV_0002\", \"bsvc\"\n";

}  // namespace

TEST(TxtSetupRemoveDriver, Table) {
  struct Case {
    const char* what;
    int index;
    bool result;
    Strings disks;
    Strings scsi;
    Strings files;
    Strings config;
    Strings ids;
  } cases[] = {
      {"driver record: its disk, service and ids go", 0, true,
       {"d1|\"Disk 2\"|\\b.sys|\\two"}, {"b|\"B\""},
       {"b|driver|d1|b.sys|bsvc|", "c|hal|d1|c.dll|bsvc|"},
       {"bsvc|value = b"}, {"b|id = \"PCI\\VEN_2222&DEV_0002\", \"bsvc\""}},
      {"inf record: unused d1 dropped by renumbering, service stays", 1, true,
       {"d1|\"Disk 2\"|\\b.sys|\\two"}, {"b|\"B\""},
       {"b|driver|d1|b.sys|bsvc|", "c|hal|d1|c.dll|bsvc|"},
       {"asvc|value = a", "bsvc|value = b"},
       {"b|id = \"PCI\\VEN_2222&DEV_0002\", \"bsvc\""}},
      {"service still named by another record stays", 2, true,
       {"d1|\"Disk 1\"|\\a.sys|\\one", "d2|\"Disk 2\"|\\c.dll|\\two"},
       {"a|\"A\""},
       {"a|driver|d1|a.sys|asvc|", "a|inf|d2|a.inf||", "c|hal|d2|c.dll|bsvc|"},
       {"asvc|value = a", "bsvc|value = b"},
       {"a|id = \"PCI\\VEN_1111&DEV_0001\", \"asvc\""}},
      {"index equal to the count changes nothing", 4, false,
       {"d1|\"Disk 1\"|\\a.sys|\\one", "d2|\"Disk 2\"|\\b.sys|\\two"},
       {"a|\"A\"", "b|\"B\""},
       {"a|driver|d1|a.sys|asvc|", "a|inf|d2|a.inf||", "b|driver|d2|b.sys|bsvc|",
        "c|hal|d2|c.dll|bsvc|"},
       {"asvc|value = a", "bsvc|value = b"},
       {"a|id = \"PCI\\VEN_1111&DEV_0001\", \"asvc\"",
        "b|id = \"PCI\\VEN_2222&DEV_0002\", \"bsvc\""}},
  };
  TempDir dir;
  CString path = Put(dir, "t.oem", kTwoDrivers);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CTxtSetup m(path, "", 3);
    EXPECT_EQ(m.RemoveDriver(c.index), c.result);
    EXPECT_EQ(Rows(m.Disks), c.disks);
    EXPECT_EQ(Rows(m.Scsi), c.scsi);
    EXPECT_EQ(Rows(m.Files), c.files);
    EXPECT_EQ(Rows(m.Config), c.config);
    EXPECT_EQ(Rows(m.HardwareIds), c.ids);
  }
  CTxtSetup m(path, "", 3);
  EXPECT_TRUE(m.RemoveDriver(3));  // the hal record removes computer c
  EXPECT_EQ(m.Computer.GetCount(), 0u);
}

TEST(TxtSetupRemoveDriver, MessagesAtLevel9) {
  TempDir dir;
  CString path = Put(dir, "t.oem", "[Disks]\nd1 = D, x, \\\n[scsi]\nk = K\n"
                                   "[Files.scsi.k]\ndriver = d1, k.sys\n");
  testing::internal::CaptureStdout();
  CTxtSetup quiet(path, "", 8);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(quiet.RemoveDriver(1));
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");

  testing::internal::CaptureStdout();
  CTxtSetup m(path, "", 9);
  testing::internal::GetCapturedStdout();
  testing::internal::CaptureStdout();
  EXPECT_FALSE(m.RemoveDriver(1));
  const std::string listing =
      "\nsDisk[0] = 'd1 = D, \\k.sys, \\'\nsScsi[0] = 'k = K'\n"
      "sFile[0].k = 'driver = d1, k.sys'\n\n";
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Txtsetup.oem information before driver file is removed.\n" + listing);
  testing::internal::CaptureStdout();
  EXPECT_TRUE(m.RemoveDriver(0));
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "Txtsetup.oem information before driver file is removed.\n" + listing +
                "Txtsetup.oem information after driver file is removed.\n\n\n");
}

TEST(TxtSetupQueries, KeysDescriptionsFilesAndIds) {
  TempDir dir;
  CTxtSetup m(Put(dir, "t.oem", kTwoDrivers), "", 3);
  CString out = "stale", key, value;
  m.GetComponentKeys(out);
  EXPECT_EQ(out, "a,b,c");
  m.GetDescriptions(out);
  EXPECT_EQ(out, "\"A\",;,\"B\",;,\"C\"");
  m.GetComponentKeys("\"C\",;,\"A\",;,B", out);
  EXPECT_EQ(out, "a,c");
  // The descriptions are an input taken whole, also when the same string
  // receives the keys.
  CString both = "\"B\",;,\"C\"";
  m.GetComponentKeys(both, both);
  EXPECT_EQ(both, "b,c");
  CString name = "a.SYS";
  m.FindFile(name, name, value);
  EXPECT_EQ(name + "|" + value, "a|asvc");
  EXPECT_TRUE(m.HasComputerKey("x,c"));
  EXPECT_FALSE(m.HasComputerKey("a,b,C"));
  m.FindFile("B.SYS", key, value);
  EXPECT_EQ(key + "|" + value, "b|bsvc");
  m.FindFile("none.sys", key, value);
  EXPECT_TRUE(key.IsEmpty() && value.IsEmpty());
  EXPECT_EQ(m.GetFileCount(), 4);
  EXPECT_TRUE(m.GetFileName(1, out));
  EXPECT_EQ(out, "a.inf");
  EXPECT_FALSE(m.GetFileName(4, out));
  EXPECT_TRUE(out.IsEmpty());
  m.GetFileDirectory(2, out);
  EXPECT_EQ(out, "\\two");
  m.GetFileDirectory(9, out);
  EXPECT_TRUE(out.IsEmpty());
  m.AddHardwareId("c", "id = \"ACPI\\X\", \"bsvc\"");
  m.GetHardwareIds(out);
  EXPECT_EQ(out, "id = \"PCI\\VEN_1111&DEV_0001\", \"asvc\",;,"
                 "id = \"PCI\\VEN_2222&DEV_0002\", \"bsvc\",;,"
                 "id = \"ACPI\\X\", \"bsvc\"");

  CTxtSetup empty(PathIn(dir, "none.oem"), "", 3);
  empty.GetComponentKeys(out);
  EXPECT_TRUE(out.IsEmpty());
  empty.GetHardwareIds(out);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_FALSE(empty.RemoveDriver(0));
}

TEST(TxtSetupQueries, ParsePciId) {
  struct Case {
    const char* text;
    bool result;
    const char* parts;  // vendor|device|subsystem vendor|subsystem id
  } cases[] = {
      {"PCI\\VEN_9005&DEV_00cf&SUBSYS_00F09005", true, "9005|00CF|9005|00F0"},
      {"id = \"pci\\ven_1000&dev_0030\", \"svc\"", true, "1000|0030||"},
      {"VEN_12&DEV", true, "12&D|||"},
      {"PCI\\VEN_1000", false, "|||"},
      {"no ids here", false, "|||"},
      {"SUBSYS_11112222 VEN_AAAA DEV_BBBB", true, "AAAA|BBBB||"},
      {"VEN_1&DEV_2&SUBSYS_12", true, "1&DE|2&SU||12"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    CString v = "x", d = "x", sv = "x", si = "x";
    EXPECT_EQ(CTxtSetup::ParsePciId(c.text, v, d, sv, si), c.result);
    EXPECT_EQ((v + "|" + d + "|" + sv + "|" + si).Str(), c.parts);
  }
  CString v = "keep", d, sv, si;
  EXPECT_FALSE(CTxtSetup::ParsePciId("", v, d, sv, si));
  EXPECT_EQ(v, "keep");
}

TEST(TxtSetupQueries, IsPciIdDefined) {
  struct Case {
    const char* line;  // the one HardwareIds line of the model
    const char* text;
    bool defined;
  } cases[] = {
      {"id = \"pci\\ven_9005&dev_00cf&subsys_00f09005\", \"a\"",
       "PCI\\VEN_9005&DEV_00CF", true},
      {"id = \"PCI\\VEN_9005&DEV_00C0\", \"a\"", "PCI\\VEN_9005&DEV_00CF", false},
      {"id = \"PCI\\VEN_9005&DEV_00CF\", \"a\"",
       "PCI\\VEN_9005&DEV_00CF&SUBSYS_11112222", true},
      {"id = \"PCI\\VEN_9005&DEV_00CF&SUBSYS_11112222\", \"a\"",
       "PCI\\VEN_9005&DEV_00CF&SUBSYS_11112222", true},
      {"id = \"PCI\\VEN_9005&DEV_00CF&SUBSYS_11112222\", \"a\"",
       "PCI\\VEN_9005&DEV_00CF&SUBSYS_11113333", false},
      {"id = \"PCI\\VEN_9005&DEV_00CF\", \"a\"", "PCI\\VEN_9005", false},
      {"id = \"ACPI\\X\", \"a\"", "PCI\\VEN_9005&DEV_00CF", false},
      {"id = \"PCI\\VEN_9005&DEV_00CF\", \"a\"", "", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.line) + " / " + c.text);
    TempDir dir;
    CTxtSetup m(PathIn(dir, "none.oem"), "", 3);
    m.AddHardwareId("a", c.line);
    EXPECT_EQ(m.IsPciIdDefined(c.text), c.defined);
  }
}
