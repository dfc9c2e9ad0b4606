// Scoring of candidate installation files.
#include <cstdio>
#include <string_view>

#include "AsciiText.h"
#include "CDInfo.h"
#include "DriverScan.h"
#include "OsScore.h"

namespace {

struct OsKeyword {
  const char* text;
  int weight[4];  // by Windows version 0..3
  // An occurrence of text that begins an occurrence of this longer word
  // names that other release and is not counted (the "2K" of "2K3").
  const char* unlessStartOf = nullptr;
};

// The first seven keywords name a Windows release; the last seven count the
// same for every target.
constexpr int kReleaseKeywords = 7;
constexpr OsKeyword kOsKeywords[] = {
    {"2000", {1, 0, 1, 1}},      {"2K", {1, 0, 1, 1}, "2K3"},
    {"2003", {0, 1, 0, 0}},      {"2K3", {0, 1, 0, 0}},
    {"SERV", {1, 1, 0, 0}},      {"PRO", {0, 0, 1, 1}},
    {"XP", {0, 0, 0, 1}},        {"WIN", {1, 1, 1, 1}},
    {"DRIVER", {1, 1, 1, 1}},    {"WIN95", {-2, -2, -2, -2}},
    {"WINNT", {-2, -2, -2, -2}}, {"NT4", {-2, -2, -2, -2}},
    {"DOS", {-2, -2, -2, -2}},   {"IA64", {-2, -2, -2, -2}},
};

// The non-overlapping occurrences of word in text, leaving out those that
// begin an occurrence of longer (when given).
int Occurrences(std::string_view text, std::string_view word,
                const char* longer) {
  int count = 0;
  for (size_t p = text.find(word); p != std::string_view::npos;
       p = text.find(word, p + word.size()))
    if (!longer || text.compare(p, std::string_view(longer).size(), longer) != 0)
      ++count;
  return count;
}

// Removes the first occurrence of a text that is not empty.
void RemoveFirst(std::string& text, std::string_view part) {
  if (part.empty()) return;
  const size_t p = text.find(part);
  if (p != std::string::npos) text.erase(p, part.size());
}

// Takes score for one kind when it beats the kept one.
void Improve(int score, int32_t& kept, CString& keptFile, const CString& path,
             const char* label, int verbose) {
  if (score <= kept) return;
  kept = score;
  keptFile = path;
  if (verbose >= 6) {
    std::fputs(label, stdout);
    std::fputs(CString(score), stdout);
  }
}

}  // namespace

// The extension SplitPath gives is the end of the trimmed path, so no other
// file needs the string work of the scoring.
bool DriverScan::MayScore(std::string_view path) {
  while (!path.empty() && DriverScan::IsBlank(path.back()))
    path.remove_suffix(1);
  if (path.size() < 4) return false;
  const std::string_view tail = path.substr(path.size() - 4);
  for (const char* ext : {".EXE", ".INF", ".OEM"})
    if (ascii::EqualNoCase(tail, ext)) return true;
  return false;
}

int GetOsScore(const CString& text, int32_t windowsVersion) {
  if (text.IsEmpty()) return 0;
  return OsScore(ascii::UpperCopy(text.View()), windowsVersion);
}

int OsScore(std::string_view upper, int32_t windowsVersion) {
  bool known = windowsVersion >= 0 && windowsVersion <= 3;
  int score = 0;
  int row = 0;
  for (const OsKeyword& keyword : kOsKeywords) {
    int weight = 0;
    if (known)
      weight = keyword.weight[windowsVersion];
    else if (row >= kReleaseKeywords)
      weight = keyword.weight[0];
    ++row;
    if (weight != 0)
      score += weight * Occurrences(upper, keyword.text, keyword.unlessStartOf);
  }
  return score;
}

void DriverScan::ExamineFile(const CString& path, CDInfo& info) {
  if (console_.Verbose() >= 4) {
    std::fputs("Examining ", stdout);
    std::fputs(path, stdout);
  }

  if (MayScore(path.View())) {
    // The path below the driver root, upper-cased, cut as SplitPath cuts
    // it: drive up to the first ":", directory up to the last "\\", then
    // the name, with an extension when a dot begins one of at most three
    // characters.
    const std::string_view whole = path.View();
    const size_t start = size_t(options_.driverPath.GetLength()) + 1;
    std::string& relative = upperRelative_;
    relative.assign(start < whole.size() ? whole.substr(start)
                                         : std::string_view());
    for (char& c : relative) c = ascii::ToUpper(c);
    std::string_view rest = ascii::TrimView(relative, kWhiteSpace);
    size_t cut = rest.find(':');
    if (cut != std::string_view::npos) rest.remove_prefix(cut + 1);
    cut = rest.rfind('\\');
    if (cut != std::string_view::npos) rest.remove_prefix(cut + 1);
    const size_t dot = rest.rfind('.');
    const bool split =
        dot != std::string_view::npos && rest.size() >= 4 && dot + 4 >= rest.size();
    const std::string_view name = split ? rest.substr(0, dot) : rest;
    const std::string_view extension =
        split ? rest.substr(dot) : std::string_view();

    // The chain of subdirectories between the driver directory and the
    // file: the upper-cased path without the first occurrence of the
    // driver directory, then of the name with its extension (the rest cut
    // above), and without the backslashes at its ends.
    std::string& chain = upperChain_;
    chain.assign(whole);
    for (char& c : chain) c = ascii::ToUpper(c);
    upperDriver_.assign(info.DriverDirectory.View());
    for (char& c : upperDriver_) c = ascii::ToUpper(c);
    RemoveFirst(chain, upperDriver_);
    RemoveFirst(chain, rest);
    const std::string_view subdirectories = ascii::TrimView(chain, "\\");

    ScoreFile(path, name, extension, subdirectories, info);
  }

  if (console_.Verbose() >= 4) {
    std::fputs("\n", stdout);
    std::fflush(stdout);
  }
}

void DriverScan::ScoreFile(const CString& path, std::string_view name,
                           std::string_view extension,
                           std::string_view subdirectories, CDInfo& info) {
  bool exe = extension == ".EXE";
  bool inf = extension == ".INF";
  bool oem = extension == ".OEM";
  if (exe || inf || oem) {
    int os = subdirectories.empty()
                 ? 0
                 : OsScore(subdirectories, options_.windowsVersion);
    int textmodeScore = 0, executableScore = 0, pnpScore = 0;
    if (exe) {
      int s = 1;
      if (name == "SETUP")
        s = 5;
      else if (name == "INSTALL")
        s = 4;
      else if (name.find("SETUP") != std::string_view::npos)
        s = 3;
      else if (name.find("INSTALL") != std::string_view::npos)
        s = 2;
      if (s > 1 && subdirectories.empty()) s += 5;
      executableScore = s + os;
    } else if (inf) {
      pnpScore = os + (name == "OEMSETUP" ? 5 : 4);
    } else if (name == "TXTSETUP") {
      textmodeScore = os + 5;
    }
    Improve(textmodeScore, info.TextmodeScore, info.TextmodeFile, path,
            "  Textmode Score = ", console_.Verbose());
    Improve(executableScore, info.ExecutableScore, info.ExecutableFile, path,
            "  Executable Score = ", console_.Verbose());
    Improve(pnpScore, info.PnPScore, info.PnPFile, path,
            "  PnP Score = ", console_.Verbose());
  }
}
