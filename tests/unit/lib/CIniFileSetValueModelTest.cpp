// CIniFile finds sections without walking from the top; what SetValue and
// GetValue do must still be exactly the walk over the lines that the INI
// rules describe. Generated sequences of updates (sections in several
// letter cases, items, raw lines, raw lines that are headers, duplicates,
// the top area, replaced items) run on CIniFile and on a plain list of
// lines that walks from the top; lines, results and lookups must agree.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "IniText.h"
#include "TestSupport.h"

namespace {

std::string Trim(const std::string& s) {
  size_t b = s.find_first_not_of(" \t\n");
  if (b == std::string::npos) return "";
  return s.substr(b, s.find_last_not_of(" \t\n") - b + 1);
}

bool EqualNoCase(const std::string& a, const std::string& b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (toupper(static_cast<unsigned char>(a[i])) !=
        toupper(static_cast<unsigned char>(b[i])))
      return false;
  return true;
}

bool IsHeader(const std::string& l) { return !l.empty() && l[0] == '['; }

std::string SectionName(const std::string& header) {
  size_t close = header.find(']');
  return Trim(header.substr(1, close == std::string::npos ? std::string::npos
                                                          : close - 1));
}

// The update as the rules state it, on a list walked from the top.
bool ModelSet(std::vector<std::string>& lines, const std::string& section,
              const std::string& item, const std::string& value,
              bool allowDuplicate) {
  const std::string newLine = item.empty() ? value : item + " = " + value;
  bool inSection = section.empty();
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& t = lines[i];
    if (t.empty()) continue;
    if (!inSection) {
      if (IsHeader(t) && EqualNoCase(SectionName(t), section)) inSection = true;
      continue;
    }
    if (IsHeader(t)) {
      if (!newLine.empty()) {
        size_t at = i;
        while (at > 0 && lines[at - 1].empty()) --at;
        lines.insert(lines.begin() + long(at), Trim(newLine));
      }
      return true;
    }
    if (item.empty()) {
      if (!allowDuplicate && t == value) return false;
    } else {
      size_t eq = t.find('=');
      if (eq != std::string::npos && EqualNoCase(Trim(t.substr(0, eq)), item)) {
        lines[i] = Trim(newLine);
        return true;
      }
    }
  }
  size_t p = lines.size();
  while (p > 0 && lines[p - 1].empty()) --p;
  std::vector<std::string> add;
  if (!inSection) {
    if (p != 0) add.push_back("");
    add.push_back("[" + section + "]");
  }
  if (!newLine.empty()) add.push_back(Trim(newLine));
  lines.insert(lines.begin() + long(p), add.begin(), add.end());
  return true;
}

std::string ModelGet(const std::vector<std::string>& lines,
                     const std::string& section, const std::string& item) {
  bool inSection = false;
  for (const std::string& t : lines) {
    if (t.empty() || t[0] == ';') continue;
    if (!inSection) {
      if (IsHeader(t) && EqualNoCase(SectionName(t), section)) inSection = true;
      continue;
    }
    if (IsHeader(t)) break;
    size_t eq = t.find('=');
    if (eq == std::string::npos) return Trim(t);
    if (EqualNoCase(Trim(t.substr(0, eq)), item)) return Trim(t.substr(eq + 1));
  }
  return "<none>";
}

std::vector<std::string> LinesOf(const CIniFile& ini) {
  std::vector<std::string> out;
  for (const CIniFile::IniLineDef& l : ini.Lines()) out.push_back(l.text.Str());
  return out;
}

