// CProwl::PrepareDriverFiles: cuts a driver's model down to the components
// that suit the target Windows version and whose files are present, and
// copies their files into the textmode directory.
#include <vector>

#include "CFieldSet.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "CTxtSetup.h"
#include "PathChecks.h"

namespace {

CString Joined(const CString& dir, const CString& name) {
  CString path(dir);
  path.AppendPath(name);
  return path;
}

// One file record of the model as the preparation sees it.
struct FileRecord {
  CString fileName;
  CString sourceFileName;
  CString directory;
};

// True if a driver file is at path, readable or not: one that cannot be
// read (a FIFO, a device) is not missing, its copy fails.
bool IsPresent(const CString& path) {
  return CMyFileIO::FileExists(path) || CMyFileIO::IsUnopenableFile(path);
}

std::vector<FileRecord> ReadRecords(const CTxtSetup& model, int count) {
  std::vector<FileRecord> records(count > 0 ? count : 0);
  for (int k = 0; k < count; ++k) {
    model.GetFileName(k, records[k].fileName);
    model.GetSourceFileName(k, records[k].sourceFileName);
    model.GetFileDirectory(k, records[k].directory);
  }
  return records;
}

}  // namespace

bool CProwl::PrepareDriverFiles(CTxtSetup& model, const CString& baseDirectory,
                                const CString& txtsetupPath) {
  const CString missingInfo =
      "Warning  File section in the txtsetup.oem file is missing "
      "information:  " +
      txtsetupPath + "\n";
  CFieldSet copied;

  for (;;) {
    const int n = model.GetFileCount();
    if (n < 1) return false;
    const std::vector<FileRecord> records = ReadRecords(model, n);

    auto sourcePath = [&](const FileRecord& r) {
      return Joined(Joined(baseDirectory, r.directory),
                    r.sourceFileName.IsEmpty() ? r.fileName : r.sourceFileName);
    };

    // Removes the component of record k; false ends the preparation when
    // the model refuses, since the next cycle would meet the same record.
    auto removeComponent = [&](int k) {
      if (model.RemoveDriver(k)) return true;
      Message("Error removing driver file information.", 4);
      return false;
    };
    auto warnMissing = [&](const CString& source) {
      Message("Warning  File specified by the txtsetup.oem file does not "
              "exist:  " +
                  source,
              4);
      Message("         Removing Txtsetup.oem driver file information.", 4);
    };

    // Directory choice: the disk directories with the highest OS score.
    CFieldSet directories;
    for (const FileRecord& r : records) {
      if (r.directory == "\\" || r.directory == "/") continue;
      if (!directories.Has(r.directory)) directories.Append(r.directory);
    }
    int bestScore = 0;
    CFieldSet best;
    for (const CString& d : directories.Text().SplitFields(",")) {
      int s = GetOsScore(d);
      if (s > bestScore) {
        bestScore = s;
        best.Reset(d);
      } else if (s == bestScore && !best.Has(d)) {
        best.Append(d);
      }
    }

    // Check pass: each removal starts a new cycle.
    bool removed = false;
    for (int k = 0; k < n && !removed; ++k) {
      const FileRecord& r = records[k];
      if (r.fileName.IsEmpty()) {
        Message(missingInfo, 3);
        continue;
      }
      if (!best.IsEmpty() && !best.Has(r.directory)) {
        if (!removeComponent(k)) return false;
        removed = true;
        continue;
      }
      const CString source = sourcePath(r);
      // A record that would read outside the driver's directory or write
      // outside the textmode directory counts as a missing file.
      bool unsafe = !IsPlainFileName(r.fileName) ||
                    (!r.sourceFileName.IsEmpty() &&
                     !IsPlainFileName(r.sourceFileName)) ||
                    HasParentComponent(r.directory);
      if (unsafe || !IsPresent(source)) {
        warnMissing(source);
        if (!removeComponent(k)) return false;
        removed = true;
      }
    }
    if (removed) continue;

    // Copy pass.
    for (int k = 0; k < n && !removed; ++k) {
      const FileRecord& r = records[k];
      if (r.fileName.IsEmpty()) {
        Message(missingInfo, 3);
        continue;
      }
      const CString source = sourcePath(r);
      if (!IsPresent(source)) {
        warnMissing(source);
        if (!removeComponent(k)) return false;
        removed = true;
        continue;
      }
      const CString target = Joined(TextmodePath, r.fileName);
      if (copied.Has(source)) continue;
      copied.Append(source);
      CopyDriverFile(source, target, !r.sourceFileName.IsEmpty());
    }
    if (!removed) return true;
  }
}
