// Removal of the old textmode directory, depth first, never through links.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <functional>
#include <string>
#include <utility>

#include "TextmodeBuild.h"
#include "TextmodeTestSupport.h"
#include "TestSupport.h"
#include "platform/PlatformMemory.h"

namespace ts = testing_support;

namespace {

// A textmode build that removes trees, printing at verbose.
struct Remover {
  explicit Remover(int verbose = 5) : console(verbose), build(options, console) {}
  bool RemoveDirectoryTree(const CString& path) {
    return build.RemoveDirectoryTree(path);
  }
  ProwlOptions options;
  ProwlConsole console;
  TextmodeBuild build;
};

TEST(RemoveDirectoryTreeTest, EmptyPathFails) {
  Remover remover;
  CaptureStdout out;
  EXPECT_FALSE(remover.RemoveDirectoryTree(""));
  EXPECT_EQ("", out.Text());
}

TEST(RemoveDirectoryTreeTest, MissingPathOrFileIsAlreadyGone) {
  ts::TempDir dir;
  ts::WriteFile(dir / "file.txt", "x");
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(ts::WinPath(dir / "missing"))));
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(ts::WinPath(dir / "file.txt"))));
  EXPECT_EQ("", out.Text());
  EXPECT_TRUE(ts::Exists(dir / "file.txt"));
}

TEST(RemoveDirectoryTreeTest, EmptyDirectoryGivesOneLine) {
  ts::TempDir dir;
  ts::MakeDirs(dir / "empty");
  const std::string root = ts::WinPath(dir / "empty");
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(root)));
  EXPECT_EQ("Removing " + root + "\n\n", out.Text());
  EXPECT_FALSE(ts::Exists(dir / "empty"));
}

TEST(RemoveDirectoryTreeTest, ReportsSubdirectoriesThenFilesThenItself) {
  ts::TempDir dir;
  ts::WriteFile(dir / "tm/a.txt", "a");
  ts::WriteFile(dir / "tm/Sub/b.txt", "b");
  ts::MakeDirs(dir / "tm/Sub/Deep");
  const std::string root = ts::WinPath(dir / "tm");
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(root)));
  EXPECT_EQ("Removing " + root + "\\Sub\\Deep\n\n"
            "Deleting " + root + "\\Sub\\b.txt\n"
            "Removing " + root + "\\Sub\n\n"
            "Deleting " + root + "\\a.txt\n"
            "Removing " + root + "\n\n",
            out.Text());
  EXPECT_FALSE(ts::Exists(dir / "tm"));
}

TEST(RemoveDirectoryTreeTest, QuietBelowLevelFive) {
  ts::TempDir dir;
  ts::WriteFile(dir / "tm/Sub/b.txt", "b");
  Remover remover(4);
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(ts::WinPath(dir / "tm"))));
  EXPECT_EQ("", out.Text());
}

TEST(RemoveDirectoryTreeTest, ReadOnlyFileKeepsItsDirectories) {
  ts::TempDir dir;
  ts::WriteFile(dir / "tm/top.txt", "t");
  ts::WriteFile(dir / "tm/x/y/other.txt", "o");
  ts::WriteFile(dir / "tm/x/y/ro.txt", "r");
  ts::WriteFile(dir / "tm/z/gone.txt", "g");
  ASSERT_EQ(0, chmod((dir / "tm/x/y/ro.txt").c_str(), 0444));
  Remover remover(0);
  EXPECT_FALSE(remover.RemoveDirectoryTree(Cs(ts::WinPath(dir / "tm"))));
  EXPECT_EQ(std::vector<std::string>{"x/y/ro.txt"}, ts::ListTree(dir / "tm"));
  EXPECT_FALSE(ts::Exists(dir / "tm/z"));
  chmod((dir / "tm/x/y/ro.txt").c_str(), 0644);
}

