// The Win32 backend of the platform layer (built and run for Windows only).
#ifdef _WIN32

#include <gtest/gtest.h>

#include "Platform.h"
#include "TestSupport.h"

#include <windows.h>

#include <ctime>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

// <windows.h> maps these names to their A/W variants.
#undef DeleteFile
#undef CreateDirectory
#undef RemoveDirectory
#undef GetCurrentDirectory
#undef SetCurrentDirectory

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

std::string ReadAll(const std::string& path, const std::string& mode) {
  auto f = platform::File::Open(path, mode);
  if (!f) return "<not opened>";
  std::string s;
  for (int c; (c = f->ReadChar()) >= 0;) s += char(c);
  f->Close();
  return s;
}

bool WriteAll(const std::string& path, const std::string& mode,
              const std::string& data) {
  auto f = platform::File::Open(path, mode);
  return f && f->Write(data) && f->Close();
}

// Runs the test body with dir as the current directory.
class InDirectory {
 public:
  explicit InDirectory(const std::string& dir) : old_(fs::current_path()) {
    fs::current_path(dir);
  }
  ~InDirectory() { fs::current_path(old_); }

 private:
  fs::path old_;
};

TEST(PlatformWin32, FullPathResolvesSeparatorsDotsAndTheLimit) {
  ts::TempDir dir;
  InDirectory in(dir.path());
  const std::string cwd = fs::current_path().string();
  const std::pair<std::string, std::string> cases[] = {
      {"a/b/../c", cwd + "\\a\\c"},
      {"a\\.\\b\\", cwd + "\\a\\b\\"},
      {"./x/y/", cwd + "\\x\\y\\"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(platform::GetFullPath(c.first), c.second) << c.first;

  // cwd, a backslash and the name: 259 characters fit, 260 do not.
  const size_t room = 259 - cwd.size() - 1;
  const std::string fits(room, 'n'), tooLong(room + 1, 'n');
  EXPECT_EQ(platform::GetFullPath(fits), cwd + "\\" + fits);
  EXPECT_EQ(platform::GetFullPath(tooLong), "");
}

TEST(PlatformWin32, ListingHasNoDotsAndTheCaseIgnoringOrder) {
  ts::TempDir dir;
  for (const char* name : {"b", "_x", "C", "a", ".hidden", "B1"})
    ts::WriteFile(dir / name, "");
  ts::MakeDirs(dir / "d");
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory(dir.path(), names));
  // '.' < letters < '_' once lower case is taken as upper case.
  EXPECT_EQ(names, (std::vector<std::string>{".hidden", "a", "b", "B1", "C", "d", "_x"}));
  ASSERT_TRUE(platform::ListDirectory(dir / "d", names));
  EXPECT_TRUE(names.empty());
  EXPECT_FALSE(platform::ListDirectory(dir / "missing", names));
  EXPECT_FALSE(platform::ListDirectory(dir / "b", names));
}

TEST(PlatformWin32, DirectoryTests) {
  ts::TempDir dir;
  ts::WriteFile(dir / "f", "x");
  ts::MakeDirs(dir / "d/sub");
  EXPECT_TRUE(platform::IsDirectory(dir.path()));
  EXPECT_TRUE(platform::IsDirectory(dir.path() + "\\"));
  EXPECT_TRUE(platform::IsDirectory(dir.path() + "/d/sub/"));
  EXPECT_FALSE(platform::IsDirectory(dir / "f"));
  EXPECT_FALSE(platform::IsDirectory(dir / "missing"));
  EXPECT_FALSE(platform::IsDirectory(""));

  const std::string id = platform::DirectoryIdentity(dir / "d");
  EXPECT_NE(id, "");
  EXPECT_EQ(platform::DirectoryIdentity(dir.path() + "/d/sub/.."), id);
  EXPECT_NE(platform::DirectoryIdentity(dir / "d/sub"), id);
  EXPECT_EQ(platform::DirectoryIdentity(dir / "f"), "");
  EXPECT_FALSE(platform::IsLink(dir / "d"));
}

TEST(PlatformWin32, TextAndByteStreams) {
  ts::TempDir dir;
  ASSERT_TRUE(WriteAll(dir / "t.txt", "w+", "a\nb\r\nc"));
  EXPECT_EQ(ts::ReadFile(dir / "t.txt"), "a\r\nb\r\r\nc");
  ASSERT_TRUE(WriteAll(dir / "b.bin", "wb+", "a\nb\r\n\x1a" "z"));
  EXPECT_EQ(ts::ReadFile(dir / "b.bin"), "a\nb\r\n\x1a" "z");

  ts::WriteFile(dir / "r.txt", "x\r\ny\rz\r\n\x1a" "after");
  EXPECT_EQ(ReadAll(dir / "r.txt", "r"), "x\ny\rz\n");
  EXPECT_EQ(ReadAll(dir / "r.txt", "rb"), "x\r\ny\rz\r\n\x1a" "after");
  EXPECT_EQ(ReadAll(dir.path() + "/R.TXT", "rb"), "x\r\ny\rz\r\n\x1a" "after");
}

TEST(PlatformWin32, WriteReplacesOnlyAtCloseAndKeepsTheExistingName) {
  ts::TempDir dir;
  ts::WriteFile(dir / "DRVINFO.INI", "old");
  {
    auto f = platform::File::Open(dir / "DrvInfo.ini", "wb+");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Write("new"));
    EXPECT_EQ(ts::ReadFile(dir / "DRVINFO.INI"), "old");
  }  // destroyed without Close
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"DRVINFO.INI"});
  EXPECT_EQ(ts::ReadFile(dir / "DRVINFO.INI"), "old");

  ASSERT_TRUE(WriteAll(dir / "DrvInfo.ini", "wb+", "new"));
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"DRVINFO.INI"});
  EXPECT_EQ(ts::ReadFile(dir / "DRVINFO.INI"), "new");
}

