// TextmodeBuild::AddAdaptecHardwareIds: extra PCI ids for two Adaptec drivers.
#include "CTxtSetup.h"
#include "TextmodeBuild.h"

namespace {

struct AdaptecRow {
  const char* file;
  const char* prefix;
};

// Each line is the prefix, the service name found for the file and a
// closing quote; the rows of one file are added in table order.
constexpr AdaptecRow kAdaptecRows[] = {
    {"adpu160m.sys", "id = \"PCI\\VEN_9005&DEV_00CF\", \""},
    {"adpu160m.sys", "id2 = \"PCI\\VEN_9005&DEV_00C0\", \""},
    {"adpu160m.sys", "id3 = \"PCI\\VEN_9005&DEV_008F\", \""},
    {"adpu160m.sys", "id4 = \"PCI\\VEN_9005&DEV_0080\", \""},
    {"aic78u2.sys", "id = \"PCI\\VEN_9005&DEV_0010\", \""},
    {"aic78u2.sys", "id2 = \"PCI\\VEN_9005&DEV_001F\", \""},
    {"aic78u2.sys", "id3 = \"PCI\\VEN_9005&DEV_0020\", \""},
    {"aic78u2.sys", "id4 = \"PCI\\VEN_9005&DEV_002F\", \""},
    {"aic78u2.sys", "id5 = \"PCI\\VEN_9005&DEV_0030\", \""},
    {"aic78u2.sys", "id6 = \"PCI\\VEN_9005&DEV_003F\", \""},
    {"aic78u2.sys", "id7 = \"PCI\\VEN_9005&DEV_0050\", \""},
    {"aic78u2.sys", "id8 = \"PCI\\VEN_9005&DEV_0051\", \""},
    {"aic78u2.sys", "id9 = \"PCI\\VEN_9005&DEV_005F\", \""},
};

constexpr const char* kAdaptecFiles[] = {"adpu160m.sys", "aic78u2.sys"};

}  // namespace

void TextmodeBuild::AddAdaptecHardwareIds(CTxtSetup& model) {
  for (const char* file : kAdaptecFiles) {
    CString key, service;
    model.FindFile(file, key, service);
    if (key.IsEmpty() || service.IsEmpty()) continue;
    for (const AdaptecRow& row : kAdaptecRows) {
      if (CString(row.file) != file) continue;
      model.AddHardwareId(key, CString(row.prefix) + service + "\"");
    }
  }
}
