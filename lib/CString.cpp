#include "CString.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <new>
#include <ostream>
#include <unordered_set>

#include "CErrorHandler.h"
#include "Platform.h"

namespace {

// A failed allocation anywhere ends the program with the memory report,
// as the string class's own allocations must. The report allocates
// nothing.
void OnOutOfMemory() {
  std::set_new_handler(nullptr);
  CErrorHandler().Report(CErrorHandler::kExit, CErrorHandler::kMemoryError,
                         "CString::CreateCharString");
}
const bool kNewHandlerInstalled = (std::set_new_handler(&OnOutOfMemory), true);

char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }
char ToLowerAscii(char c) { return (c >= 'A' && c <= 'Z') ? char(c + 32) : c; }

std::string_view CView(const char* s) {
  return s ? std::string_view(s) : std::string_view();
}

// Cuts a view at its first NUL.
std::string_view UpToNul(std::string_view s) {
  size_t p = s.find('\0');
  return p == std::string_view::npos ? s : s.substr(0, p);
}

bool InSet(char c, std::string_view set) {
  return set.find(c) != std::string_view::npos;
}

std::string_view TrimView(std::string_view s, std::string_view set) {
  size_t b = 0, e = s.size();
  while (b < e && InSet(s[b], set)) ++b;
  while (e > b && InSet(s[e - 1], set)) --e;
  return s.substr(b, e - b);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (ToUpperAscii(a[i]) != ToUpperAscii(b[i])) return false;
  return true;
}

std::string UpperCopy(std::string_view s) {
  std::string r(s);
  for (char& c : r) c = ToUpperAscii(c);
  return r;
}

// Start of the field with the given index within t, or npos.
size_t FieldStart(std::string_view t, std::string_view sep, int index) {
  size_t pos = 0;
  for (int i = 0; i < index; ++i) {
    size_t f = t.find(sep, pos);
    if (f == std::string_view::npos) return std::string_view::npos;
    pos = f + sep.size();
  }
  return pos;
}

}  // namespace

struct CString::Tokenizer {
  std::string token;
  std::string rest;
  std::string sep;
};

CString::CString() = default;
CString::CString(const CString& other) : text_(other.View()) {}
CString::CString(CString&& other) noexcept {
  if (other.locked_ == 0) {
    text_ = std::move(other.text_);
    other.text_.clear();
  } else {
    text_ = std::string(other.View());
  }
}
CString::CString(const char* s) : text_(CView(s)) {}
CString::CString(char ch, int count) {
  if (count > 0 && ch != '\0') text_.assign(size_t(count), ch);
}
CString::CString(short n) : text_(std::to_string(n)) {}
CString::CString(int n) : text_(std::to_string(n)) {}
CString::CString(long n) : text_(std::to_string(n)) {}
CString::CString(std::string_view s) : text_(UpToNul(s)) {}
CString::~CString() = default;

std::string_view CString::View() const {
  if (locked_ == 0) return text_;
  return UpToNul(text_);
}

bool CString::Assign(std::string_view s) {
  if (locked_ != 0) return false;
  text_.assign(s.data(), s.size());  // copies before the old text is freed
  return true;
}

CString& CString::operator=(const CString& other) {
  if (this != &other) {
    std::string copy(other.View());
    if (locked_ == 0) text_ = std::move(copy);
  }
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
char* CString::GetBuffer() { return text_.data(); }
char* CString::GetBuffer(int n) {
  if (n <= 0) {
    if (locked_ == 0) {
      text_.clear();
    } else {
      text_ = std::string(View());
      locked_ = 0;
    }
    return text_.data();
  }
  std::string_view v = View();
  size_t keep = std::min(v.size(), size_t(n));
  std::string buffer(size_t(n), '\0');
  buffer.replace(0, keep, v.substr(0, keep));
  text_ = std::move(buffer);
  locked_ = uint32_t(n);
  return text_.data();
}
void CString::ReleaseBuffer() {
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
    pos = p + 1;
  }
}
bool CString::Contains(const CString& sub) const { return Find(sub) >= 0; }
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
  if (start < 0 || size_t(start) >= v.size()) return CString();
  if (count <= 0) return CString(v.substr(size_t(start)));
  return CString(v.substr(size_t(start), size_t(count)));
}

