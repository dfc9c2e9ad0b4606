// CProwl::CopyDriverFile: copies one driver file into the textmode
// directory unless an existing copy is at least as new.
#include <cstdint>

#include "CMyFileIO.h"
#include "CProwl.h"
#include "Platform.h"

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

void CProwl::CopyDriverFile(const CString& source, const CString& target,
                            bool differentName) {
  // A source that does not open makes the copy fail, after the checks of
  // the target, as a copy that opened it itself would.
  CMyFileIO in(source);
  in.Open("rb");
  CopyDriverFile(in, target, differentName, false);
}

void CProwl::CopyDriverFile(CMyFileIO& in, const CString& target,
                            bool differentName, bool targetMissing) {
  const CString source = in.GetFileName();
  if (!targetMissing && CMyFileIO::FileExists(target)) {
    Message("Warning  File already exists:  " + target, 3);
    CString sourceVersion, targetVersion;
    CMyFileIO::GetFileVersion(source, sourceVersion);
    CMyFileIO::GetFileVersion(target, targetVersion);

    bool newer = false;
    if (sourceVersion.IsEmpty() || targetVersion.IsEmpty()) {
      int64_t sourceTime = CreationTime(source);
      int64_t targetTime = CreationTime(target);
      Message(CString(kIndent) + "Source File Date/Time: " + TimeText(sourceTime),
              4);
      Message(CString(kIndent) + "Destination File Date/Time: " +
                  TimeText(targetTime),
              4);
      if (sourceTime > targetTime) {
        Message(CString(kIndent) +
                    "The source file is newer than the existing file.",
                3);
        newer = true;
      } else if (sourceTime == targetTime) {
        Message(CString(kIndent) +
                    "The source file has the same date/time stamp as the "
                    "existing file.",
                3);
      } else {
        Message(CString(kIndent) +
                    "The source file is older than the existing file.",
                3);
      }
    } else {
      Message(CString(kIndent) + "Source File Version: " + sourceVersion, 4);
      Message(CString(kIndent) + "Destination File Version: " + targetVersion,
              4);
      int c = CMyFileIO::CompareVersions(sourceVersion, targetVersion);
      if (c > 0) {
        Message(CString(kIndent) +
                    "The source file is a newer version than the existing "
                    "file.",
                3);
        newer = true;
      } else if (c == 0) {
        Message(CString(kIndent) +
                    "The source file is the same version as the existing "
                    "file.",
                3);
      } else {
        Message(CString(kIndent) +
                    "The source file is an older version than the existing "
                    "file.",
                3);
      }
    }
    if (!newer) {
      Message(CString(kIndent) + "File copy cancelled:  " + source, 3);
      in.Close();
      return;
    }
  }

  if (differentName)
    Message("Renaming " + source + " -> " + target, 3);
  else
    Message("Copying  " + source + " -> " + target, 3);

  // Both paths are absolute: the copy needs no current directory. A target
  // known to be missing is created under its name as written.
  if (targetMissing) platform::ExpectNewName(target.Str());
  bool copied = CMyFileIO::CopyFileData(in, target);

  // A failed copy leaves any older target untouched; it is an error even
  // then, since the set would otherwise hold the wrong file.
  if (!copied || !CMyFileIO::FileExists(target)) {
    Message("Error   Unable to copy file: " + source + "\n", 1);
    buildResult_ = 2;
  }
}
