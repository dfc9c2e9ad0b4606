// Gathering the DrvInfo.ini files of all drivers into one combined file.
#include "Combine.h"

#include <algorithm>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "AsciiText.h"
#include "CMyFileIO.h"
#include "DriverList.h"
#include "InfoFileHeader.h"
#include "IniText.h"
#include "KeyWords.h"
#include "Platform.h"

namespace {

// Whether the combined file may be laid out as one text of lines instead of
// through one CIniFile::SetValue call per item, which looks for its section
// and item again on every call.
//
// On a model that starts empty the SetValue sequence (seven header lines; "Main" with Path and Drivers; per driver one
// new section with eleven distinct keys) always produces: the header lines,
// an empty line, "[Main]", the two items, then per driver an empty line,
// "[name]" and its eleven items, each line trimmed. That holds as long as
// every driver section is new when its first item is set and is found again
// for the following items, that is when the section name read back from
// "[" + name + "]" is name itself (no "]" inside, no blanks at either end)
// and no two names, and no name and "Main", are equal ignoring case.
// Otherwise the real SetValue path is taken, which merges or splits such
// sections exactly as the INI model does.
bool CanLayOutDirectly(const std::vector<CString>& names,
                       std::string_view mainSection) {
  std::vector<std::string_view> views;
  views.reserve(names.size());
  for (const CString& name : names) {
    const std::string_view v = name.View();
    if (v.find(']') != std::string_view::npos) return false;
    if (ascii::TrimView(v, kWhiteSpace) != v) return false;
    if (ascii::EqualNoCase(v, mainSection)) return false;
    views.push_back(v);
  }
  // Names equal ignoring case stand next to each other in this order; the
  // sorted list of a listing mostly comes in it already.
  if (!std::is_sorted(views.begin(), views.end(), ascii::LessNoCase))
    std::sort(views.begin(), views.end(), ascii::LessNoCase);
  for (size_t i = 1; i < views.size(); ++i)
    if (ascii::EqualNoCase(views[i - 1], views[i])) return false;
  return true;
}

}  // namespace

DriverCombine::DriverCombine(const ProwlOptions& options,
                             const ProwlConsole& console)
    : options_(options),
      console_(console),
      keys_{KeyWord(key_word::kInstallationMode),
            KeyWord(key_word::kPath),
            KeyWord(key_word::kParameters),
            KeyWord(key_word::kAutomaticallyReboots),
            KeyWord(key_word::kRebootRequired),
            "Time Delay After",
            KeyWord(key_word::kOrderBefore),
            KeyWord(key_word::kSupportedSystems),
            KeyWord(key_word::kUnsupportedSystems),
            KeyWord(key_word::kSupportedLocales),
            KeyWord(key_word::kUnsupportedLocales)} {}

int DriverCombine::CombineDriverInfo() {
  console_.Message("\nScanning drivers in " + options_.driverPath, 3);
  // The driver files read lie below the driver root.
  const platform::Anchor anchor(options_.driverPath.Str());
  const DriverListing drivers = ListDrivers(options_.driverPath);
  if (console_.Verbose() < 4) console_.Message("", 2);
  StartCombined(drivers);

  // Every driver file is read into one buffer, and its path is made in
  // one: the root and a backslash (as AppendPath joins a driver name, which
  // holds none), the name, then "\DrvInfo.ini".
  prefix_ = options_.driverPath;
  if (!prefix_.IsEmpty() && !prefix_.EndsWith("\\")) prefix_ += '\\';
  result_ = 0;
  for (const CString& name : drivers.names) CombineDriver(name);

  // Without a name there is nothing to write to, as ever.
  if (result_ == 0 && !options_.outputFile.IsEmpty()) WriteCombined();
  console_.Message("", 2);
  console_.Message("Driver Scan Complete", 3);
  return result_;
}

