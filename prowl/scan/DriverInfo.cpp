// Writing the DrvInfo.ini of one scanned driver.
#include <memory>
#include <string>

#include "CDInfo.h"
#include "CIniFile.h"
#include "CProwl.h"
#include "CTxtSetup.h"
#include "InfoFileHeader.h"
#include "Platform.h"

namespace {

// file with the first occurrence of driverDirectory taken out: its path
// below the driver directory, still with the leading "\\".
CString RelativeTo(const CString& file, const CString& driverDirectory) {
  CString relative = file;
  relative.Remove(driverDirectory);
  return relative;
}

}  // namespace

int CProwl::WriteDriverInfo(const CString& fileName, const CDInfo& info,
                            bool knownMissing) {
  if (console_.Verbose() >= 3)
    console_.Message("Creating driver information file " + fileName, 3);

  int mode = info.GetInstallMode();
  CString word = KeyWord(key_word::kManual);
  CString path;
  CString supported = KeyWord(key_word::kAll);
  switch (mode) {
    case CDInfo::kTextmode: {
      word = KeyWord(key_word::kTextmode);
      // A set that holds a computer (HAL) entry is not meant for every
      // system.
      CTxtSetup model(info.TextmodeFile, ProgramVersion(), console_.Verbose());
      // What could not be read cannot be judged: no information file.
      if (model.ReadError) {
        console_.ReportUnreadable(info.TextmodeFile);
        return exit_code::kUnreadableFile;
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
  path.Trim("\\");
  CString reboot =
      mode == CDInfo::kExecutable ? KeyWord(key_word::kFalse) : CString();

  const CString& section = KeyWord(key_word::kDriverInformation);
  // The items as pointers to their keys and values: the list copies no
  // string, so laying it out cannot fail halfway through building it.
  const CString none;
  const CString timeDelay = "Time Delay After";
  const CString* const items[12][2] = {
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

  // A file known to be missing gets what the SetValue sequence gives an
  // empty model: the header lines, an empty line, the section's header and
  // its twelve distinct items, each line trimmed. That text is laid out
  // directly unless the path holds a line feed, which the model keeps inside
  // its line but the text would cut into two.
  bool failed;
  if (knownMissing && path.Find("\n") < 0) {
    // The header depends on the version alone: it is made once per run.
    if (header_.empty() || headerVersion_ != ProgramVersion()) {
      header_.clear();
      AppendInfoFileHeader(header_, ProgramVersion());
      headerVersion_ = ProgramVersion();
    }
    std::string& text = infoText_;
    text.assign(header_);
    text += '\n';
    text.append("[").append(section.View()).append("]\n");
    const std::string_view assignment = KeyWord(key_word::kAssignment).View();
    for (const auto& item : items)
      text.append(item[0]->View())
          .append(assignment)
          .append(item[1]->View()) += '\n';
    // The listing that showed the file missing also showed that no entry
    // matches its name in another letter case: the write need not look
    // again.
    platform::ExpectNewName(fileName.Str());
    failed = !CIniFile::WriteText(fileName, text);
  } else {
    std::unique_ptr<CIniFile> model =
        knownMissing ? std::make_unique<CIniFile>(fileName, CIniFile::kNewFile)
                     : std::make_unique<CIniFile>(fileName);
    CIniFile& ini = *model;
    AddInfoFileHeader(ini, ProgramVersion());
    for (const auto& item : items)
      ini.SetValue(section, *item[0], *item[1], false, false);
    if (knownMissing) platform::ExpectNewName(fileName.Str());
    // A failed save is final: the model must not try again when it goes,
    // behind the report that the file could not be made.
    failed = ini.Save();
    if (failed) ini.DiscardChanges();
  }
  int result = 0;
  if (failed) {
    result = 3;
    console_.Message("Unable to create the driver information file " + fileName,
                     1);
  }
  return result;
}
