// Fuzzes CCLParams::Parse with the declarations both programs make, on an
// argument vector split from the input, in both case modes.
#include <cstdint>
#include <string>
#include <vector>

#include "CCLParams.h"
#include "FuzzSupport.h"

namespace {

struct Decl {
  const char* name;
  int kind;
  bool required;
};

// The INI utility's declarations, the scan tool's, and a set with an
// unknown kind that must make any matching parse fail.
const std::vector<Decl> kTables[] = {
    {{"", 3, true}, {"/S:", 2, true}, {"/I:", 2, false}, {"/V:", 2, false},
     {"/E:", 2, false}, {"/B:", 3, false}, {"/N", 1, false}},
    {{"", 3, true}, {"/S", 1, false}, {"/SS", 1, false}, {"/T", 1, false},
     {"/T:", 3, false}, {"/M:", 2, false}, {"/O:", 3, false},
     {"/W:", 2, false}, {"/V:", 2, false}, {"/?", 1, false}},
    {{"/A", 1, false}, {"/X:", 7, false}, {"", 3, false}},
};

void ParseOnce(const std::vector<Decl>& table,
               const std::vector<std::string>& words, bool caseSensitive) {
  CCLParams params;
  for (const Decl& d : table) FUZZ_CHECK(params.AddParam(d.name, d.kind, d.required));
  std::vector<const char*> argv;
  for (const std::string& w : words) argv.push_back(w.c_str());
  int result = params.Parse(int(argv.size()), argv.data(), caseSensitive);
  FUZZ_CHECK(result == 0 || result == 1);

  size_t typed = 0;
  for (size_t i = 1; i < words.size(); ++i) typed += words[i].size() + 1;
  for (const Decl& d : table) {
    CString value;
    bool found = params.GetValue(d.name, value);
    FUZZ_CHECK(found == params.IsFound(d.name));
    if (result == 0 && d.required) FUZZ_CHECK(found);
    if (!found) FUZZ_CHECK(value.IsEmpty());
    if (d.kind == 1) FUZZ_CHECK(value.IsEmpty());
    // A value is made of the typed words joined by single blanks.
    FUZZ_CHECK(size_t(value.GetLength()) <= typed);
  }
  CString none;
  FUZZ_CHECK(!params.GetValue("/nothing-declared", none) && none.IsEmpty());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::vector<std::string> words = fuzz_support::SplitWords(data, size);
  if (words.size() > 64) words.resize(64);
  words.front() = "prog";
  for (const std::vector<Decl>& table : kTables) {
    ParseOnce(table, words, false);
    ParseOnce(table, words, true);
  }
  return 0;
}
