/*
 * Holds a string class whose text sits in one std::string, with a lock count and optional
 * tokenizer state beside it. Readers take the text through View, so they see a locked buffer only
 * up to its first NUL. Methods that change the text test the lock first and leave a locked string
 * as it is, because a caller may still hold a raw pointer into the buffer. GetBuffer with a
 * positive size sets that lock, and ReleaseBuffer must follow the writing before edits work again.
 * Path splitting, number parsing and the operators build on the same view, and tokenizing runs on
 * its own copy of the text.
 */
#include "CString.h"

#include <algorithm>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>

#include "AsciiText.h"
#include "Platform.h"

namespace {

using ascii::EqualNoCase;
using ascii::InSet;
using ascii::ToLower;
using ascii::ToUpper;
using ascii::TrimView;
using ascii::UpperCopy;

// A std::string_view must not be built from a null pointer, so null becomes an empty view here.
std::string_view CView(const char* s) {
  return s ? std::string_view(s) : std::string_view();
}

// Cuts a view at its first NUL.
std::string_view UpToNul(std::string_view s) {
  // Unlocked text is read at its full stored length, so bytes after a NUL must not get in: "ab",
  // NUL, "cd" gives "ab".
  size_t p = s.find('\0');
  return p == std::string_view::npos ? s : s.substr(0, p);
}

}  // namespace

// State of a token walk: the current token, the text still to be split and the separator. It is
// allocated on first use, and neither copying nor moving a string carries it along.
struct CString::Tokenizer {
  std::string token;
  std::string rest;
  std::string sep;
};

CString::CString() = default;
// Copying through View means that the copy of a locked string is unlocked and ends at the first
// NUL.
CString::CString(const CString& other) : text_(other.View()) {}
CString::CString(CString&& other) noexcept {
  // A locked source keeps its storage, since its caller may still be writing through the pointer;
  // its text is copied instead.
  if (other.locked_ == 0) {
    text_ = std::move(other.text_);
    // A moved-from std::string has an unspecified value, so the source is emptied explicitly.
    other.text_.clear();
  } else {
    text_ = std::string(other.View());
  }
}
CString::CString(const char* s) : text_(CView(s)) {}
CString::CString(char ch, int count) {
  // A count of zero or less, or a NUL character, gives an empty string.
  if (count > 0 && ch != '\0') text_.assign(size_t(count), ch);
}
CString::CString(short n) : text_(std::to_string(n)) {}
CString::CString(int n) : text_(std::to_string(n)) {}
CString::CString(long n) : text_(std::to_string(n)) {}
CString::CString(std::string_view s) : text_(UpToNul(s)) {}
CString::~CString() = default;

bool CString::Assign(std::string_view s) {
  if (locked_ != 0) return false;
  text_.assign(s.data(), s.size());  // copies before the old text is freed
  return true;
}

CString& CString::operator=(const CString& other) {
  // Into the text's own buffer where it is large enough: a path rebuilt
  // in one variable per step of a loop allocates once.
  if (this != &other && locked_ == 0) text_.assign(other.View());
  return *this;
}
CString& CString::operator=(CString&& other) noexcept {
  if (this != &other && locked_ == 0) {
    if (other.locked_ == 0) {
      text_ = std::move(other.text_);
      other.text_.clear();
    } else {
      text_ = std::string(other.View());
    }
  }
  return *this;
}
CString& CString::operator=(const char* s) {
  // The copy comes first because s may point into this very string, for example at the tail of its
  // own text.
  std::string copy(CView(s));
  if (locked_ == 0) text_ = std::move(copy);
  return *this;
}
CString& CString::operator=(char ch) {
  if (locked_ == 0) {
    text_.clear();
    if (ch != '\0') text_.push_back(ch);
  }
  return *this;
}
CString& CString::SetText(std::string_view s) {
  Assign(UpToNul(s));
  return *this;
}
CString& CString::operator+=(const CString& s) {
  if (locked_ == 0) {
    if (&s == this) {
      std::string copy(text_);
      text_ += copy;
    } else {
      text_ += s.View();
    }
  }
  return *this;
}
CString& CString::operator+=(const char* s) {
  if (locked_ == 0 && s && *s) {
    // As in the assignment, s may point into this string's buffer, which the append can
    // reallocate.
    std::string copy(s);
    text_ += copy;
  }
  return *this;
}
CString& CString::operator+=(char ch) {
  if (locked_ == 0 && ch != '\0') text_.push_back(ch);
  return *this;
}

