// Fuzzes the answer file update: arbitrary bytes as the file, the last
// byte choosing the textmode entries and OemPnPDriversPath. Properties: the
// result has CR LF line ends only; a byte order mark stays in front; a
// second update changes nothing; the lines of sections other than the three
// it fills in come out unchanged and in order.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "AnswerFile.h"
#include "FuzzSupport.h"

namespace {

bool EqualNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string_view Trim(std::string_view s) {
  size_t b = s.find_first_not_of(" \t");
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t") - b + 1);
}

// The lines of the file (LF cut, one CR before it dropped).
std::vector<std::string> Lines(std::string_view text) {
  std::vector<std::string> lines;
  while (!text.empty()) {
    size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view()
                                         : text.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
  }
  return lines;
}

// The lines of every section but the three the update fills in, headers
// included (the lines above the first header count as such a section).
std::vector<std::string> Untouched(const std::vector<std::string>& lines) {
  std::vector<std::string> out;
  bool keep = true;
  for (const std::string& line : lines) {
    std::string_view t = Trim(line);
    if (!t.empty() && t[0] == '[' && t.find(']') != std::string_view::npos) {
      std::string_view name = Trim(t.substr(1, t.find(']') - 1));
      keep = !EqualNoCase(name, "MassStorageDrivers") &&
             !EqualNoCase(name, "OEMBootFiles") &&
             !EqualNoCase(name, "Unattended");
    }
    if (keep) out.push_back(line);
  }
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  answer_file::TextmodeEntries entries;
  if (size > 0 && (data[size - 1] & 1)) {
    entries.massStorage = {"Alpha, Rev 2", "Beta = two"};
    entries.bootFiles = {"TxtSetup.oem", "alpha.sys", "beta.sys"};
  }
  if (size > 0 && (data[size - 1] & 2))
    entries.pnpDriversPath = "Drivers\\Net;Drivers\\Video\\Win2k";
  else if (size > 0 && (data[size - 1] & 4))
    entries.pnpDriversPath = "";
  std::string once = answer_file::Update(text, entries);
  // A byte order mark stays in front, and only there.
  const std::string_view mark = "\xEF\xBB\xBF";
  FUZZ_CHECK(text.starts_with(mark) == once.starts_with(mark));
  for (size_t i = 0; i < once.size(); ++i)
    if (once[i] == '\n') FUZZ_CHECK(i > 0 && once[i - 1] == '\r');
  FUZZ_CHECK(once.empty() || once.back() == '\n');
  FUZZ_CHECK(answer_file::Update(once, entries) == once);

  // Untouched lines keep their bytes and order; the update may add an
  // empty line before a section it appends, so those are compared apart
  // from a trailing empty line.
  // The mark is no part of the first line.
  std::string_view in = text, out = once;
  if (in.starts_with(mark)) {
    in.remove_prefix(mark.size());
    out.remove_prefix(mark.size());
  }
  std::vector<std::string> before = Untouched(Lines(in));
  std::vector<std::string> after = Untouched(Lines(out));
  FUZZ_CHECK(after.size() >= before.size());
  for (size_t i = 0; i < before.size(); ++i) FUZZ_CHECK(after[i] == before[i]);
  for (size_t i = before.size(); i < after.size(); ++i)
    FUZZ_CHECK(Trim(after[i]).empty());
  return 0;
}
