// The in-memory file system: case rule, listing order, links, special
// entries and the changes an OS would make or refuse.
#include <gtest/gtest.h>

#ifndef _WIN32
#include <pthread.h>
#endif

#include <string>
#include <vector>

#include "platform/MemoryTree.h"

namespace {

using platform::memory::NodeType;
using platform::memory::SplitPath;
using platform::memory::Tree;

std::vector<std::string> Names(const Tree& t, const std::string& dir) {
  std::vector<Tree::Listed> entries;
  EXPECT_TRUE(t.List(dir, entries)) << dir;
  std::vector<std::string> names;
  for (const auto& e : entries) names.push_back(e.name);
  return names;
}

std::string Content(const Tree& t, const std::string& path) {
  std::shared_ptr<const std::string> bytes;
  return t.Read(path, bytes) ? *bytes : "<none>";
}

TEST(MemoryTree, PathsSplitOnBothSeparators) {
  using V = std::vector<std::string>;
  EXPECT_EQ(SplitPath("/a/b"), (V{"a", "b"}));
  EXPECT_EQ(SplitPath("\\a\\\\b\\"), (V{"a", "b"}));
  EXPECT_EQ(SplitPath("/a/./b/../c"), (V{"a", "c"}));
  EXPECT_EQ(SplitPath("/../a"), (V{"a"}));
  EXPECT_EQ(SplitPath("/"), V{});
  EXPECT_EQ(SplitPath("/a,b/..,x"), (V{"a,b", "..,x"}));
}

TEST(MemoryTree, ListingOrderIsUpperCaseBytesThenOwnBytes) {
  Tree t;
  for (const char* n : {"b", "_x", "a", "B1", "A", "$OEM$"}) ASSERT_TRUE(t.AddFile(std::string("/") + n, n));
  // '$' < letters < '_' once upper-cased; "A" before its twin "a"; "B"
  // (from "b") is a prefix of "B1".
  EXPECT_EQ(Names(t, "/"), (std::vector<std::string>{"$OEM$", "A", "a", "b", "B1", "_x"}));
}

TEST(MemoryTree, LookupTakesExactNameFirstThenFirstTwinIgnoringCase) {
  Tree t;
  ASSERT_TRUE(t.AddDirectory("/Dir"));
  ASSERT_TRUE(t.AddFile("/Dir/abc", "lower"));
  ASSERT_TRUE(t.AddFile("/Dir/ABC", "upper"));
  ASSERT_TRUE(t.AddFile("/Dir/aBc", "mixed"));
  ASSERT_FALSE(t.AddFile("/Dir/abc/x", "no"));  // a file is no directory
  struct Case {
    const char* path;
    const char* content;
  } cases[] = {
      {"/dir/abc", "lower"},  {"/DIR/ABC", "upper"}, {"/Dir/aBc", "mixed"},
      {"/dir/Abc", "upper"},  // no exact match: the first twin, "ABC"
      {"/dir/abcd", "<none>"},
  };
  for (const Case& c : cases) EXPECT_EQ(Content(t, c.path), c.content) << c.path;
  EXPECT_EQ(t.Canonical("\\DIR\\abC"), "/Dir/ABC");
  EXPECT_EQ(t.Canonical("/nothing/x"), "");
}

// A builder walks to the parent as every walk does (links, "." and "..",
// the case rule) and names the entry exactly as the path's last name is
// spelled.
TEST(MemoryTree, BuildersNameTheEntryAsTheLastNameIsSpelled) {
  Tree t;
  ASSERT_TRUE(t.AddDirectory("/a"));
  ASSERT_TRUE(t.AddDirectory("/b"));
  ASSERT_TRUE(t.AddLink("/a/l", "/b"));
  EXPECT_TRUE(t.AddDirectory("/a/l/New"));                // through the link
  EXPECT_FALSE(t.AddDirectory("/A/L/New"));               // that very name is there
  EXPECT_TRUE(t.AddLink("/b/../a/l/Link2", "/a"));        // ".." first, then the link
  EXPECT_TRUE(t.AddFile("/A/./x/../Twin", "1"));           // the parent by the case rule
  EXPECT_TRUE(t.AddFile("/a/TWIN", "2"));                  // a case twin
  EXPECT_TRUE(t.AddFile("/a/Twin", "3"));                  // the same name: new bytes
  EXPECT_FALSE(t.AddFile("/a/..", "root"));                // the root has no name
  EXPECT_FALSE(t.AddDirectory("/"));
  EXPECT_EQ(Names(t, "/b"), (std::vector<std::string>{"Link2", "New"}));
  EXPECT_EQ(Names(t, "/a"), (std::vector<std::string>{"l", "TWIN", "Twin"}));
  EXPECT_EQ(Content(t, "/a/Twin"), "3");
  EXPECT_EQ(Content(t, "/a/TWIN"), "2");
  EXPECT_EQ(t.Canonical("/a/l/link2/L/new"), "/b/New");
}

TEST(MemoryTree, LinksAreFollowedExceptWhereTheEntryItselfIsMeant) {
  Tree t;
  ASSERT_TRUE(t.AddDirectories("/top/real/sub"));
  ASSERT_TRUE(t.AddFile("/top/real/sub/f.txt", "data"));
  ASSERT_TRUE(t.AddLink("/top/to-real", "real"));          // relative
  ASSERT_TRUE(t.AddLink("/top/abs", "/top/real/sub/f.txt"));  // absolute
  ASSERT_TRUE(t.AddLink("/top/dangling", "gone"));
  ASSERT_TRUE(t.AddLink("/top/loop1", "loop2"));
  ASSERT_TRUE(t.AddLink("/top/loop2", "loop1"));
  ASSERT_TRUE(t.AddSpecial("/top/fifo"));

  EXPECT_EQ(Content(t, "/top/to-real/sub/f.txt"), "data");
  EXPECT_EQ(Content(t, "/TOP/ABS"), "data");
  EXPECT_EQ(Content(t, "/top/loop1"), "<none>");
  EXPECT_EQ(Content(t, "/top/fifo"), "<none>");

  std::vector<Tree::Listed> entries;
  ASSERT_TRUE(t.List("/top/to-real/..", entries));  // ".." is taken lexically
  struct Want {
    const char* name;
    NodeType type;
    bool link;
  } want[] = {{"abs", NodeType::kFile, true},
              {"dangling", NodeType::kFile, true},
              {"fifo", NodeType::kSpecial, false},
              {"loop1", NodeType::kFile, true},
              {"loop2", NodeType::kFile, true},
              {"real", NodeType::kDirectory, false},
              {"to-real", NodeType::kDirectory, true}};
  ASSERT_EQ(entries.size(), std::size(want));
  for (size_t i = 0; i < entries.size(); ++i) {
    EXPECT_EQ(entries[i].name, want[i].name);
    EXPECT_EQ(entries[i].type, want[i].type) << want[i].name;
    EXPECT_EQ(entries[i].link, want[i].link) << want[i].name;
  }

  Tree::Info info;
  ASSERT_TRUE(t.Stat("/top/to-real", false, info));
  EXPECT_EQ(info.type, NodeType::kLink);
  ASSERT_TRUE(t.Stat("/top/to-real", true, info));
  EXPECT_EQ(info.type, NodeType::kDirectory);
  EXPECT_TRUE(info.link);
  Tree::Info real;
  ASSERT_TRUE(t.Stat("/top/real", true, real));
  EXPECT_EQ(info.id, real.id);  // the same directory reached twice
  EXPECT_FALSE(t.Stat("/top/dangling", true, info));

  // Deleting a link leaves what it names; a directory link is no directory
  // to remove.
  EXPECT_FALSE(t.RemoveDirectory("/top/to-real"));
  EXPECT_TRUE(t.Delete("/top/to-real"));
  EXPECT_TRUE(t.Delete("/top/abs"));
  EXPECT_TRUE(t.Delete("/top/fifo"));
  EXPECT_EQ(Content(t, "/top/real/sub/f.txt"), "data");
}

// A directory listed through a link: the links inside it lead from the
// directory itself, not from where the link that reached it stands.
TEST(MemoryTree, LinksListedThroughALinkLeadFromTheRealDirectory) {
  Tree t;
  ASSERT_TRUE(t.AddDirectories("/top/real/sub"));
  ASSERT_TRUE(t.AddFile("/top/real/f.txt", "data"));
  ASSERT_TRUE(t.AddFile("/top/sub", "a file beside the link"));
  ASSERT_TRUE(t.AddLink("/top/real/self", "sub"));     // /top/real/sub
  ASSERT_TRUE(t.AddLink("/top/real/chain", "self"));   // through self
  ASSERT_TRUE(t.AddLink("/top/real/up", ".."));        // /top
  ASSERT_TRUE(t.AddLink("/top/real/none", "gone"));
  ASSERT_TRUE(t.AddDirectories("/top/links"));
  ASSERT_TRUE(t.AddDirectory("/top/sibling"));
  ASSERT_TRUE(t.AddLink("/top/real/sib", "../sibling"));  // not /top/links/sibling
  ASSERT_TRUE(t.AddLink("/top/links/to-real", "../real"));
  struct Want {
    const char* name;
    NodeType type;
    bool link;
  } want[] = {{"chain", NodeType::kDirectory, true},
              {"f.txt", NodeType::kFile, false},
              {"none", NodeType::kFile, true},
              {"self", NodeType::kDirectory, true},
              {"sib", NodeType::kDirectory, true},
              {"sub", NodeType::kDirectory, false},
              {"up", NodeType::kDirectory, true}};
  for (const char* dir : {"/top/real", "/top/links/to-real", "/TOP/LINKS/TO-REAL/"}) {
    std::vector<Tree::Listed> entries;
    ASSERT_TRUE(t.List(dir, entries)) << dir;
    ASSERT_EQ(entries.size(), std::size(want)) << dir;
    for (size_t i = 0; i < entries.size(); ++i) {
      EXPECT_EQ(entries[i].name, want[i].name) << dir;
      EXPECT_EQ(entries[i].type, want[i].type) << dir << " " << want[i].name;
      EXPECT_EQ(entries[i].link, want[i].link) << dir << " " << want[i].name;
    }
  }
}

TEST(MemoryTree, ChangesRefusedAsAnOsRefusesThem) {
  Tree t;
  ASSERT_TRUE(t.AddDirectories("/d/sub"));
  ASSERT_TRUE(t.AddFile("/d/Old.ini", "old"));
  ASSERT_TRUE(t.AddFile("/d/ro.txt", "keep"));
  ASSERT_TRUE(t.SetReadOnly("/d/ro.txt", true));
  ASSERT_TRUE(t.AddSpecial("/d/dev"));
  ASSERT_TRUE(t.AddLink("/d/dangling", "/nowhere/x"));

  struct Case {
    const char* what;
    bool (*op)(Tree&);
    bool ok;
  } cases[] = {
      {"replace through another case", [](Tree& x) { return x.Replace("/D/OLD.INI", "new"); }, true},
      {"replace a read-only file", [](Tree& x) { return x.Replace("/d/ro.txt", "x"); }, false},
      {"replace a directory", [](Tree& x) { return x.Replace("/d/sub", "x"); }, false},
      {"replace a special entry", [](Tree& x) { return x.Replace("/d/dev", "x"); }, false},
      {"replace through a dangling link", [](Tree& x) { return x.Replace("/d/dangling", "x"); }, false},
      {"replace in a missing directory", [](Tree& x) { return x.Replace("/d/none/x", "x"); }, false},
      {"delete a read-only file", [](Tree& x) { return x.Delete("/d/ro.txt"); }, false},
      {"delete a directory", [](Tree& x) { return x.Delete("/d/sub"); }, false},
      {"make an existing directory", [](Tree& x) { return x.MakeDirectory("/D/SUB"); }, false},
      {"make two levels", [](Tree& x) { return x.MakeDirectory("/d/a/b"); }, false},
      {"remove a non-empty directory", [](Tree& x) { return x.RemoveDirectory("/d"); }, false},
      {"rename onto a directory", [](Tree& x) { return x.Rename("/d/Old.ini", "/d/sub"); }, false},
      {"rename onto a read-only file", [](Tree& x) { return x.Rename("/d/Old.ini", "/d/ro.txt"); }, false},
      {"rename a directory below itself", [](Tree& x) { return x.Rename("/d", "/d/sub/d"); }, false},
  };
  for (const Case& c : cases) EXPECT_EQ(c.op(t), c.ok) << c.what;
  EXPECT_EQ(Content(t, "/d/Old.ini"), "new");
  EXPECT_EQ(Content(t, "/d/ro.txt"), "keep");
  EXPECT_EQ(Names(t, "/d"), (std::vector<std::string>{"dangling", "dev", "Old.ini", "ro.txt", "sub"}));

  // A new name keeps the case it was given; a rename replaces a file.
  ASSERT_TRUE(t.Replace("/d/sub/New.TMP", "tmp"));
  ASSERT_TRUE(t.Rename("/d/sub/new.tmp", "/d/old.ini"));
  EXPECT_EQ(Content(t, "/d/Old.ini"), "tmp");
  EXPECT_EQ(Names(t, "/d/sub"), std::vector<std::string>{});
  EXPECT_TRUE(t.RemoveDirectory("/d/SUB"));
  EXPECT_TRUE(t.MakeDirectory("/d/Made"));
  EXPECT_EQ(Names(t, "/d"), (std::vector<std::string>{"dangling", "dev", "Made", "Old.ini", "ro.txt"}));
}

// A walk that an earlier walk of the same path made is not made again, so
// each change of the tree must show in every later walk.
TEST(MemoryTree, EveryWalkSeesTheChangesBeforeIt) {
  Tree t;
  ASSERT_TRUE(t.AddDirectories("/a/B"));
  ASSERT_TRUE(t.AddFile("/a/B/f", "upper"));
  EXPECT_EQ(Content(t, "/a/b/f"), "upper");
  // An exact twin now wins over the match ignoring case.
  ASSERT_TRUE(t.AddDirectory("/a/b"));
  ASSERT_TRUE(t.AddFile("/a/b/f", "lower"));
  EXPECT_EQ(Content(t, "/a/b/f"), "lower");
  EXPECT_EQ(Content(t, "/a/B/f"), "upper");

  // A directory missing, then made.
  EXPECT_EQ(Content(t, "/x/y/f"), "<none>");
  EXPECT_FALSE(t.Replace("/x/y/f", "new"));
  ASSERT_TRUE(t.MakeDirectory("/x"));
  ASSERT_TRUE(t.MakeDirectory("/x/y"));
  ASSERT_TRUE(t.Replace("/x/y/f", "new"));
  EXPECT_EQ(Content(t, "/x/y/f"), "new");
  EXPECT_EQ(Names(t, "/x/y"), (std::vector<std::string>{"f"}));

  // A directory moved away, removed, and a link put in its place.
  ASSERT_TRUE(t.Rename("/x/y", "/x/z"));
  EXPECT_EQ(Content(t, "/x/y/f"), "<none>");
  EXPECT_EQ(Content(t, "/x/z/f"), "new");
  ASSERT_TRUE(t.Delete("/x/z/f"));
  ASSERT_TRUE(t.RemoveDirectory("/x/z"));
  EXPECT_EQ(Content(t, "/x/z/f"), "<none>");
  ASSERT_TRUE(t.AddLink("/x/z", "/a/B"));
  EXPECT_EQ(Content(t, "/x/z/f"), "upper");
  ASSERT_TRUE(t.Delete("/x/z"));
  ASSERT_TRUE(t.AddLink("/x/z", "/a/b"));
  EXPECT_EQ(Content(t, "/x/z/f"), "lower");
}

// Listings, like walks, are not made again while nothing they show has
// changed: a file that comes or goes shows in the next listing of its
// directory, by whatever way it is reached, and where it is a case twin
// of a directory it changes what a spelling of both names reaches.
TEST(MemoryTree, EveryListingSeesTheChangesBeforeIt) {
  using V = std::vector<std::string>;
  Tree t;
  ASSERT_TRUE(t.AddDirectories("/d/Sub"));
  ASSERT_TRUE(t.AddFile("/d/Sub/f", "in"));
  ASSERT_TRUE(t.AddLink("/d/l", "/d/sub"));  // "Sub", ignoring case
  auto linkType = [&t] {
    std::vector<Tree::Listed> entries;
    EXPECT_TRUE(t.List("/d", entries));
    for (const Tree::Listed& e : entries)
      if (e.name == "l") return e.type;
    ADD_FAILURE() << "no link listed";
    return NodeType::kSpecial;
  };
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(linkType(), NodeType::kDirectory);
    EXPECT_EQ(Names(t, "/d/l"), V{"f"});
    EXPECT_EQ(Content(t, "/d/sub/f"), "in");
  }

