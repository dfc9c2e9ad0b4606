/*
 * Hands out references into one table of fixed texts, built on the first call and kept until exit.
 */
#include "KeyWords.h"

namespace {

struct Vocabulary {
  // In the order of key_word::Id, which indexes it: kPath is 2 and gives "Path". A new id needs
  // its text at the same place.
  CString words[key_word::kCount] = {
      "Driver Information", "Installation Mode", "Path",
      "Parameters", "Automatically Reboots", "Reboot Required",
      "Order Before", "PCIVenDevId", "Supported Systems",
      "Unsupported Systems", "Supported Locales", "Unsupported Locales",
      "Drivers", "Main", "Textmode",
      "PnP", "Executable", "None",
      "All", "Detect", "Manual",
      "True", "False", ",",
      " = "};
  CString windowsVersions[4] = {"Win2000Server", "Win2003Server", "Win2000Pro",
                                "WinXP"};
  CString version = "1.07";
};

const Vocabulary& Words() {
  static const Vocabulary vocabulary;
  return vocabulary;
}

}  // namespace

const CString& KeyWord(key_word::Id id) { return Words().words[id]; }

// index must lie in 0..3; 1 gives "Win2003Server".
const CString& WindowsVersionName(int32_t index) {
  return Words().windowsVersions[index];
}

const CString& ProgramVersion() { return Words().version; }
