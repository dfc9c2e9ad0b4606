// Fuzzes CString: field lists, search, trimming, paths and the tokenizer,
// each checked against a plain std::string model of the documented rule.
//
// Input: one selector byte for the separator, then the text and a second
// word separated by a 0x01 byte.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CString.h"
#include "FuzzSupport.h"

namespace {

// Splits one fuzz input into a separator, a text and a second word, runs CString operations on
// them and compares every checked result with one computed on std::string. The entry point at the
// end cuts the input and passes the pieces to four checks in turn: search and editing, fields,
// paths, tokens. Each check builds its own CString objects, so nothing carries over between checks
// or inputs. The model functions up here supply the expected values, and the first mismatch aborts
// through FUZZ_CHECK.
const std::string kWs = " \t\n";

std::string TrimWs(const std::string& s) {
  size_t b = s.find_first_not_of(kWs);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(kWs);
  return s.substr(b, e - b + 1);
}

// Fields of text split at non-overlapping occurrences of sep.
std::vector<std::string> ModelFields(const std::string& text,
                                     const std::string& sep) {
  std::vector<std::string> out;
  std::string t = TrimWs(text);
  // An empty separator or a blank text gives no fields at all, but empty fields between separators
  // count: "a,,b" gives three and "," gives two.
  if (sep.empty() || t.empty()) return out;
  size_t start = 0;
  for (;;) {
    size_t p = t.find(sep, start);
    if (p == std::string::npos) {
      out.push_back(t.substr(start));
      return out;
    }
    out.push_back(t.substr(start, p - start));
    start = p + sep.size();
  }
}

int ModelCount(const std::string& s, const std::string& sub) {
  if (sub.empty()) return 0;
  int n = 0;
  // Resumes after the whole match, so overlapping matches count once: "aa" in "aaa" gives 1.
  for (size_t p = s.find(sub); p != std::string::npos;
       p = s.find(sub, p + sub.size()))
    ++n;
  return n;
}

// n == 0 asks for the last occurrence, n >= 1 for the n-th from the left. The search moves on by
// one character, so unlike ModelCount it sees overlaps: the second "aa" in "aaa" is at 1.
int ModelFindNth(const std::string& s, const std::string& sub, int n) {
  if (s.empty() || sub.empty()) return -1;
  if (n == 0) {
    size_t p = s.rfind(sub);
    return p == std::string::npos ? -1 : int(p);
  }
  size_t p = s.find(sub);
  for (int k = 1; k < n && p != std::string::npos; ++k) p = s.find(sub, p + 1);
  return p == std::string::npos ? -1 : int(p);
}

// Changes ASCII letters alone, whatever the locale; bytes above 0x7F stay as they are.
std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = char(c - 'a' + 'A');
  return s;
}

std::string Lower(std::string s) {
  for (char& c : s)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return s;
}

