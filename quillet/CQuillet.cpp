#include "CQuillet.h"

#include <cstdio>
#include <string>

#include "CCLParams.h"
#include "CIniFile.h"
#include "CMyFileIO.h"

namespace {

const char* const kDefaultBatchFile = "QuilletSet.bat";

// Console lines of both modes go to standard output.
void PrintLine(const CString& text) {
  std::fputs(text, stdout);
  std::fputc('\n', stdout);
}

}  // namespace

CQuillet::CQuillet() : Version("1.03") {}

int CQuillet::ParseParameters(int argc, const char* const* argv) {
  CCLParams params;
  params.AddParam("", CCLParams::kQuotedValue, true);
  params.AddParam("/S:", CCLParams::kWordsValue, true);
  params.AddParam("/I:", CCLParams::kWordsValue, false);
  params.AddParam("/V:", CCLParams::kWordsValue, false);
  params.AddParam("/E:", CCLParams::kWordsValue, false);
  params.AddParam("/B:", CCLParams::kQuotedValue, false);
  params.AddParam("/N", CCLParams::kFlag, false);

  int result = params.Parse(argc, argv, false);
  if (result == 0) {
    params.GetValue("", FileName);
    params.GetValue("/S:", Section);
    params.GetValue("/I:", Item);
    params.GetValue("/V:", Value);
    params.GetValue("/E:", Variable);
    params.GetValue("/B:", BatchFile);
    NewFile = params.IsFound("/N");
  }
  // Deleting the file makes no sense when only reading from it.
  if (params.IsFound("/E:") && params.IsFound("/N")) result = 1;
  // Nor does writing the batch file over the INI file it reads. Both names
  // are resolved against the current directory, as their opens resolve them.
  if (result == 0 && !Variable.IsEmpty()) {
    const CString ini = FileName.GetFullPath();
    if (!ini.IsEmpty() && ini.IsEqualNoCase(BatchPath().GetFullPath()))
      result = 1;
  }
  return result;
}

CString CQuillet::BatchPath() const {
  return BatchFile.IsEmpty() ? CString(kDefaultBatchFile)
                             : BatchFile.GetFullPath();
}

int CQuillet::Run(int argc, const char* const* argv) {
  int result = ParseParameters(argc, argv);
  if (result != 0) {
    std::fputs(UsageText(DisplayName(argc > 0 ? argv[0] : nullptr)), stdout);
    return result;
  }
  return Variable.IsEmpty() ? WriteMode() : ReadMode();
}

bool CQuillet::LockFile(platform::RunLock& lock) const {
  // The file is replaced by a rename, so the lock is one of its name.
  CString path = FileName.GetFullPath();
  if (path.IsEmpty()) path = FileName;
  std::string which;
  switch (lock.Take({path.Str()}, which)) {
    case platform::RunLock::Status::kTaken:
      return true;
    case platform::RunLock::Status::kBusy:
      PrintLine("Error:  file is in use:  " + FileName);
      return false;
    case platform::RunLock::Status::kFailed:
      break;
  }
  PrintLine("Error:  unable to lock file:  " + FileName);
  return false;
}

int CQuillet::WriteMode() {
  platform::RunLock lock;
  if (!LockFile(lock)) return kFailed;
  if (NewFile) CMyFileIO::RemoveFile(FileName);  // a failure is not reported

  // The line model cannot hold NUL bytes (a UTF-16 file, a binary file) nor
  // what follows a Ctrl-Z that ends the text: rewriting such a file would
  // destroy it, so it is left alone. With "/N" the caller asked for the file
  // to be replaced, so nothing is refused; a file that could not be deleted
  // then fails like any other save. The file is read once, its new text
  // written while it is read.
  if (!NewFile) {
    switch (CIniFile::SetValueInFile(FileName, Section, Item, Value, false)) {
      case CIniFile::SetResult::kChanged:
      case CIniFile::SetResult::kUnchanged:
        return 0;
      case CIniFile::SetResult::kReadError:
        return ReadError();
      case CIniFile::SetResult::kNotText:
        PrintLine("Error:  file is not a text INI file:  " + FileName);
        return kFailed;
      case CIniFile::SetResult::kWriteError:
        PrintLine("Error writing to file:  " + FileName);
        return kFailed;
      case CIniFile::SetResult::kNotOpened:
        break;
    }
  }

  // A file that did not open is left to the model's own load, which tells
  // a missing file from one that cannot be read.
  CIniFile ini(FileName);
  // A model that does not hold the whole file is never saved over it.
  if (ini.GetLoadStatus() == CIniFile::LoadStatus::kReadError)
    return ReadError();
  ini.SetValue(Section, Item, Value, false, false);
  if (ini.Save()) {
    ini.DiscardChanges();
    PrintLine("Error writing to file:  " + FileName);
    return kFailed;
  }
  return 0;
}

