// The POSIX backend of the platform layer: Windows-form paths, lookup
// ignoring case, the fixed enumeration order, read-only files, links,
// text streams, times and the safe replacement of written files.
#ifndef _WIN32

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "Platform.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ListTree;
using testing_support::MakeDirs;
using testing_support::ReadFile;
using testing_support::TempDir;
using testing_support::WinPath;
using testing_support::WriteFile;

// Runs the test body inside dir and restores the current directory after.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

std::string ReadAll(const std::string& path, const char* mode) {
  auto f = platform::File::Open(path, mode);
  if (!f) return "<not opened>";
  std::string r;
  for (int c; (c = f->ReadChar()) >= 0;) r += char(c);
  EXPECT_TRUE(f->Close());
  return r;
}

TEST(PlatformPosixTest, GetFullPath) {
  TempDir dir;
  InDirectory in(dir.path());
  const std::string cwd = WinPath(fs::current_path().string());
  struct Case { std::string path; std::string full; };
  const std::string a258(258, 'a'), a259(259, 'a');
  const Case cases[] = {
      {"Build/$OEM$/Drivers/", cwd + "\\Build\\$OEM$\\Drivers\\"},
      {".", cwd},
      {"./", cwd + "\\"},
      {"a/../b", cwd + "\\b"},
      {"a\\.\\b\\\\c", cwd + "\\a\\b\\c"},
      {"x/..", cwd},
      {"/x/../..", "\\"},
      {"/", "\\"},
      {"\\\\", "\\"},
      {"/abc/", "\\abc\\"},
      {"/p//q/./", "\\p\\q\\"},
      {"", ""},
      {"/" + a258, "\\" + a258},  // 259 characters
      {"/" + a259, ""},           // 260 characters fail
      {"/" + a259 + "/..", "\\"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(platform::GetFullPath(c.path), c.full) << c.path;
  EXPECT_EQ(platform::GetCurrentDirectory(), cwd);
}

TEST(PlatformPosixTest, DocumentedExample) {
  TempDir dir;
  MakeDirs(dir / "home/ann");
  InDirectory in(dir / "home/ann");
  EXPECT_EQ(platform::GetFullPath("Build/$OEM$/Drivers/"),
            WinPath(dir.path()) + "\\home\\ann\\Build\\$OEM$\\Drivers\\");
}

TEST(PlatformPosixTest, LookupIgnoresCase) {
  TempDir dir;
  WriteFile(dir / "Disk1/Win2K/adpu160m.sys", "driver");
  const std::string base = WinPath(dir.path());
  EXPECT_EQ(ReadAll(base + "\\DISK1\\win2k\\ADPU160M.SYS", "rb"), "driver");
  EXPECT_EQ(ReadAll(base + "/disk1/WIN2K/Adpu160m.Sys", "rb"), "driver");
  EXPECT_TRUE(platform::IsDirectory(base + "\\disk1\\WIN2K"));
  EXPECT_TRUE(platform::IsDirectory(base + "\\disk1\\WIN2K\\"));
  EXPECT_FALSE(platform::IsDirectory(base + "\\disk1\\WIN2K\\adpu160m.sys"));
  EXPECT_FALSE(platform::IsDirectory(base + "\\disk2"));
  EXPECT_EQ(ReadAll(base + "\\disk2\\adpu160m.sys", "rb"), "<not opened>");
  std::vector<std::string> names;
  EXPECT_TRUE(platform::ListDirectory(base + "\\DISK1\\WIN2K", names));
  EXPECT_EQ(names, std::vector<std::string>{"adpu160m.sys"});
  EXPECT_TRUE(platform::SetCurrentDirectory(base + "\\DISK1"));
  EXPECT_EQ(platform::GetCurrentDirectory(), base + "\\Disk1");
  EXPECT_TRUE(platform::SetCurrentDirectory(base));
}

TEST(PlatformPosixTest, FirstMatchInEnumerationOrderWins) {
  TempDir dir;
  WriteFile(dir / "abc", "lower");
  WriteFile(dir / "ABC", "upper");
  EXPECT_EQ(ReadAll(WinPath(dir / "Abc"), "rb"), "upper");
  EXPECT_EQ(ReadAll(WinPath(dir / "abc"), "rb"), "lower");  // exact first
}

TEST(PlatformPosixTest, WritesUseTheExistingEntry) {
  TempDir dir;
  WriteFile(dir / "DRVINFO.INI", "old");
  MakeDirs(dir / "sub");
  const std::string base = WinPath(dir.path());
  auto f = platform::File::Open(base + "\\DrvInfo.ini", "w+");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Write("new\n"));
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(ListTree(dir.path()), (std::vector<std::string>{"DRVINFO.INI"}));
  EXPECT_EQ(ReadFile(dir / "DRVINFO.INI"), "new\r\n");

  EXPECT_FALSE(platform::CreateDirectory(base + "\\SUB"));  // exists as "sub"
  EXPECT_TRUE(platform::CreateDirectory(base + "\\SUB\\Made"));
  EXPECT_TRUE(fs::is_directory(dir / "sub/Made"));
  EXPECT_FALSE(platform::CreateDirectory(base + "\\none\\deeper"));
  EXPECT_TRUE(platform::RemoveDirectory(base + "\\sub\\MADE"));
  EXPECT_FALSE(fs::exists(dir / "sub/Made"));
  EXPECT_TRUE(platform::DeleteFile(base + "\\drvinfo.ini"));
  EXPECT_FALSE(fs::exists(dir / "DRVINFO.INI"));
}

TEST(PlatformPosixTest, LookupSeesChangesMadeInBetween) {
  TempDir dir;
  const std::string base = WinPath(dir.path());
  for (int i = 0; i < 3; ++i) {
    auto f = platform::File::Open(base + "\\File" + std::to_string(i) + ".TXT", "w+");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Write(std::to_string(i)));
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(ReadAll(base + "\\file" + std::to_string(i) + ".txt", "r"),
              std::to_string(i));
  }
  EXPECT_TRUE(platform::DeleteFile(base + "\\FILE1.txt"));
  EXPECT_EQ(ReadAll(base + "\\file1.txt", "r"), "<not opened>");
  WriteFile(dir / "fILE1.Txt", "other");  // made by someone else
  EXPECT_EQ(ReadAll(base + "\\file1.txt", "r"), "other");
  EXPECT_TRUE(platform::CreateDirectory(base + "\\Sub"));
  EXPECT_TRUE(platform::IsDirectory(base + "\\SUB"));
  EXPECT_TRUE(platform::RemoveDirectory(base + "\\sub"));
  EXPECT_FALSE(platform::IsDirectory(base + "\\SUB"));
  EXPECT_EQ(ListTree(dir.path()),
            (std::vector<std::string>{"File0.TXT", "File2.TXT", "fILE1.Txt"}));
}

