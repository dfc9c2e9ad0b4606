// The shared core of the platform layer: every operation of Platform.h,
// written once over the primitives of the current backend (Backend.h).
//
// Here live the rules that do not depend on the OS: the Windows name rule
// for backends on case-sensitive systems, the enumeration order and the
// Windows-names view of listings, the buffered text and byte streams, the
// safe replacement commit, the time text, the checks on child names, and
// the counting and injection of faults.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Backend.h"
#include "Core.h"

namespace platform {

namespace {

Backend* installed = nullptr;

Backend& B() { return CurrentBackend(); }

// --- The Windows name rule for backends that do not apply it themselves ---

// The native form of a Windows-form path, with every component that does
// not exist in the exact case replaced by the entry that matches it
// ignoring case. A component that matches nothing stays as given, and so
// does everything after it.
std::string ResolveNames(Backend& backend, const std::string& native) {
  if (native.empty() || backend.Exists(native)) return native;
  // Most misses are a missing last name in a directory that exists as
  // written: then every component before it stays as it is, and only that
  // name is looked up ignoring case.
  const size_t last = native.rfind('/');
  if (last != std::string::npos && last > 0) {
    const std::string name = native.substr(last + 1);
    const std::string parent = native.substr(0, last + 1);
    if (!name.empty() && name != "." && name != ".." &&
        backend.Exists(native.substr(0, last))) {
      std::string match = backend.FindNoCase(parent, name);
      return parent + (match.empty() ? name : match);
    }
  }
  std::string out;
  size_t pos = 0;
  if (native[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false;
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string comp = native.substr(pos, slash - pos);
    if (!comp.empty() && comp != "." && comp != ".." && !missing) {
      std::string candidate = out + comp;
      if (backend.Exists(candidate)) {
        out = std::move(candidate);
      } else {
        std::string match = backend.FindNoCase(out, comp);
        if (match.empty()) {
          missing = true;
          out = std::move(candidate);
        } else {
          out += match;
        }
      }
    } else {
      out += comp;
    }
    if (slash < native.size()) out += '/';
    pos = slash + 1;
  }
  return out;
}

std::string Slashed(const std::string& path) {
  std::string native = path;
  std::replace(native.begin(), native.end(), '\\', '/');
  return native;
}

// The path for an operation that creates an entry: resolved first, so that
// an existing entry matching ignoring case is the one used.
std::string ForCreate(Backend& backend, const std::string& path) {
  if (backend.ResolvesNames()) return path;
  return ResolveNames(backend, Slashed(path));
}

// The path of ExpectNewName, "" when none is expected.
std::string& ExpectedNewName() {
  static std::string& path = *new std::string;
  return path;
}

// The path for creating the file path whose last name a listing showed to
// match nothing: only the directories before it are resolved.
std::string ForNewName(Backend& backend, const std::string& path) {
  if (backend.ResolvesNames()) return path;
  const std::string native = Slashed(path);
  const size_t last = native.rfind('/');
  if (last == std::string::npos || last == 0) return native;
  return ResolveNames(backend, native.substr(0, last)) + native.substr(last);
}

bool Failure(bool ok) { return !ok; }
bool Failure(const std::string& s) { return s.empty(); }
template <typename T>
bool Failure(const std::unique_ptr<T>& p) {
  return !p;
}

// Runs op on path: with the exact name first and, when that fails on a
// backend that leaves the name rule to the core, once more on the path
// resolved ignoring case if that differs.
template <typename Op>
auto WithNames(const std::string& path, Op op) -> decltype(op(path)) {
  Backend& backend = B();
  if (backend.ResolvesNames()) return op(path);
  const std::string native = Slashed(path);
  auto result = op(native);
  if (!Failure(result)) return result;
  const std::string resolved = ResolveNames(backend, native);
  if (resolved == native) return result;
  return op(resolved);
}

// A one-path operation of the backend: none for an empty path, else the
// operation under the name rule.
template <typename R>
R Ask(const std::string& path, R (Backend::*op)(const std::string&), R none) {
  if (path.empty()) return none;
  return WithNames(path, [op](const std::string& p) { return (B().*op)(p); });
}

}  // namespace

// --- Backends ------------------------------------------------------------------

bool Backend::Exists(const std::string& path) { return EntryExists(path); }

std::string Backend::FindNoCase(const std::string&, const std::string&) {
  return "";
}

bool Backend::IsReadableFile(const std::string& path) {
  std::unique_ptr<BackendFile> file = OpenRead(path);
  if (!file) return false;
  file->Close();
  return true;
}

bool Backend::ListWithIdentity(const std::string& path,
                               std::vector<Entry>& entries,
                               std::string& identity) {
  identity = DirectoryIdentity(path);
  if (List(path, entries)) return true;
  identity.clear();
  return false;
}

Backend& CurrentBackend() {
  return installed ? *installed : SystemBackend();
}

void InstallBackend(Backend* backend) { installed = backend; }

// --- Paths and queries -----------------------------------------------------------

std::string GetFullPath(const std::string& path) {
  if (path.empty()) return "";
  return B().FullPath(path);
}

std::string GetCurrentDirectory() { return B().CurrentDirectory(); }

bool SetCurrentDirectory(const std::string& path) {
  return Ask(path, &Backend::ChangeDirectory, false);
}

bool IsDirectory(const std::string& path) {
  return Ask(path, &Backend::IsDirectory, false);
}

bool IsLink(const std::string& path) {
  return Ask(path, &Backend::IsLink, false);
}

bool EntryExists(const std::string& path) {
  return Ask(path, &Backend::EntryExists, false);
}

bool IsReadableFileAsWritten(const std::string& path) {
  if (path.empty()) return false;
  Backend& backend = B();
  return backend.IsReadableFile(backend.ResolvesNames() ? path : Slashed(path));
}

bool IsReadOnly(const std::string& path) {
  return Ask(path, &Backend::IsReadOnly, false);
}

std::string DirectoryIdentity(const std::string& path) {
  return Ask(path, &Backend::DirectoryIdentity, std::string());
}

bool GetCreationTime(const std::string& path, int64_t& seconds) {
  if (path.empty()) return false;
  return WithNames(path, [&seconds](const std::string& p) {
    return B().GetCreationTime(p, seconds);
  });
}

void ExpectNewName(const std::string& path) { ExpectedNewName() = path; }

Anchor::Anchor(const std::string& path) : backend_(&B()) {
  if (path.empty()) return;
  backend_->SetAnchor(backend_->ResolvesNames()
                          ? path
                          : ResolveNames(*backend_, Slashed(path)));
}

Anchor::~Anchor() { backend_->SetAnchor(""); }

void TextFromBytes(std::string& bytes) {
  bytes.resize(core::TextFromBytes(bytes.data(), bytes.size()));
}

std::string FormatTime(int64_t seconds) {
  struct tm local;
  if (!B().LocalTime(seconds, local)) return "";
  // The asctime layout, "Mon Mar  3 14:05:09 2003", without its line end.
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr",
                                      "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  std::snprintf(text, sizeof text, "%.3s %.3s%3d %.2d:%.2d:%.2d %d",
                kDays[local.tm_wday % 7], kMonths[local.tm_mon % 12],
                local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                1900 + local.tm_year);
  return text;
}

// --- Listings ----------------------------------------------------------------------

namespace {

// The raw listing of path, sorted; with identity given, also the identity
// of the directory listed.
bool ListSorted(const std::string& path, std::vector<Entry>& entries,
                std::string* identity) {
  entries.clear();
  if (identity != nullptr) identity->clear();
  if (path.empty()) return false;
  bool ok = WithNames(path, [&entries, identity](const std::string& p) {
    entries.clear();
    if (identity == nullptr) return B().List(p, entries);
    return B().ListWithIdentity(p, entries, *identity);
  });
  if (!ok) {
    entries.clear();
    if (identity != nullptr) identity->clear();
    return false;
  }
  core::SortEntries(entries);
  return true;
}

void KeepWindowsNames(std::vector<Entry>& entries) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const Entry& e) {
                                 return !IsWindowsName(e.name);
                               }),
                entries.end());
}

}  // namespace

