// CIniFile::LookUpFile reads a file piece by piece and keeps none of it; it
// must answer every lookup as GetValue on the loaded model does, and fail
// where Load fails. Its form for many items at once reads the file whole
// into a buffer the caller keeps: the same answers, in one walk. Generated files hold headers in several cases and with
// leading blanks, tabs, NUL bytes or a CR, "[" inside lines, comments,
// lines without "=", keys given twice, LF, CR LF, lone CR and CR next to
// NUL line ends, Ctrl-Z; long ones put those lines across the 64 KiB
// pieces of the reading.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "CIniFile.h"
#include "Platform.h"
#include "TestSupport.h"

namespace {

namespace ts = testing_support;

CString Win(const std::string& nativePath) {
  return CString(ts::WinPath(nativePath).c_str());
}

struct Random {
  uint32_t seed;
  size_t operator()(size_t n) {
    seed = seed * 1103515245u + 12345u;
    return size_t((seed >> 8) % n);
  }
};

const char* const kSections[] = {"Boot", "boot", "BOOT", "Net", "", "Other"};
const char* const kItems[] = {"Key", "key", "Path", "none", "", "Net"};

// One line of a generated file, without its line end.
std::string Line(Random& next) {
  const std::string section = kSections[next(6)];
  const std::string item = kItems[next(6)];
  switch (next(14)) {
    case 0: return "[" + section + "]";
    case 1: return "  [ " + section + " ]  ";
    case 2: return std::string("\t\0[", 3) + section + "]";
    case 3: return "\r[" + section + "]";      // a CR first: no header
    case 4: return "x[" + section + "]";       // no header either
    case 5: return "[" + section;              // no "]": the name runs on
    case 6: return "; " + item + " = c";
    case 7: return item;                       // a line without "="
    case 8: return item + " = v" + std::to_string(next(100));
    case 9: return " " + item + "=[a]=" + std::string("\0b", 2);
    case 10: return "";
    case 11: return "   ";
    case 12: return std::string("K\0ey = n", 8);
    default: return item + " =  w\r";
  }
}

const char* const kLineEnds[] = {"\n", "\r\n", "\r\n", "\r\n", "\r",
                                 std::string_view("\r\0\n", 3).data(),
                                 std::string_view("\0\r\n", 3).data()};
const size_t kLineEndSizes[] = {1, 2, 2, 2, 1, 3, 3};

std::string File(Random& next, size_t padding) {
  std::string text;
  // A long first line moves what follows across the pieces' boundaries.
  if (padding > 0) text += "pad=" + std::string(padding, 'p') + "\r\n";
  const size_t lines = next(30);
  for (size_t i = 0; i < lines; ++i) {
    text += Line(next);
    const size_t end = next(7);
    text.append(kLineEnds[end], kLineEndSizes[end]);
    if (next(60) == 0) text += '\x1a';
  }
  return text;
}

// Compares every lookup; returns how many found a value.
int ExpectSameAnswers(const std::string& path, const std::string& what) {
  int answered = 0;
  CIniFile model(Win(path));
  for (const char* section : kSections) {
    for (const char* item : kItems) {
      CString value("stale");
      const CIniFile::LoadStatus status =
          CIniFile::LookUpFile(Win(path), section, item, value);
      EXPECT_EQ(status, model.GetLoadStatus()) << what;
      EXPECT_EQ(value.Str(), model.GetValue(section, item).Str())
          << what << " [" << section << "] " << item;
      answered += !value.IsEmpty();
    }
  }
  return answered;
}

// The items of the many-items lookup: every item of kItems (twins ignoring
// case among them, so that one line answers two), and the same set
// without twins, in an order files rarely follow.
const CString kManyItems[] = {"Key", "key", "Path", "none", "", "Net"};
const CString kDistinctItems[] = {"Net", "Path", "Key", "none", ""};

// The many-items lookup against GetValues and GetValue of the model, with
// the one buffer of the caller holding the previous file's bytes.
void ExpectSameManyAnswers(const std::string& path, std::string& buffer,
                           const std::string& what) {
  CIniFile model(Win(path));
  for (const char* section : kSections) {
    for (const auto& items : {std::vector<CString>(std::begin(kManyItems),
                                                   std::end(kManyItems)),
                              std::vector<CString>(std::begin(kDistinctItems),
                                                   std::end(kDistinctItems))}) {
      std::vector<CString> got(items.size(), CString("stale"));
      const CIniFile::LoadStatus status = CIniFile::LookUpFile(
          Win(path), section, items.data(), items.size(), got.data(), buffer);
      EXPECT_EQ(status, model.GetLoadStatus()) << what;
      std::vector<CString> values(items.size());
      model.GetValues(section, items.data(), items.size(), values.data());
      for (size_t i = 0; i < items.size(); ++i) {
        EXPECT_EQ(got[i].Str(), values[i].Str())
            << what << " [" << section << "] " << items[i].Str();
        EXPECT_EQ(got[i].Str(), model.GetValue(section, items[i]).Str())
            << what << " [" << section << "] " << items[i].Str();
      }
    }
  }
}

TEST(CIniFileLookUp, ManyItemsAnswerAsTheModelOnGeneratedFiles) {
  ts::TempDir dir;
  Random next{99};
  std::string buffer;
  for (int trial = 0; trial < 1500; ++trial) {
    // Now and then a long file, so that a shorter one follows it in the
    // same buffer, and lines fall across the reads of 64 KiB.
    const size_t padding = next(10) == 0 ? 65536 - 6 - next(40) : 0;
    ts::WriteFile(dir / "x.ini", File(next, padding));
    ExpectSameManyAnswers(dir / "x.ini", buffer,
                          "trial " + std::to_string(trial));
    if (HasFailure()) return;
  }
}

// A missing file, a directory in its place and a file whose reads fail:
// the statuses of Load, and no value left from an earlier file.
TEST(CIniFileLookUp, ManyItemsFailWhereLoadFails) {
  ts::TempDir dir;
  ts::WriteFile(dir / "x.ini", "[Boot]\r\nKey = 1\r\nPath = 2\r\n");
  ts::MakeDirs(dir / "sub.ini");
  const CString items[2] = {"Key", "Path"};
  std::string buffer = "left over";
  CString values[2];
  EXPECT_EQ(CIniFile::LookUpFile(Win(dir / "x.ini"), "boot", items, 2, values,
                                 buffer),
            CIniFile::LoadStatus::kLoaded);
  EXPECT_EQ(values[0].Str(), "1");
  EXPECT_EQ(values[1].Str(), "2");
  for (const char* name : {"none.ini", "sub.ini", "X.INI\\y"}) {
    CIniFile model(Win(dir / name));
    EXPECT_EQ(CIniFile::LookUpFile(Win(dir / name), "Boot", items, 2, values,
                                   buffer),
              model.GetLoadStatus())
        << name;
    EXPECT_EQ(values[0].Str(), "") << name;
    EXPECT_EQ(values[1].Str(), "") << name;
  }
  // The file in another letter case is the file.
  EXPECT_EQ(CIniFile::LookUpFile(Win(dir / "X.INI"), "Boot", items, 2, values,
                                 buffer),
            CIniFile::LoadStatus::kLoaded);
  EXPECT_EQ(values[1].Str(), "2");
  for (long n = 1; n <= 2; ++n) {
    platform::fault::Reset();
    platform::fault::Arm(platform::fault::Kind::kRead, n);
    const CIniFile::LoadStatus status = CIniFile::LookUpFile(
        Win(dir / "x.ini"), "Boot", items, 2, values, buffer);
    platform::fault::Reset();
    EXPECT_EQ(status, CIniFile::LoadStatus::kReadError) << n;
    EXPECT_EQ(values[0].Str(), "") << n;
  }
}

TEST(CIniFileLookUp, AnswersAsTheModelOnGeneratedFiles) {
  ts::TempDir dir;
  Random next{2024};
  int answered = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    const std::string text = File(next, 0);
    ts::WriteFile(dir / "x.ini", text);
    answered += ExpectSameAnswers(dir / "x.ini", "trial " + std::to_string(trial));
    if (HasFailure()) return;
  }
  // Of the 72,000 lookups, a good part finds a value.
  EXPECT_GT(answered, 10000);
}