bool CString::Remove(const CString& text) {
  std::string sub(text.View());
  if (sub.empty() || locked_ != 0) return false;
  size_t p = text_.find(sub);
  if (p == std::string::npos) return false;
  text_.erase(p, sub.size());
  return true;
}
bool CString::Remove(const char* text) { return Remove(CString(text)); }

int CString::GetLength() const { return int(View().size()); }
bool CString::IsEmpty() const { return View().empty(); }
char CString::GetAt(int pos) const {
  std::string_view v = View();
  if (pos < 0 || size_t(pos) >= v.size()) return 0;
  return v[size_t(pos)];
}
char CString::operator[](int pos) const { return GetAt(pos); }
bool CString::SetAt(int pos, char ch) {
  if (locked_ != 0 || pos < 0 || size_t(pos) >= text_.size()) return false;
  if (ch == '\0') {
    text_.resize(size_t(pos));  // a NUL ends the text
  } else {
    text_[size_t(pos)] = ch;
  }
  return true;
}
CString::operator const char*() const { return text_.c_str(); }
// Sets no lock, so the caller may write only within the current length, and the pointer is good
// only until the text next changes.
char* CString::GetBuffer() { return text_.data(); }
char* CString::GetBuffer(int n) {
  if (n <= 0) {
    if (locked_ == 0) {
      text_.clear();
    } else {
      // The text is cut at its first NUL before the lock goes, since an unlocked View would take
      // in the bytes behind it. Unlike ReleaseBuffer, this keeps the tokenizer state.
      text_ = std::string(View());
      locked_ = 0;
    }
    return text_.data();
  }
  std::string_view v = View();
  // With "hello", n = 3 keeps "hel"; n = 8 keeps "hello" followed by three NULs, and std::string
  // adds its own terminator after them. The new buffer is filled before text_ is replaced because
  // v looks into text_. Pointers from an earlier GetBuffer are invalid afterwards.
  size_t keep = std::min(v.size(), size_t(n));
  std::string buffer(size_t(n), '\0');
  buffer.replace(0, keep, v.substr(0, keep));
  text_ = std::move(buffer);
  locked_ = uint32_t(n);
  return text_.data();
}
void CString::ReleaseBuffer() {
  // The NUL padding of the buffer must go here, or the length would be the buffer size instead of
  // that of the text written.
  text_ = std::string(UpToNul(text_));
  tokenizer_.reset();
  locked_ = 0;
}
void CString::Empty() {
  if (locked_ == 0) text_.clear();
}

bool CString::IsEqual(const CString& s) const { return View() == s.View(); }
bool CString::IsEqualNoCase(const CString& s) const {
  return EqualNoCase(View(), s.View());
}

