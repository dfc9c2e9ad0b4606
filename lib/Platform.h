// The platform layer: the only code that talks to the operating system.
//
// Everything above it works with Windows-form paths ("\\" separates
// components) and behaves the same on every backend. Two backends implement
// this interface, each in a file of its own: lib/platform/PlatformPosix.cpp
// and lib/platform/PlatformWin32.cpp. Nothing above this layer may ask
// which backend runs.
//
// On POSIX the backend turns "\\" into "/", resolves each path component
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

// A buffered file stream. Modes: "r" (text read), "rb" (byte read), "w+"
// (text write) and "wb+" (byte write). Text mode turns CR LF into LF on
// reading and stops at a Ctrl-Z byte; it turns LF into CR LF on writing.
//
// The write modes replace the target safely: the content goes to a
// temporary file in the same directory, and only a Close after every write
// succeeded renames it over the target. A failed write, a failed close or a
// File destroyed without Close removes the temporary file and leaves the old
// target exactly as it was.
class File {
 public:
  struct Impl;

  // Null if the file cannot be opened: a read of something that is not a
  // readable file (a directory included); a write whose target is a
  // directory or read-only, or whose temporary file cannot be created.
  static std::unique_ptr<File> Open(const std::string& path,
                                    const std::string& mode);
  explicit File(std::unique_ptr<Impl> impl);
  ~File();
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  // The next character (0..255), or -1 at the end of the file or on error.
  int ReadChar();
  // Writes data; false on any failure (and every later Close fails too).
  bool Write(std::string_view data);
  // Closes the stream; for a write mode, commits the replacement. True only
  // if every write, the close and the rename succeeded.
  bool Close();
  // True once a read failed with an error (not the end of the file) or a
  // write failed.
  bool Failed() const;

 private:
  std::unique_ptr<Impl> impl_;
};

}  // namespace platform
