// Walking an injected fault over every operation of one program run.
//
// A walk runs the test-only twin of a program (the same code with the
// platform layer's fault counter armed from PROWL_FAULT) once without a
// fault to count its operations, then once per operation of one kind (read,
// write, close, rename, create or alloc), on a fresh copy of the same tree,
// with the Nth operation of that kind failing (for alloc also: the Nth and
// every later one). Each kind of each program run is a walk of its own, and
// a long walk may be cut into shards that take every so many N, so that
// the walks can run side by side.
//
// An I/O fault is judged by
//   - its exit code and standard output, which must be one of the outcomes
//     the scenario allows for a fault of that kind;
//   - the tree it leaves: every file is as it was before the run or as one
//     of the scenario's complete states has it (never partial), and no file
//     that neither has (a temporary file) is left;
//   - a run that reports full success must leave the tree of the unfaulted
//     run.
// A failed allocation, wherever it is, must end the run with the memory
// report and exit code 1, its output so far being the start of the
// unfaulted run's; the tree must be sound as above (with the states the
// scenario allows after an exhausted memory). A run that breaks any of
// these is a loss.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace fault_walk {

namespace fs = std::filesystem;
namespace ts = testing_support;

// Every file below root with its bytes, and every directory as its path
// with a trailing "/" mapped to "".
using Tree = std::map<std::string, std::string>;

inline Tree Snapshot(const std::string& root) {
  Tree tree;
  std::error_code ec;
  for (auto it = fs::recursive_directory_iterator(root, ec);
       !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
    std::string rel = fs::relative(it->path(), root).generic_string();
    if (it->is_directory(ec) && !it->is_symlink(ec))
      tree[rel + "/"] = "";
    else
      tree[rel] = ts::ReadFile(it->path().string());
  }
  return tree;
}

inline void SetEnv(const char* name, const std::string& value) {
#ifdef _WIN32
  _putenv_s(name, value.empty() ? "" : value.c_str());
#else
  if (value.empty())
    unsetenv(name);
  else
    setenv(name, value.c_str(), 1);
#endif
}

// The fault kinds a walk goes through, as PROWL_FAULT spells them.
inline const std::vector<std::string>& Kinds() {
  static const std::vector<std::string> kinds{"read", "write", "close",
                                              "rename", "create"};
  return kinds;
}

// The counts line of PROWL_FAULT_COUNT: "read=R write=W ... io=T".
inline std::map<std::string, long> ParseCounts(const std::string& line) {
  std::map<std::string, long> counts;
  std::istringstream in(line);
  std::string word;
  while (in >> word) {
    size_t eq = word.find('=');
    if (eq != std::string::npos)
      counts[word.substr(0, eq)] = std::atol(word.c_str() + eq + 1);
  }
  return counts;
}

struct Outcome {
  int exitCode = 0;
  std::string out;  // standard output, line ends as LF
  bool operator==(const Outcome& o) const {
    return exitCode == o.exitCode && out == o.out;
  }
};

struct Scenario {
  std::string name;
  std::string program;  // the test-only executable
  // Writes the tree of the run into root (an empty directory).
  std::function<void(const std::string& root)> make;
  std::vector<std::string> args;
  // The unfaulted run: its outcome and the tree it leaves, both worked out
  // by hand.
  std::function<Outcome(const std::string& root)> success;
  std::function<void(const std::string& root, Tree& expected)> result;
  // The outcomes a fault of a kind may give (success only where a fault of
  // that kind may be absorbed without loss).
  std::function<std::vector<Outcome>(const std::string& root,
                                     const std::string& kind)>
      allowed;
  // Further complete states a file may be in after a faulted run (besides
  // its state before the run and after the unfaulted run), for programs
  // that write several files in steps.
  std::vector<Tree> partialStates;
  // The same after a run ended by an exhausted memory, when fewer are
  // allowed there; partialStates when not given.
  std::optional<std::vector<Tree>> memoryStates;
  // An optional check of how the files left fit together; appends what is
  // wrong to why and returns false.
  std::function<bool(const Tree& after, std::string& why)> consistent;
};

// The memory report on the error stream, for the operation named by detail.
inline std::string MemoryReport(const std::string& detail) {
  return "\n\nMemory Allocation Error\n\n"
         "Not enough memory is available for this application.\n\n"
         "Please close some programs to free up memory and try running\n"
         "this application again.\n\n" + detail + "\n";
}

struct Result {
  long points = 0;       // runs made with an I/O operation failing
  long allocations = 0;  // runs made with an allocation failing
  long losses = 0;
};

// The part of a scenario's operations one walk takes: the operations of
// one kind (as PROWL_FAULT spells them), each failing once or, persistent,
// with every later one of its kind; of those, every N with
// (N - 1) % shards == shard.
struct Part {
  std::string kind;
  bool persistent = false;
  int shard = 0;
  int shards = 1;
  // "read", "alloc_persistent", "alloc_2of4": a name for the walk.
  std::string Name() const {
    std::string name = kind + (persistent ? "_persistent" : "");
    if (shards > 1)
      name += "_" + std::to_string(shard + 1) + "of" + std::to_string(shards);
    return name;
  }
  bool Takes(long n) const { return (n - 1) % shards == shard; }
};

inline std::string Describe(const Outcome& o) {
  return "exit " + std::to_string(o.exitCode) + ", output:\n" + o.out;
}

