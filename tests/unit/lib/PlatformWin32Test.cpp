// The Win32 backend of the platform layer (built and run for Windows only).
#ifdef _WIN32

#include <gtest/gtest.h>

#include "Platform.h"
#include "TestSupport.h"

#include <windows.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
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

// Text read cases around the places where the stream's reads end: the raw
// reads of the stream buffer (64 KiB) and the blocks taken from it (16 KiB).
// Each file is `size` letters 'a', then the raw tail; the text read gives
// the same letters, then the tail as text mode turns it.
struct TextReadCase {
  size_t letters;
  const char* raw;
  const char* text;
};

TEST(PlatformWin32, TextReadAcrossBufferBoundaries) {
  const size_t kBlock = 16 * 1024, kBuffer = 64 * 1024;
  const TextReadCase cases[] = {
      // CR LF split by the end of a raw read, of a block, of both.
      {kBuffer - 1, "\r\nz", "\nz"},
      {kBlock - 1, "\r\nz", "\nz"},
      {2 * kBuffer - 1, "\r\nz", "\nz"},
      {kBuffer, "\r\nz", "\nz"},
      // A lone CR stays, also as the last byte of a raw read or of the file.
      {kBuffer - 1, "\rz", "\rz"},
      {kBuffer - 1, "\r", "\r"},
      {kBlock - 1, "\r\r\nz", "\r\nz"},
      {kBuffer - 2, "\r\r\nz", "\r\nz"},
      {kBuffer - 1, "\r\r\nz", "\r\nz"},
      // Ctrl-Z ends the text wherever it is, also right after a CR.
      {kBuffer - 1, "\x1a" "after", ""},
      {kBuffer, "\x1a" "after\r\n", ""},
      {kBlock, "x\x1a" "after", "x"},
      {kBuffer - 1, "\r\x1a" "after", "\r"},
      {kBuffer - 2, "\r\n\x1a\r\n", "\n"},
  };
  ts::TempDir dir;
  int n = 0;
  for (const TextReadCase& c : cases) {
    const std::string file = dir / ("t" + std::to_string(n++));
    const std::string letters(c.letters, 'a');
    ts::WriteFile(file, letters + c.raw);
    const std::string got = ReadAll(file, "r");
    const std::string want = letters + c.text;
    EXPECT_EQ(got.size(), want.size()) << c.letters << " " << c.text;
    EXPECT_TRUE(got == want) << c.letters << " first difference at "
                             << std::mismatch(got.begin(), got.end(), want.begin(),
                                              want.end()).first - got.begin();
    EXPECT_EQ(ReadAll(file, "rb"), letters + c.raw) << c.letters;
  }
}

TEST(PlatformWin32, TextReadOfManyLinesAndTheEndStaysTheEnd) {
  // Lines of 0 to 699 letters, each ended by CR LF: every line end falls at
  // another place relative to the stream's reads.
  std::string raw, text;
  for (size_t len = 0; len < 700; ++len) {
    raw += std::string(len, 'q') + "\r\n";
    text += std::string(len, 'q') + "\n";
  }
  ts::TempDir dir;
  ts::WriteFile(dir / "lines.txt", raw + "\x1a" + raw);
  auto f = platform::File::Open(dir / "lines.txt", "r");
  ASSERT_TRUE(f);
  std::string got;
  for (int c; (c = f->ReadChar()) >= 0;) got += char(c);
  EXPECT_TRUE(got == text) << got.size() << " characters, " << text.size() << " expected";
  // Past Ctrl-Z nothing more is read, however often it is asked.
  EXPECT_EQ(f->ReadChar(), -1);
  EXPECT_EQ(f->ReadChar(), -1);
  EXPECT_FALSE(f->Failed());
  EXPECT_TRUE(f->Close());
}

TEST(PlatformWin32, TextWriteTurnsEachLineFeedIntoCrLf) {
  ts::TempDir dir;
  std::string text, raw;
  for (size_t len = 0; len < 400; ++len) {
    text += std::string(len, 'w') + "\n";
    raw += std::string(len, 'w') + "\r\n";
  }
  text += "\r\x1a" "tail";
  raw += "\r\x1a" "tail";
  ASSERT_TRUE(WriteAll(dir / "w.txt", "w+", text));
  EXPECT_TRUE(ts::ReadFile(dir / "w.txt") == raw);
  ASSERT_TRUE(WriteAll(dir / "w.bin", "wb+", text));
  EXPECT_TRUE(ts::ReadFile(dir / "w.bin") == text);
}

