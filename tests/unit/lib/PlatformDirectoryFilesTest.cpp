// The files of an open directory (platform::Directory::OpenFile and the
// rest): reached by name from the directory held open, under the Windows
// name rule, replaced safely inside it, never through a child that is a
// link, and never through the directory's path once it is open. Each case
// runs on the backend of the build (POSIX, or Win32 under Wine) and on the
// in-memory disk.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"
#include "PlatformEntryText.h"
#include "TestSupport.h"
#include "platform/PlatformMemory.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;
using platform::Directory;
using platform::Entry;
using platform::EntryType;
using platform::File;

// A scratch directory on one backend. Files are made and looked at through
// the platform layer's path operations, so the cases read the same on
// every backend; what those cannot make (read-only files, links, a swap)
// each backend makes its own way.
class Scratch {
 public:
  virtual ~Scratch() = default;
  // The Windows-form path of the scratch directory.
  virtual std::string Root() const = 0;
  virtual void SetReadOnly(const std::string& rel, bool readOnly) = 0;
  // A symbolic link rel naming target (relative to rel's directory); false
  // where the backend has none to make.
  virtual bool MakeLink(const std::string& rel, const std::string& target) = 0;
  // Moves the directory rel to moved and puts a link to target in its
  // place; false where that cannot be made.
  virtual bool SwapForLink(const std::string& rel, const std::string& moved,
                           const std::string& target) = 0;
  // True when an open directory still reaches its files after it was moved
  // (a real handle); the in-memory disk refuses them instead.
  virtual bool FollowsMovedDirectory() const = 0;

  std::string At(const std::string& rel) const { return Root() + "\\" + rel; }
  void Make(const std::string& rel) {
    ASSERT_TRUE(platform::CreateDirectory(At(rel))) << rel;
  }
  void Put(const std::string& rel, const std::string& bytes) {
    auto f = File::Open(At(rel), "wb+");
    ASSERT_TRUE(f && f->Write(bytes) && f->Close()) << rel;
  }
  // The bytes of rel, "<none>" if it does not open.
  std::string Get(const std::string& rel) const {
    auto f = File::Open(At(rel), "rb");
    std::string bytes;
    if (!f || !f->ReadRest(bytes)) return "<none>";
    return bytes;
  }
  std::string Listing(const std::string& rel) const {
    std::vector<Entry> entries;
    if (!platform::ListEntriesRaw(At(rel), entries)) return "<none>";
    return EntryText(entries);
  }
};

class DiskScratch final : public Scratch {
 public:
  std::string Root() const override { return ts::WinPath(dir_.path()); }
  void SetReadOnly(const std::string& rel, bool readOnly) override {
    fs::permissions(
        Native(rel), fs::perms::owner_write,
        readOnly ? fs::perm_options::remove : fs::perm_options::add);
  }
  bool MakeLink(const std::string& rel, const std::string& target) override {
#ifdef _WIN32
    (void)rel, (void)target;
    return false;
#else
    fs::create_symlink(target, Native(rel));
    return true;
#endif
  }
  bool SwapForLink(const std::string& rel, const std::string& moved,
                   const std::string& target) override {
#ifdef _WIN32
    (void)rel, (void)moved, (void)target;
    return false;
#else
    fs::rename(Native(rel), Native(moved));
    fs::create_directory_symlink(target, Native(rel));
    return true;
#endif
  }
  bool FollowsMovedDirectory() const override { return true; }

 private:
  std::string Native(const std::string& rel) const {
    std::string r = rel;
    for (char& c : r)
      if (c == '\\') c = '/';
    return dir_ / r;
  }
  ts::TempDir dir_;
};

class MemoryScratch final : public Scratch {
 public:
  MemoryScratch() : backend_(tree_, "\\"), use_(backend_) {
    tree_.AddDirectories("/scratch");
  }
  std::string Root() const override { return "\\scratch"; }
  void SetReadOnly(const std::string& rel, bool readOnly) override {
    tree_.SetReadOnly(Native(rel), readOnly);
  }
  bool MakeLink(const std::string& rel, const std::string& target) override {
    return tree_.AddLink(Native(rel), target);
  }
  bool SwapForLink(const std::string& rel, const std::string& moved,
                   const std::string& target) override {
    return tree_.Rename(Native(rel), Native(moved)) &&
           tree_.AddLink(Native(rel), target);
  }
  bool FollowsMovedDirectory() const override { return false; }

