// CIniFile::SetValueInFile: a SetValue and Save made while the file is read
// piece by piece and its new text written beside it, none of it held.
//
// Each line is taken as the model would hold it: what a text read gives
// (the CR of a CR LF pair dropped, the text ending at the first Ctrl-Z),
// trimmed. The lines go out as Write writes them; a run of lines whose
// bytes are already in that form (see ini::IsWrittenForm) goes out as it
// is. Blank lines are held back until a line that is not blank follows
// (or the end), since a line SetValue adds goes before the blank lines that
// end a section or the file.
#include <cstring>
#include <string>
#include <string_view>

#include "AsciiText.h"
#include "CIniFile.h"
#include "CMyFileIO.h"
#include "IniLineWriter.h"
#include "IniText.h"
#include "IniUpdate.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// The model's line for the bytes raw of one line (without its line feed;
// lineFeed tells whether one ended it). The file holds no NUL byte (it is
// refused otherwise), so none needs to go.
std::string_view ModelLine(std::string_view raw, bool lineFeed) {
  if (lineFeed && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  return ini::TrimLine(raw);
}

// The model's line that starts at p, p moved past its line feed; a line
// feed ends [p, end).
std::string_view NextLine(const char*& p, const char* end) {
  const char* lf =
      static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
  std::string_view raw(p, size_t(lf - p));
  p = lf + 1;
  return ModelLine(raw, true);
}

// The walk of SetValue (see IniUpdate) over the lines of the file as they
// arrive, with the write of the lines of the result.
class SetWalk {
 public:
  SetWalk(ini::LineWriter& out, const IniUpdate& update)
      : out_(out), update_(update) {}

  // Takes the whole lines [p, end): end follows a line feed.
  void TakeLines(const char* p, const char* end) {
    while (p < end && phase_ != kUnchanged) {
      if (phase_ == kWalking && update_.InSection()) {
        Take(NextLine(p, end));
        continue;
      }
      // Until the section's header only headers need a look; once the
      // change is made, none.
      const char* stop = phase_ == kWalking ? ini::NextHeaderLine(p, end) : end;
      Copy(p, stop);
      p = stop;
      if (p < end) Take(NextLine(p, end));
    }
  }

  // The end of the text: last is the line that no line feed ends (empty
  // when the text ends with a line feed or is empty).
  void Finish(std::string_view last) {
    if (!last.empty()) Take(ModelLine(last, false));
    if (phase_ == kUnchanged) return;
    // What is added goes before the blank lines that end the text.
    if (phase_ == kWalking) {
      if (!update_.InSection()) {
        // A new section, apart from the lines before it by a blank line.
        if (nonBlank_) out_.Put({}, false);
        const CString header = update_.Header();
        PutNow(ini::TrimLine(header.View()));
      }
      if (update_.Adds()) PutNow(update_.Line());
    }
    PutBlanks();
  }

  // True when the file already holds the line SetValue would add.
  bool Unchanged() const { return phase_ == kUnchanged; }

 private:
  enum Phase {
    kWalking,    // the change is not made yet
    kDone,       // the change is made: the rest is copied
    kUnchanged,  // no change: nothing more is written
  };

  void Take(std::string_view t) {
    if (phase_ == kWalking) {
      switch (update_.Take(t)) {
        case IniUpdate::Step::kNext:
          break;
        case IniUpdate::Step::kUnchanged:
          phase_ = kUnchanged;
          return;
        case IniUpdate::Step::kReplace:
          phase_ = kDone;
          Put(update_.Line());
          return;
        case IniUpdate::Step::kInsert:
          // Before the blank lines held back, which precede this header.
          if (update_.Adds()) PutNow(update_.Line());
          phase_ = kDone;
          break;
      }
    }
    Put(t);
  }

  // Writes line after the blank lines held back; a blank line is held.
  void Put(std::string_view line) {
    if (line.empty()) {
      ++blanks_;
      return;
    }
    PutBlanks();
    PutNow(line);
  }

  // Writes line at once, before the blank lines held back (a blank line is
  // held with them).
  void PutNow(std::string_view line) {
    if (line.empty()) {
      ++blanks_;
      return;
    }
    nonBlank_ = true;
    out_.Put(line, line.find('\n') != std::string_view::npos);
  }

  void PutBlanks() {
    for (; blanks_ > 0; --blanks_) out_.Put({}, false);
  }

  // Copies the whole lines [p, end), none of which changes the walk.
  void Copy(const char* p, const char* end) {
    if (p == end) return;
    size_t lineFeeds = 0;
    if (!ini::IsWrittenForm(std::string_view(p, size_t(end - p)), lineFeeds)) {
      while (p < end) Put(NextLine(p, end));
      return;
    }
    // The bytes are those the lines write: out as they are, the empty
    // lines that end them held back.
    const char* e = end;
    size_t empty = 0;
    while (e - p >= 2 && e[-1] == '\n' && e[-2] == '\r' &&
           (e - 2 == p || e[-3] == '\n')) {
      e -= 2;
      ++empty;
    }
    if (e > p) {
      PutBlanks();
      nonBlank_ = true;
      out_.PutBytes(std::string_view(p, size_t(e - p)), false);
    }
    blanks_ += empty;
  }

  ini::LineWriter& out_;
  IniUpdate update_;
  Phase phase_ = kWalking;
  size_t blanks_ = 0;      // blank lines held back
  bool nonBlank_ = false;  // a line that is not blank has been written
};

// True if bytes hold something other than what may follow a Ctrl-Z that
// ends a text (Ctrl-Z, CR, LF, blank, tab).
bool DataAfterEnd(std::string_view bytes) {
  return bytes.find_first_not_of(std::string_view("\x1A\r\n \t", 5)) !=
         std::string_view::npos;
}

}  // namespace