// Lookups ignoring case must see every change made by other means (here
// std::filesystem) between two calls, however close together in time:
// file systems with coarse time stamps give a directory the same change
// time for changes made within one clock tick.
TEST(PlatformPosixTest, LookupSeesChangesMadeByOthers) {
  TempDir dir;
  const std::string d = WinPath(dir / "d");
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    fs::remove_all(dir / "d");
    WriteFile(dir / "d/a.txt", "a");
    EXPECT_EQ(ReadAll(d + "\\A.TXT", "rb"), "a");
    EXPECT_EQ(ReadAll(d + "\\B.TXT", "rb"), "<not opened>");
    WriteFile(dir / "d/b.txt", "b");
    EXPECT_EQ(ReadAll(d + "\\B.TXT", "rb"), "b");
    fs::rename(dir / "d/b.txt", dir / "d/C.txt");
    EXPECT_EQ(ReadAll(d + "\\b.txt", "rb"), "<not opened>");
    EXPECT_EQ(ReadAll(d + "\\c.TXT", "rb"), "b");
    fs::remove(dir / "d/a.txt");
    WriteFile(dir / "d/A.TXT2", "a2");
    EXPECT_EQ(ReadAll(d + "\\a.txt", "rb"), "<not opened>");
    // The directory removed and made anew at the same path.
    fs::remove_all(dir / "d");
    WriteFile(dir / "d/e.txt", "e");
    EXPECT_EQ(ReadAll(d + "\\C.TXT", "rb"), "<not opened>");
    EXPECT_EQ(ReadAll(d + "\\E.TXT", "rb"), "e");
  }
}