TEST(PlatformWin32, FullPathOfRelativeDotDotSlashAndDriveForms) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "sub");
  InDirectory in(dir / "sub");
  const std::string cwd = fs::current_path().string();  // X:\...\sub
  const std::string parent = dir.path();
  const std::string drive = cwd.substr(0, 2);  // "X:"
  const std::pair<std::string, std::string> cases[] = {
      {"f.txt", cwd + "\\f.txt"},
      {"..", parent},
      {"..\\", parent + "\\"},
      {"../sub/x", cwd + "\\x"},
      {"a/b\\c/", cwd + "\\a\\b\\c\\"},
      {".", cwd},
      {drive + "x", cwd + "\\x"},  // drive-relative: the current directory
      {"\\top", drive + "\\top"},  // rooted: the current drive
      {drive + "/a/../b", drive + "\\b"},
      {drive + "\\..", drive + "\\"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(platform::GetFullPath(c.first), c.second) << c.first;
}

TEST(PlatformWin32, FullPathOfExactly259And260Characters) {
  ts::TempDir dir;
  InDirectory in(dir.path());
  const std::string cwd = fs::current_path().string();
  ASSERT_LT(cwd.size() + 10, 259u);
  // Absolute and relative inputs whose results are 259 and 260 characters.
  const std::string name259(259 - cwd.size() - 1, 'm');
  const std::string name260 = name259 + "m";
  EXPECT_EQ(platform::GetFullPath(cwd + "\\" + name259).size(), 259u);
  EXPECT_EQ(platform::GetFullPath(name259 + "\\"), "");  // 260 with the "\\"
  EXPECT_EQ(platform::GetFullPath(name260), "");
  EXPECT_EQ(platform::GetFullPath(cwd + "\\" + name260), "");
  EXPECT_EQ(platform::GetFullPath(name260 + "\\..\\x"), cwd + "\\x");
}

TEST(PlatformWin32, ListingOrderPutsShortNamesFirstAndIgnoresCase) {
  ts::TempDir dir;
  for (const char* name : {"ab.txt", "aB", "a_b", "Ab1", "a0", "~z", "[q", "Z"})
    ts::WriteFile(dir / name, "");
  ts::MakeDirs(dir / "AA");
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory(dir.path() + "\\", names));
  // Upper-cased: A0 < AA < AB < AB.TXT < AB1 < A_B < Z < [Q < ~Z
  // ('.' 0x2E < '1' 0x31, 'B' 0x42 < '_' 0x5F, 'Z' 0x5A < '[' 0x5B).
  EXPECT_EQ(names, (std::vector<std::string>{"a0", "AA", "aB", "ab.txt", "Ab1", "a_b",
                                             "Z", "[q", "~z"}));
}

// Replacement that fails at Close: the temporary file is gone afterwards and
// what is at the target's name is exactly what was there before.
TEST(PlatformWin32, FailedReplacementLeavesTheTargetAndNoTemporaryFile) {
  ts::TempDir dir;
  const std::string target = dir / "t.ini";

  // The target became read-only while the new content was written.
  ts::WriteFile(target, "old\r\n");
  for (const char* mode : {"w+", "wb+"}) {
    auto f = platform::File::Open(target, mode);
    ASSERT_TRUE(f) << mode;
    ASSERT_TRUE(f->Write("new\n"));
    ASSERT_TRUE(SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_READONLY));
    EXPECT_FALSE(f->Close()) << mode;
    EXPECT_TRUE(f->Failed());
    EXPECT_FALSE(f->Write("more"));
    EXPECT_FALSE(f->Close());
    EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"t.ini"}) << mode;
    EXPECT_EQ(ts::ReadFile(target), "old\r\n") << mode;
    SetFileAttributesA(target.c_str(), FILE_ATTRIBUTE_NORMAL);
  }

  // The target became a directory.
  {
    auto f = platform::File::Open(target, "w+");
    ASSERT_TRUE(f);
    ASSERT_TRUE(f->Write("new\n"));
    ASSERT_TRUE(platform::DeleteFile(target));
    ts::WriteFile(target + "/inside", "kept");
    EXPECT_FALSE(f->Close());
    EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"t.ini/inside"});
    EXPECT_EQ(ts::ReadFile(target + "/inside"), "kept");
  }

  // Refused at Open: no temporary file is left either.
  ts::MakeDirs(dir / "ro");
  ts::WriteFile(dir / "ro/r.ini", "r");
  ASSERT_TRUE(SetFileAttributesA((dir / "ro/r.ini").c_str(), FILE_ATTRIBUTE_READONLY));
  for (const char* mode : {"w+", "wb+"}) {
    EXPECT_EQ(platform::File::Open(dir / "ro/r.ini", mode), nullptr);
    EXPECT_EQ(platform::File::Open(dir / "t.ini", mode), nullptr);
  }
  SetFileAttributesA((dir / "ro/r.ini").c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(ts::ListTree(dir.path()),
            (std::vector<std::string>{"ro/r.ini", "t.ini/inside"}));
}

