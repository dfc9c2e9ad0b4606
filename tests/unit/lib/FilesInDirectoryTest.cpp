// CMyFileIO and CIniFile on a file named in an open directory answer as
// they do for the file's path, and once the directory is open they keep
// working in it, whatever its path leads to later.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "Platform.h"
#include "TestSupport.h"

namespace {

namespace fs = std::filesystem;
namespace ts = testing_support;

CString Cs(const std::string& s) { return CString(std::string_view(s)); }

// A version resource holding "5.2.3790.1".
std::string WithVersion() {
  // The 4 zero bytes follow the zero half of 'n', so 5 stand in a row: three end the skip after
  // the key, and the two left over are too few to end the value, which takes three. After the last
  // '1' there are 5 again, so the reading stops before "tail".
  std::string bytes = "MZ junk ";
  for (char c : std::string("FileVersion")) bytes += std::string{c, '\0'};
  bytes += std::string(4, '\0');
  for (char c : std::string("5.2.3790.1")) bytes += std::string{c, '\0'};
  return bytes + std::string(4, '\0') + "tail";
}

class FilesInDirectoryTest : public ::testing::Test {
 protected:
  // The mixed-case names matter, since the tests look the files up in other spellings. A fatal
  // failure here keeps the test body from running, so the tests use d_ without checking it.
  void SetUp() override {
    ts::WriteFile(dir_ / "d/Plain.TXT", "a\r\nb\r\n");
    ts::WriteFile(dir_ / "d/ver.sys", WithVersion());
    ts::WriteFile(dir_ / "d/DRVINFO.INI", "[Main]\r\nDrivers = A\r\n");
    ts::MakeDirs(dir_ / "d/sub");
    ts::WriteFile(dir_ / "source.sys", "source bytes");
    d_ = platform::Directory::Open(Win("d"));
    ASSERT_TRUE(d_);
  }
  std::string Win(const std::string& rel) const {
    return ts::WinPath(dir_ / rel);
  }
  CString Path(const std::string& name) const { return Cs(Win("d/" + name)); }

