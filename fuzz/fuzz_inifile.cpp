// Fuzzes CIniFile: load arbitrary bytes, answer lookups, apply updates,
// save, and reload. Lookups are checked against a model of the documented
// lookup walked over the model's own lines; the reloaded file must hold the
// same lines and answer every lookup as the saved model did. The two quicker
// ways in must agree with the plain load: the lookup made while the file is
// read, and the model made from the file's bytes (kept as read when they are
// already in the written form), which must take the same updates and write
// the same file.
//
// Input: the file's bytes; the last bytes also choose the updates.
#include <cstdint>
#include <algorithm>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "FuzzSupport.h"

namespace {

const std::string kWs = " \t\n";

std::string TrimWs(const std::string& s) {
  size_t b = s.find_first_not_of(kWs);
  if (b == std::string::npos) return "";
  size_t e = s.find_last_not_of(kWs);
  return s.substr(b, e - b + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'a' && x <= 'z') x = char(x - 32);
    if (y >= 'a' && y <= 'z') y = char(y - 32);
    if (x != y) return false;
  }
  return true;
}

std::string SectionName(const std::string& line) {
  size_t close = line.find(']');
  return TrimWs(line.substr(1, close == std::string::npos ? std::string::npos
                                                          : close - 1));
}

std::vector<std::string> LinesOf(const CIniFile& ini) {
  std::vector<std::string> out;
  for (const CIniFile::IniLineDef& l : ini.Lines()) out.push_back(l.text.Str());
  return out;
}

// The documented lookup over a list of stored lines.
std::string ModelGet(const std::vector<std::string>& lines,
                     const std::string& section, const std::string& item,
                     const std::string& def) {
  bool inSection = false;
  for (const std::string& line : lines) {
    if (line.empty() || line[0] == ';') continue;
    if (!inSection) {
      if (line[0] == '[' && EqualNoCase(SectionName(line), section))
        inSection = true;
      continue;
    }
    if (line[0] == '[') return def;
    size_t eq = line.find('=');
    if (eq == std::string::npos) return TrimWs(line);
    if (EqualNoCase(TrimWs(line.substr(0, eq)), item))
      return TrimWs(line.substr(eq + 1));
  }
  return def;
}

struct Query {
  std::string section, item;
};

std::vector<Query> Queries(const std::vector<std::string>& lines) {
  std::vector<std::string> sections = {"", "S", "Boot"};
  std::vector<std::string> items = {"", "K", "Name"};
  for (const std::string& line : lines) {
    if (!line.empty() && line[0] == '[' && sections.size() < 10)
      sections.push_back(SectionName(line));
    size_t eq = line.find('=');
    if (eq != std::string::npos && items.size() < 10)
      items.push_back(TrimWs(line.substr(0, eq)));
  }
  std::vector<Query> q;
  for (const std::string& s : sections)
    for (const std::string& i : items) q.push_back({s, i});
  return q;
}

void CheckLookups(CIniFile& ini, const std::vector<Query>& queries) {
  std::vector<std::string> lines = LinesOf(ini);
  for (const Query& q : queries) {
    CString got = ini.GetValue(q.section.c_str(), q.item.c_str(), "<none>");
    FUZZ_CHECK(got.Str() == ModelGet(lines, q.section, q.item, "<none>"));
  }
}

}  // namespace