int CString::Find(const CString& sub) const {
  std::string_view v = View(), s = sub.View();
  // An empty sub counts as not found, whereas the library's find would report a match at 0.
  if (v.empty() || s.empty()) return -1;
  size_t p = v.find(s);
  return p == std::string_view::npos ? -1 : int(p);
}
int CString::FindNth(const CString& sub, int n) const {
  std::string_view v = View(), s = sub.View();
  if (v.empty() || s.empty() || n < 0) return -1;
  if (n == 0) {
    size_t p = v.rfind(s);
    return p == std::string_view::npos ? -1 : int(p);
  }
  size_t pos = 0;
  for (int i = 1;; ++i) {
    size_t p = v.find(s, pos);
    if (p == std::string_view::npos) return -1;
    if (i == n) return int(p);
    // Moves on by one character only, so overlapping matches count: in "aaa" the second "aa" is at
    // 1. Count steps over the whole match and finds just one there.
    pos = p + 1;
  }
}
bool CString::Contains(const CString& sub) const { return Find(sub) >= 0; }
// An empty prefix does not match; EndsWith treats an empty suffix the same way.
bool CString::StartsWith(const CString& s) const {
  std::string_view v = View(), p = s.View();
  return !p.empty() && p.size() <= v.size() && v.substr(0, p.size()) == p;
}
bool CString::EndsWith(const CString& s) const {
  std::string_view v = View(), p = s.View();
  return !p.empty() && p.size() <= v.size() &&
         v.substr(v.size() - p.size()) == p;
}
int CString::Count(const CString& sub) const {
  std::string_view v = View(), s = sub.View();
  if (s.empty()) return 0;
  int count = 0;
  for (size_t p = v.find(s); p != std::string_view::npos;
       p = v.find(s, p + s.size()))
    ++count;
  return count;
}

CString CString::Left(int n) const {
  if (n <= 0) return CString();
  return CString(View().substr(0, size_t(n)));
}
CString CString::Mid(int start, int count) const {
  std::string_view v = View();
  // The range test must precede substr, which throws for a start past the end.
  if (start < 0 || size_t(start) >= v.size()) return CString();
  // A count of zero or less means the rest of the text, so "hello" from 1 with count 0 gives
  // "ello".
  if (count <= 0) return CString(v.substr(size_t(start)));
  return CString(v.substr(size_t(start), size_t(count)));
}

CString CString::MakeUpper() {
  if (locked_ != 0) return CString();
  for (char& c : text_) c = ToUpper(c);
  return *this;
}
CString CString::MakeLower() {
  if (locked_ != 0) return CString();
  for (char& c : text_) c = ToLower(c);
  return *this;
}
CString CString::MakeUpper(int pos) {
  if (locked_ != 0 || pos < 0 || size_t(pos) >= text_.size()) return CString();
  text_[size_t(pos)] = ToUpper(text_[size_t(pos)]);
  return *this;
}
CString CString::Upper() const { return CString(std::string_view(UpperCopy(View()))); }

const CString& CString::TrimLeft(const CString& set) {
  if (locked_ == 0) {
    std::string_view s = set.View();
    // Counts the characters to drop first, so that the remaining text is shifted only once.
    size_t b = 0;
    while (b < text_.size() && InSet(text_[b], s)) ++b;
    text_.erase(0, b);
  }
  return *this;
}
const CString& CString::TrimRight(const CString& set) {
  if (locked_ == 0) {
    std::string_view s = set.View();
    size_t e = text_.size();
    while (e > 0 && InSet(text_[e - 1], s)) --e;
    text_.resize(e);
  }
  return *this;
}
const CString& CString::Trim(const CString& set) {
  TrimLeft(set);
  return TrimRight(set);
}

// Skips blanks and the control characters from tab to carriage return, takes one optional sign,
// then reads digits up to the first other character: " -12x" gives -12. Without digits, or while
// locked, the result is 0.
int CString::ToInt() const {
  if (locked_ != 0) return 0;
  std::string_view v = View();
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  // Unsigned arithmetic makes overflow wrap modulo 2^32 instead of being undefined: "4294967297"
  // gives 1.
  uint32_t value = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9')
    value = value * 10u + uint32_t(v[i++] - '0');
  if (negative) value = 0u - value;
  return int32_t(value);
}