 private:
  static std::string Native(const std::string& rel) {
    std::string r = "/scratch/" + rel;
    for (char& c : r)
      if (c == '\\') c = '/';
    return r;
  }
  platform::memory::Tree tree_;
  platform::MemoryBackend backend_;
  platform::ScopedBackend use_;
};

struct Backing {
  const char* name;
  std::function<std::unique_ptr<Scratch>()> make;
};

void PrintTo(const Backing& b, std::ostream* os) { *os << b.name; }

class DirectoryFilesTest : public ::testing::TestWithParam<Backing> {
 protected:
  void SetUp() override {
    scratch_ = GetParam().make();
    s().Make("d");
    s().Put("outside.txt", "outside");
  }
  void TearDown() override { platform::fault::Reset(); }
  Scratch& s() { return *scratch_; }
  std::unique_ptr<Directory> OpenD() {
    auto d = Directory::Open(s().At("d"));
    EXPECT_TRUE(d);
    return d;
  }

 private:
  std::unique_ptr<Scratch> scratch_;
};

bool WriteVia(Directory& d, const std::string& name, const std::string& mode,
              const std::string& text, bool knownNew = false) {
  auto f = knownNew ? d.CreateNewFile(name, mode) : d.OpenFile(name, mode);
  return f && f->Write(text) && f->Close();
}

std::string ReadVia(Directory& d, const std::string& name,
                    const std::string& mode) {
  auto f = d.OpenFile(name, mode);
  std::string text;
  if (!f) return "<no open>";
  if (!f->ReadRest(text)) return "<read error>";
  return text;
}

TEST_P(DirectoryFilesTest, FilesAreWrittenReadAndDeletedByName) {
  auto d = OpenD();
  ASSERT_TRUE(d);
  // Text mode as for paths: LF on disk is CR LF, and back.
  ASSERT_TRUE(WriteVia(*d, "new.txt", "w+", "a\nb\n"));
  EXPECT_EQ(s().Get("d\\new.txt"), "a\r\nb\r\n");
  EXPECT_EQ(ReadVia(*d, "new.txt", "r"), "a\nb\n");
  EXPECT_EQ(ReadVia(*d, "new.txt", "rb"), "a\r\nb\r\n");
  // A replacement in every write mode, and a file known to be new.
  ASSERT_TRUE(WriteVia(*d, "new.txt", "wb+", "bytes"));
  EXPECT_EQ(s().Get("d\\new.txt"), "bytes");
  ASSERT_TRUE(WriteVia(*d, "new.txt", "wb+s", "swapped"));
  EXPECT_EQ(s().Get("d\\new.txt"), "swapped");
  ASSERT_TRUE(WriteVia(*d, "fresh.sys", "wb+", "fresh", true));
  EXPECT_EQ(s().Get("d\\fresh.sys"), "fresh");
  EXPECT_EQ(s().Listing("d"), "fresh.sys new.txt ");

  Entry e;
  ASSERT_TRUE(d->FindChild("new.txt", e));
  EXPECT_EQ(e.name, "new.txt");
  EXPECT_EQ(e.type, EntryType::kFile);
  EXPECT_FALSE(e.link);
  int64_t seconds = 0;
  EXPECT_TRUE(d->GetCreationTime("new.txt", seconds));
  EXPECT_FALSE(d->GetCreationTime("missing", seconds));
  EXPECT_FALSE(d->FindChild("missing", e));

  EXPECT_TRUE(d->DeleteFile("new.txt"));
  EXPECT_FALSE(d->DeleteFile("new.txt"));
  EXPECT_EQ(ReadVia(*d, "new.txt", "r"), "<no open>");
  EXPECT_EQ(s().Listing("d"), "fresh.sys ");
  EXPECT_EQ(s().Get("outside.txt"), "outside");
}

// An existing child that matches a name ignoring ASCII case is the one
// every operation takes; only a name that matches nothing is made as given.
TEST_P(DirectoryFilesTest, ChildrenFollowTheWindowsNameRule) {
  s().Put("d\\DRVINFO.INI", "old");
  s().Put("d\\TxtSetup.oem", "set");
  s().Put("d\\Raid.SYS", "raid");
  auto d = OpenD();
  ASSERT_TRUE(d);

  ASSERT_TRUE(WriteVia(*d, "drvinfo.ini", "wb+", "new"));
  EXPECT_EQ(ReadVia(*d, "TXTSETUP.OEM", "rb"), "set");
  Entry e;
  ASSERT_TRUE(d->FindChild("txtsetup.OEM", e));
  EXPECT_EQ(e.name, "TxtSetup.oem");
  int64_t seconds = 0;
  EXPECT_TRUE(d->GetCreationTime("RAID.sys", seconds));
  EXPECT_TRUE(d->DeleteFile("raid.sys"));
  ASSERT_TRUE(WriteVia(*d, "New.Sys", "wb+", "n"));
  EXPECT_EQ(s().Listing("d"), "DRVINFO.INI New.Sys TxtSetup.oem ");
  EXPECT_EQ(s().Get("d\\DRVINFO.INI"), "new");
}