  // New, renamed and deleted files, seen through the link and directly.
  ASSERT_TRUE(t.Replace("/d/Sub/g", "new"));
  EXPECT_EQ(Names(t, "/d/l"), (V{"f", "g"}));
  ASSERT_TRUE(t.Rename("/d/l/g", "/d/l/h"));
  EXPECT_EQ(Names(t, "/d/Sub"), (V{"f", "h"}));
  EXPECT_EQ(Names(t, "/d/l"), (V{"f", "h"}));
  ASSERT_TRUE(t.Delete("/d/Sub/h"));
  EXPECT_EQ(Names(t, "/d/l"), V{"f"});

  // A file "SUB" comes first in listing order among the spellings of
  // "sub": the link and the path now reach it, a file, and no longer the
  // directory; once it is gone they reach the directory again.
  ASSERT_TRUE(t.AddFile("/d/SUB", "twin"));
  EXPECT_EQ(Names(t, "/d"), (V{"l", "SUB", "Sub"}));
  EXPECT_EQ(linkType(), NodeType::kFile);
  EXPECT_EQ(Content(t, "/d/sub/f"), "<none>");
  EXPECT_EQ(Content(t, "/d/l"), "twin");
  ASSERT_TRUE(t.Delete("/d/SUB"));
  EXPECT_EQ(linkType(), NodeType::kDirectory);
  EXPECT_EQ(Content(t, "/d/sub/f"), "in");
}