TEST(CIniFileSetValueModelTest, GeneratedUpdatesWalkAsTheRulesSay) {
  // "x = 1" is the section a line "[x = 1" names: item "[x" makes one.
  const std::vector<std::string> sections = {"A", "a", "B", "Drv1", "DRV1",
                                             "", "C d", "New", "x = 1"};
  const std::vector<std::string> items = {"K", "k", "Path", "", "[x"};
  const std::vector<std::string> values = {"1", "", "[B]", "[New]", "x = y",
                                           " pad ", "  "};
  testing_support::TempDir dir;
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    uint32_t x = seed * 2654435761u;
    auto below = [&](size_t n) {
      x = x * 1103515245u + 12345u;
      return size_t((x >> 8) % n);
    };
    // The file the model starts from: the first update works on its text.
    std::string start;
    for (size_t n = below(8); n > 0; --n) {
      switch (below(8)) {
        case 0: start += "[" + sections[below(5)] + "]\r\n"; break;
        case 1: start += "K = 0\r\n"; break;
        case 2: start += "  \r\n"; break;
        // Headers after blanks, and a "[" that starts no header.
        case 3: start += " \t[" + sections[below(5)] + "]\n"; break;
        case 4: start += "K = [" + sections[below(5)] + "]\r\n"; break;
        case 5: start += "\r[" + sections[below(5)] + "]\r\n"; break;
        default: start += "raw line\n"; break;
      }
    }
    testing_support::WriteFile(dir / "m.ini", start);
    // The plain list starts from another model of the same file, so that
    // nothing has asked this one for its lines yet.
    std::vector<std::string> model =
        LinesOf(CIniFile(testing_support::WinPath(dir / "m.ini").c_str()));
    CIniFile ini(testing_support::WinPath(dir / "m.ini").c_str());
    for (int step = 0; step < (seed % 4 == 0 ? 40 : 3); ++step) {
      const std::string& s = sections[below(sections.size())];
      const std::string& i = items[below(items.size())];
      const std::string& v = values[below(values.size())];
      const bool dup = below(2) == 0;
      if (below(8) == 0) {
        // A raw line, a header now and then, added at the end.
        const std::string raw = below(2) ? "[" + s + "]" : v;
        ASSERT_TRUE(ini.AddLine(raw.c_str()));
        model.push_back(Trim(raw));
      } else {
        const bool expected = ModelSet(model, s, i, v, dup);
        ASSERT_EQ(ini.SetValue(s.c_str(), i.c_str(), v.c_str(), dup, false),
                  expected)
            << "seed " << seed << " step " << step;
      }
      if (step == 0) {
        // The first change is written before anything asks for the lines.
        ASSERT_TRUE(ini.Write(testing_support::WinPath(dir / "w.ini").c_str()));
        std::string expected;
        for (const std::string& l : model) expected += l + "\r\n";
        ASSERT_EQ(testing_support::ReadFile(dir / "w.ini"), expected)
            << "seed " << seed;
      }
      ASSERT_EQ(LinesOf(ini), model) << "seed " << seed << " step " << step;
      const std::string& q = sections[below(sections.size())];
      const std::string& qi = items[below(items.size())];
      ASSERT_EQ(ini.GetValue(q.c_str(), qi.c_str(), "<none>").Str(),
                ModelGet(model, q, qi));
    }
    ini.Write(testing_support::WinPath(dir / "m.ini").c_str());
  }
}

TEST(CIniFileSetValueModelTest, TheWrittenFormOfBytes) {
  struct Case {
    std::string bytes;
    bool written;  // what Write gives for the lines these bytes read as
  };
  const Case cases[] = {
      {"", true},
      {"a\r\n", true},
      {"a\n", false},           // Write gives CR LF
      {"a\r\nb", true},         // the last line gets its CR LF
      {" a\r\n", false},        // lines are trimmed
      {"a \r\n", false},
      {"a\t\r\n", false},
      {"\r\n\r\n", true},
      {"a\r\r\n", true},        // a CR is no blank: it stays in the line
      {"\ra\r\n", true},
      {"b ", false},
      {"\t", false},
      {"\r", true},
      {"x\r\n\n", false},
      {"0123456\r\n89 \r\n", false},
      {"0123456\r\n89\r\n", true},
      {"a\r\nb\r\nc\r\n", true},
      {"a\r\nb\nc\r\n", false},
      {"[S]\r\nk = v\r\n\r\n[T]\r\n", true},
      // The text a read gives is not the bytes.
      {"[S]\r\nk = v\r\n\x1a\r\n", false},
      {std::string("[S]\r\nk = \0v\r\n", 12), false},
      // Past sixteen bytes, each rule again.
      {"[Section]\r\nkey = value\r\n\r\n[Next]\r\nkey=1\r\n", true},
      {"[Section]\r\nkey = value\r\n\r\n[Next]\nkey=1\r\n", false},
      {"[Section]\r\nkey = value \r\n\r\n[Next]\r\nkey=1\r\n", false},
      {"[Section]\r\nkey = value\r\n\r\n\t[Next]\r\nkey=1\r\n", false},
      {"[Section]\r\nke\x1ay = value\r\n\r\n[Next]\r\nkey=1\r\n", false},
      {std::string("[Section]\r\nke\0y = value\r\n\r\n[Next]\r\nkey=1\r\n", 42),
       false},
  };
  for (const Case& c : cases) {
    size_t lineFeeds = 99;
    EXPECT_EQ(ini::IsWrittenForm(c.bytes, lineFeeds), c.written)
        << testing_support::Lf(c.bytes);
    if (c.written) {
      EXPECT_EQ(lineFeeds, size_t(std::count(c.bytes.begin(), c.bytes.end(), '\n')));
    }
  }
}

