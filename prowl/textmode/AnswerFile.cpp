// Updating the answer file from the textmode set: the line model of the
// file and the run's step that reads, updates and replaces it.
#include "AnswerFile.h"

#include <algorithm>
#include <unordered_set>

#include "AsciiText.h"
#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "KeyWords.h"

namespace answer_file {
namespace {

constexpr std::string_view kBlanks = " \t";

using ascii::EqualNoCase;

std::string_view Trimmed(std::string_view s) { return ascii::TrimView(s, kBlanks); }

// Names met so far, ignoring ASCII case: a set instead of a search of the
// list, so that a set of many components costs linear time.
class NameSet {
 public:
  // True the first time name is offered.
  bool Insert(std::string_view name) {
    return names_.insert(ascii::UpperCopy(name)).second;
  }

 private:
  std::unordered_set<std::string> names_;
};

// The position of the first c outside double quotes, or npos. Quotes group
// text in answer files as in other setup files: "a = b" is one key.
size_t FindOutsideQuotes(std::string_view text, char c) {
  bool quoted = false;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '"')
      quoted = !quoted;
    else if (text[i] == c && !quoted)
      return i;
  }
  return std::string_view::npos;
}

// Text with every double quote removed and blanks trimmed, for comparing
// keys and values as setup reads them.
std::string Unquoted(std::string_view text) {
  std::string out;
  for (char c : Trimmed(text))
    if (c != '"') out += c;
  return std::string(Trimmed(out));
}

enum class Kind { kBlank, kComment, kHeader, kData };

Kind KindOf(std::string_view line) {
  std::string_view t = Trimmed(line);
  if (t.empty()) return Kind::kBlank;
  if (t[0] == ';') return Kind::kComment;
  if (t[0] == '[' && t.find(']') != std::string_view::npos)
    return Kind::kHeader;
  return Kind::kData;
}

// The name of a header line "[name]...", trimmed.
std::string_view HeaderName(std::string_view line) {
  std::string_view t = Trimmed(line);
  return Trimmed(t.substr(1, t.find(']') - 1));
}

// The key and the value of a data line, quotes removed; a comment after
// the value does not belong to it.
std::string KeyOf(std::string_view line) {
  return Unquoted(line.substr(0, FindOutsideQuotes(line, '=')));
}
std::string ValueOf(std::string_view line) {
  size_t eq = FindOutsideQuotes(line, '=');
  if (eq == std::string_view::npos) return {};
  std::string_view value = line.substr(eq + 1);
  return Unquoted(value.substr(0, FindOutsideQuotes(value, ';')));
}

// A line that names an OEM driver. A line with unbalanced quotes has no
// "=" outside them to split at; its value is then what follows the last
// "=". Earlier builds wrote such lines for descriptions that hold a quote
// or are followed by a service name ("Name", svc" = "OEM"), and they must
// go like the others.
bool IsOemLine(std::string_view line) {
  if (EqualNoCase(ValueOf(line), "OEM")) return true;
  if (std::count(line.begin(), line.end(), '"') % 2 == 0) return false;
  const size_t eq = line.rfind('=');
  return eq != std::string_view::npos &&
         EqualNoCase(Unquoted(line.substr(eq + 1)), "OEM");
}

// One section: its header line (none for the lines before the first
// header) and the lines up to the next header.
struct Section {
  bool hasHeader = false;
  std::string header;
  std::vector<std::string> body;
};

std::vector<Section> SplitSections(std::string_view content) {
  std::vector<Section> sections(1);
  while (!content.empty()) {
    size_t end = content.find('\n');
    std::string_view line = content.substr(0, end);
    content = end == std::string_view::npos ? std::string_view()
                                            : content.substr(end + 1);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    if (KindOf(line) == Kind::kHeader) {
      sections.push_back(Section{true, std::string(line), {}});
    } else {
      sections.back().body.emplace_back(line);
    }
  }
  return sections;
}

bool Named(const Section& s, std::string_view name) {
  return s.hasHeader && EqualNoCase(HeaderName(s.header), name);
}

// Where lines are added to a section: after its last data line, so that
// blank lines and comments that end the section keep ending it.
size_t InsertPosition(const std::vector<std::string>& body) {
  size_t at = 0;
  for (size_t i = 0; i < body.size(); ++i)
    if (KindOf(body[i]) == Kind::kData) at = i + 1;
  return at;
}

