// The files of the platform layer: the buffered text and byte streams over
// a backend's file, the safe replacement commit, and the faults injected
// at each read, write, close, create and rename.
#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "Backend.h"
#include "Core.h"
#include "NameRule.h"

namespace platform {

using names::ExpectedNewName;
using names::ForCreate;
using names::ForNewName;
using names::Slashed;
using names::WithNames;

// --- File ----------------------------------------------------------------------------

struct File::Impl final : core::ByteSource, core::ByteSink {
  // Where the file was opened: the backend, or an open directory.
  BackendFiles* place = nullptr;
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
    if (writing && !temp.empty()) place->RemoveTemp(temp);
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
      f->place->RemoveTemp(f->temp);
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

namespace {

struct Mode {
  bool text = false;
  bool writing = false;
  bool swap = false;  // "wb+s": the commit may swap names
};

bool ParseMode(const std::string& text, Mode& mode) {
  if (text == "r") {
    mode.text = true;
  } else if (text == "rb") {
  } else if (text == "w+") {
    mode.text = mode.writing = true;
  } else if (text == "wb+" || text == "wb+s") {
    mode.writing = true;
    mode.swap = text == "wb+s";
  } else {
    return false;
  }
  return true;
}

// A File over the file just opened in impl (null if none was), with the
// buffer of its mode.
std::unique_ptr<File> Opened(std::unique_ptr<File::Impl> impl,
                             const Mode& mode) {
  if (!impl->file) return nullptr;
  if (mode.writing) {
    impl->writing = true;
    impl->swap = mode.swap;
    if (!impl->temp.empty()) impl->Remember();
    impl->writer = std::make_unique<core::Writer>(*impl, mode.text);
  } else {
    impl->reader = std::make_unique<core::Reader>(*impl, mode.text,
                                                  impl->file->SizeHint());
  }
  impl->open = true;
  return std::make_unique<File>(std::move(impl));
}

// Every open for writing is a create of the fault counter.
bool CreateFails() {
  if (!fault::Hit(fault::Kind::kCreate)) return false;
  errno = ENOSPC;
  return true;
}

}  // namespace

std::unique_ptr<File> File::Open(const std::string& path,
                                 const std::string& text) {
  Mode mode;
  if (path.empty() || !ParseMode(text, mode)) return nullptr;
  auto impl = std::make_unique<Impl>();
  Backend& backend = CurrentBackend();
  impl->place = &backend;
  if (mode.writing) {
    const bool expected = ExpectedNewName() == path;
    ExpectedNewName().clear();
    if (CreateFails()) return nullptr;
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
  } else {
    impl->file = WithNames(
        path, [&backend](const std::string& p) { return backend.OpenRead(p); });
  }
  return Opened(std::move(impl), mode);
}

// --- The files of an open directory ----------------------------------------

namespace {

std::unique_ptr<File> OpenIn(BackendDirectory* dir, const std::string& name,
                             const std::string& text, bool knownNew) {
  Mode mode;
  if (dir == nullptr || !names::IsChildName(name) || !ParseMode(text, mode))
    return nullptr;
  auto impl = std::make_unique<File::Impl>();
  impl->place = dir;
  if (mode.writing) {
    if (CreateFails()) return nullptr;
    if (knownNew)
      impl->file = dir->CreateNew(name, impl->target, impl->temp);
    else
      impl->file = dir->CreateReplacement(
          dir->ResolvesNames() ? name : names::ResolveChild(*dir, name),
          impl->target, impl->temp);
  } else {
    impl->file = names::WithChildNames(
        *dir, name, [dir](const std::string& n) { return dir->OpenRead(n); });
  }
  return Opened(std::move(impl), mode);
}

}  // namespace

std::unique_ptr<File> Directory::OpenFile(const std::string& name,
                                          const std::string& mode) {
  return OpenIn(impl_->dir.get(), name, mode, false);
}

std::unique_ptr<File> Directory::CreateNewFile(const std::string& name,
                                               const std::string& mode) {
  Mode parsed;
  if (!ParseMode(mode, parsed) || !parsed.writing) return nullptr;
  return OpenIn(impl_->dir.get(), name, mode, true);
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
    ok = f.swap ? f.place->Swap(f.temp, f.target)
                : f.place->Replace(f.temp, f.target);
  if (!ok) {
    f.place->RemoveTemp(f.temp);
    f.failed = true;
  }
  f.temp.clear();
  f.Forget();
  return ok;
}

ReadResult ReadFile(const std::string& path, std::string& bytes,
                    bool textEnd) {
  bytes.clear();
  if (path.empty()) return ReadResult::kAbsent;
  Backend& backend = CurrentBackend();
  bool absent = false;
  std::unique_ptr<BackendFile> file =
      WithNames(path, [&backend, &absent](const std::string& p) {
        return backend.OpenReadOrAbsent(p, absent);
      });
  if (!file) return absent ? ReadResult::kAbsent : ReadResult::kNotOpened;
  // The bytes go straight into bytes, each read asking for what a fill of
  // a stream's buffer asks for, or for less where the file's size shows
  // that this is all that is left (the same reads then, without clearing
  // room the file cannot fill).
  const size_t hint = file->SizeHint();
  size_t filled = 0;
  bytes.resize(hint > 0 ? hint + 1 : core::kReadBuffer);
  ReadResult result = ReadResult::kRead;
  for (;;) {
    if (filled == bytes.size()) bytes.resize(filled + core::kReadBuffer);
    const size_t ask = std::min(core::kReadBuffer, bytes.size() - filled);
    long n;
    if (fault::Hit(fault::Kind::kRead)) {
      errno = EIO;
      n = -1;
    } else {
      n = file->Read(bytes.data() + filled, ask);
    }
    if (n < 0) result = ReadResult::kFailed;
    if (n <= 0) break;
    const char* got = bytes.data() + filled;
    filled += size_t(n);
    if (textEnd && std::memchr(got, 0x1A, size_t(n)) != nullptr) break;
  }
  bytes.resize(filled);
  // A read's close tells nothing the reads did not; it counts as a close.
  fault::Hit(fault::Kind::kClose);
  file->Close();
  return result;
}

bool File::Failed() const {
  const Impl& f = *impl_;
  return f.failed || (f.reader && f.reader->failed()) ||
         (f.writer && f.writer->failed());
}

}  // namespace platform
