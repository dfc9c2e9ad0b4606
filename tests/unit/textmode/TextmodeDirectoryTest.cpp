// TextmodeDirectory tells that a name is missing only when the build made
// the directory empty and began no write of that name since, in any letter
// case, and only for names that every file system compares the same way.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestSupport.h"
#include "TextmodeDirectory.h"

namespace {

struct Query {
  const char* name;
  bool missing;
};

struct DirectoryCase {
  bool madeEmpty;
  std::vector<std::string> added;  // writes begun, in this order
  std::vector<Query> queries;
  std::vector<std::string> removed = {};  // then deleted again
};

TEST(TextmodeDirectoryTest, KnowsOnlyWhatTheBuildDidNotWrite) {
  const DirectoryCase cases[] = {
      // A directory the build did not make itself may hold anything.
      {false, {}, {{"a.sys", false}, {"TxtSetup.oem", false}}},
      {false, {"a.sys"}, {{"b.sys", false}}},
      // Made empty: every plain name is missing.
      {true, {}, {{"a.sys", true}, {"A.SYS", true}, {"TxtSetup.$$$", true}}},
      // A write begun makes the name, in every letter case, possibly there.
      {true,
       {"a.sys", "TxtSetup.$$$"},
       {{"a.sys", false},
        {"A.Sys", false},
        {"txtsetup.$$$", false},
        {"b.sys", true},
        {"a.sy", true},
        {"a.sys2", true}}},
      // Names other systems may compare differently are never known.
      {true,
       {},
       {{"", false},
        {"long~1.sys", false},
        {"a b.sys", false},
        {"a.sys ", false},
        {"a.sys.", false},
        {"tab\t.sys", false},
        {"\xC3\xA4.sys", false},
        {"del\x7F.sys", false}}},
      // Writing such a name ends the knowledge of every other name.
      {true, {"x.sys."}, {{"a.sys", false}, {"x.sys", false}}},
      {true, {"b.sys", "long~1.sys"}, {{"a.sys", false}}},
      {true, {"\xC3\x84.sys"}, {{"a.sys", false}}},
      // A file written and deleted again is missing once more; the
      // knowledge a name outside it ended stays ended.
      {true,
       {"TxtSetup.$$$", "a.sys"},
       {{"txtsetup.$$$", true}, {"a.sys", false}},
       {"TxtSetup.$$$"}},
      {false, {"a.sys"}, {{"a.sys", false}}, {"a.sys"}},
      {true, {"long~1.sys"}, {{"a.sys", false}}, {"long~1.sys"}},
  };
  for (const DirectoryCase& c : cases) {
    TextmodeDirectory directory;
    if (c.madeEmpty) directory.MadeEmpty();
    for (const std::string& name : c.added)
      directory.Add(CString(std::string_view(name)));
    for (const std::string& name : c.removed)
      directory.Removed(CString(std::string_view(name)));
    for (const Query& q : c.queries)
      EXPECT_EQ(q.missing, directory.IsKnownMissing(CString(q.name)))
          << "made empty " << c.madeEmpty << ", " << c.added.size()
          << " added, query \"" << q.name << "\"";
  }
}

TEST(TextmodeDirectoryTest, MakingItEmptyAgainForgetsTheNames) {
  TextmodeDirectory directory;
  directory.MadeEmpty();
  directory.Add(CString("a.sys"));
  directory.Add(CString("long~1.sys"));
  EXPECT_FALSE(directory.IsKnownMissing(CString("b.sys")));
  directory.MadeEmpty();
  EXPECT_TRUE(directory.IsKnownMissing(CString("a.sys")));
  EXPECT_TRUE(directory.IsKnownMissing(CString("b.sys")));
}

// Only a directory the build made and could open is known to be empty; one
// that does not open leaves a directory that does nothing.
TEST(TextmodeDirectoryTest, OpenKnowsOnlyADirectoryItMadeAndOpened) {
  testing_support::TempDir dir;
  testing_support::MakeDirs(dir / "textmode");
  const CString path(
      std::string_view(testing_support::WinPath(dir / "textmode")));
  const CString missing(
      std::string_view(testing_support::WinPath(dir / "none")));
  TextmodeDirectory directory;
  directory.Open(path, true);
  EXPECT_TRUE(directory.IsKnownMissing(CString("a.sys")));
  auto f = directory.Files().OpenFile("a.sys", "wb+");
  ASSERT_TRUE(f && f->Write("a") && f->Close());
  EXPECT_EQ(testing_support::ReadFile(dir / "textmode/a.sys"), "a");
  directory.Open(path, false);
  EXPECT_FALSE(directory.IsKnownMissing(CString("b.sys")));
  directory.Open(missing, true);
  EXPECT_FALSE(directory.IsKnownMissing(CString("b.sys")));
  EXPECT_FALSE(directory.Files().OpenFile("b.sys", "wb+"));
  EXPECT_FALSE(testing_support::Exists(dir / "none"));
}

}  // namespace