// Every entry is removed by its own name: a name holding commas or dots
// is that entry, never a list of names or a path. Dot (hidden) entries are
// listed and removed like any other.
TEST(RemoveDirectoryTreeTest, NamesWithCommasAndDotsAreRemovedAsThemselves) {
  ts::TempDir dir;
  ts::WriteFile(dir / "tm/.hidden", "h");
  ts::WriteFile(dir / "tm/.hdir/f.txt", "f");
  ts::WriteFile(dir / "tm/a,b", "comma");
  ts::WriteFile(dir / "tm/c.txt", "c");
  ts::WriteFile(dir / "tm/x,y/inner.txt", "i");
  ts::WriteFile(dir / "tm/..,z/,/inner.txt", "i");
  ts::WriteFile(dir / "keep/c.txt", "beside the tree");
  const std::string root = ts::WinPath(dir / "tm");
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(root)));
  // Listing order: ".." sorts before ".h", "," before "i".
  EXPECT_EQ("Deleting " + root + "\\..,z\\,\\inner.txt\n"
            "Removing " + root + "\\..,z\\,\n\n"
            "Removing " + root + "\\..,z\n\n"
            "Deleting " + root + "\\.hdir\\f.txt\n"
            "Removing " + root + "\\.hdir\n\n"
            "Deleting " + root + "\\x,y\\inner.txt\n"
            "Removing " + root + "\\x,y\n\n"
            "Deleting " + root + "\\.hidden\n"
            "Deleting " + root + "\\a,b\n"
            "Deleting " + root + "\\c.txt\n"
            "Removing " + root + "\n\n",
            out.Text());
  EXPECT_FALSE(ts::Exists(dir / "tm"));
  EXPECT_EQ(std::vector<std::string>{"c.txt"}, ts::ListTree(dir / "keep"));
}

TEST(RemoveDirectoryTreeTest, LinksAreRemovedAndTheirTargetsSurvive) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  ts::TempDir dir;
  ts::WriteFile(dir / "outside/keep.txt", "keep");
  ts::WriteFile(dir / "outside.txt", "file");
  ts::MakeDirs(dir / "tm");
  ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "tm/dirlink").c_str()));
  ASSERT_EQ(0, symlink((dir / "outside.txt").c_str(), (dir / "tm/filelink").c_str()));
  const std::string root = ts::WinPath(dir / "tm");
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(root)));
  EXPECT_EQ("Removing " + root + "\\dirlink\n\n"
            "Deleting " + root + "\\filelink\n"
            "Removing " + root + "\n\n",
            out.Text());
  EXPECT_FALSE(ts::Exists(dir / "tm"));
  EXPECT_EQ("keep", ts::ReadFile(dir / "outside/keep.txt"));
  EXPECT_EQ("file", ts::ReadFile(dir / "outside.txt"));
#endif
}

TEST(RemoveDirectoryTreeTest, TheTreeItselfMayBeALink) {
#ifdef _WIN32
  GTEST_SKIP() << "needs POSIX symbolic links";
#else
  ts::TempDir dir;
  ts::WriteFile(dir / "outside/keep.txt", "keep");
  ASSERT_EQ(0, symlink((dir / "outside").c_str(), (dir / "tm").c_str()));
  Remover remover(0);
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(ts::WinPath(dir / "tm"))));
  EXPECT_EQ("keep", ts::ReadFile(dir / "outside/keep.txt"));
#endif
}

// A tree deeper than the removal holds open at once: a branch ten levels
// down with two chains of forty levels below it, so that the walk comes
// back to directories it had to close and goes on from them.
struct DeepTree {
  ts::TempDir dir;
  std::string root = ts::WinPath(dir / "tm");
  std::string branch = root;  // native form below
  std::string native = dir / "tm";
  DeepTree() {
    for (int i = 0; i < 10; ++i) {
      branch += "\\d";
      native += "/d";
    }
    ts::WriteFile(native + "/g.txt", "g");
    for (const char* side : {"x", "y"}) {
      std::string chain = native + "/" + side;
      for (int i = 0; i < 40; ++i) chain += "/d";
      ts::WriteFile(chain + "/f.txt", "f");
    }
  }
  // The lines of one chain, emptied and removed from the bottom up; with
  // kept, its file stays and so does every directory of the chain.
  std::string ChainLines(const char* side, bool kept = false) const {
    std::vector<std::string> paths{branch + "\\" + side};
    for (int i = 0; i < 40; ++i) paths.push_back(paths.back() + "\\d");
    std::string lines = "Deleting " + paths.back() + "\\f.txt\n";
    if (kept) return lines;
    for (size_t i = paths.size(); i-- > 0;) lines += "Removing " + paths[i] + "\n\n";
    return lines;
  }
  // The lines of the branch and the levels above it, up to the root.
  std::string UpperLines() const {
    std::string lines = "Deleting " + branch + "\\g.txt\n";
    for (std::string path = branch; path.size() >= root.size();
         path.resize(path.size() - 2))
      lines += "Removing " + path + "\n\n";
    return lines;
  }
};

