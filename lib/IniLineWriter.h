// LineWriter: the writer of CIniFile's files, by safe replacement.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "CMyFileIO.h"
#include "CString.h"

namespace ini {

// The bytes of a text-mode write of each line and "\n", gathered into
// blocks and written in byte mode: every line feed becomes a carriage
// return and a line feed. Lines read from a file hold none inside, so only
// the pair after each line is needed unless a line was set from a text
// that holds one.
class LineWriter {
 public:
  // The file name in dir, or (dir null) at that path.
  bool Open(platform::Directory* dir, const CString& name) {
    block_.reserve(kBlock + 2);
    return dir != nullptr ? file_.Open(*dir, name, "wb+")
                          : file_.Open(name, "wb+");
  }
  // False once a write failed (the new file is then discarded).
  bool Put(std::string_view line, bool lineFeedsInside) {
    if (lineFeedsInside) {
      // Each line feed inside is written as the text-mode write writes it.
      for (size_t lf; (lf = line.find('\n')) != std::string_view::npos;
           line.remove_prefix(lf + 1)) {
        block_ += line.substr(0, lf);
        block_ += "\r\n";
      }
    }
    block_ += line;
    block_ += "\r\n";
    if (block_.size() >= kBlock) {
      ok_ = file_.WriteText(block_);
      block_.clear();
    }
    return ok_;
  }
  // Writes bytes already in the written form as they are; those that end
  // the text without a line feed get the CR LF of their last line.
  bool PutBytes(std::string_view bytes, bool endOfText) {
    if (bytes.empty() || !ok_) return ok_;
    if (!block_.empty()) {
      ok_ = file_.WriteText(block_);
      block_.clear();
    }
    if (ok_) ok_ = file_.WriteText(bytes);
    if (endOfText && bytes.back() != '\n') block_ += "\r\n";
    return ok_;
  }
  // Writes what is left and commits; true if every write and the commit
  // succeeded.
  // Drops the new file unwritten: the target stays as it was.
  void Abandon() { file_.Abandon(); }
  bool Close() {
    if (!ok_) return false;
    if (!block_.empty() && !file_.WriteText(block_)) return false;
    return file_.Close();
  }

 private:
  static constexpr size_t kBlock = 1 << 16;
  CMyFileIO file_;
  std::string block_;
  bool ok_ = true;
};

}  // namespace ini
