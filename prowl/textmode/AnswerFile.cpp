// Updating the answer file from the textmode set: the line model of the
// file and the run's step that reads, updates and replaces it.
#include "AnswerFile.h"

#include "AsciiText.h"
#include "CMyFileIO.h"
#include "CProwl.h"
#include "CTxtSetup.h"

namespace answer_file {
namespace {

constexpr std::string_view kBlanks = " \t";

using ascii::EqualNoCase;

std::string_view Trimmed(std::string_view s) { return ascii::TrimView(s, kBlanks); }

bool ContainsNoCase(const std::vector<std::string>& list, std::string_view s) {
  for (const std::string& item : list)
    if (EqualNoCase(item, s)) return true;
  return false;
}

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

}  // namespace

TextmodeEntries FromTxtSetup(const CTxtSetup& combined) {
  TextmodeEntries entries;
  for (const auto& scsi : combined.Scsi.Records()) {
    std::string_view d = Trimmed(scsi.Description.View());
    if (!d.empty() && d.front() == '"') d.remove_prefix(1);
    if (!d.empty() && d.back() == '"') d.remove_suffix(1);
    if (!ContainsNoCase(entries.massStorage, d))
      entries.massStorage.emplace_back(d);
  }
  for (const auto& file : combined.Files.Records()) {
    if (file.FileName.IsEmpty()) continue;
    if (entries.bootFiles.empty())
      entries.bootFiles.emplace_back("TxtSetup.oem");
    if (!ContainsNoCase(entries.bootFiles, file.FileName.View()))
      entries.bootFiles.push_back(file.FileName.Str());
  }
  return entries;
}

std::string Update(std::string_view content, const TextmodeEntries& entries) {
  std::vector<std::string> storageLines;
  for (const std::string& d : entries.massStorage)
    storageLines.push_back("\"" + d + "\" = \"OEM\"");

  std::vector<Section> sections = SplitSections(content);
  bool storageDone = false, bootDone = false, unattendedDone = false;
  for (Section& s : sections) {
    if (Named(s, kMassStorage)) {
      RemoveData(s.body, [](const std::string& line) {
        return EqualNoCase(ValueOf(line), "OEM");
      });
      if (!storageDone) Insert(s.body, storageLines);
      storageDone = true;
    } else if (Named(s, kBootFiles)) {
      RemoveData(s.body, [](const std::string&) { return true; });
      if (!bootDone) Insert(s.body, entries.bootFiles);
      bootDone = true;
    } else if (Named(s, kUnattended) && !unattendedDone) {
      SetPreinstall(s.body);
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
  if (!unattendedDone) add(kUnattended, {kPreinstallLine});
  if (!storageDone && !storageLines.empty()) add(kMassStorage, storageLines);
  if (!bootDone && !entries.bootFiles.empty())
    add(kBootFiles, entries.bootFiles);

  std::string out;
  for (const Section& s : sections) {
    if (s.hasHeader) out += s.header + "\r\n";
    for (const std::string& line : s.body) out += line + "\r\n";
  }
  return out;
}

}  // namespace answer_file

// The run's last step when an answer file is named: read it (a missing file
// reads as empty), update it from the combined txtsetup.oem of the set, and
// replace it whole. Result 0, or 2 when the answer file or the combined file
// is there but cannot be read, or the answer file cannot be written; the
// old answer file is then left as it was.
int CProwl::UpdateAnswerFile() {
  constexpr int kWriteFailed = 2;
  std::string content;
  if (CMyFileIO::FileExists(AnswerFile)) {
    CMyFileIO in;
    if (!in.Open(AnswerFile, "rb") || !in.ReadAll(content)) {
      ReportUnreadable(AnswerFile);
      return kUnreadableFile;
    }
    in.Close();
  } else if (CMyFileIO::IsUnopenableFile(AnswerFile)) {
    ReportUnreadable(AnswerFile);
    return kUnreadableFile;
  }
  // A set whose combined file cannot be read is not known: the answer file
  // keeps the drivers it names.
  CString combinedPath = TextmodePath;
  combinedPath.AppendPath("TxtSetup.oem");
  if (CMyFileIO::IsUnopenableFile(combinedPath)) {
    ReportUnreadable(combinedPath);
    return kUnreadableFile;
  }
  CTxtSetup combined(combinedPath, Version, VerboseLevel);
  if (combined.ReadError) {
    ReportUnreadable(combinedPath);
    return kUnreadableFile;
  }
  std::string updated =
      answer_file::Update(content, answer_file::FromTxtSetup(combined));

  Message("Updating answer file " + AnswerFile, 3);
  CMyFileIO out;
  if (!out.Open(AnswerFile, "wb+") || !out.WriteText(updated) || !out.Close()) {
    Message("Error   Unable to write file: " + AnswerFile + "\n", 1);
    return kWriteFailed;
  }
  return 0;
}