bool ListEntriesRaw(const std::string& path, std::vector<Entry>& entries) {
  return ListSorted(path, entries, nullptr);
}

namespace {

// The characters no Windows name holds: the control characters and
// \ / : * ? " < > |.
struct NotInNames {
  bool table[256] = {};
  constexpr NotInNames() {
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    for (const char* p = "\\/:*?\"<>|"; *p != 0; ++p)
      table[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr NotInNames kNotInNames;

}  // namespace

bool IsWindowsName(std::string_view name) {
  for (char ch : name)
    if (kNotInNames.table[static_cast<unsigned char>(ch)]) return false;
  return true;
}

bool ListEntries(const std::string& path, std::vector<Entry>& entries) {
  if (!ListSorted(path, entries, nullptr)) return false;
  KeepWindowsNames(entries);
  return true;
}

bool ListEntries(const std::string& path, std::vector<Entry>& entries,
                 std::string& identity) {
  if (!ListSorted(path, entries, &identity)) return false;
  KeepWindowsNames(entries);
  return true;
}

bool ListDirectory(const std::string& path, std::vector<std::string>& names) {
  names.clear();
  std::vector<Entry> entries;
  if (!ListEntriesRaw(path, entries)) return false;
  names.reserve(entries.size());
  for (Entry& e : entries) names.push_back(std::move(e.name));
  return true;
}

// --- Changes -----------------------------------------------------------------------

bool DeleteFile(const std::string& path) {
  return Ask(path, &Backend::DeleteFile, false);
}

bool CreateDirectory(const std::string& path) {
  if (path.empty()) return false;
  const std::string target = ForCreate(B(), path);
  if (fault::Hit(fault::Kind::kCreate)) {
    errno = ENOSPC;
    return false;
  }
  return B().CreateDirectory(target);
}

bool RemoveDirectory(const std::string& path) {
  return Ask(path, &Backend::RemoveDirectory, false);
}

// --- Directory ---------------------------------------------------------------------

struct Directory::Impl {
  std::unique_ptr<BackendDirectory> dir;
};

namespace {

// One entry name, never a path: the backend may refuse more.
bool IsChildName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." &&
         name.find_first_of(std::string("/\0", 2)) == std::string::npos;
}

std::unique_ptr<Directory> Wrap(std::unique_ptr<BackendDirectory> dir) {
  if (!dir) return nullptr;
  auto impl = std::make_unique<Directory::Impl>();
  impl->dir = std::move(dir);
  return std::make_unique<Directory>(std::move(impl));
}

}  // namespace

std::unique_ptr<Directory> Directory::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  return Wrap(WithNames(
      path, [](const std::string& p) { return B().OpenDirectory(p); }));
}

Directory::Directory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

Directory::~Directory() = default;

bool Directory::List(std::vector<Entry>& entries) {
  entries.clear();
  if (!impl_->dir->List(entries)) {
    entries.clear();
    return false;
  }
  core::SortEntries(entries);
  return true;
}

std::unique_ptr<Directory> Directory::OpenChild(const std::string& name) {
  if (!IsChildName(name)) return nullptr;
  return Wrap(impl_->dir->OpenChild(name));
}

bool Directory::DeleteChild(const std::string& name) {
  return IsChildName(name) && impl_->dir->DeleteChild(name);
}

bool Directory::RemoveChild(const std::string& name) {
  return IsChildName(name) && impl_->dir->RemoveChild(name);
}

// --- File ----------------------------------------------------------------------------

struct File::Impl final : core::ByteSource, core::ByteSink {
  Backend* backend = nullptr;
  std::unique_ptr<BackendFile> file;
  bool open = false;
  bool writing = false;
  bool swap = false;    // "wb+s": the commit may swap names
  bool failed = false;  // the close or the commit failed
  std::string target;   // write modes: the file to replace
  std::string temp;     // write modes: where the content goes first
  std::unique_ptr<core::Reader> reader;
  std::unique_ptr<core::Writer> writer;

