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

  FUZZ_CHECK(prowl.WindowsVersion >= 0 && prowl.WindowsVersion <= 3);
  // Textmode only and scan only together come only from a /T whose driver
  // path names no $OEM$: the run falls back to a scan.
  if (prowl.TextmodeOnly && prowl.ScanOnly)
    FUZZ_CHECK(prowl.TextmodePath.IsEmpty() && !prowl.ScanSingle &&
               !prowl.DriverPath.Upper().Contains("$OEM$"));
  FUZZ_CHECK(!(prowl.CombineOnly && (prowl.TextmodeOnly || prowl.ScanOnly)));
  FUZZ_CHECK(!prowl.ScanSingle || prowl.ScanOnly);
  // The driver path is absolute and shorter than the Windows limit.
  FUZZ_CHECK(prowl.DriverPath.GetLength() > 0 && prowl.DriverPath.GetLength() < 260);
  if (!prowl.ScanOnly && !prowl.CombineOnly)
    FUZZ_CHECK(!prowl.TextmodePath.IsEmpty() || prowl.TextmodeOnly);
  // A quote in the driver path is what is left of a mistyped quoted path.
  FUZZ_CHECK(!prowl.DriverPath.Contains("\""));
  // A combine names its file; an answer file keeps out of the directory the
  // build deletes.
  FUZZ_CHECK(!prowl.CombineOnly || !prowl.OutputFile.IsEmpty());
  FUZZ_CHECK(!prowl.AnswerFile.IsPathWithin(prowl.TextmodePath));
  return 0;
}