// The combined file replaces the old one only once it is complete, so a
// failed combine leaves the old file as it was. Laid out directly, it is
// one text of lines; a line feed in the root's path (or in a name) would
// make two lines of one, so such a combine takes the model's way too.
void DriverCombine::StartCombined(const DriverListing& drivers) {
  const CString& mainSection = KeyWord(key_word::kMain);
  const CString& assignment = KeyWord(key_word::kAssignment);
  direct_ = CanLayOutDirectly(drivers.names, mainSection.View()) &&
            options_.driverPath.Find("\n") < 0 && drivers.list.Find("\n") < 0;
  if (direct_) {
    // About what a driver's section takes, so that the text seldom moves.
    constexpr size_t kSectionBytes = 400, kMostReserved = size_t(64) << 20;
    text_.reserve(std::min(kMostReserved, (drivers.names.size() + 2) * kSectionBytes));
    AppendInfoFileHeader(text_, ProgramVersion());
    AddLine({});
    AddLine({"[", mainSection.View(), "]"});
    AddLine({KeyWord(key_word::kPath).View(), assignment.View(),
             options_.driverPath.View()});
    AddLine({KeyWord(key_word::kDrivers).View(), assignment.View(),
             drivers.list.View()});
  } else {
    model_.emplace(CString());
    AddInfoFileHeader(*model_, ProgramVersion());
    model_->SetValue(mainSection, KeyWord(key_word::kPath), options_.driverPath,
                     false, false);
    model_->SetValue(mainSection, KeyWord(key_word::kDrivers), drivers.list,
                     false, false);
  }
}

void DriverCombine::AddLine(std::initializer_list<std::string_view> pieces) {
  // The line as the model would write it: trimmed, then CR LF. No piece
  // holds a line feed (see StartCombined), so it is one line.
  const size_t start = text_.size();
  for (std::string_view piece : pieces) text_ += piece;
  const std::string_view line(text_.data() + start, text_.size() - start);
  const std::string_view trimmed = ini::TrimLine(line);
  if (trimmed.size() != line.size()) {
    const size_t from = size_t(trimmed.data() - text_.data()), length = trimmed.size();
    text_.erase(from + length);
    text_.erase(start, from - start);
  }
  text_ += "\r\n";
}

void DriverCombine::CombineDriver(const CString& name) {
  directory_.SetText(prefix_.View());
  directory_ += name;
  console_.Message("", 4);
  if (console_.Verbose() >= 2)
    console_.Message("Scanning driver " + directory_, 2);
  console_.Message("", 4);
  infoFile_.SetText(directory_.View());
  infoFile_ += "\\DrvInfo.ini";
  // The values as the driver's model would give them, looked up in the
  // file's bytes without making one.
  const CIniFile::LoadStatus status =
      CIniFile::LookUpFile(infoFile_, KeyWord(key_word::kDriverInformation),
                           keys_, kKeys, values_, bytes_);
  // A driver file that cannot be read whole would be combined with values
  // missing: no combined file is written then.
  if (status == CIniFile::LoadStatus::kReadError) {
    console_.ReportUnreadable(infoFile_);
    result_ = exit_code::kUnreadableFile;
    return;
  }
  if (status != CIniFile::LoadStatus::kLoaded) return;
  if (console_.Verbose() >= 3)
    console_.Message("Reading driver information file " + infoFile_, 3);
  if (direct_) {
    const CString& assignment = KeyWord(key_word::kAssignment);
    AddLine({});
    AddLine({"[", name.View(), "]"});
    for (size_t i = 0; i < kKeys; ++i)
      AddLine({keys_[i].View(), assignment.View(), values_[i].View()});
  } else {
    for (size_t i = 0; i < kKeys; ++i)
      model_->SetValue(name, keys_[i], values_[i], false, false);
  }
}

// Laid out directly, the text is already the file's bytes.
void DriverCombine::WriteCombined() {
  const bool written = direct_ ? CIniFile::WriteBytes(options_.outputFile, text_)
                               : model_->Write(options_.outputFile);
  if (!written) {
    console_.Message(
        "Error   Unable to write file: " + options_.outputFile + "\n", 1);
    result_ = 2;
  }
}