TEST(PlatformWin32, OpenRefusesDirectoriesMissingAndReadOnlyFiles) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "d");
  ts::WriteFile(dir / "ro", "keep");
  ASSERT_TRUE(SetFileAttributesA((dir / "ro").c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_TRUE(platform::IsReadOnly(dir / "ro"));
  EXPECT_FALSE(platform::IsReadOnly(dir / "d"));
  for (const char* mode : {"r", "rb", "w+", "wb+"})
    EXPECT_EQ(platform::File::Open(dir / "d", mode), nullptr) << mode;
  EXPECT_EQ(platform::File::Open(dir / "missing", "r"), nullptr);
  EXPECT_EQ(platform::File::Open(dir / "no/such/dir/f", "w+"), nullptr);
  EXPECT_EQ(platform::File::Open(dir / "ro", "w+"), nullptr);
  EXPECT_FALSE(platform::DeleteFile(dir / "ro"));
  EXPECT_EQ(ReadAll(dir / "ro", "r"), "keep");
  SetFileAttributesA((dir / "ro").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"ro"});
}

TEST(PlatformWin32, DeleteCreateAndRemove) {
  ts::TempDir dir;
  ts::WriteFile(dir / "f", "x");
  EXPECT_FALSE(platform::DeleteFile(dir.path()));
  EXPECT_TRUE(platform::DeleteFile(dir.path() + "/F"));
  EXPECT_FALSE(ts::Exists(dir / "f"));
  EXPECT_FALSE(platform::DeleteFile(dir / "f"));

  EXPECT_TRUE(platform::CreateDirectory(dir.path() + "/a"));
  EXPECT_FALSE(platform::CreateDirectory(dir / "x/y"));  // one level only
  ts::WriteFile(dir / "a/inner", "");
  EXPECT_FALSE(platform::RemoveDirectory(dir / "a"));  // not empty
  ASSERT_TRUE(platform::DeleteFile(dir / "a/inner"));
  EXPECT_TRUE(platform::RemoveDirectory(dir / "a"));
  EXPECT_FALSE(ts::Exists(dir / "a"));
}

TEST(PlatformWin32, CurrentDirectoryAndCreationTime) {
  ts::TempDir dir;
  const std::string old = platform::GetCurrentDirectory();
  ASSERT_NE(old, "");
  ASSERT_TRUE(platform::SetCurrentDirectory(dir.path()));
  EXPECT_EQ(platform::GetCurrentDirectory(), fs::current_path().string());
  EXPECT_EQ(platform::GetFullPath("x"), fs::current_path().string() + "\\x");
  ASSERT_TRUE(platform::SetCurrentDirectory(old));
  EXPECT_FALSE(platform::SetCurrentDirectory(dir / "missing"));

  const int64_t before = int64_t(std::time(nullptr));
  ts::WriteFile(dir / "f", "x");
  int64_t created = 0;
  ASSERT_TRUE(platform::GetCreationTime(dir / "f", created));
  EXPECT_GE(created, before - 2);
  EXPECT_LE(created, int64_t(std::time(nullptr)) + 2);
  EXPECT_FALSE(platform::GetCreationTime(dir / "missing", created));

  const std::string text = platform::FormatTime(created);
  EXPECT_TRUE(std::regex_match(
      text, std::regex("(Sun|Mon|Tue|Wed|Thu|Fri|Sat) "
                       "(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec) "
                       "[ 123][0-9] [0-2][0-9]:[0-5][0-9]:[0-6][0-9] [0-9]{4}")))
      << text;
}

}  // namespace

#endif  // _WIN32
