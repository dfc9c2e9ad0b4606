// SifCheck ANSWERFILE TEXTMODEDIR [/pnp:VALUE] [RETAILNAME...]
//
// Reads an answer file through the Windows INF parser (setupapi) and
// GetPrivateProfileString, as setup does, and the [SCSI] descriptions of the
// set's TxtSetup.oem, and checks what an updated answer file must hold:
// - every [MassStorageDrivers] line with the value OEM names a [SCSI]
//   description of TxtSetup.oem (the first field of its value, without
//   quotes: a service name may follow it), every such description is
//   named, and no name comes twice;
// - every RETAILNAME given is still there with the value RETAIL;
// - [OEMBootFiles] lists TxtSetup.oem, every file it lists exists in
//   TEXTMODEDIR, and no file comes twice;
// - [Unattended] OemPreinstall is Yes;
// - with /pnp:VALUE, [Unattended] OemPnPDriversPath reads as VALUE through
//   both readers, and each of its ";"-separated entries is a directory of
//   the system drive's copy (TEXTMODEDIR\..\$1) that holds an .inf file;
//   with /pnp: alone, there is no such line.
// Prints one line per failed check and ends with 1 when there is one.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// setupapi.h needs the types of windows.h.
#include <setupapi.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

int failures = 0;

void Fail(const std::string& what) {
  std::printf("FAIL %s\n", what.c_str());
  ++failures;
}

