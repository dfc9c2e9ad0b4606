#include "CIniFile.h"

#include <iterator>
#include <new>
#include <string_view>
#include <utility>

#include "CErrorHandler.h"
#include "CMyFileIO.h"

namespace {

constexpr std::string_view kTrimSet = " \t\n";

std::string_view TrimView(std::string_view v) {
  size_t b = v.find_first_not_of(kTrimSet);
  if (b == std::string_view::npos) return {};
  size_t e = v.find_last_not_of(kTrimSet);
  return v.substr(b, e - b + 1);
}

char UpperAscii(char c) { return (c >= 'a' && c <= 'z') ? char(c - 32) : c; }

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (UpperAscii(a[i]) != UpperAscii(b[i])) return false;
  return true;
}

bool IsHeader(std::string_view line) {
  return !line.empty() && line[0] == '[';
}

// The name of a header line: the text after "[" up to the first "]" (or
// the end of the line), trimmed.
std::string_view SectionName(std::string_view header) {
  std::string_view rest = header.substr(1);
  size_t close = rest.find(']');
  if (close != std::string_view::npos) rest = rest.substr(0, close);
  return TrimView(rest);
}

// True if line is an item line whose name (the text before the first "=",
// trimmed) equals item ignoring case.
bool IsItem(std::string_view line, std::string_view item) {
  size_t eq = line.find('=');
  return eq != std::string_view::npos &&
         EqualNoCase(TrimView(line.substr(0, eq)), item);
}

CString Trimmed(const CString& text) {
  return CString(TrimView(text.View()));
}

}  // namespace

CIniFile::CIniFile(const CString& fileName) : fileName_(fileName) {
  Load(fileName);
}

CIniFile::~CIniFile() { Save(); }

bool CIniFile::FileExists() const { return CMyFileIO::FileExists(fileName_); }

CString CIniFile::GetValue(const CString& section, const CString& item) {
  return GetValue(section, item, CString());
}

CString CIniFile::GetValue(const CString& section, const CString& item,
                           const CString& defaultValue) {
  std::string_view wantSection = section.View();
  std::string_view wantItem = item.View();
  bool inSection = false;
  for (const IniLineDef& line : lines_) {
    std::string_view t = line.text.View();
    if (t.empty() || t[0] == ';') continue;
    if (!inSection) {
      if (IsHeader(t) && EqualNoCase(SectionName(t), wantSection))
        inSection = true;
      continue;
    }
    if (IsHeader(t)) break;
    size_t eq = t.find('=');
    if (eq == std::string_view::npos) {
      // A line without "=" answers whatever item is asked.
      lastValue_ = CString(TrimView(t));
      return lastValue_;
    }
    if (EqualNoCase(TrimView(t.substr(0, eq)), wantItem)) {
      lastValue_ = CString(TrimView(t.substr(eq + 1)));
      return lastValue_;
    }
  }
  lastValue_ = defaultValue;
  return lastValue_;
}

bool CIniFile::SetValue(const CString& text, bool allowDuplicate,
                        bool saveNow) {
  return SetValue(CString(), CString(), text, allowDuplicate, saveNow);
}

bool CIniFile::SetValue(const CString& section, const CString& item,
                        const CString& value, bool allowDuplicate,
                        bool saveNow) {
  const CString newLine = item.IsEmpty() ? value : item + " = " + value;
  std::string_view wantSection = section.View();
  std::string_view wantItem = item.View();

  bool inSection = section.IsEmpty();
  bool done = false;
  for (LineIter it = lines_.begin(); it != lines_.end(); ++it) {
    std::string_view t = it->text.View();
    if (t.empty()) continue;
    if (!inSection) {
      if (IsHeader(t) && EqualNoCase(SectionName(t), wantSection))
        inSection = true;
      continue;
    }
    if (IsHeader(t)) {
      // The next section begins: the new line goes before the blank lines
      // that separate it from this header.
      if (!newLine.IsEmpty()) {
        LineIter at = it;
        while (at != lines_.begin() && std::prev(at)->text.IsEmpty()) --at;
        if (!InsertLine(at, newLine)) return false;
      }
      done = true;
      break;
    }
    if (item.IsEmpty()) {
      if (!allowDuplicate && t == value.View()) return false;
    } else if (IsItem(t, wantItem)) {
      it->text = Trimmed(newLine);
      done = true;
      break;
    }
  }

  if (!done) {
    // p: the first line of the run of blank lines that ends the list.
    LineIter p = lines_.end();
    while (p != lines_.begin() && std::prev(p)->text.IsEmpty()) --p;
    if (inSection) {
      if (!newLine.IsEmpty() && !InsertLine(p, newLine)) return false;
    } else {
      if (!lines_.empty() && p != lines_.begin() && !InsertLine(p, CString()))
        return false;
      if (!InsertLine(p, "[" + section + "]")) return false;
      if (!newLine.IsEmpty() && !InsertLine(p, newLine)) return false;
    }
  }

  modified_ = true;
  if (saveNow) Save();
  return true;
}

bool CIniFile::Save() {
  if (modified_) modified_ = !Write(fileName_);
  return modified_;
}

bool CIniFile::Load(const CString& fileName) {
  CMyFileIO file;
  if (!file.Open(fileName, "r")) return false;
  bool ok = true;
  CString line;
  while (file.ReadLine(line)) {
    if (!AddLine(line)) {
      ok = false;
      break;
    }
  }
  if (file.SawNul()) hadNul_ = true;
  file.Close();
  return ok;
}

bool CIniFile::Write(const CString& fileName) {
  CMyFileIO file;
  if (!file.Open(fileName, "w+")) return false;
  for (const IniLineDef& line : lines_) {
    if (!file.WriteLine(line.text)) return false;  // discards the new file
  }
  return file.Close();
}

bool CIniFile::AddLine(const CString& text) {
  return InsertLine(lines_.end(), text);
}

bool CIniFile::InsertLine(LineIter before, const CString& text) {
  // The text is the string class's own allocation (fatal when it fails);
  // only the record itself is this class's to report. The library's
  // out-of-memory handler is set aside for it so that a failure arrives
  // here, is reported, and the caller goes on without the line.
  IniLineDef record{Trimmed(text)};
  std::new_handler handler = std::set_new_handler(nullptr);
  try {
    lines_.insert(before, std::move(record));
  } catch (const std::bad_alloc&) {
    std::set_new_handler(handler);
    CErrorHandler().Report(1, 4, "IniFile.AddLine()");
    return false;
  }
  std::set_new_handler(handler);
  return true;
}