void CheckSearch(const std::string& t, const std::string& w) {
  CString s(t.c_str());
  CString sub(w.c_str());
  FUZZ_CHECK(s.GetLength() == int(t.size()));
  FUZZ_CHECK(s.Count(sub) == ModelCount(t, w));
  // std::string finds an empty word at 0, while the rule here is that an empty text or word is
  // never found, hence the separate test.
  int find = (t.empty() || w.empty()) ? -1
             : t.find(w) == std::string::npos ? -1 : int(t.find(w));
  FUZZ_CHECK(s.Find(sub) == find);
  FUZZ_CHECK(s.Contains(sub) == (find >= 0));
  for (int n = 0; n < 4; ++n) FUZZ_CHECK(s.FindNth(sub, n) == ModelFindNth(t, w, n));
  bool starts = !w.empty() && w.size() <= t.size() && t.compare(0, w.size(), w) == 0;
  bool ends = !w.empty() && w.size() <= t.size() &&
              t.compare(t.size() - w.size(), w.size(), w) == 0;
  FUZZ_CHECK(s.StartsWith(sub) == starts);
  FUZZ_CHECK(s.EndsWith(sub) == ends);

  // Relational operators: unsigned byte order.
  FUZZ_CHECK((s == sub) == (t == w));
  // std::string also compares its chars as unsigned bytes, so its operators serve as the model.
  FUZZ_CHECK((s < sub) == (t < w));
  FUZZ_CHECK((s >= sub) == !(t < w));
  FUZZ_CHECK((s > w.c_str()) == (t > w));
  FUZZ_CHECK(s.IsEqualNoCase(sub) == (Upper(t) == Upper(w)));
  // A null pointer equals no string, and even an empty string sorts above it.
  FUZZ_CHECK(!(s == static_cast<const char*>(nullptr)));
  FUZZ_CHECK(s > static_cast<const char*>(nullptr));

  // Substrings, case, trimming.
  int len = int(t.size());
  // Covers nothing, one character, half, the whole and a count past the end, which must be clamped
  // rather than fail.
  for (int n : {0, 1, len / 2, len, len + 3}) {
    FUZZ_CHECK(s.Left(n).Str() == t.substr(0, size_t(std::min(n, len))));
    // substr throws when the start lies beyond the end, so such starts are answered with "" here.
    std::string mid = n >= len ? "" : t.substr(size_t(n));
    FUZZ_CHECK(s.Mid(n).Str() == mid);
    FUZZ_CHECK(s.Mid(n, 2).Str() == mid.substr(0, std::min<size_t>(2, mid.size())));
    FUZZ_CHECK(s.GetAt(n) == (n < len ? t[size_t(n)] : '\0'));
  }
  FUZZ_CHECK(s.Upper().Str() == Upper(t));
  CString lower = s;
  FUZZ_CHECK(lower.MakeLower().Str() == Lower(t));
  CString trimmed = s;
  trimmed.Trim(kWhiteSpace);
  FUZZ_CHECK(trimmed.Str() == TrimWs(t));

  // Assigning a piece of itself.
  CString self = s;
  self = self.Mid(1);
  FUZZ_CHECK(self.Str() == (t.empty() ? "" : t.substr(1)));
  CString twice = s;
  // Source and target are the same object, so the old text must survive while the string grows.
  twice += twice;
  FUZZ_CHECK(twice.Str() == t + t);

  // Locked strings do not change.
  CString locked = s;
  // From GetBuffer to ReleaseBuffer the string is locked: the append and the Empty below must have
  // no effect.
  locked.GetBuffer(len + 1);
  locked += "x";
  locked.Empty();
  FUZZ_CHECK(locked.View() == t);
  locked.ReleaseBuffer();
  FUZZ_CHECK(locked.Str() == t && !locked.IsLocked());

  (void)s.ToInt();  // overflow must not be undefined behaviour
}

void CheckFields(const std::string& t, const std::string& sep,
                 const std::string& w) {
  CString s(t.c_str());
  CString csep(sep.c_str());
  std::vector<std::string> model = ModelFields(t, sep);
  FUZZ_CHECK(s.CountFields(csep) == int(model.size()));
  std::vector<CString> split = s.SplitFields(csep);
  FUZZ_CHECK(split.size() == model.size());
  // The count is compared for all fields, the contents for at most the first 48.
  size_t probe = std::min<size_t>(model.size(), 48);
  for (size_t i = 0; i < probe; ++i) {
    FUZZ_CHECK(split[i].Str() == model[i]);
    FUZZ_CHECK(s.GetField(int(i), csep).Str() == model[i]);
  }
  FUZZ_CHECK(s.GetField(int(model.size()), csep).IsEmpty());

  // FindField: position of the first equal field within the trimmed text.
  if (!sep.empty()) {
    std::vector<std::string> words = {w};
    // A field taken from the middle of the list makes sure that a successful search is tested too;
    // if it occurs twice, the earlier position is expected.
    if (!model.empty()) words.push_back(model[model.size() / 2]);
    for (const std::string& word : words) {
      int expect = -1;
      size_t pos = 0;
      for (const std::string& f : model) {
        if (f == word) {
          expect = int(pos);
          break;
        }
        // Each field passed adds its length and one separator: in "a,bb,c" the field "c" is at 2 +
        // 3 = 5.
        pos += f.size() + sep.size();
      }
      FUZZ_CHECK(s.FindField(CString(word.c_str()), csep) == expect);
      FUZZ_CHECK(s.HasField(CString(word.c_str()), csep) == (expect >= 0));
    }
  }

  CString appended = s;
  appended.AppendField(CString(w.c_str()), csep);
  // The text is not trimmed first, and an empty word still adds a separator unless the text is
  // empty.
  FUZZ_CHECK(appended.Str() == (t.empty() ? w : t + sep + w));

  // Sorting keeps every field. When the fields are distinct ignoring case
  // the result is in byte order; the list must be plain for this (no white
  // space, no empty field) since empty items are not inserted.
  if (sep == "," && !model.empty() && model.size() <= 64 &&
      t.find_first_of(kWs) == std::string::npos &&
      std::none_of(model.begin(), model.end(),
                   [](const std::string& f) { return f.empty(); })) {
    CString sorted = s;
    sorted.SortFields(",");
    std::vector<std::string> got = ModelFields(sorted.Str(), ",");
    std::vector<std::string> a = got, b = model;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    FUZZ_CHECK(a == b);
    std::vector<std::string> upper;
    for (const std::string& f : model) upper.push_back(Upper(f));
    std::sort(upper.begin(), upper.end());
    // Fields that differ in case alone, such as "a,A", may come out in either order, so the exact
    // order is compared only without them.
    if (std::adjacent_find(upper.begin(), upper.end()) == upper.end())
      FUZZ_CHECK(got == b);
  }
}

