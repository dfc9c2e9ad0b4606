// The write buffer: whatever the sizes of the writes, the bytes reach the
// file unchanged, in pieces of 64 KB (the last one shorter), and a write of
// a whole buffer's worth or more that starts on an empty buffer goes out
// from where it is.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/Core.h"

namespace {

constexpr size_t kBlock = 1 << 16;

struct RecordingSink final : platform::core::ByteSink {
  std::string bytes;
  std::vector<size_t> pieces;
  bool WriteBytes(const char* data, size_t size) override {
    bytes.append(data, size);
    pieces.push_back(size);
    return true;
  }
};

// A text of size bytes that shows where each byte came from.
std::string Text(size_t size, char first) {
  std::string s(size, ' ');
  for (size_t i = 0; i < size; ++i) s[i] = char(first + i % 23);
  return s;
}

TEST(CoreWriter, WritesOfAnySizeReachTheSinkInWholeBlocks) {
  struct Case {
    const char* what;
    std::vector<size_t> writes;
    std::vector<size_t> pieces;  // worked out from the 64 KB blocks
  };
  const Case cases[] = {
      {"one small file", {457}, {457}},
      {"small writes past the first page", {1000, 4000, 3000}, {8000}},
      {"small writes past a block", {40000, 30000, 10}, {kBlock, 70010 - kBlock}},
      {"a large write on an empty buffer", {3 * kBlock + 5}, {kBlock, kBlock, kBlock, 5}},
      {"a large write behind a small one",
       {10, 2 * kBlock}, {kBlock, kBlock, 10}},
      {"exactly one block", {kBlock}, {kBlock}},
  };
  for (const Case& c : cases) {
    RecordingSink sink;
    platform::core::Writer writer(sink, false);
    std::string expected;
    char first = 'A';
    for (size_t size : c.writes) {
      const std::string piece = Text(size, first++);
      expected += piece;
      ASSERT_TRUE(writer.Write(piece)) << c.what;
    }
    ASSERT_TRUE(writer.Flush()) << c.what;
    EXPECT_EQ(sink.bytes, expected) << c.what;
    EXPECT_EQ(sink.pieces, c.pieces) << c.what;
  }
}

}  // namespace
