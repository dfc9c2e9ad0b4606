// The six section lists: line parsing, order, first-match and all-match.
#include <gtest/gtest.h>

#include <type_traits>

#include "TxtSetupTestUtil.h"

using txtsetup_test::Rows;
using txtsetup_test::Strings;

TEST(OemListParse, DiskLines) {
  struct Case {
    const char* line;
    const char* row;
  } cases[] = {
      {"d1 = \"Disk One\", \\a.sys, \\", "d1|\"Disk One\"|\\a.sys|\\"},
      {"d1=a,b,c,d,e", "d1|a|b|c"},
      {"d1 = only", "d1|only||"},
      // Double quotes group text: "," and "=" between them belong to the
      // field, the quotes stay, an unbalanced quote runs to the line end.
      {"d1 = \"Disk, with comma\", \\t, \\x", "d1|\"Disk, with comma\"|\\t|\\x"},
      {"d1 = \"A = B, C\" , \\a.sys, \\", "d1|\"A = B, C\"|\\a.sys|\\"},
      {"d1 = \"a,b\" x \"c,d\", e", "d1|\"a,b\" x \"c,d\"|e|"},
      {"d1 = \"open, a = b, c", "d1|\"open, a = b, c||"},
      {"\"d=1\" = x, y", "\"d=1\"|x|y|"},
      {"d1 = \"x=y\" = z, w", "d1|\"x=y\"||"},
      {"d1 = \"\", \"\"\"\", \"", "d1|\"\"|\"\"\"\"|\""},
      {"no equals here", "no equals here|||"},
      {"d1\t=\t x ,\t y\t, z  ; note", "d1|x|y|z  ; note"},
      {"d1 = a, b = c, d", "d1|a|b|"},
      {",,,,", ",,,,|||"},
      {"=", "|||"},
  };
  for (const Case& c : cases) {
    COemDisks disks;
    EXPECT_EQ(disks.AddLine(c.line), 1) << c.line;
    EXPECT_EQ(Rows(disks), Strings{c.row}) << c.line;
  }
}

TEST(OemListParse, ScsiAndFilesLines) {
  COemScsi scsi;
  scsi.AddLine("abc = first text = more text");
  scsi.AddLine("key = \"A, B\"");
  scsi.AddLine("lonely");
  scsi.AddLine("HARD = \"Equals = sign\" = cut");
  scsi.AddLine("open = \"never = closed, really");
  EXPECT_EQ(Rows(scsi), (Strings{"abc|first text", "key|\"A, B\"", "lonely|",
                                 "HARD|\"Equals = sign\"",
                                 "open|\"never = closed, really"}));

  COemFiles files;
  files.AddLine("k", "driver = d1, a.sys, asvc");
  files.AddLine("k", "inf = d1, a.inf");
  files.AddLine("k", "x");
  files.AddLine("k", "driver = d1, \"odd, name.sys\", svc, extra");
  EXPECT_EQ(Rows(files), (Strings{"k|driver|d1|a.sys|asvc|", "k|inf|d1|a.inf||",
                                  "k|x||||", "k|driver|d1|\"odd, name.sys\"|svc|"}));
  CString key, line;
  ASSERT_TRUE(files.GetLine(0, key, line));
  EXPECT_EQ(key, "k");
  EXPECT_EQ(line, "driver = d1, a.sys, asvc");
  ASSERT_TRUE(files.GetLine(1, key, line));
  EXPECT_EQ(line, "inf = d1, a.inf");
}

