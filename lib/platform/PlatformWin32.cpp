// The Win32 backend of the platform layer: Win32 file and directory services
// and the C runtime's buffered streams.
//
// Windows itself supplies most of the rules the rest of the system relies
// on (case-insensitive names, the read-only attribute, both path
// separators, the line ends of text written). A few things are added here
// so that every machine gives the same results: directory listings are put
// in the NTFS-like order (names compared after upper-casing ASCII letters,
// ties by their bytes), whatever order the file system returns them in;
// text is read with one fixed conversion (below); and a write replaces the
// target only once every write and the close have succeeded.
#include "Core.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>

// <windows.h> maps these names to their A/W variants; here they are the
// platform layer's own operations.
#undef DeleteFile
#undef CreateDirectory
#undef RemoveDirectory
#undef GetCurrentDirectory
#undef SetCurrentDirectory

namespace platform {

namespace {

// The Win32 path buffer: results that do not fit are failures.
constexpr DWORD kPathBuffer = MAX_PATH;  // 260

bool IsSeparator(char c) { return c == '\\' || c == '/'; }

// The enumeration pattern for all entries of directory path.
std::string AllEntriesPattern(const std::string& path) {
  char last = path.back();
  if (IsSeparator(last) || last == ':') return path + "*";
  return path + "\\*";
}

DWORD Attributes(const std::string& path) {
  if (path.empty()) return INVALID_FILE_ATTRIBUTES;
  return GetFileAttributesA(path.c_str());
}

// After FindFirstFileA of all entries of path failed: true if path is still
// a directory that enumerates, an empty drive root (which has no "." entry
// to find). A link whose directory is gone is none.
bool IsEmptyRoot(const std::string& path) {
  DWORD error = GetLastError();
  DWORD attr = Attributes(path);
  return error == ERROR_FILE_NOT_FOUND && attr != INVALID_FILE_ATTRIBUTES &&
         (attr & FILE_ATTRIBUTE_DIRECTORY) != 0 &&
         (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

bool IsDot(const char* name) {
  return name[0] == '.' &&
         (name[1] == '\0' || (name[1] == '.' && name[2] == '\0'));
}

// Seconds since 1970-01-01 UTC of a FILETIME (100 ns units since 1601).
int64_t FileTimeSeconds(const FILETIME& ft) {
  ULARGE_INTEGER v;
  v.LowPart = ft.dwLowDateTime;
  v.HighPart = ft.dwHighDateTime;
  constexpr uint64_t kEpochDiff = 11644473600ULL;  // 1601 .. 1970 in seconds
  return int64_t(v.QuadPart / 10000000ULL) - int64_t(kEpochDiff);
}

HANDLE OpenForQuery(const std::string& path) {
  // Backup semantics let the handle name a directory too; without
  // FILE_FLAG_OPEN_REPARSE_POINT a link is followed to what it names.
  return CreateFileA(path.c_str(), 0,
                     FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                     nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS,
                     nullptr);
}

// The directory part of path including its final separator ("" if none).
std::string DirectoryPart(const std::string& path) {
  size_t p = path.find_last_of("\\/:");
  return p == std::string::npos ? std::string() : path.substr(0, p + 1);
}

// The target as it already exists on disk (the case of its name kept), or
// path itself when nothing matches.
std::string ExistingSpelling(const std::string& path) {
  WIN32_FIND_DATAA fd;
  if (path.find_first_of("*?") != std::string::npos) return path;
  HANDLE h = FindFirstFileA(path.c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return path;
  FindClose(h);
  return DirectoryPart(path) + fd.cFileName;
}

// GetFinalPathNameByHandleA exists from Windows Vista on; it is looked up
// at run time so that the programs still start on XP and 2003, where no file
// links exist and the name as spelled on disk is the file replaced.
using FinalPathNameByHandle = DWORD(WINAPI*)(HANDLE, LPSTR, DWORD, DWORD);
FinalPathNameByHandle FinalPathNameService() {
  static const FinalPathNameByHandle service = [] {
    HMODULE kernel = GetModuleHandleA("kernel32.dll");
    return kernel ? reinterpret_cast<FinalPathNameByHandle>(reinterpret_cast<void*>(
                        GetProcAddress(kernel, "GetFinalPathNameByHandleA")))
                  : nullptr;
  }();
  return service;
}

// The file that a write to path replaces: for an existing file the name it
// has on disk once links are followed (so a write through a link replaces
// the file it points to, as writing through a link does on POSIX), else
// path with the case of an existing entry kept.
std::string ReplacedFile(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), 0,
                         FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                         nullptr, OPEN_EXISTING, 0, nullptr);
  if (h == INVALID_HANDLE_VALUE) return ExistingSpelling(path);
  char buffer[1024];
  DWORD n = 0;
  if (FinalPathNameByHandle finalPathName = FinalPathNameService())
    n = finalPathName(h, buffer, sizeof buffer,
                      FILE_NAME_NORMALIZED | VOLUME_NAME_DOS);
  CloseHandle(h);
  if (n == 0 || n >= sizeof buffer) return ExistingSpelling(path);
  std::string final(buffer, n);
  if (final.compare(0, 8, "\\\\?\\UNC\\") == 0) return "\\" + final.substr(7);
  if (final.compare(0, 4, "\\\\?\\") == 0) return final.substr(4);
  return final;
}

// Creates a new empty file next to target, open for writing in handle, and
// returns its name; "" if none could be created.
std::string CreateTempBeside(const std::string& target, HANDLE& handle) {
  static unsigned counter = 0;
  std::string dir = DirectoryPart(target);
  DWORD pid = GetCurrentProcessId();
  for (int attempt = 0; attempt < 1000; ++attempt) {
    if (fault::Hit(fault::Kind::kCreate)) {
      SetLastError(ERROR_DISK_FULL);
      return "";
    }
    char name[32];
    std::snprintf(name, sizeof name, "~pw%04lx%04x.tmp",
                  (unsigned long)(pid & 0xFFFF), (++counter) & 0xFFFF);
    std::string temp = dir + name;
    handle = CreateFileA(temp.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle != INVALID_HANDLE_VALUE) return temp;
    if (GetLastError() != ERROR_FILE_EXISTS &&
        GetLastError() != ERROR_ALREADY_EXISTS)
      return "";
  }
  return "";
}

bool CloseCounted(HANDLE h) {
  bool injected = fault::Hit(fault::Kind::kClose);
  bool ok = CloseHandle(h) != 0;
  if (injected) {
    SetLastError(ERROR_WRITE_FAULT);
    return false;
  }
  return ok;
}

}  // namespace

std::string GetFullPath(const std::string& path) {
  if (path.empty()) return "";
  char buffer[kPathBuffer];
  LPSTR filePart = nullptr;
  DWORD n = GetFullPathNameA(path.c_str(), kPathBuffer, buffer, &filePart);
  // n is the length without the terminator when it fit, else the size
  // needed; either way 260 characters or more is a failure.
  if (n == 0 || n >= kPathBuffer) return "";
  return std::string(buffer, n);
}

std::string GetCurrentDirectory() {
  DWORD n = GetCurrentDirectoryA(0, nullptr);
  if (n == 0) return "";
  std::string dir(n, '\0');
  DWORD got = GetCurrentDirectoryA(n, dir.data());
  if (got == 0 || got >= n) return "";
  dir.resize(got);
  return dir;
}

bool SetCurrentDirectory(const std::string& path) {
  return !path.empty() && SetCurrentDirectoryA(path.c_str()) != 0;
}

bool IsDirectory(const std::string& path) {
  if (path.empty()) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(AllEntriesPattern(path).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    return true;
  }
  return IsEmptyRoot(path);
}

bool ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  if (path.empty()) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(AllEntriesPattern(path).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return IsEmptyRoot(path);
  do {
    if (!IsDot(fd.cFileName)) names.emplace_back(fd.cFileName);
  } while (FindNextFileA(h, &fd));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  bool closed = FindClose(h) != 0;
  core::SortNames(names);
  return complete && closed;
}

bool IsLink(const std::string& path) {
  DWORD attr = Attributes(path);
  return attr != INVALID_FILE_ATTRIBUTES &&
         (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

bool EntryExists(const std::string& path) {
  return Attributes(path) != INVALID_FILE_ATTRIBUTES;
}

bool ListEntriesRaw(const std::string& path, std::vector<Entry>& entries) {
  entries.clear();
  if (path.empty()) return false;
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(AllEntriesPattern(path).c_str(), &fd);
  if (h == INVALID_HANDLE_VALUE) return IsEmptyRoot(path);
  do {
    if (IsDot(fd.cFileName)) continue;
    Entry entry;
    entry.name = fd.cFileName;
    entry.link = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
      entry.type = EntryType::kSpecial;
    else if (fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
      entry.type = EntryType::kDirectory;
    entries.push_back(std::move(entry));
  } while (FindNextFileA(h, &fd));
  bool complete = GetLastError() == ERROR_NO_MORE_FILES;
  bool closed = FindClose(h) != 0;
  // A directory link whose directory is gone is no directory.
  for (Entry& e : entries) {
    if (e.link && e.type == EntryType::kDirectory &&
        !IsDirectory(path + (IsSeparator(path.back()) ? "" : "\\") + e.name))
      e.type = EntryType::kFile;
  }
  core::SortEntries(entries);
  return complete && closed;
}

// --- Directory -------------------------------------------------------------------
//
// Windows has no operations relative to a directory handle, so a Directory
// works by path and name. What makes that safe is the handle it keeps open
// on each directory it entered: opened without following a reparse point,
// checked to be a real directory, and shared without delete access, so
// that neither it nor any directory above it can be renamed, removed or
// replaced by a link while the work inside goes on.

struct Directory::Impl {
  std::string path;
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
  }
};

namespace {

std::unique_ptr<Directory> OpenRealDirectory(const std::string& path) {
  HANDLE h = CreateFileA(
      path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT,
      nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  auto impl = std::make_unique<Directory::Impl>();
  impl->handle = h;
  impl->path = path;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)
    return nullptr;
  return std::make_unique<Directory>(std::move(impl));
}

// One entry name: nothing Windows would read as a path, a pattern or a
// stream.
bool IsChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of("\\/:*?") == std::string::npos;
}

std::string ChildPath(const std::string& dir, const std::string& name) {
  return dir + (IsSeparator(dir.back()) || dir.back() == ':' ? "" : "\\") +
         name;
}

}  // namespace

std::unique_ptr<Directory> Directory::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  return OpenRealDirectory(path);
}

Directory::Directory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Directory::~Directory() = default;

bool Directory::List(std::vector<Entry>& entries) {
  return ListEntriesRaw(impl_->path, entries);
}

std::unique_ptr<Directory> Directory::OpenChild(const std::string& name) {
  if (!IsChildName(name)) return nullptr;
  return OpenRealDirectory(ChildPath(impl_->path, name));
}

bool Directory::DeleteChild(const std::string& name) {
  if (!IsChildName(name)) return false;
  return DeleteFile(ChildPath(impl_->path, name));
}

bool Directory::RemoveChild(const std::string& name) {
  if (!IsChildName(name)) return false;
  const std::string child = ChildPath(impl_->path, name);
  DWORD attr = Attributes(child);
  if (attr == INVALID_FILE_ATTRIBUTES ||
      (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
      (attr & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return false;
  return RemoveDirectoryA(child.c_str()) != 0;
}

std::string DirectoryIdentity(const std::string& path) {
  if (path.empty()) return "";
  HANDLE h = OpenForQuery(path);
  if (h == INVALID_HANDLE_VALUE) return "";
  BY_HANDLE_FILE_INFORMATION info;
  bool ok = GetFileInformationByHandle(h, &info) != 0;
  CloseHandle(h);
  if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
    return "";
  char text[40];
  std::snprintf(text, sizeof text, "%08lx:%08lx%08lx",
                (unsigned long)info.dwVolumeSerialNumber,
                (unsigned long)info.nFileIndexHigh,
                (unsigned long)info.nFileIndexLow);
  return text;
}

bool DeleteFile(const std::string& path) {
  DWORD attr = Attributes(path);
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  const bool link = (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool directory = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Windows refuses both; asked first so that every Win32 layer agrees.
  if ((attr & FILE_ATTRIBUTE_READONLY) != 0 && !link) return false;
  if (directory && !link) return false;
  // A junction or directory symbolic link is removed as a directory entry
  // (DeleteFileA refuses it); this is also the way to remove one whose
  // target is gone, which no longer enumerates as a directory.
  if (directory) return RemoveDirectoryA(path.c_str()) != 0;
  return DeleteFileA(path.c_str()) != 0;
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  if (fault::Hit(fault::Kind::kCreate)) {
    SetLastError(ERROR_DISK_FULL);
    return false;
  }
  return CreateDirectoryA(path.c_str(), nullptr) != 0;
}

bool RemoveDirectory(const std::string& path) {
  // On a junction or directory link this removes the link only.
  return !path.empty() && RemoveDirectoryA(path.c_str()) != 0;
}

bool IsReadOnly(const std::string& path) {
  DWORD attr = Attributes(path);
  return attr != INVALID_FILE_ATTRIBUTES &&
         (attr & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
         (attr & FILE_ATTRIBUTE_READONLY) != 0;
}

bool GetCreationTime(const std::string& path, int64_t& seconds) {
  if (path.empty()) return false;
  HANDLE h = OpenForQuery(path);
  if (h == INVALID_HANDLE_VALUE) return false;
  FILETIME created, accessed, written;
  bool ok = GetFileTime(h, &created, &accessed, &written) != 0;
  CloseHandle(h);
  if (!ok) return false;
  // A file system without creation times reports zero: use the last write.
  if (created.dwLowDateTime == 0 && created.dwHighDateTime == 0)
    created = written;
  seconds = FileTimeSeconds(created);
  return true;
}

std::string FormatTime(int64_t seconds) {
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr",
                                      "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"};
  __time64_t t = seconds;
  struct tm local;
  if (_localtime64_s(&local, &t) != 0) return "";
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d",
                kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                local.tm_year + 1900);
  return text;
}

// --- File ----------------------------------------------------------------------

struct File::Impl final : core::ByteSource, core::ByteSink {
  HANDLE handle = INVALID_HANDLE_VALUE;
  bool writing = false;
  bool failed = false;  // the close or the commit failed
  std::string target;   // write modes: the file to replace
  std::string temp;     // write modes: where the content goes first
  std::unique_ptr<core::Reader> reader;
  std::unique_ptr<core::Writer> writer;

  ~Impl() {
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (writing && !temp.empty()) DeleteFileA(temp.c_str());
  }

  long ReadBytes(char* data, size_t size) override {
    if (fault::Hit(fault::Kind::kRead)) {
      SetLastError(ERROR_READ_FAULT);
      return -1;
    }
    DWORD got = 0;
    if (ReadFile(handle, data, DWORD(size), &got, nullptr) == 0) return -1;
    return long(got);
  }

  bool WriteBytes(const char* data, size_t size) override {
    while (size > 0) {
      if (fault::Hit(fault::Kind::kWrite)) {
        SetLastError(ERROR_DISK_FULL);
        return false;
      }
      DWORD put = 0;
      if (WriteFile(handle, data, DWORD(size), &put, nullptr) == 0 || put == 0)
        return false;
      data += put;
      size -= put;
    }
    return true;
  }
};

namespace {

// A readable regular file opened for reading; a device, pipe or console
// (which could block or never end) is closed again and refused.
HANDLE OpenForReading(const std::string& path) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  if (GetFileType(h) != FILE_TYPE_DISK) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

}  // namespace

std::unique_ptr<File> File::Open(const std::string& path,
                                 const std::string& mode) {
  if (path.empty()) return nullptr;
  auto impl = std::make_unique<Impl>();
  DWORD attr = Attributes(path);
  bool isDirectory = attr != INVALID_FILE_ATTRIBUTES &&
                     (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  if (isDirectory) return nullptr;

  if (mode == "r" || mode == "rb") {
    impl->handle = OpenForReading(path);
    if (impl->handle == INVALID_HANDLE_VALUE) return nullptr;
    impl->reader = std::make_unique<core::Reader>(*impl, mode == "r");
    return std::make_unique<File>(std::move(impl));
  }

  if (mode != "w+" && mode != "wb+") return nullptr;
  if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_READONLY))
    return nullptr;
  impl->writing = true;
  impl->target = ReplacedFile(path);
  if (impl->target != path) {
    DWORD targetAttr = Attributes(impl->target);
    if (targetAttr != INVALID_FILE_ATTRIBUTES &&
        (targetAttr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)))
      return nullptr;
  }
  impl->temp = CreateTempBeside(impl->target, impl->handle);
  if (impl->temp.empty()) return nullptr;
  impl->writer = std::make_unique<core::Writer>(*impl, mode == "w+");
  return std::make_unique<File>(std::move(impl));
}

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

File::~File() = default;

int File::ReadChar() {
  if (!impl_ || !impl_->reader || impl_->handle == INVALID_HANDLE_VALUE)
    return -1;
  return impl_->reader->ReadChar();
}

bool File::ReadRest(std::string& text) {
  if (!impl_ || !impl_->reader || impl_->handle == INVALID_HANDLE_VALUE)
    return false;
  return impl_->reader->ReadRest(text);
}

bool File::Write(std::string_view data) {
  if (!impl_ || !impl_->writer || impl_->handle == INVALID_HANDLE_VALUE)
    return false;
  return impl_->writer->Write(data);
}

bool File::Failed() const {
  if (!impl_) return false;
  const Impl& f = *impl_;
  return f.failed || (f.reader && f.reader->failed()) ||
         (f.writer && f.writer->failed());
}

bool File::Close() {
  if (!impl_ || impl_->handle == INVALID_HANDLE_VALUE) return false;
  Impl& f = *impl_;
  bool ok = !f.writing || f.writer->Flush();
  HANDLE handle = f.handle;
  f.handle = INVALID_HANDLE_VALUE;
  if (!CloseCounted(handle)) ok = false;
  if (!f.writing) return ok;
  // Windows refuses to replace a read-only file or a directory; asked here
  // too, for a target that became one while the content was written, so
  // that every Win32 layer agrees.
  DWORD attr = Attributes(f.target);
  if (attr != INVALID_FILE_ATTRIBUTES &&
      (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0)
    ok = false;
  if (ok && fault::Hit(fault::Kind::kRename)) ok = false;
  if (ok)
    ok = MoveFileExA(f.temp.c_str(), f.target.c_str(),
                     MOVEFILE_REPLACE_EXISTING) != 0;
  if (ok) {
    f.temp.clear();  // now the target: nothing left to remove
  } else {
    f.failed = true;
    DeleteFileA(f.temp.c_str());
    f.temp.clear();
  }
  return ok;
}

}  // namespace platform
