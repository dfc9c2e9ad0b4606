// CIniFile::LookUpFile: a lookup made while the file is read piece by
// piece, so that none of it is held.
//
// The bytes are read as they are and each line is turned into the line the
// model would hold: what a text read gives (the CR of a CR LF pair dropped,
// the text ending at the first Ctrl-Z), without NUL bytes, trimmed. A CR LF
// pair never spans two lines, so this per line is the conversion of the
// whole text; NUL bytes go after it, as Load drops them after the read.
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "IniText.h"

namespace {

constexpr char kCtrlZ = 0x1A;

// The model's line for the bytes raw of one line of a file (without its
// line feed; lineFeed tells whether one ended it). scratch holds the text
// when NUL bytes must go; mayHoldNul false says that raw holds none.
std::string_view ModelLine(std::string_view raw, bool lineFeed,
                           bool mayHoldNul, std::string& scratch) {
  if (lineFeed && !raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
  if (mayHoldNul && raw.find('\0') != std::string_view::npos) {
    scratch.clear();
    for (char c : raw)
      if (c != '\0') scratch += c;
    raw = scratch;
  }
  return ini::TrimLine(raw);
}

bool Blank(char c) { return c == ' ' || c == '\t' || c == '\0'; }

// Gives lookup the model's lines of a file whose bytes arrive in pieces.
// While the lookup searches for its section only headers can matter, so
// the walk jumps from one "[" to the next and takes only a line whose "["
// follows nothing but blanks, tabs and NUL bytes after a line feed (or the
// start of the file). Once in the section every line is taken. A line
// that runs on into the next piece is kept until its line feed arrives.
class LineFeeder {
 public:
  explicit LineFeeder(IniLookup& lookup) : lookup_(lookup) {}

  // Takes the next piece; false once the lookup has its answers.
  bool Take(const char* p, const char* end) {
    // One look for a NUL byte in the whole piece spares one in each line.
    nulInPiece_ = std::memchr(p, '\0', size_t(end - p)) != nullptr;
    while (p < end && !answered_) {
      switch (state_) {
        case kBlanksSoFar:
          while (p < end && Blank(*p)) ++p;
          if (p == end) break;
          if (*p == '\n') {
            ++p;
          } else if (*p == '[') {
            state_ = kLine;
          } else {
            state_ = kNotHeader;
          }
          break;
        case kNotHeader:
          p = NextHeader(p, end);
          break;
        case kLine: {
          const char* lf =
              static_cast<const char*>(std::memchr(p, '\n', size_t(end - p)));
          if (lf == nullptr) {
            pending_.append(p, end);
            p = end;
            break;
          }
          std::string_view raw(p, size_t(lf - p));
          const bool joined = !pending_.empty();
          if (joined) raw = pending_.append(raw);
          answered_ = !lookup_.Take(
              ModelLine(raw, true, joined || nulInPiece_, scratch_));
          pending_.clear();
          p = lf + 1;
          if (lookup_.Searching()) state_ = kBlanksSoFar;
          break;
        }
      }
    }
    return !answered_;
  }

  // The end of the file: the last line, which no line feed ends.
  void Finish() {
    if (!answered_ && state_ == kLine && !pending_.empty())
      lookup_.Take(ModelLine(pending_, false, true, scratch_));
  }

 private:
  enum State {
    kBlanksSoFar,  // the line so far holds only blanks, tabs and NUL bytes
    kNotHeader,    // the line so far holds something else: no header
    kLine,         // a line the lookup takes, from its first byte on
  };

  // In a line that is no header: the position of the next "[" that starts
  // a header line (the state then kLine), or end.
  const char* NextHeader(const char* p, const char* end) {
    for (;;) {
      const char* open =
          static_cast<const char*>(std::memchr(p, '[', size_t(end - p)));
      if (open == nullptr) {
        // Whether the bytes after the last line feed are all blank.
        const char* q = end;
        while (q > p && Blank(q[-1])) --q;
        if (q > p && q[-1] == '\n') state_ = kBlanksSoFar;
        return end;
      }
      const char* b = open;
      while (b > p && Blank(b[-1])) --b;
      if (b > p && b[-1] == '\n') {
        state_ = kLine;
        return open;
      }
      p = open + 1;
    }
  }

  IniLookup& lookup_;
  State state_ = kBlanksSoFar;
  bool answered_ = false;
  bool nulInPiece_ = true;  // the piece being taken may hold a NUL byte
  std::string pending_;  // the start of a taken line from earlier pieces
  std::string scratch_;
};

}  // namespace

CIniFile::LoadStatus CIniFile::LookUpFile(const CString& fileName,
                                          const CString& section,
                                          const CString& item,
                                          CString& value) {
  value.Empty();
  CMyFileIO file;
  if (!file.Open(fileName, "rb")) {
    return CMyFileIO::IsUnopenableFile(fileName) ? LoadStatus::kReadError
                                                 : LoadStatus::kMissing;
  }
  bool found = false;
  IniLookup lookup(section.View(), &item, 1, &value, &found);
  LineFeeder feeder(lookup);
  bool looking = true;
  std::string piece;
  for (bool ended = false; !ended;) {
    piece.clear();
    if (!file.ReadMore(piece)) break;
    // As a text read, the reading stops at the piece that holds a Ctrl-Z.
    const char* const begin = piece.data();
    const char* end = begin + piece.size();
    if (const void* z = std::memchr(begin, kCtrlZ, piece.size())) {
      end = static_cast<const char*>(z);
      ended = true;
    }
    if (looking) looking = feeder.Take(begin, end);
  }
  const bool failed = file.ReadFailed();
  file.Close();
  if (failed) {
    value.Empty();
    return LoadStatus::kReadError;
  }
  if (looking) feeder.Finish();
  return LoadStatus::kLoaded;
}

CIniFile::LoadStatus CIniFile::LookUpFile(const CString& fileName,
                                          const CString& section,
                                          const CString* items, size_t count,
                                          CString* values,
                                          std::string& bytes) {
  for (size_t i = 0; i < count; ++i) values[i].Empty();
  switch (CMyFileIO::ReadBytes(fileName, bytes, true)) {
    case CMyFileIO::ReadStatus::kRead:
      break;
    case CMyFileIO::ReadStatus::kMissing:
      return LoadStatus::kMissing;
    case CMyFileIO::ReadStatus::kUnreadable:
      return LoadStatus::kReadError;
  }
  // A text read ends at the first Ctrl-Z.
  const char* const begin = bytes.data();
  const void* z = std::memchr(begin, kCtrlZ, bytes.size());
  const char* const end =
      z != nullptr ? static_cast<const char*>(z) : begin + bytes.size();
  // The answers found so far: on the stack for the few items of a caller
  // such as the combine.
  constexpr size_t kFewItems = 16;
  bool few[kFewItems] = {};
  std::unique_ptr<bool[]> many;
  if (count > kFewItems) many.reset(new bool[count]());
  IniLookup lookup(section.View(), items, count, values,
                   many ? many.get() : few);
  LineFeeder feeder(lookup);
  if (feeder.Take(begin, end)) feeder.Finish();
  return LoadStatus::kLoaded;
}
