// The index of a set's PCI ids gives the answers of the model's own check.
#include <gtest/gtest.h>

#include "CTxtSetup.h"
#include "PciIdIndex.h"

namespace {

TEST(PciIdIndexTest, AnswersAsTheModelDoes) {
  CTxtSetup set(CString(), "1.07", 0);
  for (const char* line : {
           "id = \"PCI\\VEN_1000&DEV_0001\", \"a\"",
           "id = \"PCI\\VEN_8086&DEV_2652&SUBSYS_11223344\", \"b\"",
           "id = \"pci\\ven_9005&dev_00c0&subsys_f6209005\", \"c\"",
           "id = \"PCI\\VEN_ABCD\", \"no device\"",
           "no id at all",
       })
    set.AddHardwareId("k", line);
  const PciIdIndex index(set);

  struct Case {
    const char* line;
    bool defined;
  };
  const Case cases[] = {
      {"PCI\\VEN_1000&DEV_0001", true},
      {"PCI\\VEN_1000&DEV_0001&SUBSYS_00000000", true},  // the set's line has none
      {"pci\\ven_1000&dev_0001", true},                  // case is ignored
      {"PCI\\VEN_1000&DEV_0002", false},
      {"PCI\\VEN_8086&DEV_2652", true},                  // the query has none
      {"PCI\\VEN_8086&DEV_2652&SUBSYS_11223344", true},
      {"PCI\\VEN_8086&DEV_2652&SUBSYS_11223345", false}, // another subsystem
      {"PCI\\VEN_9005&DEV_00C0&SUBSYS_F6209005", true},
      {"PCI\\VEN_ABCD&DEV_0001", false},  // the set's line names no device
      {"PCI\\VEN_ABCD", false},
      {"", false},
      {"no id at all", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.defined, index.IsDefined(c.line)) << c.line;
    EXPECT_EQ(set.IsPciIdDefined(c.line), index.IsDefined(c.line)) << c.line;
  }
}

}  // namespace