// A directory reached by two spellings (here through a link) is one
// directory: a file made through one is found through the other.
TEST(PlatformPosixTest, LookupThroughAnotherPathToTheSameDirectory) {
  TempDir dir;
  MakeDirs(dir / "real");
  fs::create_directory_symlink(dir / "real", dir / "link");
  const std::string base = WinPath(dir.path());
  for (int i = 0; i < 20; ++i) {
    const std::string n = std::to_string(i);
    EXPECT_EQ(ReadAll(base + "\\real\\NEW" + n + ".TXT", "rb"), "<not opened>");
    auto f = platform::File::Open(base + "\\link\\New" + n + ".txt", "wb+");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Write(n));
    EXPECT_TRUE(f->Close());
    EXPECT_EQ(ReadAll(base + "\\real\\NEW" + n + ".TXT", "rb"), n);
    EXPECT_TRUE(platform::DeleteFile(base + "\\REAL\\new" + n + ".txt"));
    EXPECT_EQ(ReadAll(base + "\\link\\NEW" + n + ".TXT", "rb"), "<not opened>");
  }
}

// A forked child that uses the backend must leave the parent's view of
// the file system intact.
TEST(PlatformPosixTest, LookupAfterAForkedChildUsedTheBackend) {
  TempDir dir;
  WriteFile(dir / "d/a.txt", "a");
  const std::string d = WinPath(dir / "d");
  EXPECT_EQ(ReadAll(d + "\\A.TXT", "rb"), "a");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    WriteFile(dir / "d/x.txt", "x");
    auto f = platform::File::Open(d + "\\X.TXT", "rb");
    _exit(f ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  WriteFile(dir / "d/y.txt", "y");
  EXPECT_EQ(ReadAll(d + "\\X.TXT", "rb"), "x");
  EXPECT_EQ(ReadAll(d + "\\Y.TXT", "rb"), "y");
}

// More changes between two lookups than the kernel queues for one watcher.
TEST(PlatformPosixTest, LookupAfterAFloodOfChanges) {
  TempDir dir;
  WriteFile(dir / "d/p", "p");
  const std::string d = WinPath(dir / "d");
  EXPECT_EQ(ReadAll(d + "\\P", "rb"), "p");
  long queued = 16384;
  std::string limit = ReadFile("/proc/sys/fs/inotify/max_queued_events");
  if (!limit.empty()) queued = std::min(std::atol(limit.c_str()), 200000L);
  for (long i = 0; i <= queued; ++i)
    fs::rename(dir / (i % 2 ? "d/q" : "d/p"), dir / (i % 2 ? "d/p" : "d/q"));
  // An odd number of moves: the file is now "q".
  const bool atQ = (queued + 1) % 2 == 1;
  EXPECT_EQ(ReadAll(d + "\\Q", "rb"), atQ ? "p" : "<not opened>");
  EXPECT_EQ(ReadAll(d + "\\P", "rb"), atQ ? "<not opened>" : "p");
}

TEST(PlatformPosixTest, EnumerationOrder) {
  TempDir dir;
  for (const char* n : {"b", "A", "a", "_x", "B", ".h", "Z1", "z"})
    WriteFile(dir / n, "");
  MakeDirs(dir / "Dir");
  std::vector<std::string> names{"stale"};
  ASSERT_TRUE(platform::ListDirectory(WinPath(dir.path()), names));
  // Upper-cased bytes decide ("_" sorts after "Z"); equal names follow
  // their original bytes.
  EXPECT_EQ(names, (std::vector<std::string>{".h", "A", "a", "B", "b", "Dir",
                                             "z", "Z1", "_x"}));
  EXPECT_FALSE(platform::ListDirectory(WinPath(dir / "b"), names));
  EXPECT_FALSE(platform::ListDirectory(WinPath(dir / "missing"), names));
}

TEST(PlatformPosixTest, ReadOnlyFiles) {
  TempDir dir;
  WriteFile(dir / "ro.txt", "keep me");
  chmod((dir / "ro.txt").c_str(), 0444);
  const std::string path = WinPath(dir / "RO.TXT");
  EXPECT_TRUE(platform::IsReadOnly(path));
  EXPECT_FALSE(platform::DeleteFile(path));
  EXPECT_FALSE(platform::File::Open(path, "w+"));
  EXPECT_FALSE(platform::File::Open(path, "wb+"));
  EXPECT_EQ(ReadAll(path, "r"), "keep me");
  EXPECT_EQ(ReadFile(dir / "ro.txt"), "keep me");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"ro.txt"});

  WriteFile(dir / "rw.txt", "x");
  EXPECT_FALSE(platform::IsReadOnly(WinPath(dir / "rw.txt")));
  EXPECT_FALSE(platform::IsReadOnly(WinPath(dir.path())));
  EXPECT_FALSE(platform::IsReadOnly(WinPath(dir / "missing")));
}