// A model made from the bytes of a byte read keeps bytes in the written
// form as they are and writes them straight out; it must give exactly what
// the model of a text read of the same file gives: every line, every
// lookup and every byte written, after the first update (kept as an edit
// of the bytes) and after later ones.
TEST(CIniFileSetValueModelTest, ModelOfBytesAsModelOfText) {
  const std::vector<std::string> sections = {"A", "a", "B", "", "New"};
  const std::vector<std::string> items = {"K", "k", "Path", ""};
  const std::vector<std::string> values = {"1", "", "[B]", " pad ", "K = 0"};
  // Lines in the written form, and a few that break it.
  const std::vector<std::string> lines = {
      "[A]\r\n", "[a]\r\n", "[B]\r\n", "K = 0\r\n", "Path=p\r\n", "\r\n",
      "raw line\r\n", "x\r\r\n", "\r[A]\r\n", ";c\r\n", "v = [A]\r\n",
      "x[B]\r\n", "K = 0\n", " K = 1\r\n", "[B] \r\n", "\t\r\n", "y\r",
      "z\x1a \r\n", "  [a]\r\n", "\t[B]\n"};
  const std::vector<std::string> lastLines = {"last", "[A]", "\r", " last",
                                              "last\t"};
  testing_support::TempDir dir;
  const CString name(testing_support::WinPath(dir / "m.ini").c_str());
  int writtenForm = 0;
  for (uint32_t seed = 1; seed <= 2000; ++seed) {
    uint32_t x = seed * 2654435761u;
    auto below = [&](size_t n) {
      x = x * 1103515245u + 12345u;
      return size_t((x >> 8) % n);
    };
    std::string bytes;
    // Most files hold only lines of the written form.
    const size_t kinds = below(3) == 0 ? lines.size() : 12;
    for (size_t n = below(12); n > 0; --n) bytes += lines[below(kinds)];
    if (below(4) == 0) bytes += lastLines[below(lastLines.size())];  // no line end
    testing_support::WriteFile(dir / "m.ini", bytes);
    size_t lineFeeds = 0;
    const std::string cut = bytes.substr(0, bytes.find('\x1a'));
    writtenForm += ini::IsWrittenForm(cut, lineFeeds);
    CIniFile fromText(name);
    CIniFile fromBytes(name, CIniFile::kReadBytes, bytes);
    if (below(3) == 0) {
      // Written unchanged, and looked up in, before any update.
      ASSERT_TRUE(fromText.Write(testing_support::WinPath(dir / "t.ini").c_str()));
      ASSERT_TRUE(fromBytes.Write(testing_support::WinPath(dir / "b.ini").c_str()));
      ASSERT_EQ(testing_support::ReadFile(dir / "b.ini"),
                testing_support::ReadFile(dir / "t.ini"))
          << "seed " << seed << "\n" << testing_support::Lf(bytes);
      ASSERT_EQ(fromBytes.GetValue("A", "K", "<none>").Str(),
                fromText.GetValue("A", "K", "<none>").Str());
    }
    const int steps = 1 + int(below(3));
    for (int step = 0; step < steps; ++step) {
      const std::string& s = sections[below(sections.size())];
      const std::string& i = items[below(items.size())];
      const std::string& v = values[below(values.size())];
      const bool dup = below(2) == 0;
      ASSERT_EQ(fromBytes.SetValue(s.c_str(), i.c_str(), v.c_str(), dup, false),
                fromText.SetValue(s.c_str(), i.c_str(), v.c_str(), dup, false))
          << "seed " << seed << " step " << step;
      ASSERT_TRUE(fromText.Write(testing_support::WinPath(dir / "t.ini").c_str()));
      ASSERT_TRUE(fromBytes.Write(testing_support::WinPath(dir / "b.ini").c_str()));
      ASSERT_EQ(testing_support::ReadFile(dir / "b.ini"),
                testing_support::ReadFile(dir / "t.ini"))
          << "seed " << seed << " step " << step << "\n"
          << testing_support::Lf(bytes);
    }
    const std::string& q = sections[below(sections.size())];
    const std::string& qi = items[below(items.size())];
    ASSERT_EQ(fromBytes.GetValue(q.c_str(), qi.c_str(), "<none>").Str(),
              fromText.GetValue(q.c_str(), qi.c_str(), "<none>").Str());
    ASSERT_EQ(LinesOf(fromBytes), LinesOf(fromText)) << "seed " << seed;
    fromBytes.DiscardChanges();
    fromText.DiscardChanges();
  }
  EXPECT_GT(writtenForm, 800);
}

// A value that holds a line feed stays one line of the model, and the file
// gets a carriage return before that line feed as before every line end.
TEST(CIniFileSetValueModelTest, ALineFeedInsideAValueIsWrittenAsALineEnd) {
  testing_support::TempDir dir;
  testing_support::WriteFile(dir / "f.ini", "[S]\r\nA = 1\r\n");
  {
    CIniFile ini(testing_support::WinPath(dir / "f.ini").c_str());
    ASSERT_TRUE(ini.SetValue("S", "B", "x\ny", false, false));
    ASSERT_TRUE(ini.SetValue("S", "A", "p\nq", false, false));
    EXPECT_EQ(LinesOf(ini), (std::vector<std::string>{"[S]", "A = p\nq",
                                                      "B = x\ny"}));
  }
  EXPECT_EQ(testing_support::ReadFile(dir / "f.ini"),
            "[S]\r\nA = p\r\nq\r\nB = x\r\ny\r\n");
}

}  // namespace
