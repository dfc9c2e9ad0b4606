// The txtsetup.oem section passes: which lines belong to which section.
#include "OemReader.h"

#include <algorithm>
#include <string>
#include <string_view>
#include <utility>

#include "AsciiText.h"
#include "CMyFileIO.h"

namespace oem_reader {
namespace {

using ascii::EqualNoCase;

// Data lines arrive trimmed and non-empty, so the first character decides. A "[" line without a
// closing "]" counts here too, although HeaderName rejects it: it ends the section above it and
// opens none.
bool StartsSection(const CString& line) { return line.GetAt(0) == '['; }

// For a line "[name]..." the trimmed name; false if the line is no header.
bool HeaderName(const CString& line, CString& name) {
  std::string_view v = line.View();
  if (v.empty() || v[0] != '[') return false;
  // The first "]" ends the name and whatever follows it is ignored, so "[ Disks ] x" gives
  // "Disks".
  size_t close = v.find(']');
  if (close == std::string_view::npos) return false;
  name = CString(v.substr(1, close - 1));
  name.Trim(kWhiteSpace);
  return true;
}

// One pass over a single section such as [Disks]: only the first section
// of that name counts, and any "[" line ends it.
template <typename List, typename AddFn>
void SinglePass(const std::vector<CString>& lines, std::string_view word,
                List& list, AddFn add) {
  bool inSection = false;
  for (const CString& line : lines) {
    // Before the section is found only headers matter. The matching header is consumed here, so
    // the "[" test below first sees the line after it, and a second header of the same name ends
    // the pass.
    if (!inSection) {
      CString name;
      if (HeaderName(line, name) && EqualNoCase(name.View(), word))
        inSection = true;
      continue;
    }
    if (StartsSection(line)) return;
    add(list, line);
  }
}

// The header test of the [Word.rest] kinds: the component key, or false.
bool MultiHeader(const CString& line, std::string_view word, bool keyIsRest,
                 CString& key) {
  // With keyIsRest the key is all that follows the first dot; otherwise a component type before a
  // second dot is dropped too. "[Files.scsi.abc]" gives "abc" with keyIsRest false and "scsi.abc"
  // with it true. A name with one dot, "[Files.abc]", gives "abc" either way. key is written only
  // on success.
  CString name;
  if (!HeaderName(line, name)) return false;
  std::string_view v = name.View();
  size_t dot = v.find('.');
  if (dot == std::string_view::npos || dot == 0) return false;
  if (!EqualNoCase(v.substr(0, dot), word)) return false;
  std::string_view rest = v.substr(dot + 1);
  if (!keyIsRest) {
    // Only a non-empty part before the second dot is cut off: "a.b.c" becomes "b.c", while ".b"
    // stays whole.
    size_t second = rest.find('.');
    if (second != std::string_view::npos && second > 0)
      rest = rest.substr(second + 1);
  }
  key = CString(rest);
  return true;
}

// One pass over every [Word.…] section wherever it stands.
template <typename List, typename AddFn>
void MultiPass(const std::vector<CString>& lines, std::string_view word,
               bool keyIsRest, List& list, AddFn add) {
  bool inSection = false;
  CString key;
  for (const CString& line : lines) {
    if (StartsSection(line)) {
      // Every header decides afresh, so sections of the same word add up across the file and a
      // foreign header stops the adding. A failed match leaves the old key in place, which does no
      // harm because inSection is then false.
      inSection = MultiHeader(line, word, keyIsRest, key);
      continue;
    }
    if (inSection) add(list, key, line);
  }
}

}  // namespace

std::vector<CString> ReadDataLines(const CString& fileName, bool* readError) {
  bool failed = false;
  std::vector<CString> lines;
  CMyFileIO file;
  if (!file.Open(fileName, "r")) {
    failed = CMyFileIO::IsUnopenableFile(fileName);
  } else {
    std::string text;
    failed = !file.ReadAll(text);
    file.Close();
    // Part of a file is not the file: none of it is taken.
    if (!failed) lines = DataLines(std::move(text));
  }
  // Set on every path, so the caller's flag is also cleared after a good read.
  if (readError != nullptr) *readError = failed;
  return lines;
}

std::vector<CString> DataLines(std::string text) {
  // The cut may fall inside a line; what stands before the Ctrl-Z then remains as a last line
  // without a line feed.
  size_t stop = text.find('\x1A');
  if (stop != std::string::npos) text.resize(stop);
  // NULs go before the splitting, so one at the start of a line cannot hide its "[" or comment
  // mark.
  if (text.find('\0') != std::string::npos)
    text.erase(std::remove(text.begin(), text.end(), '\0'), text.end());
  // Each line runs up to and including its line feed; comment lines and
  // lines that are empty once trimmed are no data lines.
  std::vector<CString> lines;
  // rest and line are views into text, which must not change while the loop runs.
  std::string_view rest(text);
  while (!rest.empty()) {
    size_t lf = rest.find('\n');
    // A last line without a line feed takes all that is left. next is at least 1, so the loop
    // always advances.
    size_t next = lf == std::string_view::npos ? rest.size() : lf + 1;
    std::string_view line = rest.substr(0, next);
    rest.remove_prefix(next);
    size_t b = line.find_first_not_of(kWhiteSpace);
    // This also guarantees that line[0] exists in the tests below.
    if (b == std::string_view::npos) continue;
    line = line.substr(b, line.find_last_not_of(kWhiteSpace) - b + 1);
    // Tested after trimming, so indented comments are dropped as well. A comment mark further
    // along a line stays part of the data.
    if (line[0] == ';' || line[0] == '#') continue;
    if (line[0] == '/' && line.size() > 1 && line[1] == '/') continue;
    lines.emplace_back(line);
  }
  return lines;
}

void PassDisks(const std::vector<CString>& lines, COemDisks& disks) {
  SinglePass(lines, "DISKS", disks,
             [](COemDisks& l, const CString& line) { l.AddLine(line); });
}

void PassScsi(const std::vector<CString>& lines, COemScsi& scsi) {
  SinglePass(lines, "SCSI", scsi,
             [](COemScsi& l, const CString& line) { l.AddLine(line); });
}

void PassComputer(const std::vector<CString>& lines, COemComputer& computer) {
  SinglePass(lines, "COMPUTER", computer,
             [](COemComputer& l, const CString& line) { l.AddLine(line); });
}

void PassFiles(const std::vector<CString>& lines, COemFiles& files) {
  // The lambda hands over the key of the section header, since the line itself does not carry it.
  MultiPass(lines, "FILES", false, files,
            [](COemFiles& l, const CString& key, const CString& line) {
              l.AddLine(key, line);
            });
}

void PassHardwareIds(const std::vector<CString>& lines, COemHardwareIds& ids) {
  MultiPass(lines, "HARDWAREIDS", false, ids,
            [](COemHardwareIds& l, const CString& key, const CString& line) {
              l.Add(key, line);
            });
}

void PassConfig(const std::vector<CString>& lines, COemConfig& config) {
  // Unlike the files and hardware ids passes, this one keeps the whole rest of the header name as
  // the key.
  MultiPass(lines, "CONFIG", true, config,
            [](COemConfig& l, const CString& key, const CString& line) {
              l.Add(key, line);
            });
}

bool ReadAllSections(const CString& fileName, COemDisks& disks, COemScsi& scsi,
                     COemComputer& computer, COemFiles& files,
                     COemConfig& config, COemHardwareIds& ids) {
  bool readError = false;
  // After a failed read the passes walk an empty vector, so the lists keep whatever they held
  // before.
  AllSections(ReadDataLines(fileName, &readError), disks, scsi, computer,
              files, config, ids);
  return !readError;
}

void AllSections(const std::vector<CString>& lines, COemDisks& disks,
                 COemScsi& scsi, COemComputer& computer, COemFiles& files,
                 COemConfig& config, COemHardwareIds& ids) {
  // Each pass walks the lines from the start and fills only its own list. None clears it first, so
  // a second call on the same lists would double the records.
  PassDisks(lines, disks);
  PassScsi(lines, scsi);
  PassComputer(lines, computer);
  PassFiles(lines, files);
  PassConfig(lines, config);
  PassHardwareIds(lines, ids);
}

}  // namespace oem_reader
