// The platform layer: the only code that talks to the operating system.
//
// Everything above it works with Windows-form paths ("\\" separates
// components) and behaves the same on every backend. Nothing above this
// layer may ask which backend runs.
//
// Its shape: one shared core (lib/platform/Platform.cpp with Core.*,
// Fault.cpp) implements every operation below, written once: the Windows
// name rule on case-sensitive systems, the NTFS-like enumeration order and
// the Windows-names view of listings, text conversion and buffering, the
// safe replacement commit, the time text, fault injection. Beneath it, a
// backend supplies a small set of OS primitives (lib/platform/Backend.h says
// which): lib/platform/PlatformPosix.cpp with Posix*.cpp, and
// lib/platform/PlatformWin32.cpp. The backend is chosen at run time: the
// programs use the one of their OS; a test may install another.
//
// On POSIX the layer turns "\\" into "/", resolves each path component
// ignoring ASCII case when the exact name does not exist, enumerates
// directories in a fixed NTFS-like order, emulates Windows text streams and
// treats a file without its owner write bit as read-only.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace platform {

// The absolute form of path resolved against the current directory, in
// Windows form; "" when path is empty or the result needs 260 characters or
// more. Symbolic links are not resolved.
std::string GetFullPath(const std::string& path);

// The current directory in Windows form; "" if it cannot be read.
std::string GetCurrentDirectory();
bool SetCurrentDirectory(const std::string& path);

// True if path can be opened for enumeration as a directory (a directory,
// or a link to one).
bool IsDirectory(const std::string& path);

// The names of every entry of directory path except "." and "..", in the
// platform's enumeration order. False if path cannot be enumerated.
bool ListDirectory(const std::string& path, std::vector<std::string>& names);

// True if path itself is a symbolic link, junction or other reparse point.
bool IsLink(const std::string& path);

// True if anything at all exists at path (a file, directory, link, dangling
// link or special file), readable or not. Lets a caller tell "missing" from
// "there but unreadable".
bool EntryExists(const std::string& path);

// True if path, spelled exactly as given, is a regular file that File::Open
// with "r" would open, found without opening it where the OS allows (never
// opening a FIFO or device). False tells nothing more: the file may be
// missing, something else, unreadable, or there under another letter case;
// a caller that must know opens it. A backend that resolves names itself
// resolves them here as always.
bool IsReadableFileAsWritten(std::string_view path);

// What a listing says an entry is. A link to a directory counts as a
// directory (a walk may enter it, a removal must not); a link whose target
// is missing counts as a file. Special covers FIFOs, devices and sockets,
// which are never opened.
enum class EntryType { kFile, kDirectory, kSpecial };

struct Entry {
  std::string name;
  EntryType type = EntryType::kFile;
  bool link = false;  // the entry itself is a symbolic link or reparse point
};

// True if name is a name Windows can hold: no control character and none
// of \ / : * ? " < > |.
bool IsWindowsName(std::string_view name);

// The entries of directory path except "." and "..", with their types, in
// the platform's enumeration order, leaving out every entry whose name is
// not a Windows name: the programs see a tree as Windows would. False if
// path cannot be enumerated.
bool ListEntries(const std::string& path, std::vector<Entry>& entries);
// ListEntries, and the DirectoryIdentity of the directory listed, taken from
// the listing's own open where the OS allows, so that a walk's loop guard
// costs no query of its own; identity is "" when the listing fails.
bool ListEntries(const std::string& path, std::vector<Entry>& entries,
                 std::string& identity);
// The same listing with every entry, for code that must remove them all.
bool ListEntriesRaw(const std::string& path, std::vector<Entry>& entries);

class File;

// An open directory, for work that must stay inside a directory that was
// checked (removing a tree, filling a directory it made): children are
// reached by name relative to the open directory, never by a path parsed
// again, so that a path swapped meanwhile for a link or another directory
// cannot redirect them, and a directory is only entered after checking, on
// what was actually opened, that it is a real directory and not a link. On
// POSIX the directory is held by its descriptor; on Windows it is held open
// without delete sharing, so that its path cannot be renamed or replaced
// while it is open. A name given to a child operation is one entry name:
// "..,x", "a,b" or (POSIX) a name holding a backslash name that entry
// itself. A name holding "/" (on Win32 also one of \ : * ?), an empty
// name, "." and ".." name no child and fail.
class Directory {
 public:
  struct Impl;

