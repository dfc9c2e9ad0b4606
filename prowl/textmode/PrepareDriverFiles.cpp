// TextmodeBuild::PrepareDriverFiles: cuts a driver's model down to the
// components that suit the target Windows version and whose files are present,
// and copies their files into the textmode directory.
#include <map>
#include <string>
#include <vector>

#include "CFieldSet.h"
#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "OsScore.h"
#include "PathChecks.h"
#include "Platform.h"
#include "TextmodeBuild.h"
#include "TextmodeDirectory.h"

namespace {

// One file record of the model as the preparation sees it.
struct FileRecord {
  CString fileName;
  CString sourceFileName;
  CString directory;
};

// True if a driver file is at path, readable or not: one that cannot be
// read (a FIFO, a device) is not missing, its copy fails. A regular file
// found as written is present whether or not it would open, so the quick
// query answers first.
bool IsPresent(const CString& path) {
  return platform::IsReadableFileAsWritten(path.View()) ||
         CMyFileIO::FileExists(path) || CMyFileIO::IsUnopenableFile(path);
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

// One preparation: cycles of a check pass and a copy pass over the file
// records until a cycle removes nothing. Each removal changes the model,
// so the next cycle starts again from its records.
class Preparation {
 public:
  Preparation(TextmodeBuild& build, CTxtSetup& model,
              const CString& baseDirectory, const CString& txtsetupPath,
              TextmodeDirectory* directory)
      : p_(build),
        model_(model),
        directory_(directory),
        baseDirectory_(baseDirectory),
        missingInfo_(
            "Warning  File section in the txtsetup.oem file is "
            "missing information:  " +
            txtsetupPath + "\n") {}

  bool Run() {
    for (;;) {
      const int n = model_.GetFileCount();
      if (n < 1) return false;
      records_ = ReadRecords(model_, n);
      ChooseDirectories();
      Pass pass = Check();
      if (pass == Pass::kRemoved) continue;
      if (pass == Pass::kClean) pass = Copy();
      if (pass != Pass::kRemoved) return pass == Pass::kClean;
    }
  }

 private:
  // How a pass ended: nothing removed, a component removed (a new cycle),
  // or a removal the model refused (the end).
  enum class Pass { kClean, kRemoved, kFailed };

  CString SourcePath(const FileRecord& r) const {
    return Joined(Joined(baseDirectory_, r.directory),
                  r.sourceFileName.IsEmpty() ? r.fileName : r.sourceFileName);
  }

  // IsPresent, asked once per source in a preparation: a cycle after a
  // removal looks at the same sources again, and nothing was copied or
  // read between the two looks (a check pass that removes a component
  // ends before the copy pass; the copy pass forgets the answers).
  bool Present(const CString& source) {
    auto found = present_.find(source.View());
    if (found != present_.end()) return found->second;
    const bool present = IsPresent(source);
    present_.emplace(std::string(source.View()), present);
    return present;
  }

  // Removes the component of record k. A removal the model refuses ends
  // the preparation, since the next cycle would meet the same record.
  Pass RemoveComponent(int k) {
    if (model_.RemoveDriver(k)) return Pass::kRemoved;
    p_.Console().Message("Error removing driver file information.", 4);
    return Pass::kFailed;
  }

  Pass RemoveMissing(int k, const CString& source) {
    p_.Console().Message(
        "Warning  File specified by the txtsetup.oem file does not "
        "exist:  " +
            source,
        4);
    p_.Console().Message(
        "         Removing Txtsetup.oem driver file information.", 4);
    return RemoveComponent(k);
  }

  // The disk directories with the highest OS score.
  void ChooseDirectories() {
    CFieldSet directories;
    for (const FileRecord& r : records_) {
      if (r.directory == "\\" || r.directory == "/") continue;
      if (!directories.Has(r.directory)) directories.Append(r.directory);
    }
    int bestScore = 0;
    best_.Clear();
    for (const CString& d : directories.Text().SplitFields(",")) {
      int s = GetOsScore(d, p_.Options().windowsVersion);
      if (s > bestScore) {
        bestScore = s;
        best_.Reset(d);
      } else if (s == bestScore && !best_.Has(d)) {
        best_.Append(d);
      }
    }
  }

  // Removes the first component that lies in an unchosen directory or
  // whose file is missing.
  Pass Check() {
    for (int k = 0; k < int(records_.size()); ++k) {
      const FileRecord& r = records_[k];
      if (r.fileName.IsEmpty()) {
        p_.Console().Message(missingInfo_, 3);
        continue;
      }
      if (!best_.IsEmpty() && !best_.Has(r.directory))
        return RemoveComponent(k);
      const CString source = SourcePath(r);
      // A record that would read outside the driver's directory or write
      // outside the textmode directory counts as a missing file.
      bool unsafe =
          !IsPlainFileName(r.fileName) ||
          (!r.sourceFileName.IsEmpty() && !IsPlainFileName(r.sourceFileName)) ||
          HasParentComponent(r.directory);
      if (unsafe || !Present(source)) return RemoveMissing(k, source);
    }
    return Pass::kClean;
  }

  // Copies each record's file once; a file gone since the check removes
  // its component. The source opened to see that it is still there is the
  // one the copy reads; only one that does not open is looked at further.
  Pass Copy() {
    // What the checks saw holds only up to the first copy.
    present_.clear();
    for (int k = 0; k < int(records_.size()); ++k) {
      const FileRecord& r = records_[k];
      if (r.fileName.IsEmpty()) {
        p_.Console().Message(missingInfo_, 3);
        continue;
      }
      const CString source = SourcePath(r);
      CMyFileIO in(source);
      if (!in.Open("rb") && !IsPresent(source)) return RemoveMissing(k, source);
      const CString target = Joined(p_.Options().textmodePath, r.fileName);
      if (copied_.Has(source)) continue;
      copied_.Append(source);
      const bool renamed = !r.sourceFileName.IsEmpty();
      if (directory_ == nullptr) {
        p_.CopyDriverFile(in, target, renamed, false);
        continue;
      }
      // The copy goes into the set's open directory, by its name there.
      const bool missing = directory_->IsKnownMissing(r.fileName);
      directory_->Add(r.fileName);
      p_.CopyDriverFile(in, directory_->Files(), r.fileName, target, renamed,
                        missing);
    }
    return Pass::kClean;
  }

  TextmodeBuild& p_;
  CTxtSetup& model_;
  TextmodeDirectory* directory_;
  const CString baseDirectory_;
  const CString missingInfo_;
  std::vector<FileRecord> records_;
  CFieldSet best_;
  // The sources copied so far, over all cycles.
  CFieldSet copied_;
  // What IsPresent answered for each source looked at.
  std::map<std::string, bool, std::less<>> present_;
};

}  // namespace

bool TextmodeBuild::PrepareDriverFiles(CTxtSetup& model,
                                       const CString& baseDirectory,
                                       const CString& txtsetupPath,
                                       TextmodeDirectory* directory) {
  return Preparation(*this, model, baseDirectory, txtsetupPath, directory)
      .Run();
}