  ~Impl() {
    Forget();
    file.reset();
    if (writing && !temp.empty()) backend->RemoveTemp(temp);
  }

  // The writes whose temporary file has a name and is neither committed nor
  // removed yet. A run that ends in the middle of one (the memory report
  // ends it at once, wherever the allocation failed) removes them on its
  // way out, so that it leaves no temporary file behind. A fixed table, as
  // the way out must not allocate; a write that finds it full is only
  // cleaned up as before.
  static constexpr int kPending = 8;
  inline static Impl* pending[kPending] = {};

  void Remember() {
    static const bool registered = (std::atexit(RemovePending), true);
    (void)registered;
    for (Impl*& slot : pending)
      if (slot == nullptr) {
        slot = this;
        return;
      }
  }

  void Forget() {
    for (Impl*& slot : pending)
      if (slot == this) slot = nullptr;
  }

  static void RemovePending() {
    for (Impl*& slot : pending) {
      Impl* f = slot;
      slot = nullptr;
      if (f == nullptr || f->temp.empty()) continue;
      f->file.reset();  // an open file cannot be deleted everywhere
      f->backend->RemoveTemp(f->temp);
      f->temp.clear();
    }
  }

  long ReadBytes(char* data, size_t size) override {
    if (fault::Hit(fault::Kind::kRead)) {
      errno = EIO;
      return -1;
    }
    return file->Read(data, size);
  }