  ts::TempDir dir_;
  std::unique_ptr<platform::Directory> d_;
};

TEST_F(FilesInDirectoryTest, QueriesAnswerAsForThePath) {
  // The call by path is the yardstick for the overload that takes the directory. The names cover
  // two spellings each of a file without a version and one with it, a directory, and a name that
  // is not there.
  for (const std::string name :
       {"Plain.TXT", "plain.txt", "ver.sys", "VER.SYS", "sub", "missing"}) {
    EXPECT_EQ(CMyFileIO::FileExists(*d_, Cs(name)),
              CMyFileIO::FileExists(Path(name)))
        << name;
    EXPECT_EQ(CMyFileIO::IsUnopenableFile(*d_, Cs(name)),
              CMyFileIO::IsUnopenableFile(Path(name)))
        << name;
    // Both strings are compared even when no version is found, so the two overloads must also
    // agree on what they leave in the output.
    CString inDir, byPath;
    EXPECT_EQ(CMyFileIO::GetFileVersion(*d_, Cs(name), inDir),
              CMyFileIO::GetFileVersion(Path(name), byPath))
        << name;
    EXPECT_EQ(inDir, byPath) << name;
    CMyFileIO file(*d_, Cs(name));
    EXPECT_EQ(file.Exists(), CMyFileIO(Path(name)).Exists()) << name;
  }
  // Agreement alone would also hold if both forms failed alike, so fixed answers are checked as
  // well.
  CString version;
  ASSERT_TRUE(CMyFileIO::GetFileVersion(*d_, Cs("ver.sys"), version));
  EXPECT_EQ(version, "5.2.3790.1");
  CMyFileIO file;
  ASSERT_TRUE(file.Open(*d_, Cs("PLAIN.txt"), "r"));
  CString line;
  ASSERT_TRUE(file.ReadLine(line));
  EXPECT_EQ(line, "a\n");
}

TEST_F(FilesInDirectoryTest, CopiesAndDeletionsHappenInTheDirectory) {
  // false goes with ver.sys, which SetUp made and the copy must replace; true goes with new.sys,
  // which does not exist yet.
  for (bool knownNew : {false, true}) {
    const std::string name = knownNew ? "new.sys" : "ver.sys";
    CMyFileIO in(Cs(Win("source.sys")));
    ASSERT_TRUE(in.Open("rb"));
    CMyFileIO target(*d_, Cs(name));
    EXPECT_TRUE(CMyFileIO::CopyFileData(in, target, knownNew)) << name;
    EXPECT_EQ(ts::ReadFile(dir_ / ("d/" + name)), "source bytes");
  }
  EXPECT_TRUE(CMyFileIO::RemoveFile(*d_, Cs("NEW.SYS")));
  EXPECT_FALSE(CMyFileIO::RemoveFile(*d_, Cs("sub")));
  CMyFileIO plain(*d_, Cs("plain.txt"));
  EXPECT_TRUE(plain.Delete());
  // The expected list has no "sub", although the directory is still there, so the next check looks
  // for it separately.
  EXPECT_EQ(ts::ListTree(dir_ / "d"),
            (std::vector<std::string>{"DRVINFO.INI", "ver.sys"}));
  EXPECT_TRUE(fs::is_directory(dir_ / "d/sub"));
}

TEST_F(FilesInDirectoryTest, IniFileIsReadAndSavedInTheDirectory) {
  {
    CIniFile ini(*d_, Cs("DrvInfo.ini"), Path("DrvInfo.ini"));
    ASSERT_EQ(ini.GetLoadStatus(), CIniFile::LoadStatus::kLoaded);
    EXPECT_TRUE(ini.FileExists());
    EXPECT_EQ(ini.GetValue("Main", "Drivers"), "A");
    EXPECT_EQ(ini.GetFileName(), Path("DrvInfo.ini"));
    // No Save is called here; the file is read back only after the block has destroyed ini.
    ini.SetValue("Main", "Drivers", "A,B", false, false);
  }
  EXPECT_EQ(ts::ReadFile(dir_ / "d/DRVINFO.INI"),
            "[Main]\r\nDrivers = A,B\r\n");
  {
    CIniFile fresh(*d_, Cs("Fresh.ini"), Path("Fresh.ini"), CIniFile::kNewFile);
    EXPECT_FALSE(fresh.FileExists());
    fresh.SetValue("Main", "Drivers", "", false, false);
    // Save answers false although the content checked below is in place, so false does not mean
    // that saving failed.
    EXPECT_FALSE(fresh.Save());
  }
  EXPECT_EQ(ts::ReadFile(dir_ / "d/Fresh.ini"), "[Main]\r\nDrivers =\r\n");
}

#ifndef _WIN32
// The directory's path swapped for a link to another directory after the
// open: the model is saved where it was read, the other directory stays as
// it was; a link in the directory itself is a file that does not open.
TEST_F(FilesInDirectoryTest, ASwappedPathLeadsTheSaveNowhereElse) {
  ts::WriteFile(dir_ / "other/DrvInfo.ini", "other");
  CIniFile ini(*d_, Cs("DrvInfo.ini"), Path("DrvInfo.ini"));
  // ini has to be loaded before the swap: d_ stays with the directory now called "moved", while
  // the path given to ini leads to the file in "other".
  fs::rename(dir_ / "d", dir_ / "moved");
  fs::create_directory_symlink(dir_ / "other", dir_ / "d");
  ini.SetValue("Main", "Drivers", "A,B", false, false);
  EXPECT_FALSE(ini.Save());
  EXPECT_EQ(ts::ReadFile(dir_ / "moved/DRVINFO.INI"),
            "[Main]\r\nDrivers = A,B\r\n");
  EXPECT_EQ(ts::ReadFile(dir_ / "other/DrvInfo.ini"), "other");
  EXPECT_EQ(ts::ListTree(dir_ / "other"),
            std::vector<std::string>{"DrvInfo.ini"});

  // The link's target exists, so following it would make FileExists answer true.
  fs::create_symlink(dir_ / "source.sys", dir_ / "moved/link.sys");
  EXPECT_FALSE(CMyFileIO::FileExists(*d_, Cs("link.sys")));
  EXPECT_TRUE(CMyFileIO::IsUnopenableFile(*d_, Cs("link.sys")));
}
#endif

}  // namespace
