// The answer file of an unattended installation (such as WINNT.SIF), filled
// in from a textmode driver set so that setup loads the set's drivers.
//
// The update touches three sections and nothing else: in
// [MassStorageDrivers] the lines whose value is "OEM" are replaced by one
// line per scsi component of the set; [OEMBootFiles] lists TxtSetup.oem
// and the set's files; [Unattended] gets "OemPreinstall = Yes". Every other
// line is kept byte for byte, only its line end becomes CR LF.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "CString.h"

class CTxtSetup;

namespace answer_file {

// What a textmode set puts into an answer file.
struct TextmodeEntries {
  // Component descriptions without their outer quotes, each once (ignoring
  // case), in the order of the [scsi] section.
  std::vector<std::string> massStorage;
  // "TxtSetup.oem", then every file of the Files sections, each once
  // (ignoring case), in order of first appearance; empty when the set has
  // no files.
  std::vector<std::string> bootFiles;
};

// The entries of a combined txtsetup.oem model.
TextmodeEntries FromTxtSetup(const CTxtSetup& combined);

// The answer file content (bytes as read, any line ends) updated with
// entries, with CR LF line ends. Sections that are missing are added at the
// end: [Unattended] always, the two others when they receive lines.
std::string Update(std::string_view content, const TextmodeEntries& entries);

}  // namespace answer_file