// What no operation may do: take a name for a path, write over a directory
// or a read-only file, read a directory. A refused write leaves no
// temporary file and the old file as it was.
TEST_P(DirectoryFilesTest, RefusalsLeaveEverythingAsItWas) {
  s().Make("d\\sub");
  s().Put("d\\ro.txt", "kept");
  s().SetReadOnly("d\\ro.txt", true);
  auto d = OpenD();
  ASSERT_TRUE(d);
  for (const std::string& name :
       {std::string(""), std::string("."), std::string(".."),
        std::string("../outside.txt"), std::string("sub/x.txt")}) {
    EXPECT_FALSE(d->OpenFile(name, "wb+")) << name;
    EXPECT_FALSE(d->CreateNewFile(name, "wb+")) << name;
    EXPECT_EQ(ReadVia(*d, name, "rb"), "<no open>") << name;
    Entry e;
    int64_t seconds = 0;
    EXPECT_FALSE(d->FindChild(name, e)) << name;
    EXPECT_FALSE(d->DeleteFile(name)) << name;
    EXPECT_FALSE(d->GetCreationTime(name, seconds)) << name;
  }
  EXPECT_FALSE(d->OpenFile("sub", "wb+"));
  EXPECT_FALSE(d->OpenFile("SUB", "w+"));
  EXPECT_EQ(ReadVia(*d, "sub", "r"), "<no open>");
  EXPECT_FALSE(d->DeleteFile("sub"));
  EXPECT_FALSE(d->OpenFile("ro.txt", "wb+"));
  EXPECT_FALSE(d->DeleteFile("RO.TXT"));
  EXPECT_FALSE(d->CreateNewFile("x.txt", "r"));  // no write mode
  EXPECT_FALSE(d->OpenFile("x.txt", "a"));       // no mode at all
  Entry e;
  ASSERT_TRUE(d->FindChild("Sub", e));
  EXPECT_EQ(e.type, EntryType::kDirectory);
  EXPECT_EQ(s().Listing("d"), "ro.txt sub/ ");
  EXPECT_EQ(s().Get("d\\ro.txt"), "kept");
  EXPECT_EQ(s().Get("outside.txt"), "outside");
  s().SetReadOnly("d\\ro.txt", false);
}

// A write that fails at any step, or is dropped without its Close, leaves
// the old file and no temporary file.
TEST_P(DirectoryFilesTest, FailedWritesLeaveTheOldFile) {
  s().Put("d\\set.oem", "old");
  auto d = OpenD();
  ASSERT_TRUE(d);
  using platform::fault::Kind;
  for (Kind kind : {Kind::kCreate, Kind::kWrite, Kind::kClose, Kind::kRename}) {
    for (bool knownNew : {false, true}) {
      platform::fault::Reset();
      platform::fault::Arm(kind, 1);
      const std::string name = knownNew ? "new.oem" : "set.oem";
      EXPECT_FALSE(WriteVia(*d, name, "wb+s", "new", knownNew))
          << int(kind) << name;
      EXPECT_EQ(s().Listing("d"), "set.oem ") << int(kind) << name;
      EXPECT_EQ(s().Get("d\\set.oem"), "old");
    }
  }
  platform::fault::Reset();
  {
    auto f = d->OpenFile("set.oem", "wb+");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Write("dropped"));
  }
  EXPECT_EQ(s().Listing("d"), "set.oem ");
  EXPECT_EQ(s().Get("d\\set.oem"), "old");
}

