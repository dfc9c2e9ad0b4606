// Hostile input: the model reads what the rules give and never crashes.
#include <gtest/gtest.h>

#include <string>

#include "TxtSetupTestUtil.h"

using testing_support::TempDir;
using txtsetup_test::Put;
using txtsetup_test::Rows;
using txtsetup_test::Strings;

TEST(TxtSetupBadInput, BinaryGarbage) {
  std::string bytes;
  unsigned x = 12345;
  for (int i = 0; i < 200000; ++i) {
    x = x * 1103515245u + 12345u;
    char c = static_cast<char>(x >> 16);
    bytes += c == 0x1a ? '[' : c;  // keep going past where Ctrl-Z would stop
  }
  TempDir dir;
  CTxtSetup m(Put(dir, "bin.oem", bytes), "", 3);
  m.Merge(Put(dir, "bin2.oem", bytes));
  EXPECT_TRUE(m.Write(Put(dir, "out.oem", "")));
}

TEST(TxtSetupBadInput, HugeLineAndManySections) {
  TempDir dir;
  std::string text = "[Disks]\nd1 = " + std::string(10 * 1024 * 1024, 'x') +
                     ", \\a.sys, \\\n[scsi]\n";
  for (int i = 0; i < 5000; ++i) text += "k" + std::to_string(i) + " = d\n";
  for (int i = 0; i < 5000; ++i)
    text += "[Files.scsi.k" + std::to_string(i) + "]\ndriver = d1, f" +
            std::to_string(i) + ".sys\n";
  CTxtSetup m(Put(dir, "big.oem", text), "", 3);
  ASSERT_EQ(m.Disks.GetCount(), 1u);
  EXPECT_EQ(m.Disks.Records()[0].Description.GetLength(), 10 * 1024 * 1024);
  EXPECT_EQ(m.Scsi.GetCount(), 5000u);
  EXPECT_EQ(m.Files.GetCount(), 5000u);
  EXPECT_TRUE(m.Write(txtsetup_test::PathIn(dir, "out.oem")));
  CTxtSetup back(txtsetup_test::PathIn(dir, "out.oem"), "", 3);
  EXPECT_EQ(back.Files.GetCount(), 5000u);
}

TEST(TxtSetupBadInput, MalformedLines) {
  TempDir dir;
  CTxtSetup m(Put(dir, "bad.oem",
                  "[\n[[\n]]\n[Disks\n[]\n[Disks]\n,,,,,,\n\"\"\"\"\n=\n"
                  "====\n[scsi]\n\"\n,\n[Files.scsi.]\n,,,\n[Files.scsi.k\n"
                  "x = y\n[HardwareIds.]\n\"\n"),
              "", 3);
  // Every disk line becomes a record; only the one with an empty tag (from
  // "=") is used, by the file line with an empty disk, so it alone stays.
  EXPECT_EQ(Rows(m.Disks), (Strings{"d1||\\|"}));
  EXPECT_EQ(Rows(m.Scsi), (Strings{"\"|", ",|"}));
  EXPECT_EQ(Rows(m.Files), (Strings{"|,,,|d1|||"}));
  EXPECT_EQ(Rows(m.HardwareIds), (Strings{"|\""}));
}
