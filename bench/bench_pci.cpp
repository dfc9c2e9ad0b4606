// The PCI check of the textmode build: a second driver's HardwareIds lines
// looked up in a set that already holds a first driver's. Two drivers with
// n id lines each (no id shared, so every line is looked up), for n from
// 1000 to 8000: the line-by-line query of the model, which parses every
// line of the set again for each id, beside the index the build uses,
// which parses the set once.
#include <chrono>
#include <cstdio>
#include <string>

#include "CTxtSetup.h"
#include "PciIdIndex.h"

#include "BenchSupport.h"

namespace {

using bench::Seconds;

CTxtSetup DriverWithIds(int vendor, int count) {
  CTxtSetup model{CString(), "1.07", 0};
  for (int i = 0; i < count; ++i) {
    char line[96];
    std::snprintf(line, sizeof line,
                  "id = \"PCI\\VEN_%04X&DEV_%04X&SUBSYS_%08X\", \"drv\"", vendor,
                  i, 0x10000 + i);
    model.AddHardwareId("drv", line);
  }
  return model;
}

}  // namespace

int main() {
  std::printf("%8s %16s %16s %10s\n", "ids", "per-line s", "index s", "ratio");
  for (int n : {1000, 2000, 4000, 8000}) {
    const CTxtSetup set = DriverWithIds(0x1000, n);
    const CTxtSetup driver = DriverWithIds(0x2000, n);
    CString lines;
    driver.GetHardwareIds(lines);
    const std::vector<CString> fields = lines.SplitFields(",;,");

    auto start = std::chrono::steady_clock::now();
    int literal = 0;
    for (const CString& line : fields) literal += set.IsPciIdDefined(line);
    const double perLine = Seconds(start);

    start = std::chrono::steady_clock::now();
    const PciIdIndex index(set);
    int indexed = 0;
    for (const CString& line : fields) indexed += index.IsDefined(line);
    const double withIndex = Seconds(start);

    if (literal != indexed) {
      std::fprintf(stderr, "answers differ at %d ids\n", n);
      return 1;
    }
    std::printf("%8d %16.4f %16.4f %10.0f\n", n, perLine, withIndex,
                withIndex > 0 ? perLine / withIndex : 0.0);
  }
  return 0;
}
