// The in-memory backend behind the whole platform interface: paths, case
// rule, text streams, safe replacement, special entries, the open-directory
// removal and fault injection, all without a real file.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform.h"
#include "platform/PlatformMemory.h"

namespace {

using platform::memory::Tree;

class MemoryBackendTest : public ::testing::Test {
 protected:
  // The backend gets "\work" as its current directory before the body creates that directory in
  // the tree; relative paths in the tests start there.
  MemoryBackendTest() : backend(tree, "\\work"), use(backend) {
    tree.AddDirectories("/work/Drivers/Net");
  }
  // Runs even when a failed ASSERT leaves a test early, so a fault still armed does not reach the
  // next test.
  ~MemoryBackendTest() override { platform::fault::Reset(); }

  std::string Content(const std::string& path) const {
    std::shared_ptr<const std::string> bytes;
    return tree.Read(path, bytes) ? *bytes : "<none>";
  }
  // Reads a file through the platform layer in the given mode.
  std::string ReadVia(const std::string& path, const std::string& mode) {
    auto f = platform::File::Open(path, mode);
    if (!f) return "<no open>";
    std::string text;
    if (!f->ReadRest(text)) return "<read error>";
    return text;
  }
  bool WriteVia(const std::string& path, const std::string& mode,
                const std::string& text) {
    auto f = platform::File::Open(path, mode);
    // Close counts as part of the write. After a failed Write it is not called: f is then
    // destroyed unclosed, and the old file must survive that too.
    return f && f->Write(text) && f->Close();
  }