CString CString::MakeUpper() {
  if (locked_ != 0) return CString();
  for (char& c : text_) c = ToUpperAscii(c);
  return *this;
}
CString CString::MakeLower() {
  if (locked_ != 0) return CString();
  for (char& c : text_) c = ToLowerAscii(c);
  return *this;
}
CString CString::MakeUpper(int pos) {
  if (locked_ != 0 || pos < 0 || size_t(pos) >= text_.size()) return CString();
  text_[size_t(pos)] = ToUpperAscii(text_[size_t(pos)]);
  return *this;
}
CString CString::Upper() const { return CString(std::string_view(UpperCopy(View()))); }

const CString& CString::TrimLeft(const CString& set) {
  if (locked_ == 0) {
    std::string_view s = set.View();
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

int CString::ToInt() const {
  if (locked_ != 0) return 0;
  std::string_view v = View();
  size_t i = 0;
  while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
  uint32_t value = 0;
  while (i < v.size() && v[i] >= '0' && v[i] <= '9')
    value = value * 10u + uint32_t(v[i++] - '0');
  if (negative) value = 0u - value;
  return int32_t(value);
}

int CString::CountFields(const CString& sep) const {
  std::string_view s = sep.View();
  std::string_view t = TrimView(View(), kWhiteSpace);
  if (s.empty() || t.empty()) return 0;
  int n = 1;
  for (size_t p = t.find(s); p != std::string_view::npos;
       p = t.find(s, p + s.size()))
    ++n;
  return n;
}
CString CString::GetField(int index, const CString& sep) const {
  std::string_view s = sep.View();
  std::string_view t = TrimView(View(), kWhiteSpace);
  if (s.empty() || t.empty() || index < 0) return CString();
  size_t start = FieldStart(t, s, index);
  if (start == std::string_view::npos) return CString();
  size_t end = t.find(s, start);
  if (end == std::string_view::npos) end = t.size();
  return CString(t.substr(start, end - start));
}
std::vector<CString> CString::SplitFields(const CString& sep) const {
  std::vector<CString> fields;
  std::string_view s = sep.View();
  std::string_view t = TrimView(View(), kWhiteSpace);
  if (s.empty() || t.empty()) return fields;
  size_t start = 0;
  for (;;) {
    size_t end = t.find(s, start);
    if (end == std::string_view::npos) {
      fields.emplace_back(t.substr(start));
      return fields;
    }
    fields.emplace_back(t.substr(start, end - start));
    start = end + s.size();
  }
}
int CString::FindField(const CString& word, const CString& sep) const {
  std::string_view s = sep.View(), w = word.View();
  if (s.empty()) return 0;
  std::string_view t = TrimView(View(), kWhiteSpace);
  if (t.empty()) return -1;
  size_t start = 0;
  for (;;) {
    size_t end = t.find(s, start);
    size_t stop = end == std::string_view::npos ? t.size() : end;
    if (t.substr(start, stop - start) == w) return int(start);
    if (end == std::string_view::npos) return -1;
    start = end + s.size();
  }
}
bool CString::HasField(const CString& word, const CString& sep) const {
  return FindField(word, sep) >= 0;
}
void CString::AppendField(const CString& item, const CString& sep) {
  if (!IsEmpty()) *this += sep;
  *this += item;
}
void CString::InsertField(const CString& item, const CString& before,
                          const CString& sep) {
  if (item.IsEmpty() || locked_ != 0) return;
  if (before.IsEmpty()) {
    CString result(item);
    if (!IsEmpty()) {
      result += sep;
      result += *this;
    }
    *this = result;
    return;
  }
  CString upperList(std::string_view(UpperCopy(View())));
  CString upperBefore(std::string_view(UpperCopy(before.View())));
  int c = upperList.FindField(upperBefore, CString(","));
  if (c < 0) {
    AppendField(item, sep);
    return;
  }
  CString head = Left(c);
  if (!head.IsEmpty() && !head.EndsWith(sep)) head += sep;
  head += item;
  CString tail = Mid(c);
  if (!tail.IsEmpty()) {
    head += sep;
    head += tail;
  }
  *this = head;
}

namespace {

// The list being built by the insertion sort of plain fields, cut into
// blocks of about the square root of the field count so that both
// searches of an insertion skip whole blocks: the first field greater than
// the item (by each block's greatest field) and the first field equal to a
// given one ignoring case (by each block's set of upper-cased names).
class SortedFields {
 public:
  explicit SortedFields(size_t count) {
    while (blockSize_ * blockSize_ < count) blockSize_ *= 2;
  }

  // One step of the insertion sort: item goes before the first field equal
  // ignoring case to the first field greater than item, or to the end.
  void Insert(std::string item) {
    std::string upper = UpperCopy(item);
    size_t b = 0;
    while (b < blocks_.size() && !(item < blocks_[b].greatest)) ++b;
    size_t at = 0;
    if (b == blocks_.size()) {
      if (blocks_.empty()) blocks_.emplace_back();
      b = blocks_.size() - 1;
      at = blocks_[b].fields.size();
    } else {
      const std::vector<Field>& fields = blocks_[b].fields;
      size_t j = 0;
      while (!(item < fields[j].text)) ++j;
      const std::string key = fields[j].upper;
      b = 0;
      while (!blocks_[b].uppers.count(key)) ++b;
      while (blocks_[b].fields[at].upper != key) ++at;
    }
    Block& block = blocks_[b];
    if (block.fields.empty() || block.greatest < item) block.greatest = item;
    block.uppers.insert(upper);
    block.fields.insert(block.fields.begin() + long(at),
                        Field{std::move(item), std::move(upper)});
    if (block.fields.size() > 2 * blockSize_) Split(b);
  }

  std::string Join() const {
    std::string joined;
    for (const Block& block : blocks_) {
      for (const Field& f : block.fields) {
        if (!joined.empty()) joined += ',';
        joined += f.text;
      }
    }
    return joined;
  }

 private:
  struct Field {
    std::string text;
    std::string upper;
  };
  struct Block {
    std::vector<Field> fields;
    std::string greatest;
    std::unordered_set<std::string> uppers;
    void Rebuild() {
      greatest.clear();
      uppers.clear();
      for (const Field& f : fields) {
        if (greatest < f.text) greatest = f.text;
        uppers.insert(f.upper);
      }
    }
  };

  void Split(size_t b) {
    Block tail;
    std::vector<Field>& fields = blocks_[b].fields;
    tail.fields.assign(std::make_move_iterator(fields.begin() + long(blockSize_)),
                       std::make_move_iterator(fields.end()));
    fields.resize(blockSize_);
    blocks_[b].Rebuild();
    tail.Rebuild();
    blocks_.insert(blocks_.begin() + long(b) + 1, std::move(tail));
  }

  size_t blockSize_ = 8;
  std::vector<Block> blocks_;
};

}  // namespace

void CString::SortFields(const CString& sep) {
  if (locked_ != 0) return;
  std::vector<CString> source = SplitFields(sep);
  // Fast path: with the "," separator and fields that are neither empty nor
  // padded with blanks, the list operations of the insertion sort act like
  // operations on a sequence of the fields, so the same result is reached
  // without re-scanning the growing text for every item.
  bool simple = sep.View() == ",";
  for (const CString& f : source) {
    std::string_view v = f.View();
    if (v.empty() || InSet(v.front(), kWhiteSpace) ||
        InSet(v.back(), kWhiteSpace)) {
      simple = false;
      break;
    }
  }
  if (simple) {
    // When no two fields are equal ignoring case, every insertion lands
    // directly before the first greater field, so the result is the plain
    // byte-order sort of the fields.
    std::unordered_set<std::string> upper;
    upper.reserve(source.size());
    bool distinct = true;
    for (const CString& f : source) {
      if (!upper.insert(UpperCopy(f.View())).second) {
        distinct = false;
        break;
      }
    }
    if (distinct) {
      std::vector<std::string_view> fields;
      fields.reserve(source.size());
      for (const CString& f : source) fields.push_back(f.View());
      std::sort(fields.begin(), fields.end());
      std::string joined;
      for (size_t i = 0; i < fields.size(); ++i) {
        if (i) joined += ',';
        joined += fields[i];
      }
      if (!joined.empty()) text_ = std::move(joined);
      return;
    }
    SortedFields result(source.size());
    for (const CString& f : source) result.Insert(std::string(f.View()));
    std::string joined = result.Join();
    if (!joined.empty()) text_ = std::move(joined);
    return;
  }
  CString result;
  for (const CString& item : source) {
    std::vector<CString> fields = result.SplitFields(sep);
    bool inserted = false;
    for (const CString& f : fields) {
      if (item < f) {
        result.InsertField(item, f, sep);
        inserted = true;
        break;
      }
    }
    if (!inserted) result.AppendField(item, sep);
  }
  if (!result.IsEmpty()) *this = result;
}

CString CString::GetParentPath() const {
  std::string_view v = View();
  size_t p = v.rfind('\\');
  if (p != std::string_view::npos) return CString(v.substr(0, p));
  p = v.find(':');
  if (p != std::string_view::npos) return CString(v.substr(0, p));
  return CString();
}
CString CString::GetFileName() const {
  std::string_view v = View();
  size_t p = v.rfind('\\');
  if (p != std::string_view::npos) return CString(v.substr(p + 1));
  p = v.find(':');
  if (p != std::string_view::npos) return CString(v.substr(p + 1));
  return *this;
}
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
  if (dot != std::string_view::npos && len >= 4 && dot + 4 >= len) {
    name = CString(rest.substr(0, dot));
    ext = CString(rest.substr(dot));
  } else {
    name = CString(rest);
  }
  return true;
}
CString CString::GetDrive() const {
  CString d, dir, n, e;
  SplitPath(d, dir, n, e);
  return d;
}
CString CString::GetDirectory() const {
  CString d, dir, n, e;
  SplitPath(d, dir, n, e);
  return dir;
}
CString CString::GetBaseName() const {
  CString d, dir, n, e;
  SplitPath(d, dir, n, e);
  return n;
}
CString CString::GetExtension() const {
  CString d, dir, n, e;
  SplitPath(d, dir, n, e);
  return e;
}
void CString::AppendPath(const CString& part) {
  if (locked_ != 0) return;
  if (IsEmpty()) {
    *this = part;
    return;
  }
  if (part.IsEmpty()) return;
  std::string piece(part.View());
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
  tokenizer_->token = std::string(View());
  tokenizer_->rest.clear();
  tokenizer_->sep = std::string(sep.View());
  Split();
  return CString(std::string_view(tokenizer_->token));
}
CString CString::GetNextToken() {
  if (!tokenizer_) tokenizer_ = std::make_unique<Tokenizer>();
  tokenizer_->token = std::move(tokenizer_->rest);
  tokenizer_->rest.clear();
  Split();
  return CString(std::string_view(tokenizer_->token));
}
CString CString::GetTokenRest() const {
  if (!tokenizer_) return CString();
  return CString(std::string_view(tokenizer_->rest));
}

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

bool operator==(const CString& a, const CString& b) { return a.View() == b.View(); }
bool operator!=(const CString& a, const CString& b) { return a.View() != b.View(); }
bool operator<(const CString& a, const CString& b) { return a.View() < b.View(); }
bool operator>(const CString& a, const CString& b) { return a.View() > b.View(); }
bool operator<=(const CString& a, const CString& b) { return a.View() <= b.View(); }
bool operator>=(const CString& a, const CString& b) { return a.View() >= b.View(); }
// A null pointer orders before every string.
bool operator==(const CString& a, const char* b) { return b && a.View() == b; }
bool operator!=(const CString& a, const char* b) { return !b || a.View() != b; }
bool operator<(const CString& a, const char* b) { return b && a.View() < b; }
bool operator>(const CString& a, const char* b) { return !b || a.View() > b; }
bool operator<=(const CString& a, const char* b) { return b && a.View() <= b; }
bool operator>=(const CString& a, const char* b) { return !b || a.View() >= b; }
bool operator==(const char* a, const CString& b) { return a && std::string_view(a) == b.View(); }
bool operator!=(const char* a, const CString& b) { return !a || std::string_view(a) != b.View(); }
bool operator<(const char* a, const CString& b) { return !a || std::string_view(a) < b.View(); }
bool operator>(const char* a, const CString& b) { return a && std::string_view(a) > b.View(); }
bool operator<=(const char* a, const CString& b) { return !a || std::string_view(a) <= b.View(); }
bool operator>=(const char* a, const CString& b) { return a && std::string_view(a) >= b.View(); }

std::ostream& operator<<(std::ostream& os, const CString& s) {
  return os << s.View();
}
