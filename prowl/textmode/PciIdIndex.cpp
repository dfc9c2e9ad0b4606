/*
 * Add files each parsed line under its vendor and device, and IsDefined parses the queried line
 * the same way, so both build equal keys. Entries only accumulate: nothing here drops an id once
 * added.
 */
#include "PciIdIndex.h"

// ParsePciId gives every part in upper case, so the parts compare exactly.
std::string PciIdIndex::DeviceKey(const CString& vendor,
                                  const CString& device) {
  // The separator keeps apart pairs that would otherwise join alike, such as "1" with "23" and
  // "12" with "3".
  return vendor.Str() + '\n' + device.Str();
}

std::string PciIdIndex::SubsystemKey(const CString& vendor, const CString& id) {
  return vendor.Str() + '\n' + id.Str();
}

void PciIdIndex::Add(const CTxtSetup& set, size_t first) {
  const auto& records = set.HardwareIds.Records();
  for (size_t j = first; j < records.size(); ++j) {
    const auto& record = records[j];
    CString vendor, device, subVendor, subId;
    if (!CTxtSetup::ParsePciId(record.Line, vendor, device, subVendor, subId))
      continue;
    if (vendor.IsEmpty() || device.IsEmpty()) continue;
    Device& d = devices_[DeviceKey(vendor, device)];
    if (subVendor.IsEmpty() || subId.IsEmpty())
      d.anyWithoutSubsystem = true;
    else
      d.subsystems.insert(SubsystemKey(subVendor, subId));
  }
}

bool PciIdIndex::IsDefined(const CString& line) const {
  CString vendor, device, subVendor, subId;
  if (!CTxtSetup::ParsePciId(line, vendor, device, subVendor, subId))
    return false;
  if (vendor.IsEmpty() || device.IsEmpty()) return false;
  auto it = devices_.find(DeviceKey(vendor, device));
  if (it == devices_.end()) return false;
  const Device& d = it->second;
  // A line without a subsystem matches the device whatever the other
  // line's subsystem is.
  if (subVendor.IsEmpty() || subId.IsEmpty() || d.anyWithoutSubsystem)
    return true;
  // Reached only when the query and every stored line of this device give a subsystem, so the
  // exact pair decides.
  return d.subsystems.count(SubsystemKey(subVendor, subId)) != 0;
}