TEST(RemoveDirectoryTreeTest, DeepTreeIsReportedInTheSameOrderAsAShallowOne) {
  DeepTree tree;
  Remover remover;
  CaptureStdout out;
  EXPECT_TRUE(remover.RemoveDirectoryTree(Cs(tree.root)));
  EXPECT_EQ(tree.ChainLines("x") + tree.ChainLines("y") + tree.UpperLines(), out.Text());
  EXPECT_FALSE(ts::Exists(tree.dir / "tm"));
}

// A read-only file at the bottom of the first chain keeps that chain and
// the levels above it; the second chain and every other file still go, and
// the removal fails.
TEST(RemoveDirectoryTreeTest, ReadOnlyFileDeepDownFailsTheRemovalAndKeepsItsPath) {
  DeepTree tree;
  std::string kept = tree.native + "/x";
  for (int i = 0; i < 40; ++i) kept += "/d";
  kept += "/f.txt";
  ASSERT_EQ(0, chmod(kept.c_str(), 0444));
  Remover remover;
  CaptureStdout out;
  EXPECT_FALSE(remover.RemoveDirectoryTree(Cs(tree.root)));
  EXPECT_EQ(tree.ChainLines("x", true) + tree.ChainLines("y") + "Deleting " +
                tree.branch + "\\g.txt\n",
            out.Text());
  std::string rel;
  for (int i = 0; i < 10; ++i) rel += "d/";
  rel += "x/";
  for (int i = 0; i < 40; ++i) rel += "d/";
  EXPECT_EQ(std::vector<std::string>{rel + "f.txt"}, ts::ListTree(tree.dir / "tm"));
  chmod(kept.c_str(), 0644);
}

// The in-memory disk, with a hook that runs once right after the deletion
// of a file of a given name: it lets a test change the tree at a fixed
// point of a removal.
class HookedDisk final : public platform::Backend {
 public:
  HookedDisk(platform::memory::Tree& tree, std::string file, std::function<void()> hook)
      : disk_(tree), file_(std::move(file)), hook_(std::move(hook)) {}

  bool ResolvesNames() const override { return true; }
  std::string FullPath(const std::string& p) override { return disk_.FullPath(p); }
  std::string CurrentDirectory() override { return disk_.CurrentDirectory(); }
  bool ChangeDirectory(const std::string& p) override { return disk_.ChangeDirectory(p); }
  bool IsDirectory(const std::string& p) override { return disk_.IsDirectory(p); }
  bool IsLink(const std::string& p) override { return disk_.IsLink(p); }
  bool EntryExists(const std::string& p) override { return disk_.EntryExists(p); }
  bool IsReadOnly(const std::string& p) override { return disk_.IsReadOnly(p); }
  std::string DirectoryIdentity(const std::string& p) override {
    return disk_.DirectoryIdentity(p);
  }
  bool GetCreationTime(const std::string& p, int64_t& t) override {
    return disk_.GetCreationTime(p, t);
  }
  bool List(const std::string& p, std::vector<platform::Entry>& e) override {
    return disk_.List(p, e);
  }
  bool LocalTime(int64_t t, struct tm& local) override { return disk_.LocalTime(t, local); }
  bool DeleteFile(const std::string& p) override { return disk_.DeleteFile(p); }
  bool CreateDirectory(const std::string& p) override { return disk_.CreateDirectory(p); }
  bool RemoveDirectory(const std::string& p) override { return disk_.RemoveDirectory(p); }
  std::unique_ptr<platform::BackendFile> OpenRead(const std::string& p) override {
    return disk_.OpenRead(p);
  }
  std::unique_ptr<platform::BackendFile> CreateReplacement(const std::string& p,
                                                           std::string& target,
                                                           std::string& temp) override {
    return disk_.CreateReplacement(p, target, temp);
  }
  bool Replace(const std::string& temp, const std::string& target) override {
    return disk_.Replace(temp, target);
  }
  void RemoveTemp(const std::string& temp) override { disk_.RemoveTemp(temp); }
  std::unique_ptr<platform::BackendDirectory> OpenDirectory(const std::string& p) override {
    return Hooked(disk_.OpenDirectory(p));
  }