TEST(CIniFileLookUp, AnswersAsTheModelAcrossPieces) {
  ts::TempDir dir;
  Random next{77};
  int answered = 0;
  for (int trial = 0; trial < 300; ++trial) {
    // The boundary of the first piece falls within the first lines after
    // the padding: "pad=" and the CR LF take 6 bytes.
    const std::string text = File(next, 65536 - 6 - next(40));
    ts::WriteFile(dir / "x.ini", text);
    answered += ExpectSameAnswers(dir / "x.ini", "trial " + std::to_string(trial));
    if (HasFailure()) return;
  }
  EXPECT_GT(answered, 1500);
}

TEST(CIniFileLookUp, HandWorkedAnswers) {
  struct Case {
    std::string text;
    const char* section;
    const char* item;
    std::string value;
  };
  const std::string nulHeader("\0[Boot]\r\nKey = 1\r\n", 18);
  const Case cases[] = {
      {"[Boot]\r\nKey = 1\r\n", "boot", "KEY", "1"},
      {nulHeader, "Boot", "Key", "1"},
      {" \r[Boot]\r\nKey = 1\r\n", "Boot", "Key", ""},
      {"a=[Boot]\r\nKey = 1\r\n[Boot]\r\nKey = 2", "Boot", "Key", "2"},
      {"[Boot]\r\nKey = 1 \r\r\n", "Boot", "Key", "1 \r"},
      {"[Boot]\r\n\x1aKey = 1\r\n", "Boot", "Key", ""},
      {"[Boot]\r\nKey = 1\r", "Boot", "Key", "1\r"},
      {"[Boot]\nflag\nKey = 1\n", "Boot", "Key", "flag"},
      {"[Boot]\n[Next]\nKey = 1\n", "Boot", "Key", ""},
      {std::string(70000, ' ') + "[Boot]\nKey = " + std::string(70000, 'v'),
       "Boot", "Key", std::string(70000, 'v')},
  };
  ts::TempDir dir;
  for (const Case& c : cases) {
    ts::WriteFile(dir / "x.ini", c.text);
    CString value;
    EXPECT_EQ(CIniFile::LookUpFile(Win(dir / "x.ini"), c.section, c.item, value),
              CIniFile::LoadStatus::kLoaded);
    EXPECT_EQ(value.Str(), c.value) << ts::Lf(c.text.substr(0, 40));
  }
  CString value("stale");
  EXPECT_EQ(CIniFile::LookUpFile(Win(dir / "none.ini"), "Boot", "Key", value),
            CIniFile::LoadStatus::kMissing);
  EXPECT_EQ(value.Str(), "");
}

