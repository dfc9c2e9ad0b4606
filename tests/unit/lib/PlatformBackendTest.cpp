// The shared core over an installed backend: calls go to the backend the
// test installed, names are resolved as the backend asks, and the file
// streams, the commit and the fault counter work the same over any
// backend.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"
#include "platform/Backend.h"

namespace {

namespace ts = testing_support;
using platform::Backend;
using platform::BackendDirectory;
using platform::BackendFile;
using platform::Entry;

// A backend of a few files held in a map, case-sensitive unless resolves
// is set, that logs the primitives called.
class LogBackend final : public Backend {
 public:
  explicit LogBackend(bool resolves) : resolves_(resolves) {}

  std::map<std::string, std::string> files;
  std::vector<std::string> log;

  bool ResolvesNames() const override { return resolves_; }
  std::string FullPath(const std::string& p) override { return p; }
  std::string CurrentDirectory() override { return "\\"; }
  bool ChangeDirectory(const std::string& p) override { return Note("cd", p); }
  bool Exists(const std::string& p) override {
    Note("exists", p);
    return files.count(p) != 0;
  }
  std::string FindNoCase(const std::string& dir,
                         const std::string& name) override {
    Note("find", dir + "|" + name);
    for (const auto& [path, bytes] : files) {
      if (path.size() != dir.size() + name.size()) continue;
      bool same = path.compare(0, dir.size(), dir) == 0;
      for (size_t i = 0; same && i < name.size(); ++i)
        same = std::toupper((unsigned char)path[dir.size() + i]) ==
               std::toupper((unsigned char)name[i]);
      if (same) return path.substr(dir.size());
    }
    return "";
  }
  bool IsDirectory(const std::string& p) override { return Note("isdir", p); }
  bool IsLink(const std::string& p) override { return Note("islink", p); }
  bool EntryExists(const std::string& p) override {
    Note("entry", p);
    return files.count(p) != 0;
  }
  bool IsReadOnly(const std::string& p) override { return Note("ro", p); }
  std::string DirectoryIdentity(const std::string& p) override {
    Note("identity", p);
    return "";
  }
  bool GetCreationTime(const std::string& p, int64_t& s) override {
    s = 0;
    return Note("time", p);
  }
  bool List(const std::string& p, std::vector<Entry>& entries) override {
    Note("list", p);
    for (const char* n : {"b", "A", "a", "_"}) entries.push_back({n});
    return true;
  }
  bool LocalTime(int64_t seconds, struct tm& local) override {
    local = {};
    local.tm_year = 103;
    local.tm_mon = 2;
    local.tm_mday = int(seconds);
    local.tm_wday = 1;
    local.tm_hour = 14;
    local.tm_min = 5;
    local.tm_sec = 9;
    return true;
  }
  bool DeleteFile(const std::string& p) override { return Note("delete", p); }
  bool CreateDirectory(const std::string& p) override {
    return Note("mkdir", p);
  }
  bool RemoveDirectory(const std::string& p) override {
    return Note("rmdir", p);
  }

  class MapFile final : public BackendFile {
   public:
    MapFile(LogBackend& b, std::string bytes) : b_(b), bytes_(std::move(bytes)) {}
    long Read(char* data, size_t size) override {
      // Three bytes at a time, so that conversions span refills.
      size_t n = std::min({size, size_t(3), bytes_.size() - pos_});
      bytes_.copy(data, n, pos_);
      pos_ += n;
      return long(n);
    }
    bool Write(const char* data, size_t size) override {
      b_.Note("write", std::string(data, size));
      if (b_.failWrites) return false;
      bytes_.append(data, size);
      return true;
    }
    bool Close() override {
      b_.written = bytes_;
      return b_.Note("close", "");
    }

   private:
    LogBackend& b_;
    std::string bytes_;
    size_t pos_ = 0;
  };

  bool failWrites = false;
  std::string written;

  std::unique_ptr<BackendFile> OpenRead(const std::string& p) override {
    Note("open", p);
    auto it = files.find(p);
    if (it == files.end()) return nullptr;
    return std::make_unique<MapFile>(*this, it->second);
  }
  std::unique_ptr<BackendFile> CreateReplacement(const std::string& p,
                                                 std::string& target,
                                                 std::string& temp) override {
    Note("create", p);
    target = p;
    temp = p + ".tmp";
    return std::make_unique<MapFile>(*this, "");
  }
  bool Replace(const std::string& temp, const std::string& target) override {
    files[target] = written;
    return Note("replace", temp + ">" + target);
  }
  void RemoveTemp(const std::string& temp) override { Note("remove", temp); }
  std::unique_ptr<BackendDirectory> OpenDirectory(
      const std::string& p) override {
    Note("opendir", p);
    return nullptr;
  }

  bool Note(const std::string& op, const std::string& arg) {
    log.push_back(op + " " + arg);
    return true;
  }