TEST_P(DirectoryFilesTest, AClosedDirectoryDoesNothing) {
  auto d = Directory::Closed();
  ASSERT_TRUE(d);
  Entry e;
  int64_t seconds = 0;
  std::vector<Entry> entries;
  EXPECT_FALSE(d->OpenFile("outside.txt", "wb+"));
  EXPECT_FALSE(d->CreateNewFile("x", "wb+"));
  EXPECT_EQ(ReadVia(*d, "outside.txt", "r"), "<no open>");
  EXPECT_FALSE(d->FindChild("outside.txt", e));
  EXPECT_FALSE(d->DeleteFile("outside.txt"));
  EXPECT_FALSE(d->GetCreationTime("outside.txt", seconds));
  EXPECT_FALSE(d->List(entries));
  EXPECT_FALSE(d->OpenChild("d"));
  EXPECT_FALSE(d->DeleteChild("outside.txt"));
  EXPECT_FALSE(d->RemoveChild("d"));
  EXPECT_EQ(s().Get("outside.txt"), "outside");
}

// A child that is a link is never followed: it does not read, a write
// replaces the link itself and a deletion deletes the link.
TEST_P(DirectoryFilesTest, AChildThatIsALinkIsNeverFollowed) {
  if (!s().MakeLink("d\\link.sys", "../outside.txt"))
    GTEST_SKIP() << "no links on this backend";
  ASSERT_TRUE(s().MakeLink("d\\gone.sys", "../missing.txt"));
  ASSERT_TRUE(s().MakeLink("d\\deleted.sys", "../outside.txt"));
  auto d = OpenD();
  ASSERT_TRUE(d);
  EXPECT_EQ(ReadVia(*d, "link.sys", "rb"), "<no open>");
  Entry e;
  ASSERT_TRUE(d->FindChild("LINK.SYS", e));
  EXPECT_TRUE(e.link);
  EXPECT_EQ(e.type, EntryType::kFile);
  ASSERT_TRUE(d->FindChild("gone.sys", e));
  EXPECT_TRUE(e.link);

  ASSERT_TRUE(WriteVia(*d, "link.sys", "wb+", "in the set"));
  ASSERT_TRUE(WriteVia(*d, "gone.sys", "wb+s", "in the set too"));
  EXPECT_TRUE(d->DeleteFile("deleted.sys"));
  ASSERT_TRUE(d->FindChild("link.sys", e));
  EXPECT_FALSE(e.link);
  EXPECT_EQ(s().Get("d\\link.sys"), "in the set");
  EXPECT_EQ(s().Get("d\\gone.sys"), "in the set too");
  EXPECT_EQ(s().Listing("d"), "gone.sys link.sys ");
  EXPECT_EQ(s().Get("outside.txt"), "outside");
  EXPECT_EQ(s().Get("missing.txt"), "<none>");
}

// Once open, the directory is worked in through what was opened: its path
// swapped for a link to another directory leads no operation there.
TEST_P(DirectoryFilesTest, ASwappedPathLeadsNothingElsewhere) {
  s().Put("d\\TxtSetup.oem", "set");
  s().Put("d\\TxtSetup.$$$", "temporary");
  s().Make("other");
  s().Put("other\\TxtSetup.oem", "other set");
  auto d = OpenD();
  ASSERT_TRUE(d);
  if (!s().SwapForLink("d", "moved", "other"))
    GTEST_SKIP() << "no links on this backend";
  const bool reached = s().FollowsMovedDirectory();
  EXPECT_EQ(WriteVia(*d, "TxtSetup.oem", "wb+s", "new set"), reached);
  EXPECT_EQ(WriteVia(*d, "a.sys", "wb+", "a", true), reached);
  EXPECT_EQ(WriteVia(*d, "DrvInfo.ini", "w+", "[Main]\n"), reached);
  EXPECT_EQ(d->DeleteFile("TxtSetup.$$$"), reached);
  EXPECT_EQ(ReadVia(*d, "TxtSetup.oem", "rb"),
            reached ? "new set" : "<no open>");
  Entry e;
  EXPECT_EQ(d->FindChild("a.sys", e), reached);
  if (reached) {
    EXPECT_EQ(s().Listing("moved"), "a.sys DrvInfo.ini TxtSetup.oem ");
    EXPECT_EQ(s().Get("moved\\TxtSetup.oem"), "new set");
  } else {
    EXPECT_EQ(s().Listing("moved"), "TxtSetup.$$$ TxtSetup.oem ");
  }
  EXPECT_EQ(s().Listing("other"), "TxtSetup.oem ");
  EXPECT_EQ(s().Get("other\\TxtSetup.oem"), "other set");
}

INSTANTIATE_TEST_SUITE_P(
    Backends, DirectoryFilesTest,
    ::testing::Values(
        Backing{"Disk",
                [] { return std::unique_ptr<Scratch>(new DiskScratch); }},
        Backing{"Memory",
                [] { return std::unique_ptr<Scratch>(new MemoryScratch); }}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
