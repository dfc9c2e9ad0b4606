// The shared core of the platform layer: every operation of Platform.h,
// written once over the primitives of the current backend (Backend.h).
//
// Here live the rules that do not depend on the OS: the Windows name rule
// for backends on case-sensitive systems, the enumeration order and the
// Windows-names view of listings, the time text and the checks on child
// names. The files (buffered streams and the safe replacement commit) are
// in File.cpp.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "Backend.h"
#include "Core.h"
#include "NameRule.h"

namespace platform {

namespace {

// Null stands for SystemBackend(). The pointer is kept as given and never deleted here, so a
// backend must outlive the time it is installed.
Backend* installed = nullptr;

}  // namespace

namespace names {

// --- The Windows name rule for backends that do not apply it themselves ---

std::string ResolveNames(Backend& backend, const std::string& native) {
  // The result has the components of native in the same number and order, some of them respelled.
  // With /work/drivers stored, "/Work/Drivers/New/a.inf" becomes "/work/drivers/New/a.inf": from
  // the first name without a match onwards the text stays as given, so a caller can still create
  // it.
  if (native.empty()) return native;
  // Most misses are a missing last name in a directory that exists as
  // written: then every component before it stays as it is, and only that
  // name is looked up ignoring case.
  const size_t last = native.rfind('/');
  bool asked = false;  // whether Exists(native) was asked
  // A name directly under the root (last is 0) goes to the walk below: the parent would be "/"
  // alone, and MatchName by default strips that slash before it probes the directory.
  if (last != std::string::npos && last > 0) {
    const std::string name = native.substr(last + 1);
    if (!name.empty() && name != "." && name != "..") {
      const std::string parent = native.substr(0, last + 1);
      // Three outcomes settle the path here: an exact hit, a match in another case, or no match in
      // a directory that exists. Only an unlisted parent leads to the full walk. With "net.inf"
      // stored, "/work/Drv/NET.inf" gives parent "/work/Drv/" and match "net.inf".
      Backend::NameMatch m = backend.MatchName(parent, name);
      // Without a match the name stays as given: native itself.
      if (m.exact || (m.listed && m.match.empty())) return native;
      if (m.listed) return parent + m.match;
      // MatchName has found native missing and its parent too, so asking Exists(native) again
      // would tell nothing new.
      asked = true;
    }
  }
  if (!asked && backend.Exists(native)) return native;
  // From here on out is the resolved part of native, ending in its slash whenever another
  // component follows.
  std::string out;
  size_t pos = 0;
  if (native[0] == '/') {
    out = "/";
    pos = 1;
  }
  bool missing = false;
  // pos equals the size once for an empty component behind a trailing slash, which adds nothing.
  // After the last component pos is size + 1 and the loop ends before substr could throw.
  while (pos <= native.size()) {
    size_t slash = native.find('/', pos);
    if (slash == std::string::npos) slash = native.size();
    std::string comp = native.substr(pos, slash - pos);
    // Empty components, "." and ".." are copied unchanged, so doubled slashes survive and no dot
    // name is looked up as an entry.
    if (!comp.empty() && comp != "." && comp != ".." && !missing) {
      std::string candidate = out + comp;
      // The exact spelling is tried first. Where both "Readme" and "README" exist, each stays
      // reachable under its own name.
      if (backend.Exists(candidate)) {
        out = std::move(candidate);
      } else {
        // out is the directory with its slash, "/" for the root, or empty for the first component
        // of a relative path; FindNoCase has to take all three.
        std::string match = backend.FindNoCase(out, comp);
        if (match.empty()) {
          // Nothing can exist below a missing name, so the remaining components are copied without
          // asking the backend.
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

namespace {

// Every backslash of path made a slash, in place.
void MakeSlashed(std::string& path) {
  // memchr jumps from one backslash to the next, p moving just past each one changed. After a
  // backslash in last place the length left is 0, memchr returns null and the loop ends.
  char* const begin = path.data();
  const size_t size = path.size();
  for (char* p = begin; (p = static_cast<char*>(std::memchr(
                             p, '\\', size - size_t(p - begin)))) != nullptr;)
    *p++ = '/';
}

}  // namespace

std::string Slashed(std::string_view path) {
  std::string native(path);
  MakeSlashed(native);
  return native;
}

// The last name is resolved as well: creating "/work/DRIVERS" where "drivers" exists aims at the
// existing entry, as on Windows, and does not make a second one beside it. A backend that resolves
// names gets the path untouched, backslashes included.
std::string ForCreate(Backend& backend, const std::string& path) {
  if (backend.ResolvesNames()) return path;
  return ResolveNames(backend, Slashed(path));
}

// The string is allocated once and never freed, so the reference stays good even while static
// objects are being destroyed. Callers read and write the same single string through it.
std::string& ExpectedNewName() {
  static std::string& path = *new std::string;
  return path;
}

// Unlike ForCreate, only the directory part is resolved and the last name keeps its given
// spelling. "/Work/README" becomes "/work" plus "/README" even if "/work/readme" exists, which a
// change of case alone needs.
std::string ForNewName(Backend& backend, const std::string& path) {
  if (backend.ResolvesNames()) return path;
  const std::string native = Slashed(path);
  const size_t last = native.rfind('/');
  // Without a slash, or with the root as parent, there is no directory name to respell.
  if (last == std::string::npos || last == 0) return native;
  return ResolveNames(backend, native.substr(0, last)) + native.substr(last);
}

}  // namespace names

using names::Ask;
using names::ExpectedNewName;
using names::ForCreate;
using names::ResolveNames;
using names::Slashed;
using names::WithNames;

// --- Backends ------------------------------------------------------------------

bool Backend::Exists(const std::string& path) { return EntryExists(path); }

// A backend without its own lookup reports no match, and ResolveNames then leaves the name as
// given.
std::string Backend::FindNoCase(const std::string&, const std::string&) {
  return "";
}

// dir must end in its separator: name is appended directly, and the last character is cut off to
// probe the directory itself. An exact hit proves that the directory exists and saves both further
// questions.
Backend::NameMatch Backend::MatchName(const std::string& dir,
                                      const std::string& name) {
  NameMatch m;
  m.exact = Exists(dir + name);
  m.listed = m.exact || Exists(dir.substr(0, dir.size() - 1));
  if (!m.exact && m.listed) m.match = FindNoCase(dir, name);
  return m;
}

// The file is really opened, so a file that exists but cannot be read counts as unreadable.
bool Backend::IsReadableFile(const std::string& path) {
  std::unique_ptr<BackendFile> file = OpenRead(path);
  if (!file) return false;
  file->Close();
  return true;
}

// A failed listing clears the identity again, so no caller gets an identity without entries to go
// with it. A backend that can get both in one step overrides this, as MemoryBackend does.
bool Backend::ListWithIdentity(const std::string& path,
                               std::vector<Entry>& entries,
                               std::string& identity) {
  identity = DirectoryIdentity(path);
  if (List(path, entries)) return true;
  identity.clear();
  return false;
}

// Looked up on every call, so an installation takes effect with the next operation. Code that must
// come back to the same backend later has to keep the pointer, as Anchor does.
Backend& CurrentBackend() {
  return installed ? *installed : SystemBackend();
}

// The pointer replaced is not remembered here; whoever wants it back must read CurrentBackend()
// first, as ScopedBackend does.
void InstallBackend(Backend* backend) { installed = backend; }

// --- Paths and queries -----------------------------------------------------------

std::string GetFullPath(const std::string& path) {
  // The path goes to the backend without the name rule: its names are neither looked up nor
  // respelled here.
  if (path.empty()) return "";
  return CurrentBackend().FullPath(path);
}

std::string GetCurrentDirectory() {
  return CurrentBackend().CurrentDirectory();
}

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

// Separators are converted but no name is looked up ignoring case. On a case-sensitive backend
// "readme.txt" is not readable when only "README.TXT" exists.
bool IsReadableFileAsWritten(std::string_view path) {
  if (path.empty()) return false;
  Backend& backend = CurrentBackend();
  return backend.IsReadableFile(backend.ResolvesNames() ? std::string(path)
                                                        : Slashed(path));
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
    return CurrentBackend().GetCreationTime(p, seconds);
  });
}

// There is one slot for the whole process, so a second call replaces the path of the first.
void ExpectNewName(const std::string& path) { ExpectedNewName() = path; }

// The backend is remembered, so the destructor clears the anchor where it was set even if another
// backend has been installed meanwhile.
Anchor::Anchor(const std::string& path) : backend_(&CurrentBackend()) {
  if (path.empty()) return;
  backend_->SetAnchor(backend_->ResolvesNames()
                          ? path
                          : ResolveNames(*backend_, Slashed(path)));
}

// This clears the anchor and restores no earlier one, so the end of an inner Anchor also ends an
// outer one on the same backend.
Anchor::~Anchor() { backend_->SetAnchor(""); }

// The conversion works inside the buffer and returns the new length, to which the string is then
// set.
void TextFromBytes(std::string& bytes) {
  bytes.resize(core::TextFromBytes(bytes.data(), bytes.size()));
}

// Day and month names come from the tables below and not from the locale, so the text is the same
// on every system. A time the backend cannot convert gives an empty string.
std::string FormatTime(int64_t seconds) {
  struct tm local;
  if (!CurrentBackend().LocalTime(seconds, local)) return "";
  // The asctime layout, "Mon Mar  3 14:05:09 2003", without its line end.
  static const char kDays[7][4] = {"Sun", "Mon", "Tue", "Wed",
                                   "Thu", "Fri", "Sat"};
  static const char kMonths[12][4] = {"Jan", "Feb", "Mar", "Apr",
                                      "May", "Jun", "Jul", "Aug",
                                      "Sep", "Oct", "Nov", "Dec"};
  char text[64];
  // The width in %3d includes the space before the day: "Mar" is followed by "  3" or by " 14".
  // tm_mon counts from 0 and tm_year from 1900, so 2 and 103 print as Mar and 2003.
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
  // The lambda clears entries each time it runs, so what an earlier failed try left behind cannot
  // mix with a later listing.
  bool ok = WithNames(path, [&entries, identity](const std::string& p) {
    entries.clear();
    if (identity == nullptr) return CurrentBackend().List(p, entries);
    return CurrentBackend().ListWithIdentity(p, entries, *identity);
  });
  if (!ok) {
    entries.clear();
    if (identity != nullptr) identity->clear();
    return false;
  }
  // Sorting here and not in the backends gives callers one order whatever the file system returns.
  core::SortEntries(entries);
  return true;
}

// remove_if keeps the order of what remains, so a sorted listing stays sorted and needs no second
// pass.
void KeepWindowsNames(std::vector<Entry>& entries) {
  entries.erase(std::remove_if(entries.begin(), entries.end(),
                               [](const Entry& e) {
                                 return !IsWindowsName(e.name);
                               }),
                entries.end());
}

}  // namespace

// Keeps names Windows could not hold, such as "a:b", which ListEntries drops.
bool ListEntriesRaw(const std::string& path, std::vector<Entry>& entries) {
  return ListSorted(path, entries, nullptr);
}

namespace {

// The characters no Windows name holds: the control characters and
// \ / : * ? " < > |.
struct NotInNames {
  // Indexed by unsigned byte value. Bytes from 0x80 up stay false, so names in UTF-8 pass.
  bool table[256] = {};
  constexpr NotInNames() {
    // Stops short of 0x20, since a space is allowed. The zero character is included, so a name
    // with one embedded is refused.
    for (int c = 0; c < 0x20; ++c) table[c] = true;
    for (const char* p = "\\/:*?\"<>|"; *p != 0; ++p)
      table[static_cast<unsigned char>(*p)] = true;
  }
};
constexpr NotInNames kNotInNames;

}  // namespace

// Only the characters are judged, so an empty name passes as well.
bool IsWindowsName(std::string_view name) {
  // Every character looked up and the answers joined: no branch per
  // character (a listing is checked whole, name by name).
  bool refused = false;
  // The cast is needed because plain char may be signed: byte 0xE9 would otherwise be a negative
  // index.
  for (char ch : name) refused |= kNotInNames.table[static_cast<unsigned char>(ch)];
  return !refused;
}

bool ListEntries(const std::string& path, std::vector<Entry>& entries) {
  if (!ListSorted(path, entries, nullptr)) return false;
  KeepWindowsNames(entries);
  return true;
}

// Also gives the identity of the directory listed, for telling later whether the path still leads
// to the same one. On failure both entries and identity are empty.
bool ListEntries(const std::string& path, std::vector<Entry>& entries,
                 std::string& identity) {
  if (!ListSorted(path, entries, &identity)) return false;
  KeepWindowsNames(entries);
  return true;
}

// Built on the raw listing, so names outside the Windows rule are included, unlike in ListEntries.
// On failure names is left empty.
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
  const std::string target = ForCreate(CurrentBackend(), path);
  // Asked after the name lookup and before the backend: an injected fault leaves nothing created
  // and reads like a full disk.
  if (fault::Hit(fault::Kind::kCreate)) {
    errno = ENOSPC;
    return false;
  }
  return CurrentBackend().CreateDirectory(target);
}

bool RemoveDirectory(const std::string& path) {
  return Ask(path, &Backend::RemoveDirectory, false);
}

// --- Directory ---------------------------------------------------------------------

namespace names {

// An exact name wins over a match in another case. Without either, the name comes back as given,
// so that the operation itself reports the entry as missing.
std::string ResolveChild(BackendDirectory& dir, const std::string& name) {
  if (dir.Exists(name)) return name;
  std::string match = dir.FindNoCase(name);
  return match.empty() ? name : match;
}

}  // namespace names

using names::IsChildName;
using names::WithChildNames;

namespace {

// A null from the backend stays null, so callers of the open functions test the returned pointer
// and never get an object for a failed open.
std::unique_ptr<Directory> Wrap(std::unique_ptr<BackendDirectory> dir) {
  if (!dir) return nullptr;
  auto impl = std::make_unique<Directory::Impl>();
  impl->dir = std::move(dir);
  return std::make_unique<Directory>(std::move(impl));
}

}  // namespace

std::unique_ptr<Directory> Directory::Open(const std::string& path) {
  if (path.empty()) return nullptr;
  return Wrap(WithNames(path, [](const std::string& p) {
    return CurrentBackend().OpenDirectory(p);
  }));
}

std::unique_ptr<Directory> Directory::OpenFollowingLinks(
    const std::string& path) {
  if (path.empty()) return nullptr;
  return Wrap(WithNames(path, [](const std::string& p) {
    return CurrentBackend().OpenDirectoryFollowing(p);
  }));
}

// Gives a real object without a backend directory, so callers need no null test: List, OpenChild
// and the others check impl_->dir first and fail.
std::unique_ptr<Directory> Directory::Closed() {
  return std::make_unique<Directory>(std::make_unique<Impl>());
}

// impl must not be null, for the methods dereference impl_ unchecked; only the dir inside it may
// be.
Directory::Directory(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

// unique_ptr needs the complete Impl to delete it, so the destructor is defined where that type is
// known.
Directory::~Directory() = default;

// Sorted but not filtered; ListNames is the one that drops names Windows could not hold. The
// second clear removes what a listing that failed midway may have added.
bool Directory::List(std::vector<Entry>& entries) {
  entries.clear();
  if (!impl_->dir || !impl_->dir->List(entries)) {
    entries.clear();
    return false;
  }
  core::SortEntries(entries);
  return true;
}

bool Directory::ListNames(std::vector<Entry>& entries, std::string& identity) {
  entries.clear();
  if (!impl_->dir || !impl_->dir->ListWithIdentity(entries, identity)) {
    entries.clear();
    identity.clear();
    return false;
  }
  core::SortEntries(entries);
  KeepWindowsNames(entries);
  return true;
}

// The name must be spelled exactly as stored, for example as taken from a listing. This holds for
// DeleteChild and RemoveChild too, while FindChild, DeleteFile and GetCreationTime apply the name
// rule.
std::unique_ptr<Directory> Directory::OpenChild(const std::string& name) {
  if (!impl_->dir || !IsChildName(name)) return nullptr;
  return Wrap(impl_->dir->OpenChild(name));
}

bool Directory::DeleteChild(const std::string& name) {
  return impl_->dir && IsChildName(name) && impl_->dir->DeleteChild(name);
}

bool Directory::RemoveChild(const std::string& name) {
  return impl_->dir && IsChildName(name) && impl_->dir->RemoveChild(name);
}

bool Directory::FindChild(const std::string& name, Entry& entry) {
  if (!impl_->dir || !IsChildName(name)) return false;
  BackendDirectory& dir = *impl_->dir;
  return WithChildNames(dir, name, [&dir, &entry](const std::string& n) {
    return dir.FindChild(n, entry);
  });
}

// Ends in the same backend call as DeleteChild, but reaches it through WithChildNames, so a name
// in another case can find its file.
bool Directory::DeleteFile(const std::string& name) {
  if (!impl_->dir || !IsChildName(name)) return false;
  BackendDirectory& dir = *impl_->dir;
  return WithChildNames(
      dir, name, [&dir](const std::string& n) { return dir.DeleteChild(n); });
}

bool Directory::GetCreationTime(const std::string& name, int64_t& seconds) {
  if (!impl_->dir || !IsChildName(name)) return false;
  BackendDirectory& dir = *impl_->dir;
  return WithChildNames(dir, name, [&dir, &seconds](const std::string& n) {
    return dir.GetCreationTime(n, seconds);
  });
}

}  // namespace platform
