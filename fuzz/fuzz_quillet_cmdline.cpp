// Fuzzes CQuillet::ParseParameters in-process on an argument vector split
// from the input.
#include <cstdint>
#include <string>
#include <vector>

#include "CQuillet.h"
#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = fuzz_support::SplitWords(data, size);
  if (words.size() > 64) words.resize(64);
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());

  CQuillet quillet;
  int result = quillet.ParseParameters(int(argv.size()), argv.data());
  FUZZ_CHECK(result == 0 || result == 1);
  if (result == 0) {
    // The file name is required and a non-empty word fills it.
    FUZZ_CHECK(!(quillet.NewFile && !quillet.Variable.IsEmpty()));
    FUZZ_CHECK(quillet.Version.Str() == "1.03");
  }
  return 0;
}