// Runs the scenario in a fresh copy of its tree below base (removed and
// made again), with PROWL_FAULT set to fault ("" for none).
inline ts::RunResult RunOnce(const Scenario& s, const std::string& base,
                             const std::string& fault,
                             const std::string& countFile) {
  std::error_code ec;
  fs::remove_all(base, ec);
  fs::create_directories(base);
  s.make(base);
  SetEnv("PROWL_FAULT", fault);
  SetEnv("PROWL_FAULT_COUNT", countFile);
  ts::RunResult r = ts::Run(s.program, s.args, base);
  SetEnv("PROWL_FAULT", "");
  SetEnv("PROWL_FAULT_COUNT", "");
  return r;
}

// Judges the tree of a faulted run; appends what is wrong to why.
inline bool TreeIsSound(const Tree& before, const Tree& good,
                        const std::vector<Tree>& partial, const Tree& after,
                        std::string& why) {
  bool sound = true;
  for (const auto& [rel, bytes] : after) {
    auto matches = [&, rel = rel, bytes = bytes](const Tree& t) {
      auto it = t.find(rel);
      return it != t.end() && it->second == bytes;
    };
    bool known = matches(before) || matches(good);
    for (const Tree& t : partial) known = known || matches(t);
    bool anywhere = before.count(rel) || good.count(rel);
    for (const Tree& t : partial) anywhere = anywhere || t.count(rel);
    if (!known) {
      sound = false;
      why += (anywhere ? "  partial or foreign content: " : "  left behind: ") +
             rel + "\n";
    }
  }
  // A file the run was to leave alone may not vanish.
  for (const auto& [rel, bytes] : before)
    if (!after.count(rel) && good.count(rel) && good.at(rel) == bytes) {
      sound = false;
      why += "  lost: " + rel + "\n";
    }
  return sound;
}

// Walks one part of the scenario; reports every loss as a test failure and
// returns the number of points walked and of losses.
inline Result Walk(const Scenario& s, const std::string& scratch,
                   const Part& part) {
  Result result;
  const std::string base = scratch + "/run";
  const std::string countFile = scratch + "/counts";

  // The unfaulted run, as worked out by hand.
  ts::RunResult clean = RunOnce(s, base, "", countFile);
  Tree before;
  {
    std::error_code ec;
    fs::remove_all(scratch + "/before", ec);
    fs::create_directories(scratch + "/before");
    s.make(scratch + "/before");
    before = Snapshot(scratch + "/before");
  }
  Tree good = before;
  s.result(base, good);
  EXPECT_EQ(Describe({clean.exitCode, clean.out}), Describe(s.success(base)))
      << s.name << ": the unfaulted run";
  EXPECT_EQ(Snapshot(base), good) << s.name << ": the unfaulted run's tree";
  std::map<std::string, long> counts = ParseCounts(ts::ReadFile(countFile));
  EXPECT_GT(counts[part.kind], 0)
      << s.name << ": no operation of the kind " << part.kind << " counted";

  int reported = 0;
  auto judge = [&](const std::string& fault, bool ok, std::string& why) {
    if (ok) return;
    ++result.losses;
    if (++reported <= 8)
      ADD_FAILURE() << s.name << " with " << fault << ":\n" << why;
  };
  const std::string suffix = part.persistent ? "+" : "";
  if (part.kind != "alloc") {
    // A fault that stays would give outcomes the scenarios do not list.
    EXPECT_FALSE(part.persistent) << "I/O faults are walked one at a time";
    const std::vector<Outcome> allowed = s.allowed(base, part.kind);
    for (long n = 1; n <= counts[part.kind]; ++n) {
      if (!part.Takes(n)) continue;
      std::string fault = part.kind + ":" + std::to_string(n);
      ts::RunResult r = RunOnce(s, base, fault, "");
      Outcome got{r.exitCode, r.out};
      std::string why;
      const Tree after = Snapshot(base);
      bool ok = TreeIsSound(before, good, s.partialStates, after, why);
      if (s.consistent && !s.consistent(after, why)) ok = false;
      bool expectedOutcome = false;
      for (const Outcome& o : allowed) expectedOutcome = expectedOutcome || got == o;
      if (!expectedOutcome) {
        ok = false;
        why += "  unexpected " + Describe(got);
      }
      if (got == s.success(base) && after != good) {
        ok = false;
        why += "  reported success, but the tree differs from the clean run\n";
      }
      if (!r.err.empty()) {
        ok = false;
        why += "  standard error: " + r.err;
      }
      ++result.points;
      judge(fault, ok, why);
    }
  } else {
    const std::vector<Tree>& states =
        s.memoryStates ? *s.memoryStates : s.partialStates;
    for (long n = 1; n <= counts["alloc"]; ++n) {
      if (!part.Takes(n)) continue;
      std::string fault = "alloc:" + std::to_string(n) + suffix;
      ts::RunResult r = RunOnce(s, base, fault, "");
      std::string why;
      const Tree after = Snapshot(base);
      bool ok = TreeIsSound(before, good, states, after, why);
      if (s.consistent && !s.consistent(after, why)) ok = false;
      const Outcome got{r.exitCode, r.out};
      // The memory report names the string class, or the INI model whose
      // line could not be kept.
      const bool fatal = r.exitCode == 1 &&
                         (r.err == MemoryReport("CString::CreateCharString") ||
                          r.err == MemoryReport("IniFile.AddLine()")) &&
                         clean.out.compare(0, r.out.size(), r.out) == 0;
      if (!fatal) {
        ok = false;
        why += "  unexpected " + Describe(got) + "standard error: " + r.err;
      }
      ++result.allocations;
      judge(fault, ok, why);
    }
  }
  std::printf("fault walk | %-26s | %-21s | %5ld I/O points | %5ld allocations"
              " | %ld losses\n",
              s.name.c_str(), part.Name().c_str(), result.points,
              result.allocations, result.losses);
  std::fflush(stdout);
  return result;
}

}  // namespace fault_walk
