// PciIdIndex: the PCI devices a driver set defines, looked up in constant
// time.
//
// The set's HardwareIds lines are parsed once; a lookup then answers what
// CTxtSetup::IsPciIdDefined answers for the set, without parsing every line
// of the set again for every id of a new driver.
#pragma once

#include <cstddef>
#include <string>
#include <unordered_map>
#include <unordered_set>

#include "CTxtSetup.h"

class PciIdIndex {
 public:
  PciIdIndex() = default;
  explicit PciIdIndex(const CTxtSetup& set) { Add(set, 0); }

  // Adds the HardwareIds lines of set from position first on.
  void Add(const CTxtSetup& set, size_t first);

  // True if a HardwareIds line of the set names the same vendor and device
  // as line, and the same subsystem where both give one.
  bool IsDefined(const CString& line) const;

 private:
  // What the set's lines give for one vendor and device.
  struct Device {
    bool anyWithoutSubsystem = false;
    std::unordered_set<std::string> subsystems;  // subsystem vendor + id
  };
  static std::string DeviceKey(const CString& vendor, const CString& device);
  static std::string SubsystemKey(const CString& vendor, const CString& id);

  std::unordered_map<std::string, Device> devices_;
};