  // The order matters: backend is built on tree and use on backend, and destruction runs the other
  // way round.
  Tree tree;
  platform::MemoryBackend backend;
  platform::ScopedBackend use;
};

TEST_F(MemoryBackendTest, PathsResolveAgainstTheCurrentDirectory) {
  // From \work the first ".." of "..\..\x" reaches the root and the second stays there, giving
  // "\x". A trailing separator is kept, and an empty path stays empty instead of becoming the
  // current directory.
  struct Case {
    const char* in;
    const char* full;
  } cases[] = {{"Drivers", "\\work\\Drivers"},
               {"Drivers/Net/", "\\work\\Drivers\\Net\\"},
               {"..\\..\\x", "\\x"},
               {"\\a\\.\\b\\..\\c", "\\a\\c"},
               {"", ""}};
  for (const Case& c : cases) EXPECT_EQ(platform::GetFullPath(c.in), c.full) << c.in;
  // The current directory keeps the spelling it was set with, not that of the tree. The failed
  // change further down must leave it in place, which the last line shows.
  EXPECT_TRUE(platform::SetCurrentDirectory("DRIVERS\\net"));
  EXPECT_EQ(platform::GetCurrentDirectory(), "\\work\\DRIVERS\\net");
  EXPECT_FALSE(platform::SetCurrentDirectory("\\nowhere"));
  EXPECT_EQ(platform::GetFullPath("x.ini"), "\\work\\DRIVERS\\net\\x.ini");
}

TEST_F(MemoryBackendTest, TextStreamsConvertLineEndsAndStopAtCtrlZ) {
  // The literal is split after \x1a because the hex escape would otherwise take in the "af" of
  // "after". The 27 bytes are 5 + 7 + 9 for the lines, 1 for Ctrl-Z and 5 behind it.
  tree.AddFile("/work/a.ini", std::string("[A]\r\nk = 1\r\nlone\rcr\r\n\x1a" "after", 27));
  EXPECT_EQ(ReadVia("\\work\\A.INI", "r"), "[A]\nk = 1\nlone\rcr\n");
  EXPECT_EQ(ReadVia("a.ini", "rb").size(), 27u);
  ASSERT_TRUE(WriteVia("out.txt", "w+", "one\ntwo\n"));
  EXPECT_EQ(Content("/work/out.txt"), "one\r\ntwo\r\n");
  ASSERT_TRUE(WriteVia("OUT.TXT", "wb+", "raw\n"));  // the existing entry is used
  EXPECT_EQ(Content("/work/out.txt"), "raw\n");
  // The dump line holds the four bytes, then its own line end.
  EXPECT_EQ(tree.Dump("/work", {"Drivers", "a.ini"}), "file out.txt rw 4:raw\n\n");
}

TEST_F(MemoryBackendTest, SpecialEntriesDirectoriesAndReadOnlyFilesAreRefused) {
  tree.AddSpecial("/work/fifo");
  tree.AddFile("/work/ro.ini", "keep");
  tree.SetReadOnly("/work/ro.ini", true);
  EXPECT_EQ(ReadVia("fifo", "r"), "<no open>");
  EXPECT_EQ(ReadVia("Drivers", "r"), "<no open>");
  EXPECT_FALSE(WriteVia("fifo", "w+", "x"));
  EXPECT_FALSE(WriteVia("Drivers", "w+", "x"));
  EXPECT_FALSE(WriteVia("ro.ini", "w+", "x"));
  EXPECT_FALSE(platform::DeleteFile("ro.ini"));
  EXPECT_TRUE(platform::EntryExists("fifo"));
  EXPECT_TRUE(platform::IsReadOnly("RO.INI"));
  EXPECT_EQ(Content("/work/ro.ini"), "keep");
  // Nothing was left beside them.
  EXPECT_EQ(tree.Dump("/work", {"Drivers"}), "special fifo\nfile ro.ini ro 4:keep\n");
}

TEST_F(MemoryBackendTest, FailedWriteLeavesTheOldFileAndNoTemporaryFile) {
  tree.AddFile("/work/x.ini", "old");
  // Each kind makes the replacement fail in a different operation. Since the dump lists all of
  // /work but Drivers, a leftover temporary file would show as an extra line.
  const char* kinds[] = {"write:1", "close:1", "rename:1", "create:1"};
  for (const char* k : kinds) {
    ASSERT_TRUE(platform::fault::ArmFromText(k));
    EXPECT_FALSE(WriteVia("x.ini", "w+", "new\n")) << k;
    platform::fault::Reset();
    EXPECT_EQ(tree.Dump("/work", {"Drivers"}), "file x.ini rw 3:old\n") << k;
  }
  // The open still succeeds and only ReadRest fails; otherwise the answer would be "<no open>".
  ASSERT_TRUE(platform::fault::ArmFromText("read:1"));
  EXPECT_EQ(ReadVia("x.ini", "r"), "<read error>");
  platform::fault::Reset();
  EXPECT_TRUE(WriteVia("x.ini", "w+", "new\n"));
  EXPECT_EQ(Content("/work/x.ini"), "new\r\n");
}

TEST_F(MemoryBackendTest, ListingsAndTheOpenDirectoryWorkByName) {
  tree.AddDirectory("/work/Drivers/..,x");
  tree.AddFile("/work/Drivers/..,x/f.sys", "f");
  tree.AddFile("/work/Drivers/bad:name", "b");
  tree.AddLink("/work/Drivers/out", "/work");
  std::vector<platform::Entry> entries;
  ASSERT_TRUE(platform::ListEntries("Drivers", entries));
  // "/" marks a directory and "@" a link, so a link to a directory shows both. The order goes by
  // upper-cased bytes: '.' comes before 'N', and 'N' before 'O'.
  std::string seen;
  for (const auto& e : entries)
    seen += e.name + (e.type == platform::EntryType::kDirectory ? "/" : "") +
            (e.link ? "@" : "") + " ";
  // The Windows-names view leaves out "bad:name".
  EXPECT_EQ(seen, "..,x/ Net/ out/@ ");
  // Without this check two empty identities would pass as equal below.
  EXPECT_NE(platform::DirectoryIdentity("Drivers\\out"), "");
  EXPECT_EQ(platform::DirectoryIdentity("Drivers\\out"), platform::DirectoryIdentity("\\work"));

  // Removing the tree by name: "..,x" is that entry, the link goes itself.
  auto dir = platform::Directory::Open("Drivers");
  ASSERT_TRUE(dir);
  EXPECT_FALSE(dir->OpenChild("out"));  // a link is never entered
  EXPECT_TRUE(dir->DeleteChild("out"));
  // The listing above left this name out, yet DeleteChild must reach it, or the final dump would
  // still show it.
  EXPECT_TRUE(dir->DeleteChild("bad:name"));
  auto odd = dir->OpenChild("..,x");
  ASSERT_TRUE(odd);
  EXPECT_TRUE(odd->DeleteChild("f.sys"));
  EXPECT_FALSE(dir->DeleteChild("..,X"));  // names are used exactly
  EXPECT_TRUE(dir->RemoveChild("..,x"));
  EXPECT_TRUE(dir->RemoveChild("Net"));
  EXPECT_EQ(tree.Dump("/work"), "dir Drivers\n");
}

TEST_F(MemoryBackendTest, ADirectoryOpenedThroughALinkIsListedAndFilledByName) {
  tree.AddDirectories("/work/Drivers/Net");
  tree.AddDirectories("/work/Drivers/Raid");
  tree.AddLink("/work/Drivers/Via", "/work/Drivers/Raid");
  auto net = platform::Directory::OpenFollowingLinks("Drivers\\Net");
  ASSERT_TRUE(net);
  // Through the link, into the directory it names.
  auto via = platform::Directory::OpenFollowingLinks("Drivers\\Via");
  ASSERT_TRUE(via);
  std::vector<platform::Entry> entries;
  std::string identity;
  ASSERT_TRUE(via->ListNames(entries, identity));
  EXPECT_EQ(identity, platform::DirectoryIdentity("Drivers\\Raid"));
  auto f = via->CreateNewFile("DrvInfo.ini", "wb+");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Write("new\r\n") && f->Close());
  EXPECT_EQ(Content("/work/Drivers/Raid/DrvInfo.ini"), "new\r\n");
  // A failed write leaves nothing.
  platform::fault::Reset();
  ASSERT_TRUE(platform::fault::ArmFromText("write:1"));
  auto g = net->CreateNewFile("Other.ini", "wb+");
  ASSERT_TRUE(g);
  // The fault spares the creation and hits the Write, so Close is skipped. The reset after it
  // drops the unclosed file, and only then is the name checked to be gone.
  EXPECT_FALSE(g->Write("x") && g->Close());
  g.reset();
  EXPECT_EQ(Content("/work/Drivers/Net/Other.ini"), "<none>");
}

}  // namespace