TEST(PlatformWin32, NewFileAppearsOnlyAtClose) {
  ts::TempDir dir;
  auto f = platform::File::Open(dir / "New.txt", "w+");
  ASSERT_TRUE(f);
  ASSERT_TRUE(f->Write("one\n"));
  EXPECT_FALSE(ts::Exists(dir / "New.txt"));
  ASSERT_TRUE(f->Close());
  EXPECT_EQ(ts::ListTree(dir.path()), std::vector<std::string>{"New.txt"});
  EXPECT_EQ(ts::ReadFile(dir / "New.txt"), "one\r\n");
  EXPECT_FALSE(f->Close());  // once only
}

TEST(PlatformWin32, FormatTimeRightAlignsTheDay) {
  const char* old = std::getenv("TZ");
  const std::string saved = old ? old : "";
  _putenv_s("TZ", "UTC0");
  _tzset();
  // 2003-03-03 14:05:09 UTC is 12114 days and 50709 seconds after
  // 1970-01-01, a Thursday, so a Monday; ten days later is a Thursday.
  EXPECT_EQ(platform::FormatTime(1046700309), "Mon Mar  3 14:05:09 2003");
  EXPECT_EQ(platform::FormatTime(1046700309 + 10 * 86400), "Thu Mar 13 14:05:09 2003");
  EXPECT_EQ(platform::FormatTime(0), "Thu Jan  1 00:00:00 1970");
  // 2000-02-29 23:59:59: 11016 days, a Tuesday.
  EXPECT_EQ(platform::FormatTime(951868799), "Tue Feb 29 23:59:59 2000");
  _putenv_s("TZ", saved.c_str());
  _tzset();
}

TEST(PlatformWin32, DirectoryIdentityIgnoresSpelling) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "Data/inner");
  const std::string id = platform::DirectoryIdentity(dir / "Data");
  ASSERT_NE(id, "");
  for (const std::string& spelling :
       {dir.path() + "\\DATA", dir.path() + "/data/", dir.path() + "\\Data\\inner\\.."})
    EXPECT_EQ(platform::DirectoryIdentity(spelling), id) << spelling;
  EXPECT_NE(platform::DirectoryIdentity(dir.path()), id);
  EXPECT_EQ(platform::DirectoryIdentity(dir / "missing"), "");
}

// A directory junction (a mount-point reparse point) at link naming target;
// false where the file system or the system cannot make one.
bool MakeJunction(const std::string& link, const std::string& target) {
  if (!CreateDirectoryA(link.c_str(), nullptr)) return false;
  HANDLE h = CreateFileA(link.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
                         nullptr);
  if (h == INVALID_HANDLE_VALUE) {
    RemoveDirectoryA(link.c_str());
    return false;
  }
  std::wstring substitute = L"\\??\\" + fs::path(target).wstring();
  const USHORT subBytes = USHORT(substitute.size() * sizeof(wchar_t));
  // REPARSE_DATA_BUFFER for a mount point: tag, length, reserved, then the
  // substitute and print names (the print name left empty).
  std::vector<char> data(8 + 8 + subBytes + 2 * sizeof(wchar_t), 0);
  auto put16 = [&](size_t at, USHORT v) { std::memcpy(&data[at], &v, 2); };
  const DWORD tag = IO_REPARSE_TAG_MOUNT_POINT;
  std::memcpy(&data[0], &tag, 4);
  put16(4, USHORT(data.size() - 8));
  put16(8, 0);                                  // substitute name offset
  put16(10, subBytes);                          // substitute name length
  put16(12, USHORT(subBytes + sizeof(wchar_t)));  // print name offset
  put16(14, 0);                                 // print name length
  std::memcpy(&data[16], substitute.data(), subBytes);
  DWORD got = 0;
  BOOL ok = DeviceIoControl(h, FSCTL_SET_REPARSE_POINT, data.data(), DWORD(data.size()),
                            nullptr, 0, &got, nullptr);
  CloseHandle(h);
  DWORD attr = GetFileAttributesA(link.c_str());
  if (!ok || attr == INVALID_FILE_ATTRIBUTES || !(attr & FILE_ATTRIBUTE_REPARSE_POINT)) {
    RemoveDirectoryA(link.c_str());
    return false;
  }
  return true;
}