  // Null unless path (resolved as every other path) is a directory that is
  // not itself a link.
  static std::unique_ptr<Directory> Open(const std::string& path);
  // A directory that is not open: every operation fails, as on a directory
  // that is not there. Stands for one that could not be opened, for a
  // caller that goes on without it.
  static std::unique_ptr<Directory> Closed();
  // As Open, but a link to a directory is followed to the directory it
  // names: for a walk that enters such links and works in what it lists.
  static std::unique_ptr<Directory> OpenFollowingLinks(const std::string& path);
  explicit Directory(std::unique_ptr<Impl> impl);
  ~Directory();
  Directory(const Directory&) = delete;
  Directory& operator=(const Directory&) = delete;

  // Every entry, as ListEntriesRaw.
  bool List(std::vector<Entry>& entries);
  // The entries as ListEntries gives them (Windows names only) and the
  // DirectoryIdentity of this directory, both from the open directory.
  bool ListNames(std::vector<Entry>& entries, std::string& identity);
  // The child directory name; null if it is (or has become) a link, is not
  // a directory or cannot be opened.
  std::unique_ptr<Directory> OpenChild(const std::string& name);
  // Deletes the child file, link (never what it names) or special file
  // name; fails for a directory and for a read-only file.
  bool DeleteChild(const std::string& name);
  // Removes the empty child directory name (never a link). Close a child
  // opened with OpenChild first: Windows keeps an open directory.
  bool RemoveChild(const std::string& name);

  // --- The directory's files. The operations above take a name exactly as
  // a raw listing returned it; these apply the Windows name rule, as every
  // path operation does: the child called exactly name, else the first
  // child that matches it ignoring ASCII case, else (for a write) a new
  // child called name. A child that is a link is never followed: it reads
  // as a file that does not open, and a write replaces the link itself.

  // File::Open of the child, with the same modes. A write's temporary file
  // is made in this directory and renamed over the child inside it. Close
  // or destroy the File before the Directory.
  std::unique_ptr<File> OpenFile(const std::string& name,
                                 const std::string& mode);
  // OpenFile for a write of a name that the caller knows matches no child
  // in any letter case (as with ExpectNewName): nothing is looked up first.
  std::unique_ptr<File> CreateNewFile(const std::string& name,
                                      const std::string& mode);
  // The child as List would give it, with its name as stored; false if no
  // child matches name.
  bool FindChild(const std::string& name, Entry& entry);
  // DeleteChild of the child that matches name.
  bool DeleteFile(const std::string& name);
  // GetCreationTime of the child that matches name (of a link itself).
  bool GetCreationTime(const std::string& name, int64_t& seconds);

 private:
  std::unique_ptr<Impl> impl_;
};

// A text that is equal for two paths exactly when they name the same
// directory (after following links); "" if path is not a directory. Lets a
// tree walk notice that a link leads back to a directory it is inside.
std::string DirectoryIdentity(const std::string& path);

// Deletes a file, or a link itself (never what it points to). Fails for a
// directory and for a read-only file.
bool DeleteFile(const std::string& path);

// Creates one directory level; fails if the parent is missing.
bool CreateDirectory(const std::string& path);

// Removes an empty directory, or a link to a directory (the link only, never
// entering it).
bool RemoveDirectory(const std::string& path);

// True if path is an existing file that counts as read-only.
bool IsReadOnly(const std::string& path);

// The creation time of path (birth time, else modification time) in whole
// seconds; false if it cannot be read.
bool GetCreationTime(const std::string& path, int64_t& seconds);

// The 24-character local time text of a time from GetCreationTime, as in
// "Mon Mar  3 14:05:09 2003".
std::string FormatTime(int64_t seconds);

// Turns the bytes of a byte read ("rb") of a file into the text that a text
// read ("r") of the same bytes gives, in place: the conversion of File's
// text mode, for a caller that needs both forms and reads the file once.
void TextFromBytes(std::string& bytes);

// While it lives, tells the platform that most paths to come lie below the
// directory path (the tree a run works in). A backend may hold that
// directory open and reach the paths below it from there, which spares the
// system the walk of their leading part each time. Every answer and effect
// stays that of the full path as long as the directory itself is not moved
// or replaced while the anchor lives. One anchor at a time: a new one takes
// the place of the old, and when it goes no anchor is left.
class Backend;
class Anchor {
 public:
  explicit Anchor(const std::string& path);
  ~Anchor();
  Anchor(const Anchor&) = delete;
  Anchor& operator=(const Anchor&) = delete;

 private:
  Backend* backend_;
};

// Says that a listing of path's directory, just made by the caller, holds
// no entry whose name matches path's last name in any letter case. The
// next File::Open of exactly path for writing then takes that name as
// written instead of looking for a matching entry again (the directories
// before it are resolved as always). Every write open forgets it.
void ExpectNewName(const std::string& path);