TEST(PlatformPosixTest, DirectoriesAreNotFiles) {
  TempDir dir;
  MakeDirs(dir / "d");
  EXPECT_FALSE(platform::File::Open(WinPath(dir / "d"), "r"));
  EXPECT_FALSE(platform::File::Open(WinPath(dir / "d"), "w+"));
  EXPECT_FALSE(platform::DeleteFile(WinPath(dir / "d")));
  EXPECT_TRUE(fs::is_directory(dir / "d"));
  WriteFile(dir / "d/f", "");
  EXPECT_FALSE(platform::RemoveDirectory(WinPath(dir / "d")));  // not empty
  EXPECT_FALSE(platform::RemoveDirectory(WinPath(dir / "d/f")));
  EXPECT_FALSE(platform::File::Open(WinPath(dir / "d/f"), "x"));  // no such mode
}

TEST(PlatformPosixTest, Links) {
  TempDir dir;
  WriteFile(dir / "real/inside.txt", "inside");
  WriteFile(dir / "file.txt", "file");
  fs::create_directory_symlink(dir / "real", dir / "dirlink");
  fs::create_symlink(dir / "file.txt", dir / "filelink");
  const std::string base = WinPath(dir.path());
  EXPECT_TRUE(platform::IsDirectory(base + "\\dirlink"));
  EXPECT_TRUE(platform::IsLink(base + "\\DIRLINK"));
  EXPECT_FALSE(platform::IsLink(base + "\\real"));
  EXPECT_TRUE(platform::IsLink(base + "\\filelink"));
  EXPECT_EQ(platform::DirectoryIdentity(base + "\\dirlink"),
            platform::DirectoryIdentity(base + "\\real"));
  EXPECT_NE(platform::DirectoryIdentity(base + "\\real"), "");
  EXPECT_NE(platform::DirectoryIdentity(base + "\\real"),
            platform::DirectoryIdentity(base));
  EXPECT_EQ(platform::DirectoryIdentity(base + "\\file.txt"), "");

  // Removing a link to a directory removes the link only.
  EXPECT_TRUE(platform::RemoveDirectory(base + "\\dirlink"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dirlink")));
  EXPECT_EQ(ReadFile(dir / "real/inside.txt"), "inside");
  // Deleting a link to a file leaves the file.
  EXPECT_TRUE(platform::DeleteFile(base + "\\filelink"));
  EXPECT_EQ(ReadFile(dir / "file.txt"), "file");
  // A dangling link can be deleted too.
  fs::create_symlink(dir / "gone", dir / "dangling");
  EXPECT_TRUE(platform::DeleteFile(base + "\\dangling"));
  EXPECT_FALSE(fs::exists(fs::symlink_status(dir / "dangling")));
}

TEST(PlatformPosixTest, TextModeReading) {
  struct Case { std::string bytes; std::string text; };
  const std::string edge(65535, 'a');
  const Case cases[] = {
      {"a\r\nb\r\n", "a\nb\n"},
      {"a\rb\r", "a\rb\r"},
      {"\r\r\n\n", "\r\n\n"},
      {"ab\x1a" "cd", "ab"},
      {edge + "\r\nb", edge + "\nb"},  // the pair spans a buffer refill
      {edge + "\r", edge + "\r"},
  };
  for (const Case& c : cases) {
    TempDir dir;
    WriteFile(dir / "t", c.bytes);
    EXPECT_EQ(ReadAll(WinPath(dir / "t"), "r"), c.text);
    EXPECT_EQ(ReadAll(WinPath(dir / "t"), "rb"), c.bytes);
  }
}

// A file that changes size between its open and its reads is read to its
// end as the reads find it, not to the size it had when opened; and a
// regular file whose size the system gives as 0 is read all the same.
TEST(PlatformPosixTest, ReadsFollowTheFileNotItsSizeAtOpen) {
  TempDir dir;
  const std::string grown = std::string(10, 'a') + std::string(100000, 'b');
  for (size_t shrunk : {size_t(0), size_t(7), size_t(65536)}) {
    WriteFile(dir / "grows", "aaaaaaaaaa");
    auto f = platform::File::Open(WinPath(dir / "grows"), "rb");
    ASSERT_TRUE(f);
    // Appended in place: the open file sees the new bytes.
    {
      FILE* out = std::fopen((dir / "grows").c_str(), "ab");
      ASSERT_NE(out, nullptr);
      std::fwrite(grown.data() + 10, 1, grown.size() - 10, out);
      std::fclose(out);
    }
    std::string text;
    EXPECT_TRUE(f->ReadRest(text));
    EXPECT_EQ(text, grown);
    EXPECT_TRUE(f->Close());

    WriteFile(dir / "shrinks", grown);
    f = platform::File::Open(WinPath(dir / "shrinks"), "rb");
    ASSERT_TRUE(f);
    ASSERT_EQ(::truncate((dir / "shrinks").c_str(), off_t(shrunk)), 0);
    text.clear();
    EXPECT_TRUE(f->ReadRest(text));
    EXPECT_EQ(text, grown.substr(0, shrunk));
    EXPECT_TRUE(f->Close());
  }
#ifdef __linux__
  struct stat st;
  ASSERT_EQ(::stat("/proc/self/status", &st), 0);
  ASSERT_EQ(st.st_size, 0);
  auto f = platform::File::Open("/proc/self/status", "rb");
  ASSERT_TRUE(f);
  std::string text;
  EXPECT_TRUE(f->ReadRest(text));
  EXPECT_NE(text.find("Name:"), std::string::npos);
#endif
}

TEST(PlatformPosixTest, TextModeWriting) {
  TempDir dir;
  for (const char* mode : {"w+", "wb+"}) {
    auto f = platform::File::Open(WinPath(dir / "t"), mode);
    ASSERT_TRUE(f);
    EXPECT_EQ(f->ReadChar(), -1);
    EXPECT_TRUE(f->Write("a\nb\r\n"));
    EXPECT_TRUE(f->Write(std::string(70000, 'x') + "\n"));
    EXPECT_TRUE(f->Close());
    std::string expected = std::string(mode) == "w+"
                               ? "a\r\nb\r\r\n" + std::string(70000, 'x') + "\r\n"
                               : "a\nb\r\n" + std::string(70000, 'x') + "\n";
    EXPECT_EQ(ReadFile(dir / "t"), expected) << mode;
  }
}

TEST(PlatformPosixTest, ReplacementCommitsOnlyOnClose) {
  TempDir dir;
  WriteFile(dir / "t.txt", "old");
  chmod((dir / "t.txt").c_str(), 0640);
  {
    auto f = platform::File::Open(WinPath(dir / "t.txt"), "wb+");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Write("never committed"));
  }  // destroyed without Close
  EXPECT_EQ(ReadFile(dir / "t.txt"), "old");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"t.txt"});

  auto f = platform::File::Open(WinPath(dir / "t.txt"), "wb+");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Write("new"));
  EXPECT_EQ(ReadFile(dir / "t.txt"), "old");
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(ReadFile(dir / "t.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir / "t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);  // the replaced file's bits
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"t.txt"});
}