TEST(PlatformWin32, LinksAreRemovedThemselvesNeverWhatTheyName) {
  ts::TempDir dir;
  ts::WriteFile(dir / "target/keep.txt", "kept");
  ts::MakeDirs(dir / "empty");
  if (!MakeJunction(dir / "j", dir / "target") || !MakeJunction(dir / "je", dir / "empty"))
    GTEST_SKIP() << "this system makes no directory junctions";
  EXPECT_TRUE(platform::IsLink(dir / "j"));
  EXPECT_TRUE(platform::IsDirectory(dir / "j"));
  EXPECT_EQ(platform::DirectoryIdentity(dir / "j"), platform::DirectoryIdentity(dir / "target"));
  std::vector<std::string> names;
  ASSERT_TRUE(platform::ListDirectory(dir / "j", names));
  EXPECT_EQ(names, std::vector<std::string>{"keep.txt"});

  // The junction goes, the directory it names and its file stay.
  EXPECT_TRUE(platform::RemoveDirectory(dir / "j"));
  EXPECT_FALSE(ts::Exists(dir / "j"));
  EXPECT_EQ(ts::ReadFile(dir / "target/keep.txt"), "kept");
  EXPECT_TRUE(platform::RemoveDirectory(dir / "je"));
  EXPECT_TRUE(platform::IsDirectory(dir / "empty"));

  // A junction whose directory is gone is no directory any more, and is
  // deleted like a file.
  ASSERT_TRUE(MakeJunction(dir / "gone", dir / "empty"));
  ASSERT_TRUE(RemoveDirectoryA((dir / "empty").c_str()));
  EXPECT_FALSE(platform::IsDirectory(dir / "gone"));
  EXPECT_TRUE(platform::DeleteFile(dir / "gone"));
  EXPECT_FALSE(ts::Exists(dir / "gone"));
  EXPECT_EQ(ts::ReadFile(dir / "target/keep.txt"), "kept");
}

TEST(PlatformWin32, WriteThroughAFileLinkReplacesTheFileItNames) {
  ts::TempDir dir;
  ts::WriteFile(dir / "real/Data.ini", "old");
  const std::string link = dir / "link.ini";
  if (!CreateSymbolicLinkA(link.c_str(), (dir / "real/Data.ini").c_str(), 0) ||
      GetFileAttributesA(link.c_str()) == INVALID_FILE_ATTRIBUTES)
    GTEST_SKIP() << "this system makes no file symbolic links for us";
  ASSERT_TRUE(WriteAll(link, "w+", "new\n"));
  EXPECT_TRUE(platform::IsLink(link));
  EXPECT_EQ(ts::ReadFile(dir / "real/Data.ini"), "new\r\n");
  EXPECT_EQ(ReadAll(link, "r"), "new\n");
  // Deleting the link leaves the file.
  EXPECT_TRUE(platform::DeleteFile(link));
  EXPECT_FALSE(ts::Exists(link));
  EXPECT_EQ(ts::ReadFile(dir / "real/Data.ini"), "new\r\n");
}

// An open directory is held without delete sharing: while it is open its
// path can neither be moved away nor taken by a junction, so that what is
// done through it by name stays in it.
TEST(PlatformWin32, AnOpenDirectoryCannotBeMovedAway) {
  // Wine keeps no sharing rule for the rename of a directory.
  if (GetProcAddress(GetModuleHandleA("ntdll.dll"), "wine_get_version"))
    GTEST_SKIP() << "Wine lets an open directory be renamed";
  ts::TempDir dir;
  ts::WriteFile(dir / "d/set.oem", "set");
  auto d = platform::Directory::Open(dir / "d");
  ASSERT_TRUE(d);
  EXPECT_FALSE(MoveFileA((dir / "d").c_str(), (dir / "moved").c_str()));
  EXPECT_TRUE(ts::Exists(dir / "d/set.oem"));
  auto f = d->OpenFile("SET.OEM", "wb+");
  ASSERT_TRUE(f && f->Write("new") && f->Close());
  EXPECT_EQ(ts::ReadFile(dir / "d/set.oem"), "new");
  d.reset();
  EXPECT_TRUE(MoveFileA((dir / "d").c_str(), (dir / "moved").c_str()));
}

// A junction in an open directory is never entered by its files: it reads
// as no file, takes no write, and is deleted itself.
TEST(PlatformWin32, AJunctionChildIsNeverFollowedByTheDirectorysFiles) {
  ts::TempDir dir;
  ts::WriteFile(dir / "target/TxtSetup.oem", "outside");
  ts::MakeDirs(dir / "d");
  if (!MakeJunction(dir / "d/j", dir / "target"))
    GTEST_SKIP() << "this system makes no directory junctions";
  auto d = platform::Directory::Open(dir / "d");
  ASSERT_TRUE(d);
  platform::Entry e;
  ASSERT_TRUE(d->FindChild("J", e));
  EXPECT_TRUE(e.link);
  EXPECT_FALSE(d->OpenFile("j", "rb"));
  EXPECT_FALSE(d->OpenFile("j", "wb+"));
  EXPECT_TRUE(d->DeleteFile("j"));
  EXPECT_FALSE(ts::Exists(dir / "d/j"));
  EXPECT_EQ(ts::ReadFile(dir / "target/TxtSetup.oem"), "outside");
}

}  // namespace

#endif  // _WIN32