// A file of the caller's own that must not outlive the run: while an
// ExitCleanup for path lives, a run that ends through exit() (a fatal report
// ends it at once, wherever the program stands) deletes path on its way out.
// The deletion of the path as given needs no memory, so it happens also
// when the run ends because memory ran out; only a path that must first be
// matched to the disk's letter case needs some.
class ExitCleanup {
 public:
  explicit ExitCleanup(const std::string& path);
  // The same for the file name of the open directory dir (deleted by
  // Directory::DeleteFile), which must outlive the ExitCleanup.
  ExitCleanup(Directory& dir, const std::string& name);
  ~ExitCleanup();
  ExitCleanup(const ExitCleanup&) = delete;
  ExitCleanup& operator=(const ExitCleanup&) = delete;

  // Deletes the file; the way out calls it.
  void DeleteNow() const;

 private:
  Directory* dir_ = nullptr;
  Backend* backend_;
  std::string path_;    // or, with dir_, the name in it
  std::string native_;  // without dir_: path in the backend's form, as given
};

// A buffered file stream. Modes: "r" (text read), "rb" (byte read), "w+"
// (text write), "wb+" (byte write) and "wb+s" (byte write of a file that a
// run rewrites again and again, see below). Text mode turns CR LF into LF on
// reading and stops at a Ctrl-Z byte; it turns LF into CR LF on writing.
//
// The write modes replace the target safely: the content goes to a
// temporary file in the same directory, and only a Close after every write
// succeeded renames it over the target. A failed write, a failed close or a
// File destroyed without Close removes the temporary file and leaves the old
// target exactly as it was.
//
// "wb+s" commits the same way, except that where the OS can swap two names
// in one step (Linux), the new file and the old one swap names and the old
// one is deleted. A file system that makes a rename over a file wait until
// the new content has its place on the disk, to guard it against a crash
// (ext4), does not wait then; for a file rewritten after every step of a
// run that is the larger part of its cost, and a run cut short by a crash
// is made again anyway. Every reader still sees the old file or the new.
class File {
 public:
  struct Impl;

  // Null if the file cannot be opened: a read of something that is not a
  // readable regular file (a directory, FIFO, device or socket included;
  // these are never opened in a way that could block); a write whose target
  // is a directory, a special file or read-only, or whose temporary file
  // cannot be created.
  static std::unique_ptr<File> Open(const std::string& path,
                                    const std::string& mode);
  explicit File(std::unique_ptr<Impl> impl);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The next character (0..255), or -1 at the end of the file or on error;
  // Failed() tells the two apart.
  int ReadChar();
  // Appends everything not yet read to text, converted as ReadChar would
  // (text mode: CR LF gives LF, a Ctrl-Z ends the text). False on a read
  // error (Failed() is then true); text then holds what was read before it.
  bool ReadRest(std::string& text);
  // Appends the next bytes of the file to text (as much as one read of the
  // stream's buffer takes), converted as ReadRest converts them; in text
  // mode a CR that ends those bytes is held back until the byte after it is
  // known. False when nothing is left: at the end, after a Ctrl-Z in text
  // mode, or on a read error (Failed() tells). For a reader that walks a
  // file in pieces without holding it; a stream read this way is read only
  // this way.
  bool ReadMore(std::string& text);
  // Writes data; false on any failure (and every later Close fails too).
  bool Write(std::string_view data);
  // Closes the stream; for a write mode, commits the replacement. True only
  // if every write, the close and the rename succeeded.
  bool Close();
  // True once a read failed with an error (never for the end of the file),
  // or a write, the close or the commit failed.
  bool Failed() const;

 private:
  std::unique_ptr<Impl> impl_;
};

// --- Runs side by side ---------------------------------------------------------
//
// A run that changes a driver tree, a textmode set or an INI file first takes
// the run lock of each, so that two runs on the same thing take turns instead
// of interleaving. A run lock is an OS advisory lock (POSIX flock, Win32
// LockFileEx) on a lock file of the user's own lock directory below the
// system's temporary directory (POSIX: $TMPDIR or /tmp, then
// "varrow-locks-" and the user id; Win32: GetTempPath, then "VarrowLocks").
// The lock file of a path is named by a hash of the path with its letters
// upper-cased, "/" read as "\" and a final "\" dropped, so the lock does not
// depend on the path's own directory, which a run may delete and make again,
// nor on its file, which a safe replacement swaps for another. The lock ends
// with the process, so a run that crashes leaves nothing held. On POSIX the
// holder deletes its lock file before it lets go, and a run that locked a
// file no longer under that name opens the name again; on Win32 the empty
// lock files stay (a file open in another process cannot be deleted there
// without blocking the name). Taking a lock is not an operation of the fault
// counter.
class BackendLock;
class RunLock {
 public:
  enum class Status { kTaken, kBusy, kFailed };