std::string Upper(std::string s) {
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

bool ContainsNoCase(const std::vector<std::string>& list,
                    const std::string& s) {
  for (const std::string& item : list)
    if (Upper(item) == Upper(s)) return true;
  return false;
}

HINF OpenInf(const std::string& path) {
  UINT errorLine = 0;
  // An answer file has no [Version] signature: the legacy style reads it.
  HINF inf =
      SetupOpenInfFileA(path.c_str(), nullptr, INF_STYLE_OLDNT, &errorLine);
  if (inf == INVALID_HANDLE_VALUE)
    Fail("setupapi cannot open " + path + " (error " +
         std::to_string(GetLastError()) + ", line " +
         std::to_string(errorLine) + ")");
  return inf;
}

std::string Field(INFCONTEXT& line, DWORD index) {
  char buffer[1024];
  DWORD size = 0;
  if (!SetupGetStringFieldA(&line, index, buffer, sizeof buffer, &size))
    return "";
  return buffer;
}

// The lines of a section as (key, first value) pairs; for a line without
// "=" the key is empty and the value is its text.
std::vector<std::pair<std::string, std::string>> Lines(HINF inf,
                                                       const char* section) {
  std::vector<std::pair<std::string, std::string>> lines;
  INFCONTEXT line;
  if (!SetupFindFirstLineA(inf, section, nullptr, &line)) return lines;
  do {
    char key[1024];
    DWORD size = 0;
    bool hasKey = SetupGetStringFieldA(&line, 0, key, sizeof key, &size) != 0;
    lines.emplace_back(hasKey ? std::string(key) : std::string(),
                       Field(line, 1));
  } while (SetupFindNextLine(&line, &line));
  return lines;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) {
    std::fprintf(stderr,
                 "usage: SifCheck ANSWERFILE TEXTMODEDIR [/pnp:VALUE] "
                 "[RETAILNAME...]\n");
    return 2;
  }
  char full[MAX_PATH];
  if (GetFullPathNameA(argv[1], MAX_PATH, full, nullptr) == 0) return 2;
  const std::string sif = full;
  const std::string textmode = argv[2];
  const std::string txtsetup = textmode + "\\TxtSetup.oem";
  bool checkPnP = false;
  std::string expectedPnP;
  std::vector<std::string> retail;
  for (int i = 3; i < argc; ++i) {
    if (std::strncmp(argv[i], "/pnp:", 5) == 0) {
      checkPnP = true;
      expectedPnP = argv[i] + 5;
    } else {
      retail.push_back(argv[i]);
    }
  }

  // TxtSetup.oem begins with "#" comment lines, which text-mode setup
  // skips but the INF parser refuses; its [SCSI] section is read as an INI
  // section. The description is the quoted text at the start of the value,
  // or the value up to its first comma.
  std::vector<std::string> descriptions;
  std::vector<char> section(65536);
  DWORD n = GetPrivateProfileSectionA("SCSI", section.data(),
                                      static_cast<DWORD>(section.size()),
                                      txtsetup.c_str());
  for (const char* p = section.data(); p < section.data() + n && *p;
       p += std::strlen(p) + 1) {
    std::string line = p;
    // The "#" comment lines that follow the section (the heads of the
    // component parts) may hold an "=" of a description.
    if (line.empty() || line[0] == '#' || line[0] == ';') continue;
    size_t eq = line.find('=');
    if (eq == std::string::npos) continue;
    std::string value = line.substr(eq + 1);
    while (!value.empty() && value.front() == ' ') value.erase(0, 1);
    if (!value.empty() && value.front() == '"') {
      value = value.substr(1, value.find('"', 1) - 1);
    } else {
      value = value.substr(0, value.find(','));
      while (!value.empty() && value.back() == ' ') value.pop_back();
    }
    descriptions.push_back(value);
  }
  if (descriptions.empty()) Fail(txtsetup + " has no [SCSI] descriptions");

  HINF inf = OpenInf(sif);
  if (inf == INVALID_HANDLE_VALUE) return 1;

  std::vector<std::string> oemNames, retailNames;
  for (const auto& [key, value] : Lines(inf, "MassStorageDrivers")) {
    if (Upper(value) == "OEM") {
      if (ContainsNoCase(oemNames, key))
        Fail("[MassStorageDrivers] names twice: " + key);
      if (!ContainsNoCase(descriptions, key))
        Fail("[MassStorageDrivers] names no [SCSI] description: " + key);
      oemNames.push_back(key);
    } else if (Upper(value) == "RETAIL") {
      retailNames.push_back(key);
    } else {
      Fail("[MassStorageDrivers] value is neither OEM nor RETAIL: " + key +
           " = " + value);
    }
  }
  for (const std::string& d : descriptions)
    if (!ContainsNoCase(oemNames, d)) Fail("[MassStorageDrivers] lacks " + d);
  for (const std::string& name : retail)
    if (!ContainsNoCase(retailNames, name))
      Fail("[MassStorageDrivers] lost the RETAIL line " + name);

  std::vector<std::string> bootFiles;
  for (const auto& [key, value] : Lines(inf, "OEMBootFiles")) {
    const std::string name = key.empty() ? value : key;
    if (ContainsNoCase(bootFiles, name))
      Fail("[OEMBootFiles] lists twice: " + name);
    bootFiles.push_back(name);
    const std::string path = textmode + "\\" + name;
    DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & FILE_ATTRIBUTE_DIRECTORY))
      Fail("[OEMBootFiles] file not in the textmode set: " + name);
  }
  if (!ContainsNoCase(bootFiles, "TxtSetup.oem"))
    Fail("[OEMBootFiles] lacks TxtSetup.oem");

  std::string pnpSetupapi;
  INFCONTEXT pnpLine;
  const bool pnpFound = SetupFindFirstLineA(inf, "Unattended",
                                            "OemPnPDriversPath", &pnpLine) != 0;
  if (pnpFound) pnpSetupapi = Field(pnpLine, 1);
  SetupCloseInfFile(inf);
  if (checkPnP) {
    char profile[8192];
    GetPrivateProfileStringA("Unattended", "OemPnPDriversPath", "", profile,
                             sizeof profile, sif.c_str());
    if (expectedPnP.empty()) {
      if (pnpFound)
        Fail("[Unattended] has OemPnPDriversPath = " + pnpSetupapi);
    } else if (!pnpFound) {
      Fail("[Unattended] has no OemPnPDriversPath for setupapi");
    } else {
      if (pnpSetupapi != expectedPnP)
        Fail("[Unattended] OemPnPDriversPath reads \"" + pnpSetupapi +
             "\" through setupapi, not \"" + expectedPnP + "\"");
      if (std::string(profile) != expectedPnP)
        Fail(std::string("[Unattended] OemPnPDriversPath reads \"") + profile +
             "\" through GetPrivateProfileString, not \"" + expectedPnP +
             "\"");
      const std::string systemDrive = textmode + "\\..\\$1\\";
      size_t start = 0;
      for (;;) {
        const size_t end = expectedPnP.find(';', start);
        const std::string entry = expectedPnP.substr(start, end - start);
        WIN32_FIND_DATAA found;
        HANDLE find = FindFirstFileA((systemDrive + entry + "\\*.inf").c_str(),
                                     &found);
        if (find == INVALID_HANDLE_VALUE)
          Fail("OemPnPDriversPath entry holds no .inf file: " + entry);
        else
          FindClose(find);
        if (end == std::string::npos) break;
        start = end + 1;
      }
    }
  }

  char preinstall[64];
  GetPrivateProfileStringA("Unattended", "OemPreinstall", "", preinstall,
                           sizeof preinstall, sif.c_str());
  if (Upper(preinstall) != "YES")
    Fail(std::string("[Unattended] OemPreinstall is \"") + preinstall + "\"");

  if (failures == 0)
    std::printf("ok   %zu OEM drivers, %zu RETAIL lines, %zu boot files\n",
                oemNames.size(), retailNames.size(), bootFiles.size());
  return failures == 0 ? 0 : 1;
}
