#include "TextmodeDirectory.h"

#include "AsciiText.h"

namespace {

// The name in upper case when it is one the knowledge covers, else "".
std::string Known(const CString& name) {
  const std::string_view text = name.View();
  if (text.empty() || text.back() == '.') return "";
  std::string upper;
  upper.reserve(text.size());
  for (char c : text) {
    // Blanks (Windows drops trailing ones), "~" (Windows short names) and
    // bytes beyond ASCII (case rules beyond ASCII) are left to the disk.
    if (c <= ' ' || c == '~' || static_cast<unsigned char>(c) > 0x7E)
      return "";
    upper += ascii::ToUpper(c);
  }
  return upper;
}

}  // namespace

void TextmodeDirectory::Open(const CString& path, bool made) {
  empty_ = false;
  names_.clear();
  files_ = platform::Directory::Open(path.Str());
  if (!files_) {
    files_ = platform::Directory::Closed();
    return;
  }
  if (made) MadeEmpty();
}

void TextmodeDirectory::MadeEmpty() {
  empty_ = true;
  names_.clear();
}

void TextmodeDirectory::Add(const CString& name) {
  const std::string key = Known(name);
  // A write of a name outside the knowledge may meet any known name
  // (Windows short names, names equal beyond ASCII): nothing is known then.
  if (key.empty())
    empty_ = false;
  else
    names_.insert(key);
}

void TextmodeDirectory::Removed(const CString& name) {
  const std::string key = Known(name);
  if (!key.empty()) names_.erase(key);
}

bool TextmodeDirectory::IsKnownMissing(const CString& name) const {
  if (!empty_) return false;
  const std::string key = Known(name);
  return !key.empty() && names_.count(key) == 0;
}