// The names in dir, links and directories included, sorted.
std::vector<std::string> Names(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir))
    names.push_back(e.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// A "wb+s" write commits by a swap of names where the OS has one; what it
// leaves is what the rename of "wb+" leaves, in every case of the target.
TEST(PlatformPosixTest, SwapCommitLeavesWhatTheRenameLeaves) {
  struct Case {
    const char* name;
    std::function<void(const TempDir&)> make;  // the tree before the write
    std::function<void(const TempDir&)> meanwhile;  // between Open and Close
    bool committed;
    std::vector<std::string> tree;  // afterwards
    const char* t;                  // the bytes read through t afterwards
  };
  auto nothing = [](const TempDir&) {};
  const Case cases[] = {
      {"missing target", nothing, nothing, true, {"t"}, "new"},
      {"plain file", [](const TempDir& d) { WriteFile(d / "t", "old"); },
       nothing, true, {"t"}, "new"},
      // Only the name t is given the new file: a second link to the old
      // file keeps the old bytes.
      {"file with a second link",
       [](const TempDir& d) {
         WriteFile(d / "t", "old");
         ASSERT_EQ(link((d / "t").c_str(), (d / "other").c_str()), 0);
       },
       nothing, true, {"other", "t"}, "new"},
      // Through a link, the file it names is replaced; the link stays.
      {"link to a file",
       [](const TempDir& d) {
         WriteFile(d / "r", "old");
         ASSERT_EQ(symlink("r", (d / "t").c_str()), 0);
       },
       nothing, true, {"r", "t"}, "new"},
      // A directory that took the target's place is never replaced.
      {"directory in its place",
       [](const TempDir& d) { WriteFile(d / "t", "old"); },
       [](const TempDir& d) {
         fs::remove(d / "t");
         MakeDirs(d / "t");
       },
       false, {"t"}, ""},
  };
  for (const char* mode : {"wb+", "wb+s"}) {
    for (const Case& c : cases) {
      TempDir dir;
      c.make(dir);
      auto f = platform::File::Open(WinPath(dir / "t"), mode);
      ASSERT_TRUE(f) << mode << " " << c.name;
      EXPECT_TRUE(f->Write("new"));
      c.meanwhile(dir);
      EXPECT_EQ(f->Close(), c.committed) << mode << " " << c.name;
      EXPECT_EQ(Names(dir.path()), c.tree) << mode << " " << c.name;
      EXPECT_EQ(ReadFile(dir / "t"), c.t) << mode << " " << c.name;
      if (std::string(c.name) == "file with a second link") {
        EXPECT_EQ(ReadFile(dir / "other"), "old") << mode;
      }
      if (std::string(c.name) == "link to a file") {
        EXPECT_TRUE(fs::is_symlink(dir / "t")) << mode;
      }
    }
  }
}

// The swap keeps the replaced file's permission bits, and an uncommitted
// swap write leaves the old file and no temporary one.
TEST(PlatformPosixTest, SwapCommitKeepsBitsAndCommitsOnlyOnClose) {
  TempDir dir;
  WriteFile(dir / "t.txt", "old");
  chmod((dir / "t.txt").c_str(), 0640);
  {
    auto f = platform::File::Open(WinPath(dir / "t.txt"), "wb+s");
    ASSERT_TRUE(f);
    EXPECT_TRUE(f->Write("never committed"));
  }
  EXPECT_EQ(ReadFile(dir / "t.txt"), "old");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"t.txt"});
  auto f = platform::File::Open(WinPath(dir / "t.txt"), "wb+s");
  ASSERT_TRUE(f);
  EXPECT_TRUE(f->Write("new"));
  EXPECT_TRUE(f->Close());
  EXPECT_EQ(ReadFile(dir / "t.txt"), "new");
  struct stat st;
  ASSERT_EQ(stat((dir / "t.txt").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"t.txt"});
}

