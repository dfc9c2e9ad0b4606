// Figures for the common library: appending to a CString, sorting a long
// field list, loading a large INI file or one with a single huge line, and
// one SetValue on each. Every measurement runs at a size and at twice that
// size; linear cost shows as a ratio near 2 (near 1 for the per-character
// cost of appending; the sort grows a little faster than linear).
//
// Usage: bench_lib [scratch directory]   (default: the current directory)
#include <chrono>
#include <cstdio>
#include <string>

#include "CIniFile.h"
#include "CMyFileIO.h"
#include "CString.h"

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point start) {
  return std::chrono::duration<double>(Clock::now() - start).count();
}

// Sorts a list of count names like those of a driver tree ("Drv" and a
// number, some in other letter case) and returns the time.
double SortNames(int count) {
  CString list;
  unsigned x = 12345;
  for (int i = 0; i < count; ++i) {
    x = x * 1103515245u + 12345u;
    std::string name = ((x >> 8) % 4 == 0 ? "DRV" : "Drv") +
                       std::to_string((x >> 10) % 1000000);
    list.AppendField(CString(name.c_str()), ",");
  }
  auto start = Clock::now();
  list.SortFields(",");
  double t = Seconds(start);
  if (list.CountFields(",") != count) std::printf("  wrong count!\n");
  return t;
}

double AppendChars(int count) {
  auto start = Clock::now();
  CString s;
  for (int i = 0; i < count; ++i) s += char('a' + i % 26);
  double t = Seconds(start);
  if (s.GetLength() != count) std::printf("  wrong length!\n");
  return t;
}

// Writes an INI file of about bytes bytes: sections of 100 items with
// lines of about 100 characters.
bool WriteManyLines(const CString& path, size_t bytes) {
  CMyFileIO f(path);
  if (!f.Open("w+")) return false;
  std::string chunk;
  size_t written = 0;
  const std::string filler(80, 'v');
  for (int line = 0; written < bytes; ++line) {
    if (line % 100 == 0) chunk += "\n[Section" + std::to_string(line / 100) + "]\n";
    chunk += "Item" + std::to_string(line) + " = " + filler + "\n";
    if (chunk.size() > (1 << 20)) {
      written += chunk.size();
      if (!f.Write(CString(std::string_view(chunk)))) return false;
      chunk.clear();
    }
  }
  if (!f.Write(CString(std::string_view(chunk)))) return false;
  return f.Close();
}

bool WriteOneLongLine(const CString& path, size_t bytes) {
  CMyFileIO f(path);
  if (!f.Open("w+")) return false;
  std::string text = "[S]\nLong = " + std::string(bytes, 'x') + "\nAfter = 1\n";
  if (!f.Write(CString(std::string_view(text)))) return false;
  return f.Close();
}

struct IniFigures {
  double load = 0, setValue = 0, save = 0;
};

IniFigures MeasureIni(const CString& path, const CString& section,
                      const CString& item) {
  IniFigures r;
  auto start = Clock::now();
  CIniFile ini(path);
  r.load = Seconds(start);
  start = Clock::now();
  ini.SetValue(section, item, "1", false, false);
  r.setValue = Seconds(start);
  start = Clock::now();
  if (ini.Save()) std::printf("  save failed!\n");
  r.save = Seconds(start);
  return r;
}

// Quillet32's two ways: the model made from the bytes of one byte read (a
// file in the form Write gives is kept as read), one SetValue of an item in
// the last section and the save; and the lookup made while the file is read
// in pieces.
IniFigures MeasureBytesModel(const CString& path, const CString& section,
                             const CString& item) {
  IniFigures r;
  auto start = Clock::now();
  std::string bytes;
  CMyFileIO::InspectTextBytes(path, &bytes);
  CIniFile ini(path, CIniFile::kReadBytes, std::move(bytes));
  r.load = Seconds(start);
  start = Clock::now();
  ini.SetValue(section, item, "2", false, false);
  r.setValue = Seconds(start);
  start = Clock::now();
  if (ini.Save()) std::printf("  save failed!\n");
  r.save = Seconds(start);
  return r;
}

