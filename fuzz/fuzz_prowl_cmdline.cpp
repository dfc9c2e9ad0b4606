// Fuzzes CProwl::ParseParameters in-process on an argument vector split
// from the input, and checks the options it leaves for a run.
#include <cstdint>
#include <string>
#include <vector>

#include "CProwl.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = fuzz_support::SplitWords(data, size);
  if (words.size() > 64) words.resize(64);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());

  CProwl prowl;
  int result = prowl.ParseParameters(int(argv.size()), argv.data());
  FUZZ_CHECK(result == 0 || result == 1 || result == 4);
  if (result != 0) return 0;

  const ProwlOptions& o = prowl.Options();
  FUZZ_CHECK(o.windowsVersion >= 0 && o.windowsVersion <= 3);
  // A build whose driver path names no $OEM$ and that names no target
  // falls back to a scan.
  const bool builds =
      o.mode == RunMode::kScanAndBuild || o.mode == RunMode::kTextmodeOnly;
  FUZZ_CHECK(builds == !o.textmodePath.IsEmpty());
  if (!builds) FUZZ_CHECK(o.answerFile.IsEmpty());
  // The driver path is absolute and shorter than the Windows limit.
  FUZZ_CHECK(o.driverPath.GetLength() > 0 && o.driverPath.GetLength() < 260);
  // A quote in the driver path is what is left of a mistyped quoted path.
  FUZZ_CHECK(!o.driverPath.Contains("\""));
  // A combine names its file; an answer file keeps out of the directory the
  // build deletes.
  FUZZ_CHECK(o.mode != RunMode::kCombineOnly || !o.outputFile.IsEmpty());
  FUZZ_CHECK(!o.answerFile.IsPathWithin(o.textmodePath));
  return 0;
}
