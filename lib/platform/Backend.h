// What a backend of the platform layer provides: a small set of OS
// primitives. Everything else in Platform.h (the Windows name rules on a
// case-sensitive system, the enumeration order and the Windows-names view,
// text conversion, buffering, the safe replacement commit, the time format,
// fault injection) is written once, in the shared core (Platform.cpp), over
// these primitives.
//
// Paths. A backend declares whether it resolves Windows names itself:
// - ResolvesNames() true (Win32, an in-memory tree with the Windows rules):
//   every path arrives exactly as the caller of Platform.h gave it, in
//   Windows form ("\\" or "/" separators, any letter case).
// - ResolvesNames() false (POSIX): every path arrives in native form, "\\"
//   turned into "/", and the core has already applied the case rule: an
//   operation is first tried with the exact name, and only when it fails is
//   each component that does not exist looked up ignoring case (with
//   Exists and FindNoCase below) and the operation tried again; an
//   operation that creates an entry resolves first, so that it uses an
//   existing entry that matches ignoring case.
// Names given to directory-handle operations are single entry names, used
// exactly; the core applies the Windows name rule to them as it does to
// paths (see BackendDirectory::ResolvesNames).
//
// Errors. A primitive reports failure by its result only; the core counts
// and injects faults around the calls that read, write, close, rename and
// create, so a backend needs no fault code of its own.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "Platform.h"

namespace platform {

// An open file of a backend.
class BackendFile {
 public:
  virtual ~BackendFile() = default;
  // Up to size bytes into data: the number read, 0 at the end, -1 on error.
  virtual long Read(char* data, size_t size) = 0;
  // All of data; false on error.
  virtual bool Write(const char* data, size_t size) = 0;
  // Closes the file (the destructor closes it too, if this was not called).
  virtual bool Close() = 0;
  // For a file opened for reading: its size when it was opened, or 0 when
  // not known. Only a hint for the buffer of a whole-file read.
  virtual size_t SizeHint() const { return 0; }
};

// Where files are read and replaced: the backend for paths, an open
// directory for the names of its children. The buffered streams and the safe
// replacement commit of File (File.cpp) work over either. Names are those of
// the place: paths for the backend, single entry names for a directory.
class BackendFiles {
 public:
  virtual ~BackendFiles() = default;
  // A regular file opened for reading; null for anything else (a directory,
  // FIFO, device or socket is refused without being opened in a way that
  // could block).
  virtual std::unique_ptr<BackendFile> OpenRead(const std::string& name) = 0;
  // Begins the replacement of name: decides the file to replace (target),
  // refuses a target that is a directory, special file or read-only, and
  // creates a new temporary file beside it (temp), returned open for
  // writing. Null on failure, with nothing left behind.
  virtual std::unique_ptr<BackendFile> CreateReplacement(
      const std::string& name, std::string& target, std::string& temp) = 0;
  // CreateReplacement for a name the caller knows to be free (see
  // ExpectNewName): the place may skip looking at the target, whose commit
  // must then still never replace a directory or special file that took
  // its place. By default, CreateReplacement.
  virtual std::unique_ptr<BackendFile> CreateNew(const std::string& name,
                                                 std::string& target,
                                                 std::string& temp) {
    return CreateReplacement(name, target, temp);
  }
  // Renames temp over target; fails, leaving target as it is, if target
  // has become a directory, a special file or read-only.
  virtual bool Replace(const std::string& temp, const std::string& target) = 0;
  // The commit of a "wb+s" write: as Replace, but a place that can swap
  // the names of temp and an existing target in one step may do so and
  // then delete the old file under temp's name. By default, Replace.
  virtual bool Swap(const std::string& temp, const std::string& target) {
    return Replace(temp, target);
  }
  // Deletes a temporary file of CreateReplacement.
  virtual void RemoveTemp(const std::string& temp) = 0;
};

// An open directory of a backend, entered only if it was a real directory
// (not a link) when opened; see Directory in Platform.h. Its children are
// reached from what was opened, never through its path parsed again, and a
// child that is a link is never followed by the file operations: a read of
// one fails, a replacement replaces the link itself.
class BackendDirectory : public BackendFiles {
 public:
  // Every entry but "." and "..", typed, in any order.
  virtual bool List(std::vector<Entry>& entries) = 0;
  // List, and the DirectoryIdentity of this directory, taken from the open
  // directory itself (as Backend::ListWithIdentity does for a path). By
  // default, List and an identity of "".
  virtual bool ListWithIdentity(std::vector<Entry>& entries,
                                std::string& identity) {
    identity.clear();
    return List(entries);
  }
  // Null if name is (or has become) a link, is not a directory, or fails.
  virtual std::unique_ptr<BackendDirectory> OpenChild(const std::string& name) = 0;
  // A file, link or special entry; fails for a directory or a read-only file.
  virtual bool DeleteChild(const std::string& name) = 0;
  // An empty directory, never a link.
  virtual bool RemoveChild(const std::string& name) = 0;

  // The child name, typed as List types it; false if there is none.
  virtual bool FindChild(const std::string& name, Entry& entry) = 0;
  // The creation time of the child name itself (a link's own), as
  // Backend::GetCreationTime.
  virtual bool GetCreationTime(const std::string& name, int64_t& seconds) = 0;