void Insert(std::vector<std::string>& body,
            const std::vector<std::string>& lines) {
  body.insert(body.begin() + static_cast<long>(InsertPosition(body)),
              lines.begin(), lines.end());
}

// Removes the data lines of body for which drop holds.
template <typename Predicate>
void RemoveData(std::vector<std::string>& body, Predicate drop) {
  std::erase_if(body, [&](const std::string& line) {
    return KindOf(line) == Kind::kData && drop(line);
  });
}

constexpr std::string_view kMassStorage = "MassStorageDrivers";
constexpr std::string_view kBootFiles = "OEMBootFiles";
constexpr std::string_view kUnattended = "Unattended";
constexpr std::string_view kPreinstall = "OemPreinstall";
constexpr const char* kPreinstallLine = "OemPreinstall = Yes";
constexpr std::string_view kPnPDriversPath = "OemPnPDriversPath";
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The OemPnPDriversPath line of a value; quoted, as a bare ";" would begin
// a comment.
std::string PnPLine(const std::string& value) {
  return std::string(kPnPDriversPath) + " = \"" + value + "\"";
}

// Sets OemPreinstall in the body of [Unattended]: a line that already says
// Yes stays as it is, another value is replaced, a missing line is added.
void SetPreinstall(std::vector<std::string>& body) {
  for (std::string& line : body) {
    if (KindOf(line) != Kind::kData || !EqualNoCase(KeyOf(line), kPreinstall))
      continue;
    if (!EqualNoCase(ValueOf(line), "Yes")) line = kPreinstallLine;
    return;
  }
  Insert(body, {kPreinstallLine});
}

// Sets OemPnPDriversPath in the body of [Unattended] to value: the new line
// takes the place of the first such line (any later one goes), or follows
// the last data line; an empty value removes the lines.
void SetPnPDriversPath(std::vector<std::string>& body,
                       const std::string& value) {
  auto isPnP = [](const std::string& line) {
    return KindOf(line) == Kind::kData &&
           EqualNoCase(KeyOf(line), kPnPDriversPath);
  };
  auto first = std::find_if(body.begin(), body.end(), isPnP);
  if (first == body.end()) {
    if (!value.empty()) Insert(body, {PnPLine(value)});
    return;
  }
  const size_t at = static_cast<size_t>(first - body.begin());
  std::erase_if(body, isPnP);
  if (!value.empty())
    body.insert(body.begin() + static_cast<long>(at), PnPLine(value));
}

// Splits a path into its components at "\" and "/".
std::vector<std::string_view> Components(std::string_view path) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (size_t i = 0; i <= path.size(); ++i) {
    if (i == path.size() || path[i] == '\\' || path[i] == '/') {
      parts.push_back(path.substr(start, i - start));
      start = i + 1;
    }
  }
  return parts;
}

}  // namespace

std::string Description(std::string_view value) {
  std::string_view d = Trimmed(value.substr(0, FindOutsideQuotes(value, ',')));
  if (!d.empty() && d.front() == '"') d.remove_prefix(1);
  if (!d.empty() && d.back() == '"') d.remove_suffix(1);
  return std::string(d);
}

bool IsNotText(std::string_view content) {
  return content.find('\0') != std::string_view::npos;
}

std::optional<std::string> BelowSystemDrive(std::string_view driverPath) {
  const std::vector<std::string_view> parts = Components(driverPath);
  for (size_t i = 0; i + 1 < parts.size(); ++i) {
    if (!EqualNoCase(parts[i], "$OEM$") || !EqualNoCase(parts[i + 1], "$1"))
      continue;
    std::string below;
    for (size_t j = i + 2; j < parts.size(); ++j) {
      if (parts[j].empty()) continue;
      if (!below.empty()) below += '\\';
      below += parts[j];
    }
    return below;
  }
  return std::nullopt;
}

std::string PnPEntries::Value() const {
  std::string value;
  for (const std::string& entry : listed) {
    if (!value.empty()) value += ';';
    value += entry;
  }
  return value;
}