TEST(PlatformPosixTest, FailedWriteUnderFileSizeLimit) {
  TempDir dir;
  WriteFile(dir / "t.bin", "old bytes");
  const std::string path = WinPath(dir / "t.bin");
  pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    struct rlimit limit = {1000, 1000};
    setrlimit(RLIMIT_FSIZE, &limit);
    auto f = platform::File::Open(path, "wb+");
    if (!f) _exit(4);
    f->Write(std::string(200000, 'x'));  // may fail here or at Close
    bool closed = f->Close();
    _exit(!closed && f->Failed() ? 0 : 5);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(ReadFile(dir / "t.bin"), "old bytes");
  EXPECT_EQ(ListTree(dir.path()), std::vector<std::string>{"t.bin"});
}

TEST(PlatformPosixTest, CreationTime) {
  TempDir dir;
  WriteFile(dir / "f", "x");
  int64_t seconds = 0;
  ASSERT_TRUE(platform::GetCreationTime(WinPath(dir / "F"), seconds));
  int64_t now = int64_t(std::time(nullptr));
  // A file's time stamp comes from the kernel's coarse clock, which may
  // already show the next second when time() does not.
  EXPECT_LE(seconds, now + 1);
  EXPECT_GE(seconds, now - 600);
  EXPECT_FALSE(platform::GetCreationTime(WinPath(dir / "missing"), seconds));
}