void CheckPaths(const std::string& t, const std::string& w) {
  CString s(t.c_str());
  CString drive, dir, name, ext;
  FUZZ_CHECK(s.SplitPath(drive, dir, name, ext));
  // The four parts put together must give back the trimmed text, so no character is lost or
  // doubled.
  FUZZ_CHECK((drive + dir + name + ext).Str() == TrimWs(t));
  FUZZ_CHECK(drive.IsEmpty() || drive.EndsWith(":"));
  FUZZ_CHECK(dir.IsEmpty() || dir.EndsWith("\\"));
  FUZZ_CHECK(ext.IsEmpty() || (ext.StartsWith(".") && ext.GetLength() <= 4));

  CString joined = s;
  joined.AppendPath(CString(w.c_str()));
  std::string expect;
  if (t.empty()) {
    expect = w;
  } else if (w.empty()) {
    expect = t;
  } else {
    bool a = t.back() == '\\', b = w.front() == '\\';
    // Exactly one of the backslashes meeting at the joint is kept, or one is added: "a\" with
    // "\b", "a\" with "b" and "a" with "b" all give "a\b".
    expect = a && b ? t.substr(0, t.size() - 1) + w : a || b ? t + w : t + "\\" + w;
  }
  FUZZ_CHECK(joined.Str() == expect);

  size_t bs = t.rfind('\\');
  // Without a backslash the parent is what precedes the first colon, colon excluded: "C:f" gives
  // "C".
  std::string parent = bs != std::string::npos ? t.substr(0, bs)
                       : t.find(':') != std::string::npos ? t.substr(0, t.find(':'))
                                                          : "";
  FUZZ_CHECK(s.GetParentPath().Str() == parent);
  (void)s.GetFullPath();
}

void CheckTokens(const std::string& t, const std::string& sep) {
  CString s(t.c_str());
  // This call comes first because it fixes the separator that GetTokenRest and GetNextToken, which
  // take none, go on with.
  CString first = s.GetFirstToken(CString(sep.c_str()));
  size_t p = sep.empty() ? std::string::npos : t.find(sep);
  if (p == std::string::npos) {
    FUZZ_CHECK(first.Str() == t);
    FUZZ_CHECK(s.GetTokenRest().IsEmpty());
    FUZZ_CHECK(s.GetNextToken().IsEmpty());
  } else {
    FUZZ_CHECK(first.Str() == t.substr(0, p));
    std::string rest = t.substr(p + sep.size());
    FUZZ_CHECK(s.GetTokenRest().Str() == rest);
    size_t q = rest.find(sep);
    // GetTokenRest must not have consumed anything: the next token is still the first piece of
    // that rest.
    FUZZ_CHECK(s.GetNextToken().Str() ==
               (q == std::string::npos ? rest : rest.substr(0, q)));
  }
  FUZZ_CHECK(s.Str() == t);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  std::string sep;
  size_t at = 1;
  switch (data[0] % 8) {
    case 0: sep = ","; break;
    case 1: sep = ",;,"; break;
    case 2: sep = "."; break;
    case 3: sep = "\\"; break;
    case 4: sep = ""; break;
    default: {
      // Remainders 5 to 7 take one to three separator bytes from the input, never more than are
      // left. A first byte of 13 gives 13 % 3 + 1 = 2, so the text starts at offset 3.
      size_t n = std::min<size_t>(data[0] % 3 + 1, size - 1);
      sep = fuzz_support::NoNul(std::string(reinterpret_cast<const char*>(data) + 1, n));
      // Moves on by the bytes read, not by sep.size(), which is smaller when NUL bytes were
      // dropped.
      at += n;
    }
  }
  std::string rest = fuzz_support::NoNul(
      std::string(reinterpret_cast<const char*>(data) + at, size - at));
  size_t cut = rest.find('\x01');
  std::string text = rest.substr(0, cut);
  // Only the first 0x01 divides; later ones stay in the word. Without one, the whole rest is the
  // text and the word is empty.
  std::string word = cut == std::string::npos ? "" : rest.substr(cut + 1);

  CheckSearch(text, word);
  CheckFields(text, sep, word);
  CheckPaths(text, word);
  CheckTokens(text, sep);
  return 0;
}