double MeasureLookUp(const CString& path, const CString& section,
                     const CString& item) {
  auto start = Clock::now();
  CString value;
  CIniFile::LookUpFile(path, section, item, value);
  double t = Seconds(start);
  if (value.IsEmpty()) std::printf("  nothing found!\n");
  return t;
}

void PrintIni(const char* what, size_t bytes, const IniFigures& f) {
  std::printf("  %-10s %4zu MB: load %7.3f s  SetValue %7.4f s  save %7.3f s\n",
              what, bytes >> 20, f.load, f.setValue, f.save);
}

}  // namespace

int main(int argc, char** argv) {
  CString dir = argc > 1 ? argv[1] : ".";

  std::printf("CString += char\n");
  for (int n : {4000000, 8000000, 16000000}) {
    double t = AppendChars(n);
    std::printf("  %9d chars: %7.4f s  %6.2f ns/char\n", n, t, t * 1e9 / n);
  }

  std::printf("CString::SortFields of a list of names\n");
  for (int n : {10000, 20000, 40000}) {
    double t = SortNames(n);
    std::printf("  %9d names: %7.4f s  %6.2f us/name\n", n, t, t * 1e6 / n);
  }

  CString many = dir, longLine = dir;
  many.AppendPath("bench_lib_many.ini");
  longLine.AppendPath("bench_lib_long.ini");

  std::printf("INI file of 100-character lines (SetValue adds a section)\n");
  IniFigures m[2];
  for (int k = 0; k < 2; ++k) {
    size_t bytes = size_t(50 << 20) << k;
    if (!WriteManyLines(many, bytes)) {
      std::printf("  cannot write %s\n", static_cast<const char*>(many));
      return 1;
    }
    m[k] = MeasureIni(many, "NoSuchSection", "NewItem");
    PrintIni("many lines", bytes, m[k]);
  }
  std::printf("  ratio 2x/1x: load %.2f  SetValue %.2f  save %.2f\n",
              m[1].load / m[0].load, m[1].setValue / m[0].setValue,
              m[1].save / m[0].save);

  std::printf("The same file in the written form: model of its bytes (SetValue"
              " replaces an item of the last section), and a lookup while it"
              " is read\n");
  IniFigures b[2];
  double look[2];
  for (int k = 0; k < 2; ++k) {
    size_t bytes = size_t(50 << 20) << k;
    WriteManyLines(many, bytes);
    // Saved once by the model, the file is in the written form.
    { CIniFile(many).SetValue("Section0", "Item0", "0", false, false); }
    CString last = "Section" + CString(std::to_string(bytes / 100 / 100 - 1).c_str());
    CString lastItem = "Item" + CString(std::to_string(bytes / 100 - 150).c_str());
    b[k] = MeasureBytesModel(many, last, lastItem);
    PrintIni("bytes", bytes, b[k]);
    look[k] = MeasureLookUp(many, last, lastItem);
    std::printf("  %-10s %4zu MB: %7.3f s\n", "lookup", bytes >> 20, look[k]);
  }
  std::printf("  ratio 2x/1x: load %.2f  SetValue %.2f  save %.2f  lookup %.2f\n",
              b[1].load / b[0].load, b[1].setValue / b[0].setValue,
              b[1].save / b[0].save, look[1] / look[0]);

  std::printf("INI file holding one long line (SetValue replaces it)\n");
  IniFigures l[2];
  for (int k = 0; k < 2; ++k) {
    size_t bytes = size_t(20 << 20) << k;
    if (!WriteOneLongLine(longLine, bytes)) {
      std::printf("  cannot write %s\n", static_cast<const char*>(longLine));
      return 1;
    }
    l[k] = MeasureIni(longLine, "S", "Long");
    PrintIni("one line", bytes, l[k]);
  }
  std::printf("  ratio 2x/1x: load %.2f  SetValue %.2f  save %.2f\n",
              l[1].load / l[0].load, l[1].setValue / l[0].setValue,
              l[1].save / l[0].save);

  CMyFileIO::RemoveFile(many);
  CMyFileIO::RemoveFile(longLine);
  return 0;
}