// A read error is an error wherever it falls, and the reading stops at the
// piece that holds a Ctrl-Z, exactly where Load's text read stops.
TEST(CIniFileLookUp, ReadErrorsAsForLoad) {
  ts::TempDir dir;
  const std::string lines = "[Boot]\r\nKey = 1\r\n";
  struct Case {
    std::string text;
    long reads;  // the reads Load makes
  };
  const Case cases[] = {
      {lines, 2},                                           // a piece, the end
      {lines + std::string(3 * 65536, 'x'), 5},             // four, the end
      {lines + std::string(70000, 'x') + "\x1a" + std::string(70000, 'y'), 2},
  };
  for (const Case& c : cases) {
    ts::WriteFile(dir / "x.ini", c.text);
    for (long n = 1; n <= c.reads + 1; ++n) {
      platform::fault::Reset();
      platform::fault::Arm(platform::fault::Kind::kRead, n);
      CIniFile model(Win(dir / "x.ini"));
      platform::fault::Reset();
      platform::fault::Arm(platform::fault::Kind::kRead, n);
      CString value;
      const CIniFile::LoadStatus status =
          CIniFile::LookUpFile(Win(dir / "x.ini"), "Boot", "Key", value);
      const long made = platform::fault::Count(platform::fault::Kind::kRead);
      // The many-items lookup makes the same reads.
      platform::fault::Reset();
      platform::fault::Arm(platform::fault::Kind::kRead, n);
      const CString item("Key");
      CString many;
      std::string buffer;
      const CIniFile::LoadStatus manyStatus = CIniFile::LookUpFile(
          Win(dir / "x.ini"), "Boot", &item, 1, &many, buffer);
      const long manyMade =
          platform::fault::Count(platform::fault::Kind::kRead);
      platform::fault::Reset();
      EXPECT_EQ(manyStatus, status) << n;
      EXPECT_EQ(many.Str(), value.Str()) << n;
      const bool fails = n <= c.reads;
      EXPECT_EQ(model.GetLoadStatus(), fails ? CIniFile::LoadStatus::kReadError
                                             : CIniFile::LoadStatus::kLoaded);
      EXPECT_EQ(status, model.GetLoadStatus()) << n;
      EXPECT_EQ(value.Str(), fails ? "" : "1") << n;
      if (!fails) {
        EXPECT_EQ(made, c.reads);
        EXPECT_EQ(manyMade, c.reads);
      }
    }
  }
}

}  // namespace
