// DriverCombine: the DrvInfo.ini files of all drivers of the tree gathered
// into one combined file (/O:).
#pragma once

#include <cstddef>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "CIniFile.h"
#include "CString.h"
#include "DriverList.h"
#include "ProwlConsole.h"
#include "ProwlOptions.h"

class DriverCombine {
 public:
  DriverCombine(const ProwlOptions& options, const ProwlConsole& console);

  // Writes options.outputFile from the information files below
  // options.driverPath; 0, or 2 when a driver file cannot be read (nothing
  // is written then) or the combined file cannot be written.
  int CombineDriverInfo();

 private:
  // The keys of a driver section in their order; PCIVenDevId stays behind.
  static constexpr size_t kKeys = 11;

  // The header and the Main section.
  void StartCombined(const DriverListing& drivers);
  void AddLine(std::initializer_list<std::string_view> pieces);
  // The section of the driver name, from its information file.
  void CombineDriver(const CString& name);
  void WriteCombined();

  const ProwlOptions& options_;
  const ProwlConsole& console_;
  const CString keys_[kKeys];
  CString values_[kKeys];
  // Laid out directly as text_, or else through the INI model.
  bool direct_ = false;
  std::string text_;
  std::optional<CIniFile> model_;
  // The bytes of the driver file being read, the root with its backslash,
  // and the paths of the driver being combined.
  std::string bytes_;
  CString prefix_;
  CString directory_;
  CString infoFile_;
  int result_ = 0;
};