// The link limit holds however the way to a directory was walked before:
// kMaxLinks links lead there, one more fails.
TEST(MemoryTree, TheLinkLimitHoldsForAWayWalkedBefore) {
  Tree t;
  ASSERT_TRUE(t.AddDirectory("/d"));
  ASSERT_TRUE(t.AddFile("/d/f", "end"));
  std::string last = "/d";
  for (int i = 1; i <= Tree::kMaxLinks; ++i) {
    const std::string link = "/c" + std::to_string(i);
    ASSERT_TRUE(t.AddLink(link, last));
    last = link;
  }
  ASSERT_TRUE(t.AddLink("/e", last));
  for (int round = 0; round < 2; ++round) {
    EXPECT_EQ(Content(t, last + "/f"), "end");
    EXPECT_EQ(Names(t, last), (std::vector<std::string>{"f"}));
    EXPECT_EQ(Content(t, "/e/f"), "<none>");
    std::vector<Tree::Listed> entries;
    EXPECT_FALSE(t.List("/e", entries));
  }
}

TEST(MemoryTree, DumpTellsTreesApart) {
  auto make = [](const char* content, bool readOnly) {
    Tree t;
    t.AddDirectories("/a/b");
    t.AddFile("/a/b/f", content);
    t.SetReadOnly("/a/b/f", readOnly);
    t.AddLink("/a/l", "b");
    return t.Dump("/");
  };
  EXPECT_EQ(make("x", false), "dir a\ndir a/b\nfile a/b/f rw 1:x\nlink a/l -> b\n");
  EXPECT_NE(make("x", false), make("y", false));
  EXPECT_NE(make("x", false), make("x", true));
}