TEST(OemList, EmptyList) {
  COemFiles files;
  CString out = "stale";
  EXPECT_EQ(files.GetCount(), 0u);
  EXPECT_FALSE(files.GetKey(0, out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(files.SetKey(0, "x"), -1);
  EXPECT_FALSE(files.RemoveAt(0));
  EXPECT_EQ(files.GetRecord(0), nullptr);
  EXPECT_TRUE(files.RemoveAll("x"));
  EXPECT_FALSE(files.IsDiskUsed(""));
  COemDisks disks;
  EXPECT_TRUE(disks.Remove("d1"));
  EXPECT_FALSE(disks.FindDirectory("d1", out));
  files.DeleteRecord(nullptr);
  EXPECT_EQ(files.GetCount(), 0u);
}

TEST(OemList, FirstMatchAndAllMatch) {
  COemScsi scsi;
  scsi.Add("a", "one");
  scsi.Add("b", "two");
  scsi.Add("a", "three");
  EXPECT_TRUE(scsi.Exists("a"));
  EXPECT_FALSE(scsi.Exists("A"));
  EXPECT_TRUE(scsi.Remove("a"));
  EXPECT_EQ(Rows(scsi), (Strings{"b|two", "a|three"}));

  COemHardwareIds ids;
  ids.Add("k", "1");
  ids.Add("j", "2");
  ids.Add("k", "3");
  EXPECT_TRUE(ids.RemoveAll("k"));
  EXPECT_EQ(Rows(ids), (Strings{"j|2"}));

  COemDisks disks;
  disks.Add("d1", "x", "t", "\\one");
  disks.Add("d1", "y", "t", "\\two");
  CString dir;
  EXPECT_TRUE(disks.FindDirectory("d1", dir));
  EXPECT_EQ(dir, "\\one");
  dir = "d1";
  EXPECT_TRUE(disks.FindDirectory(dir, dir));
  EXPECT_EQ(dir, "\\one");
  dir = "d9";
  EXPECT_FALSE(disks.FindDirectory(dir, dir));
  EXPECT_TRUE(dir.IsEmpty());
}

TEST(OemList, EveryEmptyListAnswersNothing) {
  CString out = "stale";
  COemDisks disks;
  COemScsi scsi;
  COemComputer computer;
  COemFiles files;
  COemHardwareIds ids;
  COemConfig config;
  EXPECT_EQ(disks.GetCount() + scsi.GetCount() + computer.GetCount() +
                files.GetCount() + ids.GetCount() + config.GetCount(),
            0u);
  const bool anyGetter =
      disks.GetTag(0, out) || disks.GetDescription(0, out) ||
      disks.GetTagFile(0, out) || disks.GetDirectory(0, out) ||
      scsi.GetKey(0, out) || scsi.GetDescription(0, out) ||
      computer.GetKey(0, out) || computer.GetDescription(0, out) ||
      files.GetKey(0, out) || files.GetType(0, out) || files.GetDisk(0, out) ||
      files.GetFileName(0, out) || files.GetValue(0, out) ||
      files.GetSourceFileName(0, out) || ids.GetKey(0, out) ||
      config.GetKey(0, out);
  EXPECT_FALSE(anyGetter);
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_TRUE(disks.Remove("d1"));
  EXPECT_TRUE(scsi.Remove("k"));
  EXPECT_TRUE(computer.Remove("k"));
  EXPECT_TRUE(files.RemoveAll("k"));
  EXPECT_TRUE(ids.RemoveAll("k"));
  EXPECT_TRUE(config.RemoveAll("k"));
  EXPECT_FALSE(scsi.Exists("k") || computer.Exists("k"));
  EXPECT_EQ(disks.GetCount() + scsi.GetCount() + computer.GetCount() +
                files.GetCount() + ids.GetCount() + config.GetCount(),
            0u);
}

TEST(OemList, FilesRemoveAllTakesEveryRecordOfTheKey) {
  COemFiles files;
  files.AddLine("k", "driver = d1, a.sys, a");
  files.AddLine("j", "driver = d1, b.sys, b");
  files.AddLine("k", "inf = d1, a.inf");
  EXPECT_TRUE(files.RemoveAll("k"));
  EXPECT_EQ(Rows(files), Strings{"j|driver|d1|b.sys|b|"});
  EXPECT_TRUE(files.RemoveAll("K"));  // keys compare case-sensitively
  EXPECT_EQ(files.GetCount(), 1u);
  // A negative index names no record.
  CString out = "stale";
  EXPECT_FALSE(files.GetKey(-1, out));
  EXPECT_TRUE(out.IsEmpty());
  EXPECT_EQ(files.SetKey(-1, "x"), -1);
  EXPECT_FALSE(files.RemoveAt(-1));
  EXPECT_EQ(files.GetRecord(-1), nullptr);
  // Appending after the removals follows the one remaining record.
  files.AddLine("m", "driver = d1, c.sys");
  EXPECT_EQ(Rows(files), (Strings{"j|driver|d1|b.sys|b|", "m|driver|d1|c.sys||"}));
}

TEST(OemList, RemovalKeepsOrderAndAppending) {
  struct Case {
    int index;
    Strings after;
  } cases[] = {
      {0, {"b|", "c|", "d|"}}, {3, {"a|", "b|", "c|", "d|"}},
      {2, {"a|", "b|", "d|"}}, {1, {"a|", "c|", "d|"}}};
  // index 3 of a three-record list names nothing; "d" is appended after.
  for (const Case& c : cases) {
    COemComputer list;
    list.Add("a", "");
    list.Add("b", "");
    list.Add("c", "");
    EXPECT_EQ(list.RemoveAt(c.index), c.index < 3);
    EXPECT_EQ(list.Add("d", ""), static_cast<int>(c.after.size()));
    EXPECT_EQ(Rows(list), c.after) << c.index;
  }
  COemComputer list;
  list.Add("a", "");
  list.Add("b", "");
  list.DeleteRecord(list.GetRecord(1));
  auto* added = list.NewRecord();
  ASSERT_NE(added, nullptr);
  added->Key = "z";
  EXPECT_EQ(Rows(list), (Strings{"a|", "z|"}));
  list.Clear();
  EXPECT_EQ(list.GetCount(), 0u);
}

TEST(OemList, GettersAndSetters) {
  COemFiles files;
  files.Add("k", "driver", "d1", "a.sys", "svc");
  CString out;
  EXPECT_TRUE(files.GetValue(0, out));
  EXPECT_EQ(out, "svc");
  EXPECT_EQ(files.SetDisk(0, "d7"), 0);
  EXPECT_EQ(files.SetSourceFileName(0, "src"), 0);
  EXPECT_EQ(Rows(files), Strings{"k|driver|d7|a.sys|svc|src"});
  EXPECT_TRUE(files.IsValueUsed("svc"));
  EXPECT_FALSE(files.IsValueUsed("SVC"));
  COemConfig config;
  config.Add("k", "value = 1");
  CString key, line;
  EXPECT_TRUE(config.Get(0, key, line));
  EXPECT_EQ(key + "|" + line, "k|value = 1");
  EXPECT_FALSE(config.Get(1, key, line));
  EXPECT_TRUE(key.IsEmpty() && line.IsEmpty());
}

// [scsi] and [computer] share one list of key and description, [Config.*]
// and [HardwareIds.*] one list of key and line; each keeps its own type and
// its record name.
static_assert(!std::is_same_v<COemScsi, COemComputer>);
static_assert(!std::is_same_v<COemConfig, COemHardwareIds>);

template <typename List, typename Def>
void CheckComponentList() {
  List list;
  EXPECT_EQ(list.AddLine("k = first = cut"), 1);
  EXPECT_EQ(list.Add("j", "\"J\""), 2);
  Def* added = list.NewRecord();
  ASSERT_NE(added, nullptr);
  added->Key = "k";
  added->Description = "second";
  CString line;
  EXPECT_TRUE(list.GetLine(1, line));
  EXPECT_EQ(line, "j = \"J\"");
  EXPECT_TRUE(list.Exists("k"));
  EXPECT_FALSE(list.Exists("K"));
  EXPECT_TRUE(list.Remove("k"));  // the first record of the key only
  EXPECT_EQ(Rows(list), (Strings{"j|\"J\"", "k|second"}));
  EXPECT_EQ(list.SetKey(1, "m"), 1);
  EXPECT_FALSE(list.GetLine(2, line));
  EXPECT_TRUE(line.IsEmpty());
}

template <typename List, typename Def>
void CheckLineList() {
  List list;
  EXPECT_EQ(list.Add("k", "a = 1"), 1);
  EXPECT_EQ(list.Add("j", "b = 2"), 2);
  Def* added = list.NewRecord();
  ASSERT_NE(added, nullptr);
  added->Key = "k";
  added->Line = "c = 3";
  CString key, line;
  EXPECT_TRUE(list.Get(2, key, line));
  EXPECT_EQ(key + "|" + line, "k|c = 3");
  EXPECT_TRUE(list.RemoveAll("K"));  // keys compare case-sensitively
  EXPECT_EQ(list.GetCount(), 3u);
  EXPECT_TRUE(list.RemoveAll("k"));  // every record of the key
  EXPECT_EQ(Rows(list), Strings{"j|b = 2"});
  EXPECT_EQ(list.SetKey(0, "m"), 0);
  EXPECT_EQ(list.SetKey(1, "m"), -1);
  EXPECT_TRUE(list.GetKey(0, key));
  EXPECT_EQ(key, "m");
}

TEST(OemList, KeyedListsOfOneShapeBehaveAlike) {
  CheckComponentList<COemScsi, COemScsi::OemScsiDef>();
  CheckComponentList<COemComputer, COemComputer::OemComputerDef>();
  CheckLineList<COemConfig, COemConfig::OemConfigDef>();
  CheckLineList<COemHardwareIds, COemHardwareIds::OemHardwareIdsDef>();
}