PnPEntries PnPDriverEntries(std::string_view below,
                            const std::vector<PnPDriver>& drivers) {
  PnPEntries entries;
  NameSet seen;
  for (const PnPDriver& driver : drivers) {
    std::string entry;
    for (std::string_view piece : {below, std::string_view(driver.name),
                                   std::string_view(driver.path)}) {
      if (piece.empty()) continue;
      if (!entry.empty()) entry += '\\';
      entry += piece;
    }
    if (!seen.Insert(entry)) continue;
    // Setup takes each entry relative to the system drive and splits the
    // value at ";": an entry must be a plain relative path.
    bool listable = entry.find_first_of(";:\"") == std::string::npos &&
                    (driver.path.empty() || (driver.path.front() != '\\' &&
                                             driver.path.front() != '/'));
    for (std::string_view part : Components(entry))
      if (part == "." || part == "..") listable = false;
    (listable ? entries.listed : entries.unlistable).push_back(entry);
  }
  return entries;
}

TextmodeEntries FromTxtSetup(const CTxtSetup& combined) {
  TextmodeEntries entries;
  NameSet descriptions;
  for (const auto& scsi : combined.Scsi.Records()) {
    std::string d = Description(scsi.Description.View());
    if (descriptions.Insert(d)) entries.massStorage.push_back(std::move(d));
  }
  NameSet files;
  for (const auto& file : combined.Files.Records()) {
    if (file.FileName.IsEmpty()) continue;
    if (entries.bootFiles.empty()) {
      entries.bootFiles.emplace_back("TxtSetup.oem");
      files.Insert("TxtSetup.oem");
    }
    if (files.Insert(file.FileName.View()))
      entries.bootFiles.push_back(file.FileName.Str());
  }
  return entries;
}

std::string Update(std::string_view content, const TextmodeEntries& entries) {
  std::vector<std::string> storageLines;
  for (const std::string& d : entries.massStorage)
    storageLines.push_back("\"" + d + "\" = \"OEM\"");

  // A byte order mark belongs to the file, not to its first line.
  const bool marked = content.starts_with(kByteOrderMark);
  if (marked) content.remove_prefix(kByteOrderMark.size());
  std::vector<Section> sections = SplitSections(content);
  bool storageDone = false, bootDone = false, unattendedDone = false;
  for (Section& s : sections) {
    if (Named(s, kMassStorage)) {
      RemoveData(s.body,
                 [](const std::string& line) { return IsOemLine(line); });
      if (!storageDone) Insert(s.body, storageLines);
      storageDone = true;
    } else if (Named(s, kBootFiles)) {
      RemoveData(s.body, [](const std::string&) { return true; });
      if (!bootDone) Insert(s.body, entries.bootFiles);
      bootDone = true;
    } else if (Named(s, kUnattended) && !unattendedDone) {
      SetPreinstall(s.body);
      if (entries.pnpDriversPath)
        SetPnPDriversPath(s.body, *entries.pnpDriversPath);
      unattendedDone = true;
    }
  }

  // Sections the file lacks go at its end, each after an empty line.
  auto add = [&sections](std::string_view name, std::vector<std::string> body) {
    Section& last = sections.back();
    const std::string* lastLine = !last.body.empty() ? &last.body.back()
                                  : last.hasHeader   ? &last.header
                                                     : nullptr;
    if (lastLine != nullptr && KindOf(*lastLine) != Kind::kBlank)
      last.body.emplace_back();
    std::string header;
    header.reserve(name.size() + 2);
    header += '[';
    header += name;
    header += ']';
    sections.push_back(Section{true, std::move(header), std::move(body)});
  };
  if (!unattendedDone) {
    std::vector<std::string> body{kPreinstallLine};
    if (entries.pnpDriversPath && !entries.pnpDriversPath->empty())
      body.push_back(PnPLine(*entries.pnpDriversPath));
    add(kUnattended, std::move(body));
  }
  if (!storageDone && !storageLines.empty()) add(kMassStorage, storageLines);
  if (!bootDone && !entries.bootFiles.empty())
    add(kBootFiles, entries.bootFiles);

  std::string out(marked ? kByteOrderMark : std::string_view());
  for (const Section& s : sections) {
    if (s.hasHeader) out += s.header + "\r\n";
    for (const std::string& line : s.body) out += line + "\r\n";
  }
  return out;
}

}  // namespace answer_file

