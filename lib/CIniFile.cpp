#include "CIniFile.h"

#include <exception>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <string_view>
#include <utility>

#include "AsciiText.h"
#include "CErrorHandler.h"
#include "CMyFileIO.h"
#include "IniLineWriter.h"
#include "IniText.h"
#include "IniUpdate.h"

namespace {

using ini::IsHeader;
using ini::SectionName;

std::string_view TrimView(std::string_view v) { return ini::TrimLine(v); }

std::string UpperKey(std::string_view s) { return ascii::UpperCopy(s); }

// Runs body with the program's new-handler set aside, so that a failed
// allocation arrives here as std::bad_alloc and is reported as this class's
// memory error. That report ends the run (exit code 1), as any exhausted
// memory does: a model that lacks a line must not go on to be looked up,
// written or reported as a success.
template <typename Body>
void ReportingAllocation(Body body) {
  std::new_handler handler = std::set_new_handler(nullptr);
  try {
    body();
  } catch (const std::bad_alloc&) {
    CErrorHandler().Report(CErrorHandler::kExit, CErrorHandler::kMemoryError,
                           "IniFile.AddLine()");
  }
  std::set_new_handler(handler);
}

}  // namespace

CIniFile::CIniFile(const CString& fileName) : fileName_(fileName) {
  Load(fileName);
}

CIniFile::CIniFile(const CString& fileName, NewFile) : fileName_(fileName) {}

CIniFile::CIniFile(const CString& fileName, ReadBytes, std::string bytes)
    : fileName_(fileName) {
  openedOwnFile_ = true;
  LoadBytes(std::make_unique<std::string>(std::move(bytes)));
}

CIniFile::CIniFile(platform::Directory& dir, const CString& name,
                   const CString& fileName)
    : fileName_(fileName), dir_(&dir), name_(name) {
  LoadFrom(dir_, name_);
}

CIniFile::CIniFile(platform::Directory& dir, const CString& name,
                   const CString& fileName, NewFile)
    : fileName_(fileName), dir_(&dir), name_(name) {}

// A model discarded while an exception (an exhausted memory) ends the run
// is not saved: the run is failing, and nothing of it may reach the file.
CIniFile::~CIniFile() {
  if (std::uncaught_exceptions() == 0) Save();
}

bool CIniFile::FileExists() const {
  if (openedOwnFile_) return true;
  return dir_ != nullptr ? CMyFileIO::FileExists(*dir_, name_)
                         : CMyFileIO::FileExists(fileName_);
}

size_t CIniFile::FindHeader(std::string_view section) {
  if (!headersValid_) {
    headers_.clear();
    lastHeader_ = 0;
    for (size_t i = 0; i < lines_.size(); ++i) {
      std::string_view t = lines_[i].View();
      if (!IsHeader(t)) continue;
      headers_.emplace(UpperKey(SectionName(t)), i);
      lastHeader_ = i;
    }
    headersValid_ = true;
  }
  auto it = headers_.find(UpperKey(section));
  return it == headers_.end() ? std::string_view::npos : it->second;
}

void CIniFile::NoteInsert(size_t before, std::string_view text) {
  if (!headersValid_) return;
  if (before <= lastHeader_ && !headers_.empty()) {
    for (auto& entry : headers_)
      if (entry.second >= before) ++entry.second;
    ++lastHeader_;
  }
  if (!IsHeader(text)) return;
  auto [it, added] = headers_.emplace(UpperKey(SectionName(text)), before);
  if (!added && it->second > before) it->second = before;
  if (before > lastHeader_ || headers_.size() == 1) lastHeader_ = before;
}

void CIniFile::NoteChange(size_t at, std::string_view text) {
  // A header that comes or goes is rare: the positions are found again.
  if (IsHeader(lines_[at].View()) || IsHeader(text)) headersValid_ = false;
}

CString CIniFile::GetValue(const CString& section, const CString& item) {
  return GetValue(section, item, CString());
}

