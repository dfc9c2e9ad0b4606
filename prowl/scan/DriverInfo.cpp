// Writing the DrvInfo.ini of one scanned driver.
#include <memory>
#include <string>
#include <string_view>

#include "CDInfo.h"
#include "CMyFileIO.h"
#include "CTxtSetup.h"
#include "DriverScan.h"
#include "InfoFileHeader.h"
#include "IniText.h"
#include "KeyWords.h"
#include "Platform.h"

namespace {

// file with the first occurrence of driverDirectory taken out: its path
// below the driver directory, still with the leading "\\".
CString RelativeTo(const CString& file, const CString& driverDirectory) {
  CString relative = file;
  relative.Remove(driverDirectory);
  return relative;
}

// Appends line as the INI model writes it: trimmed, a line feed left
// inside it written as CR LF, and ended by CR LF.
void AppendWrittenLine(std::string& bytes, std::string_view line) {
  line = ini::TrimLine(line);
  for (size_t lf; (lf = line.find('\n')) != std::string_view::npos;
       line.remove_prefix(lf + 1))
    bytes.append(line.substr(0, lf)).append("\r\n");
  bytes.append(line).append("\r\n");
}

// Writes bytes as the information file, replaced safely: made new in the
// open directory newIn when given (no lookup of the name first), else at
// fileName. True if every write and the commit succeeded; a failure leaves
// no partial file.
bool WriteInfoFile(platform::Directory* newIn, const CString& fileName,
                   std::string_view bytes) {
  if (newIn != nullptr) {
    const std::unique_ptr<platform::File> file =
        newIn->CreateNewFile(fileName.GetFileName().Str(), "wb+");
    return file && file->Write(bytes) && file->Close();
  }
  CMyFileIO file;
  if (!file.Open(fileName, "wb+")) return false;
  const bool written = file.WriteText(bytes);
  return file.Close() && written;
}

}  // namespace

int DriverScan::WriteDriverInfo(const CString& fileName, const CDInfo& info,
                                platform::Directory* newIn) {
  if (console_.Verbose() >= 3)
    console_.Message("Creating driver information file " + fileName, 3);

  const int mode = info.GetInstallMode();
  CString word = KeyWord(key_word::kManual);
  CString path;
  CString supported = KeyWord(key_word::kAll);
  if (!InstallValues(info, mode, word, path, supported))
    return exit_code::kUnreadableFile;
  path.Trim("\\");
  CString reboot =
      mode == CDInfo::kExecutable ? KeyWord(key_word::kFalse) : CString();

  const CString none;
  const CString timeDelay = "Time Delay After";
  const CString* const items[kInfoItems][2] = {
      {&KeyWord(key_word::kInstallationMode), &word},
      {&KeyWord(key_word::kPath), &path},
      {&KeyWord(key_word::kParameters), &none},
      {&KeyWord(key_word::kAutomaticallyReboots), &reboot},
      {&KeyWord(key_word::kRebootRequired), &reboot},
      {&timeDelay, &none},
      {&KeyWord(key_word::kPciVenDevId), &none},
      {&KeyWord(key_word::kOrderBefore), &none},
      {&KeyWord(key_word::kSupportedSystems), &supported},
      {&KeyWord(key_word::kUnsupportedSystems), &none},
      {&KeyWord(key_word::kSupportedLocales), &KeyWord(key_word::kAll)},
      {&KeyWord(key_word::kUnsupportedLocales), &none}};
  LayOutInfoFile(items);
  const bool failed = !WriteInfoFile(newIn, fileName, infoText_);
  int result = 0;
  if (failed) {
    result = 3;
    console_.Message("Unable to create the driver information file " + fileName,
                     1);
  }
  return result;
}

bool DriverScan::InstallValues(const CDInfo& info, int mode, CString& word,
                               CString& path, CString& supported) const {
  switch (mode) {
    case CDInfo::kTextmode: {
      word = KeyWord(key_word::kTextmode);
      // A set that holds a computer (HAL) entry is not meant for every
      // system.
      CTxtSetup model(info.TextmodeFile, ProgramVersion(), console_.Verbose());
      // What could not be read cannot be judged: no information file.
      if (model.ReadError) {
        console_.ReportUnreadable(info.TextmodeFile);
        return false;
      }
      CString keys;
      model.GetComponentKeys(keys);
      if (model.HasComputerKey(keys)) supported = KeyWord(key_word::kNone);
      path = RelativeTo(info.TextmodeFile, info.DriverDirectory);
      break;
    }
    case CDInfo::kPnP:
      word = KeyWord(key_word::kPnP);
      path = RelativeTo(info.PnPFile, info.DriverDirectory);
      // The directory of the information file, without its name.
      path.Remove(info.PnPFile.GetBaseName() + info.PnPFile.GetExtension());
      break;
    case CDInfo::kExecutable:
      word = KeyWord(key_word::kExecutable);
      path = RelativeTo(info.ExecutableFile, info.DriverDirectory);
      break;
    default:
      break;
  }
  return true;
}

// The file as the INI model writes a new one made of the header, the
// section and its twelve distinct items: the header lines, an empty line,
// the section's header and the items, each line trimmed and ended by
// CR LF. The header depends on the version alone: it is made once per run.
void DriverScan::LayOutInfoFile(const CString* const (&items)[kInfoItems][2]) {
  if (header_.empty() || headerVersion_ != ProgramVersion()) {
    header_.clear();
    CString lines[7];
    GetInfoFileHeader(ProgramVersion(), lines);
    for (const CString& line : lines) AppendWrittenLine(header_, line.View());
    headerVersion_ = ProgramVersion();
  }
  std::string& bytes = infoText_;
  bytes.assign(header_);
  AppendWrittenLine(bytes, "");
  std::string& line = infoLine_;
  line.assign("[").append(KeyWord(key_word::kDriverInformation).View()) += ']';
  AppendWrittenLine(bytes, line);
  const std::string_view assignment = KeyWord(key_word::kAssignment).View();
  for (const auto& item : items) {
    line.assign(item[0]->View()).append(assignment).append(item[1]->View());
    AppendWrittenLine(bytes, line);
  }
}