  bool WriteBytes(const char* data, size_t size) override {
    if (fault::Hit(fault::Kind::kWrite)) {
      errno = ENOSPC;
      return false;
    }
    return file->Write(data, size);
  }

  bool CloseFile() {
    open = false;
    bool injected = fault::Hit(fault::Kind::kClose);
    bool ok = file->Close();
    if (injected) errno = EIO;
    return ok && !injected;
  }
};

std::unique_ptr<File> File::Open(const std::string& path,
                                 const std::string& mode) {
  if (path.empty()) return nullptr;
  bool text;
  bool writing;
  bool swap = false;
  if (mode == "r") {
    text = true, writing = false;
  } else if (mode == "rb") {
    text = false, writing = false;
  } else if (mode == "w+") {
    text = true, writing = true;
  } else if (mode == "wb+" || mode == "wb+s") {
    text = false, writing = true;
    swap = mode == "wb+s";
  } else {
    return nullptr;
  }
  auto impl = std::make_unique<Impl>();
  Backend& backend = B();
  impl->backend = &backend;
  if (writing) {
    const bool expected = ExpectedNewName() == path;
    ExpectedNewName().clear();
    if (fault::Hit(fault::Kind::kCreate)) {
      errno = ENOSPC;
      return nullptr;
    }
    if (expected) {
      // The path as written first: its directories are most often spelled
      // as they are; only when that fails are they looked up ignoring case.
      const std::string native =
          backend.ResolvesNames() ? path : Slashed(path);
      impl->file = backend.CreateNew(native, impl->target, impl->temp);
      if (!impl->file) {
        const std::string resolved = ForNewName(backend, path);
        if (resolved != native)
          impl->file = backend.CreateNew(resolved, impl->target, impl->temp);
      }
    } else {
      const std::string native = ForCreate(backend, path);
      impl->file = backend.CreateReplacement(native, impl->target, impl->temp);
    }
    if (!impl->file) return nullptr;
    impl->writing = true;
    impl->swap = swap;
    if (!impl->temp.empty()) impl->Remember();
    impl->writer = std::make_unique<core::Writer>(*impl, text);
  } else {
    impl->file = WithNames(
        path, [&backend](const std::string& p) { return backend.OpenRead(p); });
    if (!impl->file) return nullptr;
    impl->reader = std::make_unique<core::Reader>(*impl, text);
  }
  impl->open = true;
  return std::make_unique<File>(std::move(impl));
}

File::File(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

File::~File() = default;

int File::ReadChar() {
  Impl& f = *impl_;
  if (!f.open || !f.reader) return -1;
  return f.reader->ReadChar();
}

bool File::ReadRest(std::string& text) {
  Impl& f = *impl_;
  if (!f.open || !f.reader) return false;
  // Room for the whole file at once, when its size is known: the text then
  // grows without being copied (text mode only ever makes it shorter).
  if (f.file) text.reserve(text.size() + f.file->SizeHint());
  return f.reader->ReadRest(text);
}

bool File::ReadMore(std::string& text) {
  Impl& f = *impl_;
  if (!f.open || !f.reader) return false;
  return f.reader->ReadMore(text);
}

bool File::Write(std::string_view data) {
  Impl& f = *impl_;
  if (!f.open || !f.writer) return false;
  return f.writer->Write(data);
}

// The commit: every write and the close succeeded, then the rename; on any
// failure the temporary file goes and the target stays as it was.
bool File::Close() {
  Impl& f = *impl_;
  if (!f.open) return false;
  if (!f.writing) return f.CloseFile();
  bool ok = f.writer->Flush();
  if (!f.CloseFile()) ok = false;
  if (ok && fault::Hit(fault::Kind::kRename)) {
    errno = EIO;
    ok = false;
  }
  if (ok)
    ok = f.swap ? f.backend->Swap(f.temp, f.target)
                : f.backend->Replace(f.temp, f.target);
  if (!ok) {
    f.backend->RemoveTemp(f.temp);
    f.failed = true;
  }
  f.temp.clear();
  f.Forget();
  return ok;
}

bool File::Failed() const {
  const Impl& f = *impl_;
  return f.failed || (f.reader && f.reader->failed()) ||
         (f.writer && f.writer->failed());
}

}  // namespace platform