// Cuts at the last backslash, or at the first colon if there is none, and drops that separator:
// "C:\a\b" gives "C:\a" and "C:a" gives "C". With neither, the result is empty.
CString CString::GetParentPath() const {
  std::string_view v = View();
  size_t p = v.rfind('\\');
  if (p != std::string_view::npos) return CString(v.substr(0, p));
  p = v.find(':');
  if (p != std::string_view::npos) return CString(v.substr(0, p));
  return CString();
}
// Uses the same separators as GetParentPath, but a text without one is returned whole. A path
// ending in a backslash gives an empty name.
CString CString::GetFileName() const {
  std::string_view v = View();
  size_t p = v.rfind('\\');
  if (p != std::string_view::npos) return CString(v.substr(p + 1));
  p = v.find(':');
  if (p != std::string_view::npos) return CString(v.substr(p + 1));
  return *this;
}
// Splits the trimmed text into pieces that keep their separators: "C:\dir\file.txt" gives "C:",
// "\dir\", "file" and ".txt". None of the outputs may be this string itself, because they are
// emptied before the text is read. The result is always true.
bool CString::SplitPath(CString& drive, CString& dir, CString& name,
                        CString& ext) const {
  drive.Empty();
  dir.Empty();
  name.Empty();
  ext.Empty();
  std::string_view rest = TrimView(View(), kWhiteSpace);
  size_t p = rest.find(':');
  if (p != std::string_view::npos) {
    drive = CString(rest.substr(0, p + 1));
    rest = rest.substr(p + 1);
  }
  p = rest.rfind('\\');
  if (p != std::string_view::npos) {
    dir = CString(rest.substr(0, p + 1));
    rest = rest.substr(p + 1);
  }
  size_t dot = rest.rfind('.');
  size_t len = rest.size();
  // An extension needs a last piece of at least four characters with its last dot among the final
  // four. "file.txt" (dot 4, length 8) splits, while "page.html" (dot 4, length 9) and "a.c"
  // (length 3) stay whole as the name.
  if (dot != std::string_view::npos && len >= 4 && dot + 4 >= len) {
    name = CString(rest.substr(0, dot));
    ext = CString(rest.substr(dot));
  } else {
    name = CString(rest);
  }
  return true;
}
CString CString::PathPart(int index) const {
  CString parts[4];
  SplitPath(parts[0], parts[1], parts[2], parts[3]);
  // The index is not checked and must be 0 to 3. An array element is not moved on return by
  // itself, hence the explicit move.
  return std::move(parts[index]);
}
CString CString::GetDrive() const { return PathPart(0); }
CString CString::GetDirectory() const { return PathPart(1); }
CString CString::GetBaseName() const { return PathPart(2); }
CString CString::GetExtension() const { return PathPart(3); }
void CString::AppendPath(const CString& part) {
  if (locked_ != 0) return;
  if (IsEmpty()) {
    *this = part;
    return;
  }
  // This test also guards piece.front() below, which needs a non-empty part.
  if (part.IsEmpty()) return;
  // The part itself is appended without a copy; only a part that is this
  // text is copied first, as the text changes before the append.
  if (&part == this) {
    const CString copy = part;
    AppendPath(copy);
    return;
  }
  const std::string_view piece = part.View();
  // Joins with a single separator: "C:\a" and "b" get one added, "C:\a\" and "\b" lose one of
  // their two, and if just one side has it nothing changes.
  bool endsWith = !text_.empty() && text_.back() == '\\';
  bool startsWith = piece.front() == '\\';
  if (endsWith && startsWith) {
    text_.pop_back();
  } else if (!endsWith && !startsWith) {
    text_.push_back('\\');
  }
  text_ += piece;
}
CString CString::GetFullPath() const {
  return CString(std::string_view(platform::GetFullPath(Str())));
}

bool CString::IsPathWithin(const CString& directory) const {
  std::string_view dir = directory.View();
  const std::string_view path = View();
  if (dir.empty() || path.empty()) return false;
  // "C:\\" and "\\" end with the separator that follows every directory.
  while (!dir.empty() && dir.back() == '\\') dir.remove_suffix(1);
  if (path.size() < dir.size() || !EqualNoCase(path.substr(0, dir.size()), dir))
    return false;
  // The prefix must end at a component boundary. The index is in range, because a shorter path has
  // already failed and one of equal length is accepted first. A directory of just "\" is empty by
  // now, so it holds each path that starts with a backslash.
  return path.size() == dir.size() || path[dir.size()] == '\\';
}

