// Fuzzes CMyFileIO::GetFileVersion on arbitrary file contents against a
// model of the documented scan: match the UTF-16 key "FileVersio", skip to
// three zero bytes, then collect non-zero bytes until three zero bytes.
#include <cstdint>
#include <string>

#include "CMyFileIO.h"
#include "FuzzSupport.h"

namespace {

// Returns 0 when the key was never matched, 1 when the scan ended after the
// key without a complete value, 2 with the value when it is complete.
int ModelScan(const std::string& bytes, std::string& value) {
  static const char kKey[] = "F\0i\0l\0e\0V\0e\0r\0s\0i\0o\0";
  const size_t keyLength = 20;
  int state = 0;
  size_t index = 0;
  int zeros = 0;
  for (char c : bytes) {
    if (state == 0) {
      index = c == kKey[index] ? index + 1 : 0;
      if (index == keyLength) {
        state = 1;
        zeros = 0;
      }
    } else if (state == 1) {
      zeros = c == '\0' ? zeros + 1 : 0;
      if (zeros == 3) {
        state = 2;
        zeros = 0;
      }
    } else {
      if (c != '\0') {
        value += c;
        zeros = 0;
      } else if (++zeros == 3) {
        return 2;
      }
    }
  }
  return state == 0 ? 0 : 1;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  fuzz_support::FreshDisk();
  std::string path = fuzz_support::ScratchFile("version.bin");
  fuzz_support::WriteBytes(path, bytes);

  std::string expect;
  int model = ModelScan(bytes, expect);

  CString version("pre:");
  bool found = CMyFileIO::GetFileVersion(CString(path.c_str()), version);
  FUZZ_CHECK(found == (model == 2));
  if (found) FUZZ_CHECK(version.Str() == "pre:" + expect);
  if (model == 0) FUZZ_CHECK(version.Str() == "pre:");

  CMyFileIO file(CString(path.c_str()));
  CString again;
  FUZZ_CHECK(file.GetFileVersion(again) == found);
  if (found) FUZZ_CHECK(again.Str() == expect);
  return 0;
}
