// The answer file of an unattended installation (such as WINNT.SIF), filled
// in from a textmode driver set so that setup loads the set's drivers.
//
// The update touches three sections and nothing else: in
// [MassStorageDrivers] the lines whose value is "OEM" are replaced by one
// line per scsi component of the set; [OEMBootFiles] lists TxtSetup.oem
// and the set's files; [Unattended] gets "OemPreinstall = Yes" and, for
// Plug and Play drivers that setup copies to the system drive, the
// directories of their information files in OemPnPDriversPath. Every other
// line is kept byte for byte, only its line end becomes CR LF.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "CString.h"
#include "ProwlConsole.h"
#include "ProwlOptions.h"

class CTxtSetup;

namespace answer_file {

// A PnP driver the textmode build looked at: its directory name and the
// Path value of its information file.
struct PnPDriver {
  std::string name;
  std::string path;
};

// What a textmode set puts into an answer file.
struct TextmodeEntries {
  // Component descriptions (see Description), each once (ignoring case),
  // in the order of the [scsi] section.
  std::vector<std::string> massStorage;
  // "TxtSetup.oem", then every file of the Files sections, each once
  // (ignoring case), in order of first appearance; empty when the set has
  // no files.
  std::vector<std::string> bootFiles;
  // The value of OemPnPDriversPath without its quotes: unset leaves the
  // line as it is, empty removes it.
  std::optional<std::string> pnpDriversPath;
};

// The description of a [scsi] value, as setup names the component in
// [MassStorageDrivers]: the first field (up to the first comma outside
// double quotes; vendor files often put a service name after it), trimmed,
// without its leading and its trailing double quote.
std::string Description(std::string_view value);

// The entries of a combined txtsetup.oem model, read as written.
TextmodeEntries FromTxtSetup(const CTxtSetup& combined);

// The answer file content (bytes as read, any line ends) updated with
// entries, with CR LF line ends. Sections that are missing are added at the
// end: [Unattended] always, the two others when they receive lines. A UTF-8
// byte order mark at the start stays there, before the first line.
std::string Update(std::string_view content, const TextmodeEntries& entries);

// True if content can be no 8-bit answer file: it holds a NUL byte, as a
// UTF-16 file does.
bool IsNotText(std::string_view content);

// The part of driverPath (absolute, Windows form) after the first "$OEM$"
// component that a "$1" component follows (both in any ASCII case), which
// setup copies to the system drive; unset when there is none. Empty for
// the "$1" directory itself.
std::optional<std::string> BelowSystemDrive(std::string_view driverPath);

// The entries of OemPnPDriversPath for drivers below the part below of the
// system drive: below, the driver name and its Path, joined by "\" without
// empty pieces, each once (ignoring ASCII case), in the drivers' order.
// Entries that setup cannot take (holding ";", ":" or a double quote, a "."
// or ".." component, or from a Path that starts at a root) go to
// unlistable instead.
struct PnPEntries {
  std::vector<std::string> listed;
  std::vector<std::string> unlistable;
  // The value: the listed entries joined by ";".
  std::string Value() const;
};
PnPEntries PnPDriverEntries(std::string_view below,
                            const std::vector<PnPDriver>& drivers);

}  // namespace answer_file

// The run's last step when an answer file is named (options.answerFile):
// the answer file updated from the textmode set of options.textmodePath and
// from the PnP drivers the build looked at.
class AnswerFileUpdate {
 public:
  // pnpDrivers: the PnP drivers of the build, in its order; null when the
  // build did not go through its drivers (OemPnPDriversPath then stays).
  AnswerFileUpdate(const ProwlOptions& options, const ProwlConsole& console,
                   const std::vector<answer_file::PnPDriver>* pnpDrivers)
      : options_(options), console_(console), pnpDrivers_(pnpDrivers) {}

  // Reads the answer file (a missing file reads as empty), updates it and
  // replaces it whole. 0, or 2 when the answer file or the combined file is
  // there but cannot be read, the answer file is no 8-bit text, or it
  // cannot be written; the old answer file is then left as it was.
  int UpdateAnswerFile();

 private:
  // OemPnPDriversPath for the PnP drivers, with its messages; unset: leave
  // it alone.
  std::optional<std::string> PnPDriversPath() const;

  const ProwlOptions& options_;
  const ProwlConsole& console_;
  const std::vector<answer_file::PnPDriver>* pnpDrivers_;
};