int CQuillet::ReadError() const {
  PrintLine("Error reading file:  " + FileName);
  return kFailed;
}

int CQuillet::ReadMode() {
  const CString batchPath = BatchPath();

  // The "w+" stream replaces the target only when Close succeeds after every
  // write did, so a failure below never leaves a partial batch file.
  CMyFileIO batch;
  if (!batch.Open(batchPath, "w+")) {
    PrintLine("Error opening file:  " + batchPath);
    return kFailed;
  }

  const CString header[] = {
      "@Echo off",
      "rem " + CString('/', 65),
      "rem //",
      "rem //  Varrow Meridel Scripting Toolkit",
      "rem //",
      "rem //  Command Line INI Batch File",
      "rem //",
      "rem //  " + batchPath.GetFileName(),
      "rem //",
      "rem //  Generated by Quillet version " + Version,
      "rem //",
      "rem //",
  };
  bool ok = true;
  for (const CString& line : header) {
    ok = batch.WriteLine(line);
    if (!ok) break;
  }
  if (ok) ok = batch.WriteNewLine();

  int result = 0;
  if (ok) {
    // The value is looked up while the file is read, none of it held.
    CString value;
    const CIniFile::LoadStatus status =
        CIniFile::LookUpFile(FileName, Section, Item, value);
    if (status == CIniFile::LoadStatus::kReadError) {
      // A value read from part of the file could be the wrong one: the
      // batch file keeps its header only.
      result = ReadError();
    } else if (status == CIniFile::LoadStatus::kMissing &&
               !CMyFileIO::FileExists(FileName)) {
      // The batch file keeps its header; the caller sees exit code 5.
      PrintLine("File not found:  " + FileName);
      result = kNotFound;
    } else {
      ok = batch.WriteLine("Set " + Variable + "=" + EscapeBatchValue(value)) &&
           batch.WriteNewLine();
    }
  }
  if (!batch.Close() || !ok) {
    PrintLine("Error writing to file:  " + batchPath);
    return kFailed;
  }
  return result;
}

CString CQuillet::DisplayName(const char* argv0) {
  return CCLParams::ShownName(argv0, 3);
}

CString CQuillet::UsageText(const CString& name) const {
  CString text;
  text += "\n\nVarrow " + name + " version " + Version;
  text += "\n\nCommand Line INI File Utility";
  text += "\n\nUsage:  " + name +
          " filename /S:section [/I:item] [/V:value] [/N]";
  text += "\n        " + name +
          " filename /S:section [/I:item] [/E:variable] [/B:filename]";
  text += "\n\nWhere...";
  text += "\n\tfilename   \tFully qualified path and filename of the ini file.";
  text += "\n\t/S:section \tSection keyword in the ini file.";
  text += "\n\t/I:item    \tItem keyword in the ini file.";
  text += "\n\t/V:value   \tItem value in the ini file.";
  text += "\n\t/E:variable\tEnvironment Variable to store the item value in.";
  text += "\n\t/B:filename\tName of the batch file to place the environment";
  text += "\n\t           \tvariable set in.  Default = QuilletSet.bat.";
  text += "\n\t/N         \tForces the creation of a new ini file.  If the file";
  text += "\n\t           \talready exists, it is deleted and recreated.";
  text += "\n\n";
  return text;
}

CString CQuillet::EscapeBatchValue(const CString& value) {
  std::string out;
  out.reserve(size_t(value.GetLength()) + 8);
  bool quoted = false;
  for (char c : value.View()) {
    switch (c) {
      case '%':
        out += "%%";
        continue;
      case '"':
        quoted = !quoted;
        break;
      case '^': case '&': case '|': case '<': case '>': case '(': case ')':
        if (!quoted) out += '^';
        break;
      default:
        break;
    }
    out += c;
  }
  return CString(std::string_view(out));
}