namespace {

// How many characters of OemPnPDriversPath setup reads: Windows 2000 takes
// 256, Windows 2003 and XP 4096.
size_t PnPLimit(int windowsVersion) {
  return windowsVersion == 1 || windowsVersion == 3 ? 4096 : 256;
}

}  // namespace

// The OemPnPDriversPath value for the PnP drivers the textmode build looked
// at, with its warnings; unset when the line is to stay as it is: the
// drivers are not copied to the system drive, or the build read no driver.
std::optional<std::string> AnswerFileUpdate::PnPDriversPath() const {
  if (pnpDrivers_ == nullptr) return std::nullopt;
  const std::optional<std::string> below =
      answer_file::BelowSystemDrive(options_.driverPath.View());
  if (!below) {
    if (!pnpDrivers_->empty())
      console_.Message(
          "PnP drivers are not below $OEM$\\$1: OemPnPDriversPath left as it "
          "is",
          4);
    return std::nullopt;
  }
  const answer_file::PnPEntries entries =
      answer_file::PnPDriverEntries(*below, *pnpDrivers_);
  for (const std::string& entry : entries.unlistable)
    console_.Message(
        "Warning  PnP driver path cannot be listed in OemPnPDriversPath: " +
            CString(std::string_view(entry)),
        1);
  std::string value = entries.Value();
  const size_t limit = PnPLimit(options_.windowsVersion);
  if (value.size() > limit)
    console_.Message(
        "Warning  OemPnPDriversPath holds " +
            CString(static_cast<int>(value.size())) + " characters; " +
            WindowsVersionName(options_.windowsVersion) +
            " setup reads at most " + CString(static_cast<int>(limit)),
        1);
  return value;
}

// The update reads the combined txtsetup.oem of the set as it was written.
int AnswerFileUpdate::UpdateAnswerFile() {
  constexpr int kWriteFailed = 2;
  constexpr int kNotText = 2;
  std::string content;
  const bool exists = CMyFileIO::FileExists(options_.answerFile);
  if (exists) {
    CMyFileIO in;
    if (!in.Open(options_.answerFile, "rb") || !in.ReadAll(content)) {
      console_.ReportUnreadable(options_.answerFile);
      return exit_code::kUnreadableFile;
    }
    in.Close();
  } else if (CMyFileIO::IsUnopenableFile(options_.answerFile)) {
    console_.ReportUnreadable(options_.answerFile);
    return exit_code::kUnreadableFile;
  }
  // A UTF-16 file would come out with a CR before every LF byte and ASCII
  // sections after it: setup could read none of it.
  if (answer_file::IsNotText(content)) {
    console_.Message(
        "Error   Answer file is not a text file: " + options_.answerFile + "\n",
        1);
    return kNotText;
  }
  // A set whose combined file cannot be read is not known: the answer file
  // keeps the drivers it names.
  CString combinedPath = options_.textmodePath;
  combinedPath.AppendPath("TxtSetup.oem");
  if (CMyFileIO::IsUnopenableFile(combinedPath)) {
    console_.ReportUnreadable(combinedPath);
    return exit_code::kUnreadableFile;
  }
  // The names the file gives are the names of the set's files: no rule of
  // the model's read may change them.
  CTxtSetup combined(combinedPath, ProgramVersion(), console_.Verbose(),
                     CTxtSetup::Reading::kAsWritten);
  if (combined.ReadError) {
    console_.ReportUnreadable(combinedPath);
    return exit_code::kUnreadableFile;
  }
  answer_file::TextmodeEntries entries = answer_file::FromTxtSetup(combined);
  entries.pnpDriversPath = PnPDriversPath();
  std::string updated = answer_file::Update(content, entries);

  console_.Message(
      (exists ? "Updating answer file " : "Creating answer file ") +
          options_.answerFile,
      3);
  CMyFileIO out;
  if (!out.Open(options_.answerFile, "wb+") || !out.WriteText(updated) ||
      !out.Close()) {
    console_.Message(
        "Error   Unable to write file: " + options_.answerFile + "\n", 1);
    return kWriteFailed;
  }
  return 0;
}