CString CIniFile::GetValue(const CString& section, const CString& item,
                           const CString& defaultValue) {
  CString value;
  bool found = false;
  LookUp(section, &item, 1, &value, &found);
  return found ? value : defaultValue;
}

void CIniFile::GetValues(const CString& section, const CString* items,
                         size_t count, CString* values) {
  std::unique_ptr<bool[]> found(new bool[count]());
  for (size_t i = 0; i < count; ++i) values[i].Empty();
  LookUp(section, items, count, values, found.get());
}

void CIniFile::LookUp(const CString& section, const CString* items,
                      size_t count, CString* values, bool* found) const {
  IniLookup lookup(section.View(), items, count, values, found);
  for (const Line& line : lines_)
    if (!lookup.Take(line.View())) return;
}

bool CIniFile::SetValue(const CString& text, bool allowDuplicate,
                        bool saveNow) {
  return SetValue(CString(), CString(), text, allowDuplicate, saveNow);
}

bool CIniFile::SetValue(const CString& section, const CString& item,
                        const CString& value, bool allowDuplicate,
                        bool saveNow) {
  openedOwnFile_ = false;
  IniUpdate update(section, item, value, allowDuplicate);
  bool done = false;
  // No line before the section's first header can switch to it, so the
  // walk starts there; a section no header names is not walked at all.
  size_t first = 0;
  if (!update.InSection()) {
    first = FindHeader(section.View());
    if (first == std::string_view::npos) first = lines_.size();
  }
  for (size_t i = first; i < lines_.size() && !done; ++i) {
    switch (update.Take(lines_[i].View())) {
      case IniUpdate::Step::kNext:
        break;
      case IniUpdate::Step::kUnchanged:
        return false;
      case IniUpdate::Step::kReplace:
        SetLine(i, update.Line());
        done = true;
        break;
      case IniUpdate::Step::kInsert:
        if (update.Adds()) {
          size_t at = i;
          while (at > 0 && lines_[at - 1].size == 0) --at;
          if (!InsertLine(at, update.NewLine().View())) return false;
        }
        done = true;
        break;
    }
  }

  if (!done) {
    // p: the first line of the run of blank lines that ends the list.
    size_t p = lines_.size();
    while (p > 0 && lines_[p - 1].size == 0) --p;
    if (update.InSection()) {
      if (update.Adds() && !InsertLine(p, update.NewLine().View()))
        return false;
    } else {
      size_t at = p;
      if (p != 0) {
        if (!InsertLine(at, {})) return false;
        ++at;
      }
      if (!InsertLine(at, update.Header().View())) return false;
      ++at;
      if (update.Adds() && !InsertLine(at, update.NewLine().View()))
        return false;
    }
  }

  modified_ = true;
  if (saveNow) Save();
  return true;
}

bool CIniFile::Save() {
  if (modified_)
    modified_ = !(dir_ != nullptr ? WriteTo(dir_, name_) : Write(fileName_));
  return modified_;
}

bool CIniFile::Load(const CString& fileName) {
  return LoadFrom(nullptr, fileName);
}

bool CIniFile::LoadFrom(platform::Directory* dir, const CString& name) {
  CMyFileIO file;
  if (!(dir != nullptr ? file.Open(*dir, name, "r") : file.Open(name, "r"))) {
    const bool unopenable = dir != nullptr
                                ? CMyFileIO::IsUnopenableFile(*dir, name)
                                : CMyFileIO::IsUnopenableFile(name);
    loadStatus_ = unopenable ? LoadStatus::kReadError : LoadStatus::kMissing;
    return false;
  }
  auto text = std::make_unique<std::string>();
  const bool whole = file.ReadAll(*text);
  file.Close();
  openedOwnFile_ = dir != nullptr ? dir == dir_ && name == name_
                                  : dir_ == nullptr && name == fileName_;
  // What was read before an error is not the file: the model stays empty.
  if (!whole) {
    loadStatus_ = LoadStatus::kReadError;
    return false;
  }
  return LoadText(std::move(text));
}