 private:
  class Directory final : public platform::BackendDirectory {
   public:
    Directory(HookedDisk& disk, std::unique_ptr<platform::BackendDirectory> inner)
        : disk_(disk), inner_(std::move(inner)) {}
    bool List(std::vector<platform::Entry>& e) override { return inner_->List(e); }
    std::unique_ptr<platform::BackendDirectory> OpenChild(const std::string& n) override {
      return disk_.Hooked(inner_->OpenChild(n));
    }
    bool DeleteChild(const std::string& n) override {
      const bool deleted = inner_->DeleteChild(n);
      if (n == disk_.file_ && disk_.hook_) std::exchange(disk_.hook_, nullptr)();
      return deleted;
    }
    bool RemoveChild(const std::string& n) override { return inner_->RemoveChild(n); }
    // The file operations go to the directory as they are.
    bool FindChild(const std::string& n, platform::Entry& e) override {
      return inner_->FindChild(n, e);
    }
    bool GetCreationTime(const std::string& n, int64_t& seconds) override {
      return inner_->GetCreationTime(n, seconds);
    }
    bool ResolvesNames() const override { return inner_->ResolvesNames(); }
    bool Exists(const std::string& n) override { return inner_->Exists(n); }
    std::string FindNoCase(const std::string& n) override { return inner_->FindNoCase(n); }
    std::unique_ptr<platform::BackendFile> OpenRead(const std::string& n) override {
      return inner_->OpenRead(n);
    }
    std::unique_ptr<platform::BackendFile> CreateReplacement(const std::string& n,
                                                             std::string& target,
                                                             std::string& temp) override {
      return inner_->CreateReplacement(n, target, temp);
    }
    std::unique_ptr<platform::BackendFile> CreateNew(const std::string& n, std::string& target,
                                                     std::string& temp) override {
      return inner_->CreateNew(n, target, temp);
    }
    bool Replace(const std::string& temp, const std::string& target) override {
      return inner_->Replace(temp, target);
    }
    bool Swap(const std::string& temp, const std::string& target) override {
      return inner_->Swap(temp, target);
    }
    void RemoveTemp(const std::string& temp) override { inner_->RemoveTemp(temp); }

   private:
    HookedDisk& disk_;
    std::unique_ptr<platform::BackendDirectory> inner_;
  };
  std::unique_ptr<platform::BackendDirectory> Hooked(
      std::unique_ptr<platform::BackendDirectory> inner) {
    if (!inner) return nullptr;
    return std::make_unique<Directory>(*this, std::move(inner));
  }

  platform::MemoryBackend disk_;
  std::string file_;
  std::function<void()> hook_;
};

// Sixty levels are more than the removal holds open: once the file at the
// bottom is deleted, the third level, long closed, is swapped for a link
// to a directory outside. The walk back up opens that level again by its
// name and finds the link: it is never entered, what lies outside stays,
// and the removal fails with the link and the moved levels left.
TEST(RemoveDirectoryTreeTest, ClosedLevelSwappedForALinkIsNotEnteredAgain) {
  platform::memory::Tree tree;
  tree.AddDirectories("/out/sub");
  tree.AddFile("/out/keep.txt", "keep");
  tree.AddFile("/out/sub/deep.txt", "deep");
  std::string path = "/tm", third;
  for (int level = 1; level <= 60; ++level) {
    path += "/d";
    if (level == 3) third = path;
  }
  tree.AddDirectories(path);
  tree.AddFile(path + "/f.txt", "f");
  const std::string outside = tree.Dump("/out");
  HookedDisk disk(tree, "f.txt", [&tree, &third] {
    tree.Rename(third, "/tm/moved");
    tree.AddLink(third, "/out");
  });
  platform::ScopedBackend use(disk);

  Remover remover;
  CaptureStdout out;
  EXPECT_FALSE(remover.RemoveDirectoryTree("\\tm"));
  std::string windowsPath = path;
  std::replace(windowsPath.begin(), windowsPath.end(), '/', '\\');
  EXPECT_EQ("Deleting " + windowsPath + "\\f.txt\n", out.Text());
  EXPECT_EQ(tree.Dump("/out"), outside);
  std::string expected = "dir d\ndir d/d\nlink d/d/d -> /out\ndir moved\n";
  std::string moved = "moved";
  for (int level = 4; level <= 60; ++level) expected += "dir " + (moved += "/d") + "\n";
  EXPECT_EQ(tree.Dump("/tm"), expected);
}

}  // namespace
