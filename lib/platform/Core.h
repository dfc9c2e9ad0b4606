// The shared part of the platform layer, used by the backends only: the
// policy written once (enumeration order, text conversion, buffering) over
// what each backend supplies.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform.h"

namespace platform::core {

constexpr size_t kMaxPath = 260;
// The bytes one fill of a read buffer asks for.
constexpr size_t kReadBuffer = 1 << 16;

// The absolute form of a Windows-form path on a system without drive
// letters: text (with "\\" separators) put behind cwd unless it starts
// with "\\"; empty components and "." dropped, ".." removing the one
// before it (staying at the root); one trailing "\\" kept when text ended
// with one; "\\" alone for the root; "" when text is empty or the result
// needs kMaxPath characters or more.
std::string AbsolutePath(const std::string& text, const std::string& cwd);

// The NTFS-like enumeration order: names compared byte by byte after
// upper-casing ASCII letters; names equal that way by their own bytes.
bool NameLess(const std::string& a, const std::string& b);
void SortNames(std::vector<std::string>& names);
void SortEntries(std::vector<Entry>& entries);

// Something that delivers the bytes of an open file: up to size bytes into
// data, 0 at the end, -1 on an error.
class ByteSource {
 public:
  virtual long ReadBytes(char* data, size_t size) = 0;

 protected:
  ~ByteSource() = default;
};

// The Windows text conversion in place, for bytes already in memory: each
// CR LF pair gives LF and a CR not followed by LF stays. Returns the length
// of the converted text, never more than size.
size_t ConvertLineEnds(char* data, size_t size);
// The same after cutting the bytes at the first Ctrl-Z, which ends a text:
// what a text read of a file holding these bytes gives.
size_t TextFromBytes(char* data, size_t size);

// A read buffer over a ByteSource with the Windows text conversion: in text
// mode CR LF gives LF, a CR not followed by LF stays and a Ctrl-Z byte ends
// the text. An error is remembered (failed) and ends the reading; the end
// of the file is not an error.
class Reader {
 public:
  // sizeHint: the file's size when known (0 if not). A file known to be
  // smaller than a buffer fill gets a buffer of its own size plus one (a
  // page at least): its first fill still reads all of it and the next meets
  // the end, the same reads as with a whole buffer, without taking one.
  Reader(ByteSource& source, bool text, size_t sizeHint = 0);
  int ReadChar();
  bool ReadRest(std::string& out);
  // One buffer fill appended to out, converted as ReadRest converts; in
  // text mode a CR at its end waits for the next fill. False at the end.
  bool ReadMore(std::string& out);
  bool failed() const { return failed_; }

 private:
  bool Fill();

  ByteSource& source_;
  bool text_;
  bool ended_ = false;
  bool failed_ = false;
  bool heldCr_ = false;  // ReadMore: a CR whose next byte is not read yet
  // Not zero-filled: a file opened for a short read costs no clearing.
  std::unique_ptr<char[]> buf_;
  size_t size_;  // of buf_, and what each fill asks for
  size_t pos_ = 0;
  size_t end_ = 0;
};

// Something that takes the bytes of a file being written: false on an
// error.
class ByteSink {
 public:
  virtual bool WriteBytes(const char* data, size_t size) = 0;

 protected:
  ~ByteSink() = default;
};

// A write buffer over a ByteSink; text mode writes each LF as CR LF. After
// the first failed write every later one fails too.
class Writer {
 public:
  Writer(ByteSink& sink, bool text);
  bool Write(std::string_view data);
  // Hands everything buffered to the sink; false if any write failed.
  bool Flush();
  bool failed() const { return failed_; }

 private:
  void Put(const char* data, size_t size);
  void Reserve(size_t more);

  static constexpr size_t kLeastWriteBuffer = 4096;
  ByteSink& sink_;
  bool text_;
  bool failed_ = false;
  // Made on the first write, as large as the writes so far need, and not
  // zero-filled: a write of a small file takes and fills only what it
  // writes.
  std::unique_ptr<char[]> buf_;
  size_t capacity_ = 0;
  size_t end_ = 0;
};

}  // namespace platform::core