namespace {

void RunInput(const uint8_t* data, size_t size) {
  std::string bytes(reinterpret_cast<const char*>(data), size);
  std::string first = fuzz_support::ScratchFile("first.ini");
  std::string second = fuzz_support::ScratchFile("second.ini");
  std::string third = fuzz_support::ScratchFile("third.ini");
  fuzz_support::FreshDisk();
  fuzz_support::WriteBytes(first, bytes);

  static const char* kSections[] = {"S", "s", "Boot", "", "New"};
  static const char* kItems[] = {"K", "k", "Name", ""};
  static const char* kValues[] = {"1", "a = b", " padded ", "", "C:\\x=y"};

  std::vector<Query> queries;
  {
    CIniFile ini(first.c_str());
    FUZZ_CHECK(ini.FileExists());
    for (const CIniFile::IniLineDef& l : ini.Lines())
      FUZZ_CHECK(l.text.Str() == TrimWs(l.text.Str()));
    queries = Queries(LinesOf(ini));
    CheckLookups(ini, queries);
    for (const Query& q : queries) {
      CString streamed;
      FUZZ_CHECK(CIniFile::LookUpFile(first.c_str(), q.section.c_str(),
                                      q.item.c_str(), streamed) ==
                 CIniFile::LoadStatus::kLoaded);
      FUZZ_CHECK(streamed.Str() ==
                 ini.GetValue(q.section.c_str(), q.item.c_str()).Str());
    }
    // All the items of the queries at once, from the bytes read whole.
    {
      static std::string buffer;
      std::vector<std::string> sections;
      std::vector<CString> items;
      for (const Query& q : queries) {
        if (std::find(sections.begin(), sections.end(), q.section) ==
            sections.end())
          sections.push_back(q.section);
        if (items.size() < 10 &&
            std::find(items.begin(), items.end(), CString(q.item.c_str())) ==
                items.end())
          items.emplace_back(q.item.c_str());
      }
      for (const std::string& section : sections) {
        std::vector<CString> got(items.size()), want(items.size());
        FUZZ_CHECK(CIniFile::LookUpFile(first.c_str(), section.c_str(),
                                        items.data(), items.size(), got.data(),
                                        buffer) ==
                   CIniFile::LoadStatus::kLoaded);
        ini.GetValues(section.c_str(), items.data(), items.size(),
                      want.data());
        for (size_t i = 0; i < items.size(); ++i)
          FUZZ_CHECK(got[i].Str() == want[i].Str());
      }
    }
    CIniFile viaBytes(third.c_str(), CIniFile::kReadBytes, bytes);
    FUZZ_CHECK(viaBytes.GetLoadStatus() == CIniFile::LoadStatus::kLoaded);

    // Up to four updates chosen by the last bytes of the input.
    for (size_t k = 0; k < 4 && k < size; ++k) {
      uint8_t b = data[size - 1 - k];
      const char* section = kSections[b % 5];
      const char* item = kItems[(b / 5) % 4];
      const char* value = kValues[(b / 20) % 5];
      bool allowDuplicate = (b & 0x80) != 0;
      std::vector<std::string> before = LinesOf(ini);
      bool wasModified = ini.IsModified();
      bool changed = ini.SetValue(section, item, value, allowDuplicate, false);
      FUZZ_CHECK(viaBytes.SetValue(section, item, value, allowDuplicate,
                                   false) == changed);
      if (!changed) {
        FUZZ_CHECK(LinesOf(ini) == before);
        FUZZ_CHECK(ini.IsModified() == wasModified);
      } else {
        FUZZ_CHECK(ini.IsModified());
      }
      queries.push_back({section, item});
    }
    CheckLookups(ini, queries);
    // Only now are viaBytes' lines looked at: its first update was made on
    // the text as read, not on line records.
    FUZZ_CHECK(LinesOf(viaBytes) == LinesOf(ini));

    // Save to a second file and reload it: same lines, same answers.
    FUZZ_CHECK(ini.Write(second.c_str()));
    FUZZ_CHECK(viaBytes.Write(third.c_str()));
    FUZZ_CHECK(fuzz_support::ReadBytes(third) == fuzz_support::ReadBytes(second));
    viaBytes.DiscardChanges();
    CIniFile reloaded(second.c_str());
    FUZZ_CHECK(LinesOf(reloaded) == LinesOf(ini));
    for (const Query& q : queries)
      FUZZ_CHECK(reloaded.GetValue(q.section.c_str(), q.item.c_str(), "<none>").Str() ==
                 ini.GetValue(q.section.c_str(), q.item.c_str(), "<none>").Str());
    FUZZ_CHECK(!reloaded.IsModified());

    // Save() writes the model back to its own file.
    bool modified = ini.IsModified();
    FUZZ_CHECK(!ini.Save());
    if (modified) FUZZ_CHECK(fuzz_support::ReadBytes(first) == fuzz_support::ReadBytes(second));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  RunInput(data, size);
  // The disk goes with the input, so that every input frees what it
  // allocated (see DropDisk).
  fuzz_support::DropDisk();
  return 0;
}