 private:
  bool resolves_;
};

// Installs a backend for one test and restores the system one after.
class PlatformBackendTest : public testing::Test {
 protected:
  void TearDown() override {
    platform::InstallBackend(nullptr);
    platform::fault::Reset();
  }
};

TEST_F(PlatformBackendTest, CallsGoToTheInstalledBackend) {
  Backend& system = platform::SystemBackend();
  EXPECT_EQ(&platform::CurrentBackend(), &system);
  LogBackend fake(true);
  platform::InstallBackend(&fake);
  EXPECT_EQ(&platform::CurrentBackend(), &fake);
  EXPECT_EQ(platform::GetCurrentDirectory(), "\\");
  // 2003-03-03 as the fake's local time, formatted by the core.
  EXPECT_EQ(platform::FormatTime(3), "Mon Mar  3 14:05:09 2003");
  // The core sorts what the backend lists, in the NTFS-like order.
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory("C:\\x", names));
  EXPECT_EQ(names, (std::vector<std::string>{"A", "a", "b", "_"}));
  platform::InstallBackend(nullptr);
  EXPECT_EQ(&platform::CurrentBackend(), &system);
}

// A backend that applies the Windows rules itself gets every path as given.
TEST_F(PlatformBackendTest, ABackendThatResolvesNamesGetsPathsAsGiven) {
  LogBackend fake(true);
  platform::InstallBackend(&fake);
  platform::IsDirectory("C:\\Build/Dir");
  platform::CreateDirectory("c:\\NEW");
  platform::DeleteFile("x\\Y");
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "isdir C:\\Build/Dir", "mkdir c:\\NEW",
                          "delete x\\Y"}));
}

// For a case-sensitive backend the core tries the exact name first and
// resolves only after a failure; an operation that creates resolves first.
TEST_F(PlatformBackendTest, TheExactNameIsTriedFirst) {
  LogBackend fake(false);
  fake.files["/d/Setup.ini"] = "x";
  fake.files["/d"] = "";
  platform::InstallBackend(&fake);

  ASSERT_TRUE(platform::File::Open("\\d\\Setup.ini", "r"));
  EXPECT_EQ(fake.log, (std::vector<std::string>{"open /d/Setup.ini"}));

  fake.log.clear();
  ASSERT_TRUE(platform::File::Open("\\d\\SETUP.INI", "rb"));
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "open /d/SETUP.INI", "exists /d/SETUP.INI",
                          "exists /d", "find /d/|SETUP.INI",
                          "open /d/Setup.ini"}));

  fake.log.clear();
  EXPECT_FALSE(platform::EntryExists("\\d\\missing"));
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "entry /d/missing", "exists /d/missing",
                          "exists /d", "find /d/|missing"}));

  // A name missing in a deep directory that exists as written: only that
  // directory is asked about, not each component above it.
  fake.files["/d/e/f"] = "";
  fake.log.clear();
  EXPECT_FALSE(platform::EntryExists("\\d\\e\\f\\MISSING"));
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "entry /d/e/f/MISSING", "exists /d/e/f/MISSING",
                          "exists /d/e/f", "find /d/e/f/|MISSING"}));

  fake.log.clear();
  auto f = platform::File::Open("\\d\\setup.INI", "w+");
  ASSERT_TRUE(f);
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "exists /d/setup.INI", "exists /d",
                          "find /d/|setup.INI",
                          "create /d/Setup.ini"}));
}

TEST_F(PlatformBackendTest, StreamsAndTheCommitOverAnyBackend) {
  LogBackend fake(true);
  fake.files["in"] = "a\r\nb\r\r\nc\x1a" "d";
  platform::InstallBackend(&fake);
  auto in = platform::File::Open("in", "r");
  ASSERT_TRUE(in);
  std::string text;
  EXPECT_TRUE(in->ReadRest(text));
  EXPECT_EQ(text, "a\nb\r\nc");

  fake.log.clear();
  auto out = platform::File::Open("out", "w+");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->Write("k=1\n"));
  EXPECT_TRUE(out->Write("\n"));
  EXPECT_TRUE(out->Close());
  EXPECT_EQ(fake.files["out"], "k=1\r\n\r\n");
  // One buffered write, the close, then the rename.
  EXPECT_EQ(fake.log, (std::vector<std::string>{
                          "create out", "write k=1\r\n\r\n", "close ",
                          "replace out.tmp>out"}));

  // A failed write: no rename, the temporary file removed.
  fake.log.clear();
  fake.failWrites = true;
  out = platform::File::Open("out", "wb+");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->Write("new"));  // buffered: the failure comes at Close
  EXPECT_FALSE(out->Close());
  EXPECT_TRUE(out->Failed());
  EXPECT_EQ(fake.files["out"], "k=1\r\n\r\n");
  EXPECT_EQ(fake.log, (std::vector<std::string>{"create out", "write new",
                                                "close ", "remove out.tmp"}));
}

TEST_F(PlatformBackendTest, FaultsAreInjectedOverAnyBackend) {
  LogBackend fake(true);
  platform::InstallBackend(&fake);
  platform::fault::Arm(platform::fault::Kind::kRename, 1);
  auto out = platform::File::Open("out", "wb+");
  ASSERT_TRUE(out);
  EXPECT_TRUE(out->Write("x"));
  EXPECT_FALSE(out->Close());
  EXPECT_EQ(fake.files.count("out"), 0u);
  EXPECT_EQ(fake.log.back(), "remove out.tmp");
  EXPECT_EQ(platform::fault::CountLine(),
            "read=0 write=1 close=1 rename=1 create=1 alloc=0 io=4\n");
}

}  // namespace
