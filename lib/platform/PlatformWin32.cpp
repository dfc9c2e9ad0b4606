// The Win32 backend of the platform layer: the primitives of Backend.h over
// Win32 file and directory services.
//
// Windows itself supplies most of the rules the rest of the system relies
// on (case-insensitive names, the read-only attribute, both path
// separators), so paths are handed to Windows as the caller gave them. What
// this file adds: the refusal of devices, pipes and consoles as files, the
// file a write through a link replaces, the refusal to replace a target
// that became read-only or a directory, and open directories that are
// checked on their handle never to be reparse points.
#include "Backend.h"
#include "Core.h"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <algorithm>
#include <cstdio>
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


// A real directory (not a reparse point) opened as a handle, or
// INVALID_HANDLE_VALUE; with followLinks, a reparse point that leads to a
// directory is followed to it instead. The handle is shared without delete
// access: while it is open neither this directory nor any above it can be
// renamed, removed or replaced by a link.
HANDLE OpenRealDirectory(const std::string& path, bool followLinks = false) {
  const DWORD flags =
      FILE_FLAG_BACKUP_SEMANTICS |
      (followLinks ? 0 : DWORD(FILE_FLAG_OPEN_REPARSE_POINT));
  HANDLE h = CreateFileA(path.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE,
                         nullptr, OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return h;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileInformationByHandle(h, &info) == 0 ||
      (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0 ||
      (!followLinks &&
       (info.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0)) {
    CloseHandle(h);
    return INVALID_HANDLE_VALUE;
  }
  return h;
}

// The DirectoryIdentity text of the directory info describes.
std::string IdentityOf(const BY_HANDLE_FILE_INFORMATION& info) {
  char text[40];
  std::snprintf(text, sizeof text, "%08lx:%08lx%08lx",
                (unsigned long)info.dwVolumeSerialNumber,
                (unsigned long)info.nFileIndexHigh,
                (unsigned long)info.nFileIndexLow);
  return text;
}

// One entry name: nothing Windows would read as a path, a pattern or a
// stream.
bool IsChildName(const std::string& name) {
  return name.find_first_of("\\/:*?") == std::string::npos;
}

std::string ChildPath(const std::string& dir, const std::string& name) {
  return dir + (IsSeparator(dir.back()) || dir.back() == ':' ? "" : "\\") +
         name;
}

class Win32File final : public BackendFile {
 public:
  explicit Win32File(HANDLE handle) : handle_(handle) {}
  // Takes over handle, for an object made before the file it stands for.
  void Adopt(HANDLE handle) { handle_ = handle; }
  ~Win32File() override {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
  }

  long Read(char* data, size_t size) override {
    DWORD got = 0;
    if (::ReadFile(handle_, data, DWORD(size), &got, nullptr) == 0) return -1;
    return long(got);
  }

  bool Write(const char* data, size_t size) override {
    while (size > 0) {
      DWORD put = 0;
      if (WriteFile(handle_, data, DWORD(size), &put, nullptr) == 0 || put == 0)
        return false;
      data += put;
      size -= put;
    }
    return true;
  }

  bool Close() override {
    HANDLE h = handle_;
    handle_ = INVALID_HANDLE_VALUE;
    return h != INVALID_HANDLE_VALUE && CloseHandle(h) != 0;
  }

 private:
  HANDLE handle_;
};

bool ListAt(const std::string& path, std::vector<Entry>& entries);
bool IsEnumerableDirectory(const std::string& path);
// The file at path opened for reading (flags as CreateFileA takes them);
// null unless it is a file on a disk (a device, pipe or console could block
// or never end) and, with plainOnly, neither a directory nor a reparse
// point.
std::unique_ptr<BackendFile> OpenDiskFile(const std::string& path, DWORD flags,
                                          bool plainOnly) {
  HANDLE h = CreateFileA(path.c_str(), GENERIC_READ,
                         FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                         OPEN_EXISTING, flags, nullptr);
  if (h == INVALID_HANDLE_VALUE) return nullptr;
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK ||
      (plainOnly && (GetFileInformationByHandle(h, &info) == 0 ||
                     (info.dwFileAttributes & (FILE_ATTRIBUTE_REPARSE_POINT |
                                               FILE_ATTRIBUTE_DIRECTORY)) != 0))) {
    CloseHandle(h);
    return nullptr;
  }
  return std::make_unique<Win32File>(h);
}

// A new temporary file beside target, open for writing, its name in temp;
// null if none could be made. The object comes first: once the file exists
// nothing may allocate before its name is known to the caller, since a
// failed allocation ends the run on the spot and the file would stay
// behind.
std::unique_ptr<BackendFile> OpenTempBeside(const std::string& target,
                                            std::string& temp) {
  auto file = std::make_unique<Win32File>(INVALID_HANDLE_VALUE);
  HANDLE h = INVALID_HANDLE_VALUE;
  temp = CreateTempBeside(target, h);
  if (temp.empty()) return nullptr;
  file->Adopt(h);
  return file;
}

// Renames temp over target.
bool MoveOver(const std::string& temp, const std::string& target) {
  return MoveFileExA(temp.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING) !=
         0;
}

bool DeleteEntry(const char* path);
bool Unreplaceable(const std::string& path);
bool CreationTimeOf(HANDLE h, int64_t& seconds);

// A child of an open directory that a write may not replace: a directory
// (a junction too) or a read-only file. A reparse point that is no
// directory is replaced itself, whatever it names.
bool UnreplaceableChild(DWORD attr) {
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  if ((attr & FILE_ATTRIBUTE_DIRECTORY) != 0) return true;
  return (attr & FILE_ATTRIBUTE_READONLY) != 0 &&
         (attr & FILE_ATTRIBUTE_REPARSE_POINT) == 0;
}

// Windows has no operations relative to a directory handle, so a directory
// works by path and name; the handle it holds (see OpenRealDirectory) keeps
// that path meaning the directory that was checked.
class Win32Directory final : public BackendDirectory {
 public:
  Win32Directory(std::string path, HANDLE handle)
      : path_(std::move(path)), handle_(handle) {}
  ~Win32Directory() override { CloseHandle(handle_); }

  bool List(std::vector<Entry>& entries) override {
    return ListAt(path_, entries);
  }

  bool ListWithIdentity(std::vector<Entry>& entries,
                        std::string& identity) override {
    identity.clear();
    BY_HANDLE_FILE_INFORMATION info;
    if (GetFileInformationByHandle(handle_, &info) == 0 ||
        !ListAt(path_, entries))
      return false;
    identity = IdentityOf(info);
    return true;
  }

  std::unique_ptr<BackendDirectory> OpenChild(const std::string& name) override {
    if (!IsChildName(name)) return nullptr;
    std::string child = ChildPath(path_, name);
    HANDLE h = OpenRealDirectory(child);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Directory>(std::move(child), h);
  }

  bool DeleteChild(const std::string& name) override {
    if (!IsChildName(name)) return false;
    // The child's path is built on the stack where it fits, so that the
    // deletion allocates nothing: a run that ends for lack of memory still
    // deletes its temporary file in the set this way.
    char child[2 * MAX_PATH];
    const bool joined = IsSeparator(path_.back()) || path_.back() == ':';
    const size_t size = path_.size() + (joined ? 0 : 1) + name.size();
    if (size >= sizeof child)
      return DeleteEntry(ChildPath(path_, name).c_str());
    char* end = std::copy(path_.begin(), path_.end(), child);
    if (!joined) *end++ = '\\';
    end = std::copy(name.begin(), name.end(), end);
    *end = '\0';
    return DeleteEntry(child);
  }

  bool RemoveChild(const std::string& name) override {
    if (!IsChildName(name)) return false;
    const std::string child = ChildPath(path_, name);
    DWORD attr = Attributes(child);
    if (attr == INVALID_FILE_ATTRIBUTES ||
        (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0 ||
        (attr & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return false;
    return RemoveDirectoryA(child.c_str()) != 0;
  }

  // The files of the directory: Windows finds the child ignoring case
  // itself; a child that is a reparse point is never followed.
  bool ResolvesNames() const override { return true; }

  bool Exists(const std::string& name) override {
    return IsChildName(name) &&
           Attributes(ChildPath(path_, name)) != INVALID_FILE_ATTRIBUTES;
  }

  std::string FindNoCase(const std::string& name) override {
    Entry entry;
    return FindChild(name, entry) ? entry.name : std::string();
  }

  bool FindChild(const std::string& name, Entry& entry) override {
    if (!IsChildName(name)) return false;
    const std::string child = ChildPath(path_, name);
    WIN32_FIND_DATAA fd;
    HANDLE h = FindFirstFileA(child.c_str(), &fd);
    if (h == INVALID_HANDLE_VALUE) return false;
    FindClose(h);
    entry.name = fd.cFileName;
    entry.link = (fd.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
    entry.type = EntryType::kFile;
    if (fd.dwFileAttributes & FILE_ATTRIBUTE_DEVICE)
      entry.type = EntryType::kSpecial;
    else if ((fd.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
             (!entry.link || IsEnumerableDirectory(child)))
      entry.type = EntryType::kDirectory;
    return true;
  }

  bool GetCreationTime(const std::string& name, int64_t& seconds) override {
    if (!IsChildName(name)) return false;
    HANDLE h = CreateFileA(
        ChildPath(path_, name).c_str(), 0,
        FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
        OPEN_EXISTING,
        FILE_FLAG_BACKUP_SEMANTICS | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = CreationTimeOf(h, seconds);
    CloseHandle(h);
    return ok;
  }

  std::unique_ptr<BackendFile> OpenRead(const std::string& name) override {
    if (!IsChildName(name)) return nullptr;
    // The reparse point itself, if the child is one: it is refused.
    return OpenDiskFile(ChildPath(path_, name), FILE_FLAG_OPEN_REPARSE_POINT,
                        true);
  }

  std::unique_ptr<BackendFile> CreateReplacement(const std::string& name,
                                                 std::string& target,
                                                 std::string& temp) override {
    if (!IsChildName(name)) return nullptr;
    const std::string child = ChildPath(path_, name);
    if (UnreplaceableChild(Attributes(child))) return nullptr;
    target = ExistingSpelling(child);
    return OpenTempBeside(target, temp);
  }

  bool Replace(const std::string& temp, const std::string& target) override {
    return !UnreplaceableChild(Attributes(target)) && MoveOver(temp, target);
  }

  void RemoveTemp(const std::string& temp) override {
    DeleteFileA(temp.c_str());
  }

 private:
  std::string path_;
  HANDLE handle_;
};

bool IsEnumerableDirectory(const std::string& path) {
  WIN32_FIND_DATAA fd;
  HANDLE h = FindFirstFileA(AllEntriesPattern(path).c_str(), &fd);
  if (h != INVALID_HANDLE_VALUE) {
    FindClose(h);
    return true;
  }
  return IsEmptyRoot(path);
}

bool ListAt(const std::string& path, std::vector<Entry>& entries) {
  entries.clear();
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
        !IsEnumerableDirectory(ChildPath(path, e.name)))
      e.type = EntryType::kFile;
  }
  return complete && closed;
}

// Allocates nothing: a run that ends for lack of memory still deletes its
// temporary files through here.
bool DeleteEntry(const char* path) {
  DWORD attr = path[0] == '\0' ? INVALID_FILE_ATTRIBUTES
                                : GetFileAttributesA(path);
  if (attr == INVALID_FILE_ATTRIBUTES) return false;
  const bool link = (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  const bool directory = (attr & FILE_ATTRIBUTE_DIRECTORY) != 0;
  // Windows refuses both; asked first so that every Win32 layer agrees.
  if ((attr & FILE_ATTRIBUTE_READONLY) != 0 && !link) return false;
  if (directory && !link) return false;
  // A junction or directory symbolic link is removed as a directory entry
  // (DeleteFileA refuses it); this is also the way to remove one whose
  // target is gone, which no longer enumerates as a directory.
  if (directory) return RemoveDirectoryA(path) != 0;
  return DeleteFileA(path) != 0;
}

bool CreationTimeOf(HANDLE h, int64_t& seconds) {
  FILETIME created, accessed, written;
  if (GetFileTime(h, &created, &accessed, &written) == 0) return false;
  // A file system without creation times reports zero: use the last write.
  if (created.dwLowDateTime == 0 && created.dwHighDateTime == 0)
    created = written;
  seconds = FileTimeSeconds(created);
  return true;
}

// A target that Windows refuses to replace, asked here too (also for a
// target that became one while the content was written) so that every
// Win32 layer agrees.
bool Unreplaceable(const std::string& path) {
  DWORD attr = Attributes(path);
  return attr != INVALID_FILE_ATTRIBUTES &&
         (attr & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_DIRECTORY)) != 0;
}

// A run lock: LockFileEx on the first byte of a lock file of the user's
// temporary directory; the lock ends when the handle is closed, at the
// latest when the process ends.
class Win32Lock final : public BackendLock {
 public:
  explicit Win32Lock(HANDLE h) : h_(h) {}
  ~Win32Lock() override { CloseHandle(h_); }

  RunLock::Status TryTake() override {
    if (taken_) return RunLock::Status::kTaken;
    OVERLAPPED at = {};
    if (LockFileEx(h_, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0,
                   1, 0, &at)) {
      taken_ = true;
      return RunLock::Status::kTaken;
    }
    return GetLastError() == ERROR_LOCK_VIOLATION ? RunLock::Status::kBusy
                                                  : RunLock::Status::kFailed;
  }

 private:
  HANDLE h_;
  bool taken_ = false;  // a second lock of the same byte would fail
};

// The user's lock directory: GetTempPath (the user's own temporary
// directory) and "VarrowLocks", made when missing; "" if it cannot be made
// or is a reparse point.
std::string LockDirectory() {
  char buffer[kPathBuffer];
  const DWORD n = GetTempPathA(kPathBuffer, buffer);
  if (n == 0 || n >= kPathBuffer) return "";
  std::string dir(buffer, n);
  if (!IsSeparator(dir.back())) dir += '\\';
  dir += "VarrowLocks";
  if (!CreateDirectoryA(dir.c_str(), nullptr) &&
      GetLastError() != ERROR_ALREADY_EXISTS)
    return "";
  const DWORD attributes = GetFileAttributesA(dir.c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES ||
      !(attributes & FILE_ATTRIBUTE_DIRECTORY) ||
      (attributes & FILE_ATTRIBUTE_REPARSE_POINT))
    return "";
  return dir;
}

class Win32Backend final : public Backend {
 public:
  bool ResolvesNames() const override { return true; }

  std::string FullPath(const std::string& path) override {
    char buffer[kPathBuffer];
    LPSTR filePart = nullptr;
    DWORD n = GetFullPathNameA(path.c_str(), kPathBuffer, buffer, &filePart);
    // n is the length without the terminator when it fit, else the size
    // needed; either way 260 characters or more is a failure.
    if (n == 0 || n >= kPathBuffer) return "";
    return std::string(buffer, n);
  }

  std::string CurrentDirectory() override {
    DWORD n = GetCurrentDirectoryA(0, nullptr);
    if (n == 0) return "";
    std::string dir(n, '\0');
    DWORD got = GetCurrentDirectoryA(n, dir.data());
    if (got == 0 || got >= n) return "";
    dir.resize(got);
    return dir;
  }

  bool ChangeDirectory(const std::string& path) override {
    return SetCurrentDirectoryA(path.c_str()) != 0;
  }

  bool IsDirectory(const std::string& path) override {
    return IsEnumerableDirectory(path);
  }

  bool IsLink(const std::string& path) override {
    DWORD attr = Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES &&
           (attr & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
  }

  bool EntryExists(const std::string& path) override {
    return Attributes(path) != INVALID_FILE_ATTRIBUTES;
  }

  bool IsReadOnly(const std::string& path) override {
    DWORD attr = Attributes(path);
    return attr != INVALID_FILE_ATTRIBUTES &&
           (attr & FILE_ATTRIBUTE_DIRECTORY) == 0 &&
           (attr & FILE_ATTRIBUTE_READONLY) != 0;
  }

  std::string DirectoryIdentity(const std::string& path) override {
    HANDLE h = OpenForQuery(path);
    if (h == INVALID_HANDLE_VALUE) return "";
    BY_HANDLE_FILE_INFORMATION info;
    bool ok = GetFileInformationByHandle(h, &info) != 0;
    CloseHandle(h);
    if (!ok || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)
      return "";
    return IdentityOf(info);
  }

  bool GetCreationTime(const std::string& path, int64_t& seconds) override {
    HANDLE h = OpenForQuery(path);
    if (h == INVALID_HANDLE_VALUE) return false;
    const bool ok = CreationTimeOf(h, seconds);
    CloseHandle(h);
    return ok;
  }

  bool List(const std::string& path, std::vector<Entry>& entries) override {
    return ListAt(path, entries);
  }

  bool LocalTime(int64_t seconds, struct tm& local) override {
    __time64_t t = seconds;
    return _localtime64_s(&local, &t) == 0;
  }

  bool DeleteFile(const std::string& path) override {
    return DeleteEntry(path.c_str());
  }

  bool CreateDirectory(const std::string& path) override {
    return CreateDirectoryA(path.c_str(), nullptr) != 0;
  }

  bool RemoveDirectory(const std::string& path) override {
    // On a junction or directory link this removes the link only.
    return RemoveDirectoryA(path.c_str()) != 0;
  }

  std::unique_ptr<BackendFile> OpenRead(const std::string& path) override {
    bool absent = false;
    return OpenReadOrAbsent(path, absent);
  }

  std::unique_ptr<BackendFile> OpenReadOrAbsent(const std::string& path,
                                                bool& absent) override {
    DWORD attr = Attributes(path);
    // The attributes of a link are its own: one is there whatever it names.
    if (attr == INVALID_FILE_ATTRIBUTES) {
      const DWORD error = GetLastError();
      absent = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND;
      if (absent) return nullptr;
    } else {
      absent = false;
    }
    if (attr != INVALID_FILE_ATTRIBUTES && (attr & FILE_ATTRIBUTE_DIRECTORY))
      return nullptr;
    return OpenDiskFile(path, FILE_ATTRIBUTE_NORMAL, false);
  }

  std::unique_ptr<BackendFile> CreateReplacement(const std::string& path,
                                                 std::string& target,
                                                 std::string& temp) override {
    DWORD attr = Attributes(path);
    if (attr != INVALID_FILE_ATTRIBUTES &&
        (attr & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_READONLY)) != 0)
      return nullptr;
    target = ReplacedFile(path);
    if (target != path && Unreplaceable(target)) return nullptr;
    return OpenTempBeside(target, temp);
  }

  bool Replace(const std::string& temp, const std::string& target) override {
    return !Unreplaceable(target) && MoveOver(temp, target);
  }

  void RemoveTemp(const std::string& temp) override {
    DeleteFileA(temp.c_str());
  }

  std::unique_ptr<BackendLock> OpenLock(const std::string& name) override {
    const std::string dir = LockDirectory();
    if (dir.empty()) return nullptr;
    // Not inheritable (no security attributes), so a program started by
    // the run never keeps the lock; the lock file itself, not a link there.
    const std::string path = dir + "\\" + name;
    HANDLE h = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE,
                           FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                           nullptr, OPEN_ALWAYS,
                           FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT,
                           nullptr);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    BY_HANDLE_FILE_INFORMATION info;
    if (!GetFileInformationByHandle(h, &info) ||
        (info.dwFileAttributes &
         (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT))) {
      CloseHandle(h);
      return nullptr;
    }
    return std::make_unique<Win32Lock>(h);
  }

  void Pause(long milliseconds) override { Sleep(DWORD(milliseconds)); }

  std::unique_ptr<BackendDirectory> OpenDirectory(
      const std::string& path) override {
    HANDLE h = OpenRealDirectory(path);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Directory>(path, h);
  }

  std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
      const std::string& path) override {
    HANDLE h = OpenRealDirectory(path, true);
    if (h == INVALID_HANDLE_VALUE) return nullptr;
    return std::make_unique<Win32Directory>(path, h);
  }
};

}  // namespace

Backend& SystemBackend() {
  // Never destroyed: a path may still be used while other statics are.
  static Backend& backend = *new Win32Backend;
  return backend;
}

}  // namespace platform
