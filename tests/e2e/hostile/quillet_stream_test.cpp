// Rows of the hostile table: a Quillet32 set on a file far larger than the
// memory the run may use. The file is read and its new text written piece
// by piece, so the set succeeds within little memory and writes the file
// whole.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <cstdio>

#include "hostile_scene.h"

namespace {

using namespace hostile;

std::vector<HostileCase> QuilletStreamRows() {
  std::vector<HostileCase> table;
  // 120 MB of lines of 36 bytes after a header of 8, set within an address
  // space of 200 MB: the item is not there, so its line ends the section
  // and the file.
  table.push_back(
      {"QuilletSetsAHugeFileInLittleMemory",
       [](Scene& s) {
         if (kSanitized) return false;  // the sanitizers need their own memory
         const std::string line = "Item = a value that fills the line\r\n";
         std::string block;
         while (block.size() < (1 << 20)) block += line;
         FILE* f = std::fopen(s.W("x.ini").c_str(), "wb");
         std::fputs("[Boot]\r\n", f);
         for (int i = 0; i < 120; ++i) std::fwrite(block.data(), 1, block.size(), f);
         std::fclose(f);
         return true;
       },
       [](Scene& s) {
         RunRequest request =
             Request(ts::QuilletExe(), {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"}, s);
         request.addressSpaceLimit = 200L << 20;
         return std::vector<Outcome>{fault_runner::Run(request)};
       },
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0) << r[0].err;
         EXPECT_EQ(r[0].out, "");
         EXPECT_EQ(Names(s.work), Strings{"x.ini"});
         const std::string added = "Timeout = 45\r\n";
         const size_t lines = ((1u << 20) + 35) / 36 * 120;
         ASSERT_EQ(fs::file_size(s.W("x.ini")), 8 + lines * 36 + added.size());
         FILE* f = std::fopen(s.W("x.ini").c_str(), "rb");
         std::string head(44, '\0'), tail(50, '\0');
         ASSERT_EQ(std::fread(head.data(), 1, head.size(), f), head.size());
         std::fseek(f, -long(tail.size()), SEEK_END);
         ASSERT_EQ(std::fread(tail.data(), 1, tail.size(), f), tail.size());
         std::fclose(f);
         EXPECT_EQ(head, "[Boot]\r\nItem = a value that fills the line\r\n");
         EXPECT_EQ(tail, "Item = a value that fills the line\r\n" + added);
       }});
  return table;
}

INSTANTIATE_TEST_SUITE_P(QuilletStreamRows, HostileTable,
                         ::testing::ValuesIn(QuilletStreamRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