  RunLock();
  ~RunLock();  // releases every lock held
  RunLock(const RunLock&) = delete;
  RunLock& operator=(const RunLock&) = delete;

  // Takes the lock of every path of paths (absolute, as GetFullPath gives
  // them; paths that give the same lock file are one lock), in the order of
  // their lock files, so that two runs never wait on each other in a ring.
  // While another process holds a lock it tries again every few milliseconds,
  // for at most Wait() milliseconds in all. kBusy: a lock was still held by
  // another when the wait ran out; kFailed: a lock directory or file could
  // not be made or opened. On either, nothing is held any more and which is
  // the path whose lock was not taken.
  Status Take(const std::vector<std::string>& paths, std::string& which);

  // How long Take waits for another process: 30 seconds, unless a test-only
  // executable set another time (see PROWL_LOCK_WAIT below).
  static long Wait();
  static void SetWait(long milliseconds);

 private:
  std::vector<std::unique_ptr<BackendLock>> held_;
};


// What ReadFile found at a path.
enum class ReadResult {
  kRead,       // the file was read: the bytes hold it
  kAbsent,     // nothing is there in any letter case (or a link to nothing)
  kNotOpened,  // no file opened, for a reason the open did not show (a
               // directory, FIFO, device or file without permission is
               // there, or nothing is): ask EntryExists and its kin
  kFailed,     // a read failed; the bytes hold what came before it
};

// Reads the whole file at path as it is (as File with "rb" reads it) into
// bytes, whose old content goes but whose room is kept: a caller that reads
// many files into one buffer allocates it once. The reads are those of
// File::ReadRest, one per fill of a stream's buffer. With textEnd the
// reading stops after the read that brings a Ctrl-Z, where a text read
// ("r") stops; the bytes may then go on past it.
ReadResult ReadFile(const std::string& path, std::string& bytes, bool textEnd);

// --- Fault injection (for tests) ---------------------------------------------
//
// Every operation of the kinds below passes one process-wide counter, in
// the shared core and so with every backend: a read (one fill of a read
// buffer), a write (one flush of a write buffer), a close of a File, the
// rename that commits a replacement, a create (opening a file for writing,
// making a directory). Armed, the counter makes the Nth operation of a kind
// (or of any I/O kind) fail as the OS would fail it, with errno EIO for a
// read, close or rename and ENOSPC for a write or create; the caller sees
// the same result as for a real failure. An allocation fault makes operator
// new throw std::bad_alloc, but only in an executable that links the
// test-only allocator (see below). The shipped programs never arm the
// counter, so for them it only counts.
//
// Test-only executables Prowl32Fault and Quillet32Fault are the programs
// with that allocator and with the counter armed from the environment:
//   PROWL_FAULT=kind:N    make the Nth operation of kind fail once;
//   PROWL_FAULT=kind:N+   make the Nth and every later one fail;
//     kind is read, write, close, rename, create, alloc, or io (any of the
//     first five);
//   PROWL_FAULT_COUNT=file  at exit, write the counts of the run to file
//     ("-" for standard error) as one line:
//     "read=R write=W close=C rename=M create=K alloc=A io=T\n"
//     (io is R+W+C+M+K; a fault suite walks N from 1 to that number).
//   PROWL_LOCK_WAIT=ms  RunLock::Take waits ms milliseconds instead of 30
//     seconds, so that a test of a run that finds its lock held need not
//     wait the whole time.
// Counting starts at the first operation of the program.
namespace fault {

enum class Kind { kRead, kWrite, kClose, kRename, kCreate, kAlloc, kIo };

// Arms the counter: the nth operation of kind (kIo: of any kind but
// kAlloc) fails, and with persistent every one after it too. n = 0
// disarms.
void Arm(Kind kind, long n, bool persistent = false);
// Counts one operation of kind (never kIo) and says whether it must fail.
bool Hit(Kind kind);
// The operations counted since the start or the last Reset (kIo: the I/O
// kinds together).
long Count(Kind kind);
// Zeroes the counts and disarms.
void Reset();
// Parses a PROWL_FAULT value as above and arms the counter; false (and
// nothing armed) when text is not of that form.
bool ArmFromText(std::string_view text);
// The count line described above, with its line end.
std::string CountLine();

}  // namespace fault

}  // namespace platform