// Expects the tokenizer to exist, with all unsplit text in token and rest empty. "a,b,c" becomes
// token "a" and rest "b,c". Without a separator in the text, or with an empty one, token keeps
// everything and rest stays empty, which ends the walk.
void CString::Split() {
  Tokenizer& t = *tokenizer_;
  if (t.sep.empty() || t.token.empty()) return;
  size_t b = t.token.find(t.sep);
  if (b == std::string::npos) return;
  t.rest = t.token.substr(b + t.sep.size());
  t.token.resize(b);
}
CString CString::GetFirstToken(const CString& sep) {
  if (!tokenizer_) tokenizer_ = std::make_unique<Tokenizer>();
  // The walk works on a copy, so the string may be changed between tokens without disturbing it.
  tokenizer_->token = std::string(View());
  tokenizer_->rest.clear();
  tokenizer_->sep = std::string(sep.View());
  Split();
  return CString(std::string_view(tokenizer_->token));
}
// Splits what the last call left, using the separator given to GetFirstToken. An empty result does
// not by itself mean the end: "a,,b" gives "a", "" and "b".
CString CString::GetNextToken() {
  if (!tokenizer_) tokenizer_ = std::make_unique<Tokenizer>();
  tokenizer_->token = std::move(tokenizer_->rest);
  // Split leaves rest alone when it finds no separator, so it must be cleared here for the walk to
  // end.
  tokenizer_->rest.clear();
  Split();
  return CString(std::string_view(tokenizer_->token));
}
CString CString::GetTokenRest() const {
  if (!tokenizer_) return CString();
  return CString(std::string_view(tokenizer_->rest));
}

// The copy r is unlocked even if a is locked, so the append takes effect in each of these
// operators. A null pointer or a NUL character adds nothing.
CString operator+(const CString& a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, const char* b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const CString& a, char b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(const char* a, const CString& b) {
  CString r(a);
  r += b;
  return r;
}
CString operator+(char a, const CString& b) {
  CString r(a, 1);
  r += b;
  return r;
}

// Order is by byte value as unsigned characters, not by language rules, so "Z" comes before "a".
bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
bool operator!=(const CString& a, const CString& b) { return a.View() != b.View(); }
bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
bool operator>(const CString& a, const CString& b) { return a.View() > b.View(); }
bool operator<=(const CString& a, const CString& b) { return a.View() <= b.View(); }
bool operator>=(const CString& a, const CString& b) { return a.View() >= b.View(); }
// A null pointer orders before every string.
bool operator==(const CString& a, const char* b) { return b && a.View() == b; }
// Null differs even from an empty string: "" != null and "" > null are both true.
bool operator!=(const CString& a, const char* b) { return !b || a.View() != b; }
bool operator<(const CString& a, const char* b) { return b && a.View() < b; }
bool operator>(const CString& a, const char* b) { return !b || a.View() > b; }
bool operator<=(const CString& a, const char* b) { return b && a.View() <= b; }
bool operator>=(const CString& a, const char* b) { return !b || a.View() >= b; }
// Mirrors the operators above with the pointer on the left, so here a null is less than even an
// empty string.
bool operator==(const char* a, const CString& b) { return a && std::string_view(a) == b.View(); }
bool operator!=(const char* a, const CString& b) { return !a || std::string_view(a) != b.View(); }
bool operator<(const char* a, const CString& b) { return !a || std::string_view(a) < b.View(); }
bool operator>(const char* a, const CString& b) { return a && std::string_view(a) > b.View(); }
bool operator<=(const char* a, const CString& b) { return !a || std::string_view(a) <= b.View(); }
bool operator>=(const char* a, const CString& b) { return a && std::string_view(a) >= b.View(); }

std::ostream& operator<<(std::ostream& os, const CString& s) {
  return os << s.View();
}