TEST(PlatformPosixTest, FormatTimeIsAsctimeWithoutLineEnd) {
  const char* oldTz = std::getenv("TZ");
  std::string saved = oldTz ? oldTz : "";
  setenv("TZ", "UTC0", 1);
  tzset();
  // 2003-03-03 14:05:09 UTC: 12114 days after 1970-01-01 plus 50709 s.
  EXPECT_EQ(platform::FormatTime(1046700309), "Mon Mar  3 14:05:09 2003");
  EXPECT_EQ(platform::FormatTime(0), "Thu Jan  1 00:00:00 1970");
  EXPECT_EQ(platform::FormatTime(1046700309 + 10 * 86400).size(), 24u);
  if (oldTz) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace


namespace {

// What the platform answers for one path.
struct Probe {
  const char* path;  // below the test directory, Windows form
  bool exists, directory, link, readableAsWritten;
};

void ExpectProbes(const std::string& base, const std::vector<Probe>& probes,
                  const char* when) {
  for (const Probe& p : probes) {
    const std::string path = base + "\\" + p.path;
    SCOPED_TRACE(std::string(when) + ": " + p.path);
    EXPECT_EQ(platform::EntryExists(path), p.exists);
    EXPECT_EQ(platform::IsDirectory(path), p.directory);
    EXPECT_EQ(platform::IsLink(path), p.link);
    EXPECT_EQ(platform::IsReadableFileAsWritten(path), p.readableAsWritten);
  }
}

}  // namespace

TEST(PlatformPosixTest, AnAnchorChangesNoAnswer) {
  TempDir dir;
  WriteFile(dir / "A/f.txt", "x");
  MakeDirs(dir / "A/Sub");
  fs::create_directory_symlink("Sub", dir / "A/link");
  WriteFile(dir / "B/g.txt", "g");
  ASSERT_EQ(mkfifo((dir / "A/pipe").c_str(), 0644), 0);
  const std::string base = WinPath(dir.path());
  const std::vector<Probe> probes = {
      {"A\\f.txt", true, false, false, true},
      {"A\\F.TXT", true, false, false, false},  // found only ignoring case
      {"A\\Sub", true, true, false, false},
      {"A\\link", true, true, true, false},
      {"A\\..\\B\\g.txt", true, false, false, true},
      {"A\\\\f.txt", true, false, false, true},
      {"A\\missing", false, false, false, false},
      {"A\\pipe", true, false, false, false},
      {"B\\g.txt", true, false, false, true},
      {"A", true, true, false, false},
  };
  ExpectProbes(base, probes, "no anchor");
  {
    const platform::Anchor anchor(base + "\\A");
    ExpectProbes(base, probes, "anchored");
    EXPECT_EQ(ReadAll(base + "\\A\\f.txt", "rb"), "x");
    EXPECT_EQ(ReadAll(base + "\\A\\..\\B\\g.txt", "rb"), "g");
    std::vector<platform::Entry> entries;
    EXPECT_TRUE(platform::ListEntries(base + "\\A\\link", entries));
    EXPECT_TRUE(entries.empty());
    // A new file and a replaced one below the anchor: written whole, no
    // temporary file left.
    for (const char* name : {"new.txt", "f.txt"}) {
      auto f = platform::File::Open(base + "\\A\\" + name, "wb+");
      ASSERT_TRUE(f);
      EXPECT_TRUE(f->Write("y"));
      EXPECT_TRUE(f->Close());
      EXPECT_EQ(ReadFile(dir / ("A/" + std::string(name))), "y") << name;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::directory_iterator(dir / "A"))
      names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Sub", "f.txt", "link",
                                               "new.txt", "pipe"}));
  }
  // Gone with its scope: a directory made anew at the same path is the one
  // answered for.
  fs::rename(dir / "A", dir / "Old");
  WriteFile(dir / "A/h.txt", "h");
  EXPECT_TRUE(platform::IsReadableFileAsWritten(base + "\\A\\h.txt"));
  EXPECT_FALSE(platform::EntryExists(base + "\\A\\new.txt"));
}

#endif  // _WIN32