bool CIniFile::LoadText(std::unique_ptr<std::string> text) {
  if (text->find('\0') != std::string::npos) {
    // The model holds no NUL: the bytes are dropped and remembered.
    hadNul_ = true;
    text->erase(std::remove(text->begin(), text->end(), '\0'), text->end());
  }
  const size_t lineFeeds =
      ini::CountLineFeeds(text->data(), text->data() + text->size());
  return Keep(std::move(text), lineFeeds, false);
}

bool CIniFile::LoadBytes(std::unique_ptr<std::string> bytes) {
  size_t lineFeeds = 0;
  if (ini::IsWrittenForm(*bytes, lineFeeds))
    return Keep(std::move(bytes), lineFeeds, true);
  CMyFileIO::TextFromBytes(*bytes);
  return LoadText(std::move(bytes));
}

bool CIniFile::Keep(std::unique_ptr<std::string> text, size_t lineFeeds,
                    bool writtenForm) {
  // Each line is stored as a view into the text: the records are reserved
  // first (with room for a few lines set or added later), so that the walk
  // below allocates nothing.
  const std::string_view view(*text);
  ReportingAllocation([&] {
    lines_.reserve(lines_.size() + lineFeeds + 1 + 4);
    texts_.push_back(std::move(text));
  });
  ini::WalkLines(
      view,
      [&](std::string_view line) {
        lines_.push_back(Line{line.data(), line.size(), -1});
        return true;
      },
      writtenForm);
  loadStatus_ = LoadStatus::kLoaded;
  headersValid_ = false;
  return true;
}

bool CIniFile::Write(const CString& fileName) {
  return WriteTo(nullptr, fileName);
}

bool CIniFile::WriteTo(platform::Directory* dir, const CString& name) {
  openedOwnFile_ = false;
  ini::LineWriter out;
  if (!out.Open(dir, name)) return false;
  for (const Line& line : lines_)
    if (!out.Put(line.View(), lineFeedInLine_)) break;
  return out.Close();
}

bool CIniFile::WriteText(const CString& fileName, std::string_view text) {
  ini::LineWriter out;
  if (!out.Open(nullptr, fileName)) return false;
  ini::WalkLines(text, [&](std::string_view line) { return out.Put(line, false); });
  return out.Close();
}

bool CIniFile::WriteBytes(const CString& fileName, std::string_view bytes) {
  ini::LineWriter out;
  if (!out.Open(nullptr, fileName)) return false;
  out.PutBytes(bytes, true);
  return out.Close();
}

bool CIniFile::AddLine(const CString& text) {
  return InsertLine(lines_.size(), text.View());
}

bool CIniFile::InsertLine(size_t before, std::string_view text) {
  openedOwnFile_ = false;
  // A text of its own is made only for a line that is not blank. A record
  // that cannot be allocated is reported as this class's memory error.
  std::string_view trimmed = TrimView(text);
  if (trimmed.find('\n') != std::string_view::npos) lineFeedInLine_ = true;
  ReportingAllocation([&] {
    Line record;
    if (!trimmed.empty()) {
      texts_.push_back(std::make_unique<std::string>(trimmed));
      record = Line{texts_.back()->data(), trimmed.size(),
                    int(texts_.size() - 1)};
    }
    lines_.insert(lines_.begin() + std::ptrdiff_t(before), record);
  });
  NoteInsert(before, trimmed);
  return true;
}

void CIniFile::SetLine(size_t at, std::string_view text) {
  NoteChange(at, text);
  if (text.find('\n') != std::string_view::npos) lineFeedInLine_ = true;
  Line& line = lines_[at];
  if (text.empty()) {
    line.data = nullptr;
    line.size = 0;
    return;
  }
  if (line.own < 0) {
    texts_.push_back(std::make_unique<std::string>(text));
    line.own = int(texts_.size() - 1);
  } else {
    texts_[size_t(line.own)]->assign(text);
  }
  line.data = texts_[size_t(line.own)]->data();
  line.size = text.size();
}