CIniFile::SetResult CIniFile::SetValueInFile(const CString& fileName,
                                             const CString& section,
                                             const CString& item,
                                             const CString& value,
                                             bool allowDuplicate) {
  CMyFileIO file;
  if (!file.Open(fileName, "rb")) return SetResult::kNotOpened;
  ini::LineWriter out;
  out.Open(nullptr, fileName);  // a failed open fails the writes
  SetWalk walk(out, IniUpdate(section, item, value, allowDuplicate));
  // text: the bytes of the text not walked yet (a line without its line
  // feed so far), then the next piece.
  std::string text;
  bool ended = false;  // a Ctrl-Z ended the text
  bool refused = false;
  for (;;) {
    const size_t from = text.size();
    if (!file.ReadMore(text)) break;
    std::string_view piece(text.data() + from, text.size() - from);
    if (piece.find('\0') != std::string_view::npos) refused = true;
    if (!ended) {
      const size_t z = piece.find(kCtrlZ);
      if (z != std::string_view::npos) {
        ended = true;
        if (DataAfterEnd(piece.substr(z))) refused = true;
        text.resize(from + z);
      }
    } else {
      if (DataAfterEnd(piece)) refused = true;
      text.resize(from);
    }
    if (refused) {
      // The file is refused: the rest is read only to find a read error.
      text.clear();
      continue;
    }
    // Only the new bytes can hold a line feed (what was kept has none), so
    // a long line is searched once, not again with every piece.
    const size_t at = std::string_view(text).substr(from).rfind('\n');
    if (at == std::string_view::npos) continue;
    const size_t lf = from + at;
    walk.TakeLines(text.data(), text.data() + lf + 1);
    text.erase(0, lf + 1);
  }
  const bool failed = file.ReadFailed();
  file.Close();
  if (failed || refused) {
    out.Abandon();
    return failed ? SetResult::kReadError : SetResult::kNotText;
  }
  walk.Finish(text);
  if (walk.Unchanged()) {
    out.Abandon();
    return SetResult::kUnchanged;
  }
  return out.Close() ? SetResult::kChanged : SetResult::kWriteError;
}