  // Whether the directory applies the Windows name rule to child names
  // itself (Win32). When false, the core applies it, with the two queries
  // below: true if a child is called exactly name; the first child in
  // enumeration order whose name equals name ignoring ASCII case, "" if
  // none.
  virtual bool ResolvesNames() const { return false; }
  virtual bool Exists(const std::string& name) = 0;
  virtual std::string FindNoCase(const std::string& name) = 0;
};

// An open lock file of a backend (see RunLock in Platform.h); destroying it
// ends its lock.
class BackendLock {
 public:
  virtual ~BackendLock() = default;
  // One attempt to take the lock, never waiting: kTaken (also when this
  // object already holds it), kBusy (another holds it) or kFailed.
  virtual RunLock::Status TryTake() = 0;
  // For a run that ends through exit(): a backend that deletes its lock
  // files deletes this one now, while the lock is still held, which then
  // ends with the process. By default nothing is done.
  virtual void DeleteAtExit() {}
};

class Backend : public BackendFiles {
 public:
  // --- Paths.
  virtual bool ResolvesNames() const = 0;
  // As GetFullPath and GetCurrentDirectory in Platform.h (Windows form in
  // and out, whatever ResolvesNames says).
  virtual std::string FullPath(const std::string& path) = 0;
  virtual std::string CurrentDirectory() = 0;
  virtual bool ChangeDirectory(const std::string& path) = 0;
  // Only used when ResolvesNames() is false: true if anything is at path
  // (a dangling link too); the first entry of directory dir (native, "" for
  // the current one) in enumeration order whose name equals name ignoring
  // ASCII case, "" if none.
  virtual bool Exists(const std::string& path);
  virtual std::string FindNoCase(const std::string& dir, const std::string& name);
  // What dir (native, ending with "/") shows of the entry name in it:
  // exact, anything is at dir + name (Exists); else listed, dir itself is
  // there (Exists), and match, FindNoCase(dir, name). A backend that lists
  // dir once for all three overrides it; by default Exists and FindNoCase,
  // asked in that order (listed is true when exact is).
  struct NameMatch {
    bool exact = false;
    bool listed = false;
    std::string match;
  };
  virtual NameMatch MatchName(const std::string& dir, const std::string& name);

  // --- Queries, as the functions of the same names in Platform.h.
  virtual bool IsDirectory(const std::string& path) = 0;
  virtual bool IsLink(const std::string& path) = 0;
  virtual bool EntryExists(const std::string& path) = 0;
  virtual bool IsReadOnly(const std::string& path) = 0;
  // As IsReadableFileAsWritten; the default opens the file for reading and
  // closes it again.
  virtual bool IsReadableFile(const std::string& path);
  virtual std::string DirectoryIdentity(const std::string& path) = 0;
  virtual bool GetCreationTime(const std::string& path, int64_t& seconds) = 0;
  // Every entry of directory path but "." and "..", typed, in any order.
  virtual bool List(const std::string& path, std::vector<Entry>& entries) = 0;
  // List, and the DirectoryIdentity of the directory listed ("" when the
  // listing fails). A backend that can take the identity from the open of
  // the listing itself saves the separate query the default makes.
  virtual bool ListWithIdentity(const std::string& path,
                                std::vector<Entry>& entries,
                                std::string& identity);
  // The broken-down local time of seconds since 1970 UTC.
  virtual bool LocalTime(int64_t seconds, struct tm& local) = 0;

  // --- Changes, as the functions of the same names in Platform.h.
  virtual bool DeleteFile(const std::string& path) = 0;
  virtual bool CreateDirectory(const std::string& path) = 0;
  virtual bool RemoveDirectory(const std::string& path) = 0;

  // --- Files: the primitives of BackendFiles (above), over paths.
  // Through a link, the file replaced is the one the link names.
  // OpenRead, telling on failure whether the failed open itself showed
  // that nothing is at path: no entry at all, or a link that names
  // nothing. absent false tells nothing more. By default OpenRead alone,
  // absent always false.
  virtual std::unique_ptr<BackendFile> OpenReadOrAbsent(const std::string& path,
                                                        bool& absent) {
    absent = false;
    return OpenRead(path);
  }

  // --- The anchor (see platform::Anchor): directory, in native form, is
  // the directory most paths to come lie below; "" ends the anchor. A
  // backend may keep it open and reach the paths below it from there. By
  // default nothing is kept.
  virtual void SetAnchor(const std::string& directory) { (void)directory; }

  // --- Run locks.
  // Opens the lock file name (a plain file name, no directory) in the
  // user's lock directory, creating both when missing, without taking its
  // lock; null on failure. The directory must be the user's own and writable
  // by nobody else, and a link in either place is refused. By default (a
  // backend with no other process to keep apart) a lock that is always
  // taken.
  virtual std::unique_ptr<BackendLock> OpenLock(const std::string& name);
  // Waits about milliseconds without using the processor; by default not at
  // all.
  virtual void Pause(long milliseconds) { (void)milliseconds; }

  // --- Directory handles.
  // Null unless path is a directory that is not itself a link.
  virtual std::unique_ptr<BackendDirectory> OpenDirectory(const std::string& path) = 0;
  // As OpenDirectory, but a link to a directory is followed to it. By
  // default, OpenDirectory.
  virtual std::unique_ptr<BackendDirectory> OpenDirectoryFollowing(
      const std::string& path) {
    return OpenDirectory(path);
  }
};

// The backend the programs use: the OS of the build.
Backend& SystemBackend();

// The backend every call of Platform.h goes to: the system one unless a
// test installed another. Installing null restores the system backend. The
// caller keeps the backend alive while it is installed.
Backend& CurrentBackend();
void InstallBackend(Backend* backend);

}  // namespace platform