// A tree of 2,000 levels is dumped, checked for moves into itself and taken
// apart on a thread with a stack of 64 KB: none of these walks nests calls
// on the C++ stack.
TEST(MemoryTree, DeepTreeIsDumpedAndTakenApartOnASmallStack) {
  constexpr int kLevels = 2000;
  struct Outcome {
    std::string dump, expected;
    bool refused = false, moved = false;
  } outcome;
  auto body = [](void* arg) -> void* {
    Outcome& o = *static_cast<Outcome*>(arg);
    Tree t;
    std::string path, rel;
    for (int i = 0; i < kLevels; ++i) {
      path += "/d";
      t.AddDirectory(path);
      rel += rel.empty() ? "d" : "/d";
      o.expected += "dir " + rel + "\n";
    }
    t.AddFile(path + "/f", "end");
    o.expected += "file " + rel + "/f rw 3:end\ndir e\n";
    // A move into the tree's own bottom is refused after a look through
    // every level; one beside it is not.
    o.refused = !t.Rename("/d", path + "/moved");
    t.AddDirectory("/e");
    o.moved = t.Rename("/e", path + "/e") && t.Rename(path + "/e", "/e");
    o.dump = t.Dump("/");
    return nullptr;
  };
#ifdef _WIN32
  body(&outcome);
#else
  pthread_attr_t attr;
  ASSERT_EQ(0, pthread_attr_init(&attr));
  ASSERT_EQ(0, pthread_attr_setstacksize(&attr, 64 * 1024));
  pthread_t thread;
  ASSERT_EQ(0, pthread_create(&thread, &attr, body, &outcome));
  ASSERT_EQ(0, pthread_join(thread, nullptr));
  pthread_attr_destroy(&attr);
#endif
  EXPECT_TRUE(outcome.refused);
  EXPECT_TRUE(outcome.moved);
  EXPECT_TRUE(outcome.dump == outcome.expected)
      << outcome.dump.size() << " bytes, expected " << outcome.expected.size();
}

}  // namespace
