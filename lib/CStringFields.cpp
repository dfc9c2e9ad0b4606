// CString's field lists: counting, reading, finding, inserting and sorting
// the fields of a text cut by a separator.
#include <algorithm>
#include <iterator>
#include <unordered_set>

#include "AsciiText.h"
#include "CString.h"

namespace {

using ascii::InSet;
using ascii::TrimView;
using ascii::UpperCopy;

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
