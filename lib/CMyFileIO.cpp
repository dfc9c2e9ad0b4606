#include "CMyFileIO.h"

#include <cstring>
#include <exception>
#include <string>
#include <utility>
#include <vector>

#include "Platform.h"

CMyFileIO::CMyFileIO() = default;

CMyFileIO::CMyFileIO(const CString& fileName) : fileName_(fileName) {}

CMyFileIO::CMyFileIO(platform::Directory& dir, const CString& name)
    : dir_(&dir), fileName_(name) {}

// A write in progress is committed by the destructor, unless an exception
// (an exhausted memory) is ending the run: a part of a file is never one.
CMyFileIO::~CMyFileIO() {
  if (std::uncaught_exceptions() > 0)
    Abandon();
  else
    Close();
}

bool CMyFileIO::Open(const CString& fileName, const CString& mode) {
  dir_ = nullptr;
  fileName_ = fileName;
  return Open(mode);
}

bool CMyFileIO::Open(platform::Directory& dir, const CString& name,
                     const CString& mode) {
  dir_ = &dir;
  fileName_ = name;
  return Open(mode);
}

bool CMyFileIO::Open(const CString& mode) { return OpenStream(mode, false); }

bool CMyFileIO::OpenNew(const CString& mode) { return OpenStream(mode, true); }

bool CMyFileIO::OpenStream(const CString& mode, bool knownNew) {
  if (fileName_.IsEmpty()) return false;
  if (open_) Close();
  std::string m = mode.IsEmpty() ? std::string("r") : mode.Str();
  if (dir_ != nullptr) {
    stream_ = knownNew ? dir_->CreateNewFile(fileName_.Str(), m)
                       : dir_->OpenFile(fileName_.Str(), m);
  } else {
    if (knownNew) platform::ExpectNewName(fileName_.Str());
    stream_ = platform::File::Open(fileName_.Str(), m);
  }
  open_ = stream_ != nullptr;
  eof_ = false;
  writeFailed_ = false;
  sawNul_ = false;
  readFailed_ = false;
  return open_;
}

bool CMyFileIO::Close() {
  if (!open_) return false;
  open_ = false;
  eof_ = false;
  bool ok = stream_->Close() && !writeFailed_;
  stream_.reset();
  return ok;
}

void CMyFileIO::Abandon() {
  open_ = false;
  eof_ = false;
  stream_.reset();  // a write stream dropped uncommitted removes its temporary
}

bool CMyFileIO::ReadLine(CString& line) {
  line.Empty();
  if (!open_) return false;
  std::string text;
  for (;;) {
    int c = stream_->ReadChar();
    if (c < 0) {
      eof_ = true;
      if (stream_->Failed()) readFailed_ = true;
      break;
    }
    if (c == 0) {
      // CString holds no NUL; the byte is dropped and remembered.
      sawNul_ = true;
      continue;
    }
    text += static_cast<char>(c);
    if (c == '\n') break;
  }
  line = CString(std::string_view(text));
  return !line.IsEmpty();
}

bool CMyFileIO::ReadAll(std::string& text) {
  if (!open_) return false;
  bool ok = stream_->ReadRest(text);
  eof_ = true;
  return ok;
}

bool CMyFileIO::ReadMore(std::string& text) {
  if (!open_ || eof_) return false;
  if (stream_->ReadMore(text)) return true;
  eof_ = true;
  if (stream_->Failed()) readFailed_ = true;
  return false;
}

bool CMyFileIO::IsEof() const { return open_ ? eof_ : true; }

