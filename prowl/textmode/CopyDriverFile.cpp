// TextmodeBuild::CopyDriverFile: copies one driver file into the textmode
// directory unless an existing copy is at least as new.
#include <cstdint>
#include <string>
#include <string_view>

#include "CMyFileIO.h"
#include "Platform.h"
#include "TextmodeBuild.h"

namespace {

constexpr const char* kIndent = "         ";  // nine blanks

// Creation time in whole seconds; 0 when it cannot be read.
int64_t CreationTime(const CString& path) {
  int64_t seconds = 0;
  if (!platform::GetCreationTime(path.Str(), seconds)) seconds = 0;
  return seconds;
}

CString TimeText(int64_t seconds) {
  return CString(std::string_view(platform::FormatTime(seconds)));
}

}  // namespace

// The file a copy may replace: reached by its path, or by its name in the
// open directory of the set.
class CopyTarget {
 public:
  explicit CopyTarget(const CString& path) : path_(path), file_(path) {}
  CopyTarget(platform::Directory& dir, const CString& name, const CString& path)
      : path_(path), dir_(&dir), name_(name), file_(dir, name) {}

  // The path, for the messages.
  const CString& Path() const { return path_; }
  bool Exists() const { return file_.Exists(); }
  void Version(CString& version) const { file_.GetFileVersion(version); }
  int64_t Time() const {
    if (dir_ == nullptr) return CreationTime(path_);
    int64_t seconds = 0;
    if (!dir_->GetCreationTime(name_.Str(), seconds)) seconds = 0;
    return seconds;
  }
  // The copy from in, opened for a byte read; missing: nothing is there.
  bool CopyFrom(CMyFileIO& in, bool missing) {
    return CMyFileIO::CopyFileData(in, file_, missing);
  }
  // The copy of the source's bytes, read already.
  bool CopyFrom(std::string_view data) {
    return CMyFileIO::WriteFileData(data, file_, false);
  }

 private:
  const CString& path_;
  platform::Directory* dir_ = nullptr;
  CString name_;
  CMyFileIO file_;
};

namespace {

// The check of a target that exists by the creation times, when a version
// is missing on either side; true when the source is newer.
bool NewerByTime(const ProwlConsole& console, int64_t sourceTime,
                 int64_t targetTime) {
  console.Message(
      CString(kIndent) + "Source File Date/Time: " + TimeText(sourceTime), 4);
  console.Message(
      CString(kIndent) + "Destination File Date/Time: " + TimeText(targetTime),
      4);
  if (sourceTime > targetTime) {
    console.Message(
        CString(kIndent) + "The source file is newer than the existing file.",
        3);
    return true;
  }
  if (sourceTime == targetTime) {
    console.Message(CString(kIndent) +
                        "The source file has the same date/time stamp as the "
                        "existing file.",
                    3);
  } else {
    console.Message(
        CString(kIndent) + "The source file is older than the existing file.",
        3);
  }
  return false;
}

// The check by the file versions of both; true when the source is newer.
bool NewerByVersion(const ProwlConsole& console, const CString& sourceVersion,
                    const CString& targetVersion) {
  console.Message(CString(kIndent) + "Source File Version: " + sourceVersion,
                  4);
  console.Message(
      CString(kIndent) + "Destination File Version: " + targetVersion, 4);
  const int c = CMyFileIO::CompareVersions(sourceVersion, targetVersion);
  if (c > 0) {
    console.Message(CString(kIndent) +
                        "The source file is a newer version than the existing "
                        "file.",
                    3);
    return true;
  }
  if (c == 0) {
    console.Message(CString(kIndent) +
                        "The source file is the same version as the existing "
                        "file.",
                    3);
  } else {
    console.Message(CString(kIndent) +
                        "The source file is an older version than the existing "
                        "file.",
                    3);
  }
  return false;
}

}  // namespace

void TextmodeBuild::CopyDriverFile(const CString& source, const CString& target,
                                   bool differentName) {
  // A source that does not open makes the copy fail, after the checks of
  // the target, as a copy that opened it itself would.
  CMyFileIO in(source);
  in.Open("rb");
  CopyDriverFile(in, target, differentName, false);
}

void TextmodeBuild::CopyDriverFile(CMyFileIO& in, const CString& target,
                                   bool differentName, bool targetMissing) {
  CopyTarget to(target);
  CopyDriverFile(in, to, differentName, targetMissing);
}

void TextmodeBuild::CopyDriverFile(CMyFileIO& in, platform::Directory& set,
                                   const CString& name, const CString& target,
                                   bool differentName, bool targetMissing) {
  CopyTarget to(set, name, target);
  CopyDriverFile(in, to, differentName, targetMissing);
}

void TextmodeBuild::CopyDriverFile(CMyFileIO& in, CopyTarget& to,
                                   bool differentName, bool targetMissing) {
  const CString source = in.GetFileName();
  const CString& target = to.Path();
  // A target that exists: the source, open already, is read once, for its
  // version and then for the copy.
  std::string data;
  bool dataRead = false, readFailed = false;
  if (!targetMissing && to.Exists()) {
    console_.Message("Warning  File already exists:  " + target, 3);
    CString sourceVersion, targetVersion;
    if (in.IsOpen()) {
      dataRead = true;
      readFailed = !in.ReadAll(data);
      in.Close();
      CMyFileIO::GetFileVersionOfBytes(data, sourceVersion);
    } else {
      CMyFileIO::GetFileVersion(source, sourceVersion);
    }
    to.Version(targetVersion);

    bool newer;
    if (sourceVersion.IsEmpty() || targetVersion.IsEmpty()) {
      const int64_t sourceTime = CreationTime(source);
      const int64_t targetTime = to.Time();
      newer = NewerByTime(console_, sourceTime, targetTime);
    } else {
      newer = NewerByVersion(console_, sourceVersion, targetVersion);
    }
    if (!newer) {
      console_.Message(CString(kIndent) + "File copy cancelled:  " + source, 3);
      in.Close();
      return;
    }
  }

  if (differentName)
    console_.Message("Renaming " + source + " -> " + target, 3);
  else
    console_.Message("Copying  " + source + " -> " + target, 3);

  // Both paths are absolute: the copy needs no current directory. A target
  // known to be missing is created under its name as written.
  bool copied = !dataRead ? to.CopyFrom(in, targetMissing)
                          : !readFailed && to.CopyFrom(data);

  // A failed copy leaves any older target untouched; it is an error even
  // then, since the set would otherwise hold the wrong file. The copy's own
  // result says whether the target was committed: its last step puts the
  // written file in place under the name, so it is not looked up again.
  if (!copied) {
    console_.Message("Error   Unable to copy file: " + source + "\n", 1);
    buildResult_ = 2;
  }
}
