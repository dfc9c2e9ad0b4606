// CMyFileIO: a small text-file object and the file-system operations.
//
// Files open through the platform's buffered streams ("r", "w+", "rb",
// "wb+"). The write modes replace the target safely: nothing reaches the
// target until Close succeeds after every write did (see Platform.h).
//
// A file is named by a path, or by its name in an open directory
// (platform::Directory): then every operation reaches it through the
// directory, never through a path, and the directory must outlive the
// object.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "CString.h"

namespace platform {
class Directory;
class File;
}

class CMyFileIO {
 public:
  CMyFileIO();
  explicit CMyFileIO(const CString& fileName);
  // The file name of the open directory dir.
  CMyFileIO(platform::Directory& dir, const CString& name);
  virtual ~CMyFileIO();
  CMyFileIO(const CMyFileIO&) = delete;
  CMyFileIO& operator=(const CMyFileIO&) = delete;

  // Text-file object.
  bool Open(const CString& fileName, const CString& mode);
  bool Open(const CString& mode);  // empty mode means "r"
  // Names the file name of dir, then Open(mode).
  bool Open(platform::Directory& dir, const CString& name, const CString& mode);
  // Open for a write of a file that the caller knows is not there in any
  // letter case (a listing showed it): no lookup of the name first.
  bool OpenNew(const CString& mode);
  bool Close();                    // false if not open or the close failed
  bool IsOpen() const { return open_; }
  // Closes without committing a write: the target stays as it was.
  void Abandon();
  bool ReadLine(CString& line);    // up to and including the line feed
  bool IsEof() const;
  // True when a read since the last Open failed with an error: the file
  // was not read to its end, though ReadLine stopped as at the end.
  bool ReadFailed() const { return readFailed_; }
  // True when a ReadLine since the last Open met a NUL byte; NUL bytes are
  // dropped from the lines.
  bool SawNul() const { return sawNul_; }
  // Appends the rest of the file to text as the stream delivers it, NUL
  // bytes included; false if a read failed (text then holds what came
  // before the failure).
  bool ReadAll(std::string& text);
  // Appends the next piece of the file (one buffer fill, converted as
  // ReadAll converts) to text; false once nothing is left or a read failed
  // (ReadFailed tells). For a reader that walks a file without holding it.
  bool ReadMore(std::string& text);
  bool Write(const CString& text);
  // Writes text as it is, for callers that gather many lines into one block.
  bool WriteText(std::string_view text);
  bool WriteNewLine();
  bool WriteLine(const CString& text);
  bool Exists() const;
  bool Delete();
  bool GetFileVersion(CString& version) const;
  static bool IsComment(const CString& line);
  const CString& GetFileName() const { return fileName_; }

  // File-system operations.
  static bool FileExists(const CString& path);
  static bool FileExists(platform::Directory& dir, const CString& name);
  // True if a file is at path that cannot be opened for reading: something
  // other than a directory is there (a FIFO, a device, a file without read
  // permission), a link that names nothing counting as missing. Lets a
  // caller tell a missing file from an unreadable one.
  static bool IsUnopenableFile(const CString& path);
  // The same for the file name of dir, where a link is never followed: a
  // link is there and does not open.
  static bool IsUnopenableFile(platform::Directory& dir, const CString& name);
  // Reads the file at path whole, its bytes as they are, into bytes, whose
  // room is kept for the next file (see platform::ReadFile; with textEnd
  // the reading stops where a text read stops). kMissing: no file is there
  // (IsUnopenableFile is false); kUnreadable: one is there but could not
  // be opened or read to its end.
  enum class ReadStatus { kRead, kMissing, kUnreadable };
  static ReadStatus ReadBytes(const CString& path, std::string& bytes,
                              bool textEnd);

  // What the bytes of a file show about it as a text file. A text read
  // drops NUL bytes and ends at a Ctrl-Z, so it cannot tell; the bytes can.
  struct TextBytes {
    bool opened = false;  // the file opened for reading
    bool failed = false;  // a read failed before the end
    bool nul = false;     // a NUL byte is in it
    // A Ctrl-Z is followed by a byte other than Ctrl-Z, CR, LF, blank or
    // tab: the text read ends before data that the file holds.
    bool dataAfterEnd = false;
  };
  // With data given, it receives the bytes read, so that a caller needs
  // only the one read; it is left empty when the file did not open or a
  // read failed.
  static TextBytes InspectTextBytes(const CString& path,
                                    std::string* data = nullptr);
  // Turns the bytes of a byte read into what a text read of them gives
  // ("r": CR LF gives LF, a Ctrl-Z ends the text), NUL bytes kept.
  static void TextFromBytes(std::string& bytes);
  static bool RemoveFile(const CString& path);
  static bool RemoveFile(platform::Directory& dir, const CString& name);
  // Byte copy of source onto target by safe replacement: true only when both
  // files opened and every read, write and the final rename succeeded; a
  // failed copy leaves an existing target unchanged.
  static bool CopyFileData(const CString& source, const CString& target);
  // The same copy from source, opened for a byte read ("rb") and not read
  // yet; source is closed by it. False at once when source is not open.
  static bool CopyFileData(CMyFileIO& source, const CString& target);
  // The same copy onto the file target names (by path or in a directory),
  // which is not open; targetNew: the caller knows it is not there (see
  // OpenNew).
  static bool CopyFileData(CMyFileIO& source, CMyFileIO& target,
                           bool targetNew);
  // The same copy of bytes already read from the source (all of it, by
  // ReadAll of a byte read) onto target.
  static bool WriteFileData(std::string_view data, CMyFileIO& target,
                            bool targetNew);
  static bool GetFileVersion(const CString& path, CString& version);
  // GetFileVersion of a file whose bytes are data: the same answer, found
  // in memory.
  static bool GetFileVersionOfBytes(std::string_view data, CString& version);
  static bool GetFileVersion(platform::Directory& dir, const CString& name,
                             CString& version);
  static int CompareVersions(const CString& a, const CString& b);
  static bool GetSubdirectories(const CString& dir, CString& list);
  static bool GetFiles(const CString& dir, CString& list);
  // GetFiles and GetSubdirectories from one listing of dir, the type of
  // each entry taken from the listing.
  static bool GetEntries(const CString& dir, CString& files,
                         CString& subdirectories);
  // GetEntries, and the identity of the directory listed, as
  // platform::DirectoryIdentity gives it ("" when the listing fails).
  static bool GetEntries(const CString& dir, CString& files,
                         CString& subdirectories, std::string& identity);

 private:
  bool open_ = false;
  bool eof_ = true;
  bool writeFailed_ = false;
  bool sawNul_ = false;
  bool readFailed_ = false;
  // Opens the stream of the object's file; knownNew as for OpenNew.
  bool OpenStream(const CString& mode, bool knownNew);

  std::unique_ptr<platform::File> stream_;
  // The directory the file name is in, or null for a path.
  platform::Directory* dir_ = nullptr;
  CString fileName_;
};
