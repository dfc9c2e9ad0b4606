// CMyFileIO::GetFileVersion reads a file in blocks, GetFileVersionOfBytes
// searches bytes held in memory; each answer must be the one of the
// byte-by-byte reading the rule describes, wherever a key, its zero bytes
// and its value fall against the block boundaries. The reference
// below is that reading, written from the rule's words.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "CMyFileIO.h"
#include "TestSupport.h"

namespace {

using testing_support::TempDir;
using testing_support::WriteFile;

struct Reading {
  bool found = false;
  std::string version;
};

// One byte at a time: match "FileVersio" in UTF-16LE (a mismatching byte
// restarts the match without being tested again), skip to the third zero
// byte in a row, then collect the non-zero bytes up to three zero bytes in
// a row. A file that ends first still yields what was collected.
Reading ByteByByte(const std::string& bytes) {
  static const std::string key("F\0i\0l\0e\0V\0e\0r\0s\0i\0o\0", 20);
  Reading r;
  size_t match = 0;
  int state = 0, zeros = 0;
  for (unsigned char c : bytes) {
    if (state == 0) {
      if (c == static_cast<unsigned char>(key[match])) {
        if (++match == key.size()) state = 1, zeros = 0;
      } else {
        match = 0;
      }
    } else if (state == 1) {
      zeros = c == 0 ? zeros + 1 : 0;
      if (zeros == 3) state = 2, zeros = 0;
    } else if (c != 0) {
      r.version += static_cast<char>(c);
      zeros = 0;
    } else if (++zeros == 3) {
      r.found = true;
      return r;
    }
  }
  return r;
}

std::string Utf16(const std::string& s) {
  std::string out;
  for (char c : s) {
    out += c;
    out += '\0';
  }
  return out;
}

// A file of filler with pieces of keys, whole keys, zero runs and values
// placed at random, some of them right at the boundaries of 64 KiB blocks.
std::string Generated(std::mt19937& random) {
  const std::string pieces[] = {
      Utf16("FileVersion"), Utf16("FileVersio"), Utf16("FileVer"),
      "F",                  std::string("F\0F\0i", 5),
      std::string("\0\0\0", 3), std::string("\0\0", 2),
      std::string("\0", 1), Utf16("4.10.2222.3"), "AB",
      Utf16("ProductVersion")};
  std::uniform_int_distribution<int> piece(0, int(std::size(pieces)) - 1);
  std::uniform_int_distribution<int> filler(0, 255);
  std::uniform_int_distribution<int> length(0, 300);
  const size_t size = std::uniform_int_distribution<size_t>(0, 200000)(random);
  std::string bytes;
  while (bytes.size() < size) {
    const int n = length(random);
    for (int i = 0; i < n; ++i) bytes += static_cast<char>(filler(random));
    // Now and then the next piece starts a few bytes before a boundary.
    if (random() % 4 == 0) {
      const size_t boundary = (bytes.size() / 65536 + 1) * 65536;
      const size_t before = random() % 24;
      while (bytes.size() + before < boundary)
        bytes += static_cast<char>('a' + random() % 26);
    }
    bytes += pieces[piece(random)];
  }
  return bytes;
}

}  // namespace

TEST(FileVersionBlocksTest, SameAnswerAsTheByteByByteReading) {
  std::mt19937 random(20270104);
  TempDir dir;
  int found = 0;
  for (int round = 0; round < 300; ++round) {
    const std::string bytes = Generated(random);
    WriteFile(dir / "drv.sys", bytes);
    const Reading expected = ByteByByte(bytes);
    found += expected.found;
    CString version("pre");
    const CString path(testing_support::WinPath(dir / "drv.sys").c_str());
    EXPECT_EQ(CMyFileIO::GetFileVersion(path, version), expected.found)
        << "round " << round;
    EXPECT_EQ(version.Str(), "pre" + expected.version) << "round " << round;
    // The same search over bytes read already (the copy of a driver file
    // reads its source once for both).
    CString inMemory("pre");
    EXPECT_EQ(CMyFileIO::GetFileVersionOfBytes(bytes, inMemory),
              expected.found)
        << "round " << round;
    EXPECT_EQ(inMemory.Str(), "pre" + expected.version) << "round " << round;
  }
  // The inputs reach both answers.
  EXPECT_GT(found, 10);
  EXPECT_LT(found, 290);
}

// A value that runs over a block boundary, and a key cut by one.
TEST(FileVersionBlocksTest, KeyAndValueAcrossABlockBoundary) {
  const std::string z2("\0\0", 2);
  TempDir dir;
  for (size_t cut : {size_t(1), size_t(7), size_t(19), size_t(20),
                     size_t(21), size_t(26)}) {
    const std::string record = Utf16("FileVersion") + z2 + Utf16("6.0.1") + z2;
    const std::string bytes = std::string(65536 - cut, 'x') + record;
    WriteFile(dir / "drv.sys", bytes);
    CString version;
    const CString path(testing_support::WinPath(dir / "drv.sys").c_str());
    EXPECT_TRUE(CMyFileIO::GetFileVersion(path, version)) << cut;
    EXPECT_EQ(version.Str(), "6.0.1") << cut;
  }
}