bool CMyFileIO::Write(const CString& text) {
  if (!open_) return false;
  if (!stream_->Write(text.View())) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool CMyFileIO::WriteText(std::string_view text) {
  if (!open_) return false;
  if (!stream_->Write(text)) {
    writeFailed_ = true;
    return false;
  }
  return true;
}

bool CMyFileIO::WriteNewLine() { return Write("\n"); }

bool CMyFileIO::WriteLine(const CString& text) {
  return Write(text) && WriteNewLine();
}

bool CMyFileIO::Exists() const {
  return dir_ != nullptr ? FileExists(*dir_, fileName_) : FileExists(fileName_);
}

bool CMyFileIO::Delete() {
  Close();
  return dir_ != nullptr ? RemoveFile(*dir_, fileName_) : RemoveFile(fileName_);
}

bool CMyFileIO::GetFileVersion(CString& version) const {
  return dir_ != nullptr ? GetFileVersion(*dir_, fileName_, version)
                         : GetFileVersion(fileName_, version);
}

bool CMyFileIO::IsComment(const CString& line) {
  CString t = line;
  t.Trim(kWhiteSpace);
  std::string_view v = t.View();
  if (v.empty()) return false;
  if (v[0] == ';') return true;
  if (v[0] == '#') return true;
  if (v[0] == '/') return v.size() > 1 && v[1] == '/';
  return false;
}

bool CMyFileIO::FileExists(const CString& path) {
  if (path.IsEmpty()) return false;
  std::unique_ptr<platform::File> f = platform::File::Open(path.Str(), "r");
  if (!f) return false;
  f->Close();
  return true;
}

bool CMyFileIO::FileExists(platform::Directory& dir, const CString& name) {
  if (name.IsEmpty()) return false;
  std::unique_ptr<platform::File> f = dir.OpenFile(name.Str(), "r");
  if (!f) return false;
  f->Close();
  return true;
}

bool CMyFileIO::IsUnopenableFile(platform::Directory& dir,
                                 const CString& name) {
  if (name.IsEmpty()) return false;
  platform::Entry entry;
  if (!dir.FindChild(name.Str(), entry)) return false;
  if (entry.type == platform::EntryType::kDirectory && !entry.link)
    return false;
  return !FileExists(dir, name);
}

bool CMyFileIO::IsUnopenableFile(const CString& path) {
  if (path.IsEmpty()) return false;
  const std::string p = path.Str();
  if (!platform::EntryExists(p) || platform::IsDirectory(p)) return false;
  // A link counts only when what it names is there (its time can be read).
  int64_t seconds = 0;
  if (platform::IsLink(p) && !platform::GetCreationTime(p, seconds))
    return false;
  return !FileExists(path);
}

CMyFileIO::ReadStatus CMyFileIO::ReadBytes(const CString& path,
                                           std::string& bytes, bool textEnd) {
  switch (platform::ReadFile(path.Str(), bytes, textEnd)) {
    case platform::ReadResult::kRead:
      return ReadStatus::kRead;
    case platform::ReadResult::kAbsent:
      return ReadStatus::kMissing;
    case platform::ReadResult::kNotOpened:
      return IsUnopenableFile(path) ? ReadStatus::kUnreadable
                                    : ReadStatus::kMissing;
    case platform::ReadResult::kFailed:
      break;
  }
  return ReadStatus::kUnreadable;
}

CMyFileIO::TextBytes CMyFileIO::InspectTextBytes(const CString& path,
                                                 std::string* kept) {
  TextBytes bytes;
  if (path.IsEmpty()) return bytes;
  std::unique_ptr<platform::File> f = platform::File::Open(path.Str(), "rb");
  if (!f) return bytes;
  bytes.opened = true;
  // One block read; the searches run over the bytes in memory.
  std::string data;
  bytes.failed = !f->ReadRest(data);
  f->Close();
  bytes.nul = data.find('\0') != std::string::npos;
  const size_t end = data.find('\x1A');
  if (end != std::string::npos)
    bytes.dataAfterEnd =
        data.find_first_not_of(std::string_view("\x1A\r\n \t", 5), end) !=
        std::string::npos;
  if (kept != nullptr && !bytes.failed) *kept = std::move(data);
  return bytes;
}

void CMyFileIO::TextFromBytes(std::string& bytes) {
  platform::TextFromBytes(bytes);
}

bool CMyFileIO::RemoveFile(const CString& path) {
  if (path.IsEmpty()) return false;
  return platform::DeleteFile(path.Str());
}

bool CMyFileIO::RemoveFile(platform::Directory& dir, const CString& name) {
  if (name.IsEmpty()) return false;
  return dir.DeleteFile(name.Str());
}

bool CMyFileIO::CopyFileData(const CString& source, const CString& target) {
  if (source.IsEmpty() || target.IsEmpty()) return false;
  CMyFileIO in(source);
  if (!in.Open("rb")) return false;
  return CopyFileData(in, target);
}

bool CMyFileIO::CopyFileData(CMyFileIO& source, const CString& target) {
  CMyFileIO out(target);
  return CopyFileData(source, out, false);
}

bool CMyFileIO::CopyFileData(CMyFileIO& source, CMyFileIO& target,
                             bool targetNew) {
  if (!source.open_ || target.fileName_.IsEmpty() ||
      !(targetNew ? target.OpenNew("wb+") : target.Open("wb+"))) {
    source.Close();
    return false;
  }
  std::string data;
  bool ok = source.stream_->ReadRest(data);
  if (ok && !target.WriteText(data)) ok = false;
  source.Close();
  // A failed copy must not reach the target: dropping the stream without a
  // commit removes its temporary file.
  if (!ok) {
    target.Abandon();
    return false;
  }
  return target.Close();
}

bool CMyFileIO::WriteFileData(std::string_view data, CMyFileIO& target,
                              bool targetNew) {
  if (target.fileName_.IsEmpty() ||
      !(targetNew ? target.OpenNew("wb+") : target.Open("wb+")))
    return false;
  if (!target.WriteText(data)) {
    target.Abandon();
    return false;
  }
  return target.Close();
}

namespace {

// The search for the file version in the bytes of a file, fed in pieces
// of any size: the UTF-16LE key "FileVersio" (the final "n" is not part of
// it), then up to three zero bytes in a row, then the value up to the next
// three zero bytes in a row, its zero bytes dropped. A byte that breaks the
// key starts the match over after it.
class VersionSearch {
 public:
  // Looks at the next bytes; true once the value is complete (the rest of
  // the file is not needed then).
  bool Feed(std::string_view bytes) {
    static const char kPattern[] = "F\0i\0l\0e\0V\0e\0r\0s\0i\0o\0";
    constexpr int kPatternLength = 20;
    const char* p = bytes.data();
    const char* const end = p + bytes.size();
    while (p != end) {
      const unsigned char c = static_cast<unsigned char>(*p++);
      if (state_ == kMatching) {
        if (match_ == 0) {
          // Most bytes start no match: skip to the next "F" at once.
          const void* f = std::memchr(p - 1, 'F', size_t(end - (p - 1)));
          if (f == nullptr) return false;
          p = static_cast<const char*>(f) + 1;
          match_ = 1;
        } else if (c == static_cast<unsigned char>(kPattern[match_])) {
          if (++match_ == kPatternLength) {
            state_ = kSkipping;
            zeros_ = 0;
          }
        } else {
          match_ = 0;
        }
      } else if (state_ == kSkipping) {
        zeros_ = c == 0 ? zeros_ + 1 : 0;
        if (zeros_ == 3) {
          state_ = kReading;
          zeros_ = 0;
        }
      } else if (c != 0) {
        value_ += static_cast<char>(c);
        zeros_ = 0;
      } else if (++zeros_ == 3) {
        return true;
      }
    }
    return false;
  }
  const std::string& Value() const { return value_; }

 private:
  enum { kMatching, kSkipping, kReading } state_ = kMatching;
  int match_ = 0;
  int zeros_ = 0;
  std::string value_;
};

// GetFileVersion on a file opened for a byte read, read in blocks.
bool ReadVersion(platform::File& f, CString& version) {
  VersionSearch search;
  std::string block;
  for (;;) {
    block.clear();
    // The end of the file and a read error both end the search.
    if (!f.ReadMore(block)) break;
    if (search.Feed(block)) {
      f.Close();
      version += CString(std::string_view(search.Value()));
      return true;
    }
  }
  f.Close();
  // Characters read before the end still belong to version, as when they
  // are appended one by one.
  if (!search.Value().empty())
    version += CString(std::string_view(search.Value()));
  return false;
}

}  // namespace

bool CMyFileIO::GetFileVersion(const CString& path, CString& version) {
  if (path.IsEmpty()) return false;
  std::unique_ptr<platform::File> f = platform::File::Open(path.Str(), "rb");
  return f && ReadVersion(*f, version);
}

bool CMyFileIO::GetFileVersionOfBytes(std::string_view data,
                                      CString& version) {
  VersionSearch search;
  const bool found = search.Feed(data);
  if (!search.Value().empty())
    version += CString(std::string_view(search.Value()));
  return found;
}

bool CMyFileIO::GetFileVersion(platform::Directory& dir, const CString& name,
                               CString& version) {
  if (name.IsEmpty()) return false;
  std::unique_ptr<platform::File> f = dir.OpenFile(name.Str(), "rb");
  return f && ReadVersion(*f, version);
}

int CMyFileIO::CompareVersions(const CString& a, const CString& b) {
  auto prepare = [](const CString& v) {
    CString t = v;
    t.Trim(kWhiteSpace);
    int blank = t.Find(" ");
    if (blank >= 0) t = t.Left(blank);
    return t;
  };
  CString va = prepare(a);
  CString vb = prepare(b);
  for (int i = 0; i < 4; ++i) {
    int x = va.GetField(i, ".").ToInt();
    int y = vb.GetField(i, ".").ToInt();
    if (x > y) return 1;
    if (x < y) return -1;
  }
  return 0;
}

namespace {

// Splits the entries of dir into the field lists of files (everything that
// is no directory) and of directories (a link to one included), each in
// enumeration order; either list may be null. Names that Windows cannot
// hold are left out, so that the tree is seen as Windows would see it.
bool ListEntries(const CString& dir, CString* files, CString* directories,
                 std::string* identity = nullptr) {
  if (files != nullptr) files->Empty();
  if (directories != nullptr) directories->Empty();
  if (identity != nullptr) identity->clear();
  if (dir.IsEmpty()) return false;
  std::vector<platform::Entry> entries;
  if (identity != nullptr
          ? !platform::ListEntries(dir.Str(), entries, *identity)
          : !platform::ListEntries(dir.Str(), entries))
    return false;
  for (const platform::Entry& e : entries) {
    CString* list =
        e.type == platform::EntryType::kDirectory ? directories : files;
    if (list != nullptr) list->AppendField(CString(std::string_view{e.name}), ",");
  }
  return true;
}

}  // namespace

bool CMyFileIO::GetSubdirectories(const CString& dir, CString& list) {
  return ListEntries(dir, nullptr, &list);
}

bool CMyFileIO::GetFiles(const CString& dir, CString& list) {
  return ListEntries(dir, &list, nullptr);
}

bool CMyFileIO::GetEntries(const CString& dir, CString& files,
                           CString& subdirectories) {
  return ListEntries(dir, &files, &subdirectories);
}

bool CMyFileIO::GetEntries(const CString& dir, CString& files,
                           CString& subdirectories, std::string& identity) {
  return ListEntries(dir, &files, &subdirectories, &identity);
}
