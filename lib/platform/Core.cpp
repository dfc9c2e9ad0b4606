// Building blocks of the platform layer's shared core: path arithmetic,
// the enumeration order and the buffered text reader and writer.
#include "Core.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>

#include "AsciiText.h"

namespace platform::core {

namespace {

constexpr size_t kWriteBuffer = 1 << 16;
constexpr char kCtrlZ = 0x1A;

}  // namespace

std::string AbsolutePath(const std::string& path, const std::string& cwd) {
  if (path.empty()) return "";
  std::string text = path;
  const bool trailing = text.back() == '\\';
  if (text[0] != '\\') text = cwd + "\\" + text;
  std::vector<std::string_view> parts;
  size_t pos = 0;
  while (pos <= text.size()) {
    size_t sep = text.find('\\', pos);
    if (sep == std::string::npos) sep = text.size();
    std::string_view comp(text.data() + pos, sep - pos);
    if (comp == "..") {
      if (!parts.empty()) parts.pop_back();
    } else if (!comp.empty() && comp != ".") {
      parts.push_back(comp);
    }
    pos = sep + 1;
  }
  std::string out;
  for (std::string_view p : parts) {
    out += '\\';
    out += p;
  }
  if (out.empty() || trailing) out += '\\';
  if (out.size() >= kMaxPath) return "";
  return out;
}

bool NameLess(const std::string& a, const std::string& b) {
  size_t n = std::min(a.size(), b.size());
  for (size_t i = 0; i < n; ++i) {
    unsigned char ca = (unsigned char)ascii::ToUpper(a[i]);
    unsigned char cb = (unsigned char)ascii::ToUpper(b[i]);
    if (ca != cb) return ca < cb;
  }
  if (a.size() != b.size()) return a.size() < b.size();
  return a < b;
}

void SortNames(std::vector<std::string>& names) {
  std::sort(names.begin(), names.end(), NameLess);
}

namespace {

// The first eight characters of name upper-cased, the first in the highest
// byte, zero bytes after a shorter name.
uint64_t UpperPrefix(const std::string& name) {
  const size_t n = std::min<size_t>(name.size(), 8);
  if constexpr (std::endian::native == std::endian::little) {
    uint64_t v = 0;
    std::memcpy(&v, name.data(), n);
    // In every byte below 0x80 that holds "a".."z", bit 5 is cleared: the
    // low seven bits plus 0x1F reach 0x80 from "a" on, plus 0x05 from "{"
    // on.
    constexpr uint64_t kHigh = 0x8080808080808080ull;
    constexpr uint64_t kLow = 0x7F7F7F7F7F7F7F7Full;
    const uint64_t low = v & kLow;
    const uint64_t fromA = low + 0x1F1F1F1F1F1F1F1Full;
    const uint64_t fromBrace = low + 0x0505050505050505ull;
    const uint64_t lower = fromA & ~fromBrace & ~v & kHigh;
    v &= ~(lower >> 2);
    return __builtin_bswap64(v);
  } else {
    uint64_t prefix = 0;
    for (size_t k = 0; k < 8; ++k)
      prefix = (prefix << 8) |
               (k < n ? static_cast<unsigned char>(ascii::ToUpper(name[k])) : 0u);
    return prefix;
  }
}

// True if every entry's name comes after the one before it, by their
// keys where those differ.
bool InNameOrder(const std::vector<Entry>& entries) {
  uint64_t before = entries.empty() ? 0 : UpperPrefix(entries[0].name);
  for (size_t i = 1; i < entries.size(); ++i) {
    const uint64_t key = UpperPrefix(entries[i].name);
    if (key < before ||
        (key == before && !NameLess(entries[i - 1].name, entries[i].name)))
      return false;
    before = key;
  }
  return true;
}

}  // namespace

void SortEntries(std::vector<Entry>& entries) {
  // The order of NameLess, reached through a key per entry: the first
  // eight characters of the name upper-cased, as one number whose order is
  // that of the bytes (a shorter name padded with zero bytes, which no name
  // holds, so that it comes before the longer names it begins). Names whose
  // keys are equal are compared in full. The entries are then moved once,
  // into the places the sorted keys give them.
  // A listing already in that order (NTFS gives it, and so does the
  // in-memory disk) is left as it is: names in a directory are unique, so
  // the order is total and sorting it again would change nothing.
  if (InNameOrder(entries)) return;
  const size_t n = entries.size();
  struct Key {
    uint64_t prefix;
    size_t index;
  };
  thread_local std::vector<Key> keys;
  keys.resize(n);
  for (size_t i = 0; i < n; ++i) {
    keys[i] = Key{UpperPrefix(entries[i].name), i};
  }
  std::sort(keys.begin(), keys.end(), [&entries](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    return NameLess(entries[a.index].name, entries[b.index].name);
  });
  // Position i receives the entry keys[i].index; each cycle of that
  // permutation is followed once.
  for (size_t i = 0; i < n; ++i) {
    if (keys[i].index == i || keys[i].index == n) continue;
    Entry held = std::move(entries[i]);
    size_t j = i;
    for (;;) {
      const size_t from = keys[j].index;
      keys[j].index = n;  // placed
      if (from == i) {
        entries[j] = std::move(held);
        break;
      }
      entries[j] = std::move(entries[from]);
      j = from;
    }
  }
}

namespace {

// At least a page, so that a file that grew after its size was taken is
// still read in fills of some size.
constexpr size_t kLeastReadBuffer = 4096;

}  // namespace

Reader::Reader(ByteSource& source, bool text, size_t sizeHint)
    : source_(source),
      text_(text),
      size_(sizeHint > 0 && sizeHint < kReadBuffer
                ? std::min(kReadBuffer, std::max(sizeHint + 1, kLeastReadBuffer))
                : kReadBuffer) {}

bool Reader::Fill() {
  if (ended_) return false;
  if (!buf_) buf_.reset(new char[size_]);
  long n = source_.ReadBytes(buf_.get(), size_);
  if (n > 0) {
    pos_ = 0;
    end_ = size_t(n);
    return true;
  }
  if (n < 0) failed_ = true;
  ended_ = true;
  pos_ = end_ = 0;
  return false;
}

int Reader::ReadChar() {
  if (pos_ == end_ && !Fill()) return -1;
  unsigned char c = static_cast<unsigned char>(buf_[pos_++]);
  if (!text_) return c;
  if (c == kCtrlZ) {
    ended_ = true;
    pos_ = end_ = 0;
    return -1;
  }
  if (c == '\r') {
    if (pos_ == end_ && !Fill()) return '\r';
    if (buf_[pos_] == '\n') {
      ++pos_;
      return '\n';
    }
  }
  return c;
}

bool Reader::ReadRest(std::string& out) {
  // Each block is appended as it is and converted in place, from the first
  // byte not yet converted: a CR that ends the text so far waits for the
  // byte after it. Only the bytes before a Ctrl-Z count.
  size_t from = out.size();
  for (;;) {
    if (pos_ == end_ && !Fill()) return !failed_;
    const char* data = buf_.get() + pos_;
    const size_t size = end_ - pos_;
    if (!text_) {
      out.append(data, size);
      pos_ = end_;
      continue;
    }
    const void* z = std::memchr(data, kCtrlZ, size);
    out.append(data, z ? size_t(static_cast<const char*>(z) - data) : size);
    out.resize(from + ConvertLineEnds(out.data() + from, out.size() - from));
    from = out.size() > from && out.back() == '\r' ? out.size() - 1
                                                    : out.size();
    if (z != nullptr) {
      ended_ = true;
      pos_ = end_ = 0;
      return true;
    }
    pos_ = end_;
  }
}

bool Reader::ReadMore(std::string& out) {
  if (pos_ == end_ && !Fill()) {
    // The file ends after a held CR: it stays (unless a read failed).
    if (!heldCr_ || failed_) return false;
    heldCr_ = false;
    out += '\r';
    return true;
  }
  const char* data = buf_.get() + pos_;
  const size_t size = end_ - pos_;
  pos_ = end_;
  if (!text_) {
    out.append(data, size);
    return true;
  }
  // The held CR is converted together with the bytes that follow it.
  const size_t from = out.size();
  if (heldCr_) out += '\r';
  heldCr_ = false;
  const void* z = std::memchr(data, kCtrlZ, size);
  out.append(data, z ? size_t(static_cast<const char*>(z) - data) : size);
  out.resize(from + ConvertLineEnds(out.data() + from, out.size() - from));
  if (z != nullptr) {
    ended_ = true;  // a CR before the Ctrl-Z stays
    pos_ = end_ = 0;
    return true;
  }
  if (out.size() > from && out.back() == '\r') {
    out.pop_back();
    heldCr_ = true;
  }
  return true;
}

size_t ConvertLineEnds(char* data, size_t size) {
  char* const end = data + size;
  char* out = static_cast<char*>(std::memchr(data, '\r', size));
  if (out == nullptr) return size;
  // Nothing before the first CR moves; from there on, each CR is dealt with
  // and the bytes up to the next one are moved down behind it.
  const char* in = out;
  while (in != end) {
    if (in + 1 != end && in[1] == '\n') {
      *out++ = '\n';
      in += 2;
    } else {
      *out++ = '\r';
      ++in;
    }
    const void* cr = std::memchr(in, '\r', size_t(end - in));
    const char* stop = cr ? static_cast<const char*>(cr) : end;
    std::memmove(out, in, size_t(stop - in));
    out += stop - in;
    in = stop;
  }
  return size_t(out - data);
}

size_t TextFromBytes(char* data, size_t size) {
  const void* z = std::memchr(data, kCtrlZ, size);
  if (z != nullptr) size = size_t(static_cast<const char*>(z) - data);
  return ConvertLineEnds(data, size);
}

Writer::Writer(ByteSink& sink, bool text) : sink_(sink), text_(text) {}

bool Writer::Flush() {
  if (failed_) return false;
  if (end_ > 0 && !sink_.WriteBytes(buf_.get(), end_)) failed_ = true;
  end_ = 0;
  return !failed_;
}

// The buffer holds at least end_ + more bytes, up to a whole buffer's
// worth: it starts at the size of the first write (at least a page) and
// doubles, so that a small file never takes a whole buffer. The writes to
// the sink are the same as with a whole buffer from the start.
void Writer::Reserve(size_t more) {
  const size_t need = std::min(kWriteBuffer, end_ + more);
  if (need <= capacity_) return;
  size_t capacity = std::max(capacity_ * 2, std::max(need, kLeastWriteBuffer));
  capacity = std::min(capacity, kWriteBuffer);
  std::unique_ptr<char[]> grown(new char[capacity]);
  if (end_ > 0) std::memcpy(grown.get(), buf_.get(), end_);
  buf_ = std::move(grown);
  capacity_ = capacity;
}

void Writer::Put(const char* data, size_t size) {
  while (size > 0 && !failed_) {
    if (end_ == kWriteBuffer && !Flush()) return;
    if (end_ == 0 && size > kWriteBuffer) {
      // A whole buffer's worth goes to the sink from where it is: the
      // same writes of the same sizes as through the buffer, no copy.
      if (!sink_.WriteBytes(data, kWriteBuffer)) {
        failed_ = true;
        return;
      }
      data += kWriteBuffer;
      size -= kWriteBuffer;
      continue;
    }
    size_t n = std::min(size, kWriteBuffer - end_);
    Reserve(n);
    std::memcpy(buf_.get() + end_, data, n);
    end_ += n;
    data += n;
    size -= n;
  }
}

bool Writer::Write(std::string_view data) {
  if (failed_) return false;
  if (!text_) {
    Put(data.data(), data.size());
    return !failed_;
  }
  size_t pos = 0;
  while (pos < data.size()) {
    size_t lf = data.find('\n', pos);
    if (lf == std::string_view::npos) {
      Put(data.data() + pos, data.size() - pos);
      break;
    }
    Put(data.data() + pos, lf - pos);
    Put("\r\n", 2);
    pos = lf + 1;
  }
  return !failed_;
}

}  // namespace platform::core
