// Rows of the hostile table for runs side by side: real processes started
// together on one driver tree or one INI file take turns, so each ends with
// the result it would have had alone; a run that finds the lock held for
// longer than its wait stops with a message and exit code 2, changing
// nothing; a lock ends with the process that held it, even when killed.
#include <gtest/gtest.h>

#ifndef _WIN32

#include <fcntl.h>
#include <sys/stat.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "Platform.h"
#include "hostile_scene.h"

namespace {

using namespace hostile;

// Starts every request at once, each in its own process with its output in
// files of the scene's root, then waits for all of them (a run that takes
// longer than its request's bound is killed and counts as timed out).
// Forked from this one thread, so that nothing runs between fork and exec
// that another thread could have left half done.
std::vector<Outcome> RunTogether(const Scene& s, const std::vector<RunRequest>& requests) {
  struct Started {
    pid_t pid;
    std::string out, err;
  };
  static int batch = 0;
  ++batch;
  std::vector<Started> started;
  for (size_t i = 0; i < requests.size(); ++i) {
    const RunRequest& request = requests[i];
    const std::string stem =
        s.root / ("run-" + std::to_string(batch) + "-" + std::to_string(i));
    Started run{-1, stem + ".out", stem + ".err"};
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(request.program.c_str()));
    for (const std::string& a : request.args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    run.pid = fork();
    if (run.pid == 0) {
      if (chdir(request.cwd.c_str()) != 0) _exit(127);
      const int in = open("/dev/null", O_RDONLY);
      const int out = open(run.out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(run.err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      if (in < 0 || out < 0 || err < 0) _exit(127);
      dup2(in, 0);
      dup2(out, 1);
      dup2(err, 2);
      for (const std::string& e : request.env) putenv(const_cast<char*>(e.c_str()));
      execv(request.program.c_str(), argv.data());
      _exit(127);
    }
    started.push_back(run);
  }
  std::vector<Outcome> outcomes(started.size());
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  for (size_t i = 0; i < started.size(); ++i) {
    int status = 0;
    for (;;) {
      const pid_t done = waitpid(started[i].pid, &status, WNOHANG);
      if (done == started[i].pid) break;
      if (done < 0) {
        status = -1;
        break;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        outcomes[i].timedOut = true;
        kill(started[i].pid, SIGKILL);
        waitpid(started[i].pid, &status, 0);
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    Outcome& o = outcomes[i];
    o.exitCode = status < 0               ? -1
                 : WIFEXITED(status)      ? WEXITSTATUS(status)
                                          : 128 + WTERMSIG(status);
    o.out = ts::Lf(ts::ReadFile(started[i].out));
    o.err = ts::Lf(ts::ReadFile(started[i].err));
    fs::remove(started[i].out);
    fs::remove(started[i].err);
  }
  return outcomes;
}

void AppendAll(std::vector<Outcome>& all, const std::vector<Outcome>& more) {
  all.insert(all.end(), more.begin(), more.end());
}

// Twelve textmode drivers D00..D11 whose components k00..k11 each define
// their own three PCI ids.
constexpr int kDrivers = 12;
std::string DriverName(int i) { return (i < 10 ? "D0" : "D") + std::to_string(i); }
bool TwelveDrivers(Scene& s) {
  for (int i = 0; i < kDrivers; ++i)
    ManyIdDriver(s, DriverName(i), (i < 10 ? "k0" : "k") + std::to_string(i),
                 0x1100 + i, 3);
  return true;
}

constexpr int kBuildRounds = 20;
constexpr int kWriters = 20;
constexpr int kWriterRounds = 5;

std::string ItemName(int k) { return (k < 10 ? "Item0" : "Item") + std::to_string(k); }

// The run lock of path, held by this test process as another run would
// hold it.
struct HeldLock {
  platform::RunLock lock;
  explicit HeldLock(const std::string& path) {
    std::string which;
    EXPECT_EQ(lock.Take({path}, which), platform::RunLock::Status::kTaken) << which;
  }
};

// A twin of a program whose run lock waits wait milliseconds, with the time
// the run took.
Outcome ShortWait(const std::string& program, const Scene& s, const Strings& args,
                  long wait, double* seconds) {
  const auto start = std::chrono::steady_clock::now();
  Outcome o = fault_runner::Run(
      Request(program, args, s, {"PROWL_LOCK_WAIT=" + std::to_string(wait)}));
  *seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  return o;
}

std::vector<HostileCase> ConcurrentRows() {
  std::vector<HostileCase> table;

  // Two textmode builds of one tree at once, again and again: each round
  // ends with the set one build makes alone, and both runs succeed (the
  // second waits for the first, then builds the set again).
  table.push_back(
      {"TwoBuildsOfOneTreeAtOnceGiveTheSetOfOneBuild", TwelveDrivers,
       [](Scene& s) {
         const Strings args{s.Win("$OEM$/Drivers"), "/T", "/V:0"};
         std::vector<Outcome> runs{Prowl(s, args)};
         ts::WriteFile(s.root / "alone-TxtSetup.oem", ts::ReadFile(s.Textmode("TxtSetup.oem")));
         ts::WriteFile(s.root / "alone-DrvInfo.ini", ts::ReadFile(s.Textmode("DrvInfo.ini")));
         ts::WriteFile(s.root / "alone-names", [&] {
           std::string names;
           for (const std::string& n : Names(s.Textmode())) names += n + "\n";
           return names;
         }());
         int torn = 0;
         for (int round = 0; round < kBuildRounds; ++round) {
           const RunRequest build = Request(ts::ProwlExe(), args, s);
           AppendAll(runs, RunTogether(s, {build, build}));
           std::string names;
           for (const std::string& n : Names(s.Textmode())) names += n + "\n";
           if (ts::ReadFile(s.Textmode("TxtSetup.oem")) !=
                   ts::ReadFile(s.root / "alone-TxtSetup.oem") ||
               ts::ReadFile(s.Textmode("DrvInfo.ini")) !=
                   ts::ReadFile(s.root / "alone-DrvInfo.ini") ||
               names != ts::ReadFile(s.root / "alone-names"))
             ++torn;
         }
         ts::WriteFile(s.root / "torn", std::to_string(torn));
         return runs;
       },
       [](Scene& s, const std::vector<Outcome>& r) {
         ASSERT_EQ(r.size(), size_t(1 + 2 * kBuildRounds));
         int failed = 0;
         for (const Outcome& o : r) failed += o.exitCode != 0;
         EXPECT_EQ(failed, 0) << "runs of " << r.size() << " that failed";
         // The set built alone holds all twelve drivers.
         std::string drivers = "\nDrivers = ";
         for (int i = 0; i < kDrivers; ++i) drivers += (i ? "," : "") + DriverName(i);
         EXPECT_TRUE(Has(ts::Lf(ts::ReadFile(s.root / "alone-DrvInfo.ini")), drivers + "\n"));
         EXPECT_EQ(ts::ReadFile(s.root / "torn"), "0")
             << "rounds of " << kBuildRounds << " whose set differs from one built alone";
       }});

  // Twenty writers of one INI file at once, each setting its own item, in
  // several rounds: every update is in the file, and so is what was there.
  table.push_back(
      {"TwentyQuilletWritersOfOneFileLoseNoUpdate",
       [](Scene&) { return true; },
       [](Scene& s) {
         std::vector<Outcome> runs;
         int lost = 0, damaged = 0;
         for (int round = 0; round < kWriterRounds; ++round) {
           ts::WriteFile(s.W("x.ini"), kIni);
           std::vector<RunRequest> writers;
           for (int k = 0; k < kWriters; ++k)
             writers.push_back(Request(ts::QuilletExe(),
                                       {"x.ini", "/S:Boot", "/I:" + ItemName(k),
                                        "/V:" + std::to_string(round) + "-" + std::to_string(k)},
                                       s));
           AppendAll(runs, RunTogether(s, writers));
           const std::string text = ts::Lf(ts::ReadFile(s.W("x.ini")));
           int found = 0;
           for (int k = 0; k < kWriters; ++k)
             if (Has(text, "\n" + ItemName(k) + " = " + std::to_string(round) + "-" +
                               std::to_string(k) + "\n"))
               ++found;
           lost += kWriters - found;
           // What the file held before stays, in its place, and nothing else
           // is added.
           if (text.rfind("[Boot]\nTimeout = 30\nA = 1\n", 0) != 0 ||
               !Has(text, "\n[Other]\nB = 2\nC = 3\n") ||
               Lines(text).size() != size_t(7 + found))
             ++damaged;
         }
         ts::WriteFile(s.root / "lost", std::to_string(lost) + " lost, " +
                                            std::to_string(damaged) + " damaged");
         return runs;
       },
       [](Scene& s, const std::vector<Outcome>& r) {
         ASSERT_EQ(r.size(), size_t(kWriters * kWriterRounds));
         for (const Outcome& o : r) {
           EXPECT_EQ(o.exitCode, 0) << o.out;
           EXPECT_EQ(o.out, "");
         }
         EXPECT_EQ(ts::ReadFile(s.root / "lost"), "0 lost, 0 damaged")
             << "updates of " << kWriters * kWriterRounds << ", files of " << kWriterRounds;
       }});

  // A run whose tree or textmode directory another run holds for longer
  // than the wait stops before it reads or writes anything: the tree, the
  // textmode set and the answer file stay as they are.
  struct Held {
    const char* name;
    const char* held;  // below work
    Strings extra;     // switches after the driver path
  };
  for (const Held& h : {Held{"BuildFindsTreeHeld", "$OEM$/Drivers", {}},
                        Held{"BuildFindsTextmodeHeld", "$OEM$/textmode", {"/T"}},
                        Held{"ScanFindsTreeHeld", "$OEM$/Drivers", {"/S"}},
                        Held{"CombineFindsTreeHeld", "$OEM$/Drivers", {"/O:all.ini"}},
                        Held{"SingleScanFindsItsTreeHeld", "$OEM$/Drivers", {"/SS"}}}) {
    table.push_back(
        {h.name,
         [](Scene& s) {
           RaidDriver(s);
           fs::remove(s.Drivers("Raid/DrvInfo.ini"));
           ts::WriteFile(s.Textmode("TxtSetup.oem"), "the set that is there");
           return true;
         },
         [h](Scene& s) {
           const auto before = Snapshot(s.work);
           double seconds = 0;
           std::string driverPath = s.Win("$OEM$/Drivers");
           if (h.extra == Strings{"/SS"}) driverPath = s.Win("$OEM$/Drivers/Raid");
           Strings args{driverPath};
           args.insert(args.end(), h.extra.begin(), h.extra.end());
           Outcome o;
           {
             HeldLock held(s.Win(h.held));
             o = ShortWait(PROWL32FAULT_EXE, s, args, 300, &seconds);
           }
           EXPECT_GE(seconds, 0.3);
           EXPECT_EQ(Snapshot(s.work), before) << "the run changed something";
           return std::vector<Outcome>{o};
         },
         [h](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           // After the settings, the message with an empty line before and
           // after it, then the end line (the twin's shown name: base name in
           // lower case, its first two letters upper-cased).
           EXPECT_TRUE(Has(r[0].out, "\nWindows Version = Win2000Server\n\n"
                                     "Error   The driver tree is in use by another run: " +
                                         s.Win(h.held) + "\n\n\nPRowl32fault complete.\n"))
               << r[0].out;
           EXPECT_FALSE(Has(r[0].out, "Scanning")) << r[0].out;
         }});
  }
  // At verbose level 0 nothing is printed, and the exit code still says it.
  table.push_back(
      {"QuietBuildFindsTreeHeld",
       [](Scene& s) {
         RaidDriver(s);
         return true;
       },
       One([](Scene& s) {
         HeldLock held(s.Win("$OEM$/Drivers"));
         double seconds = 0;
         return ShortWait(PROWL32FAULT_EXE, s, {s.Win("$OEM$/Drivers"), "/V:0"}, 100, &seconds);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 2);
         EXPECT_EQ(r[0].out, "");
         EXPECT_FALSE(fs::exists(s.Textmode()));
       }});

  // A writer that finds the INI file held for longer than the wait leaves
  // it as it is, also with /N, which would have deleted it first.
  for (bool newFile : {false, true}) {
    table.push_back(
        {newFile ? "NewFileWriterFindsFileHeld" : "WriterFindsFileHeld",
         [](Scene& s) {
           ts::WriteFile(s.W("x.ini"), kIni);
           return true;
         },
         One([newFile](Scene& s) {
           // Another spelling of the same file: the lock is the file's, not
           // the spelling's.
           HeldLock held(s.Win("X.INI"));
           Strings args{"x.ini", "/S:Boot", "/I:Timeout", "/V:45"};
           if (newFile) args.push_back("/N");
           double seconds = 0;
           Outcome o = ShortWait(QUILLET32FAULT_EXE, s, args, 300, &seconds);
           EXPECT_GE(seconds, 0.3);
           return o;
         }),
         [](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           EXPECT_EQ(r[0].out, "Error:  file is in use:  x.ini\n");
           EXPECT_EQ(ts::ReadFile(s.W("x.ini")), kIni);
           EXPECT_EQ(Names(s.work), Strings{"x.ini"});
         }});
  }
  // Reading an INI file takes no lock: a reader never waits for a writer.
  table.push_back(
      {"ReaderDoesNotWaitForHeldFile",
       [](Scene& s) {
         ts::WriteFile(s.W("x.ini"), kIni);
         return true;
       },
       One([](Scene& s) {
         HeldLock held(s.Win("x.ini"));
         double seconds = 0;
         return ShortWait(QUILLET32FAULT_EXE, s, {"x.ini", "/S:Boot", "/I:Timeout", "/E:T"},
                          5000, &seconds);
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_TRUE(Has(ts::Lf(ts::ReadFile(s.W("QuilletSet.bat"))), "\nSet T=30\n"));
       }});

  // A lock directory that others may write to is refused: the run stops
  // before it reads or writes anything, and says so.
  for (bool prowl : {false, true}) {
    table.push_back(
        {prowl ? "BuildRefusesAForeignLockDirectory" : "WriterRefusesAForeignLockDirectory",
         [](Scene& s) {
           RaidDriver(s);
           ts::WriteFile(s.W("x.ini"), kIni);
           const std::string locks = s.root / ("tmp/varrow-locks-" + std::to_string(geteuid()));
           fs::create_directories(locks);
           return chmod(locks.c_str(), 0777) == 0;
         },
         One([prowl](Scene& s) {
           const auto before = Snapshot(s.work);
           const Strings args = prowl ? Strings{s.Win("$OEM$/Drivers")}
                                      : Strings{"x.ini", "/S:Boot", "/I:Timeout", "/V:45"};
           Outcome o = fault_runner::Run(Request(prowl ? ts::ProwlExe() : ts::QuilletExe(),
                                                 args, s, {"TMPDIR=" + (s.root / "tmp")}));
           EXPECT_EQ(Snapshot(s.work), before) << "the run changed something";
           return o;
         }),
         [prowl](Scene& s, const std::vector<Outcome>& r) {
           EXPECT_EQ(r[0].exitCode, 2);
           // The path is the first of the run's two in the order of their
           // lock files, which is that of their hashes.
           if (prowl)
             EXPECT_TRUE(Has(r[0].out, "\n\nError   Unable to lock the driver tree: " +
                                           s.Win("$OEM$/Drivers") + "\n\n\n") ||
                         Has(r[0].out, "\n\nError   Unable to lock the driver tree: " +
                                           s.Win("$OEM$/textmode") + "\n\n\n"))
                 << r[0].out;
           else
             EXPECT_EQ(r[0].out, "Error:  unable to lock file:  x.ini\n");
         }});
  }

  // A run that held the lock and was killed leaves nothing held: the next
  // run takes the lock at once.
  table.push_back(
      {"LockEndsWithAKilledHolder",
       [](Scene& s) {
         ts::WriteFile(s.W("x.ini"), kIni);
         return true;
       },
       One([](Scene& s) {
         int ready[2];
         EXPECT_EQ(pipe(ready), 0);
         const std::string path = s.Win("x.ini");
         const pid_t holder = fork();
         if (holder == 0) {
           platform::RunLock lock;
           std::string which;
           const bool taken = lock.Take({path}, which) == platform::RunLock::Status::kTaken;
           if (write(ready[1], taken ? "y" : "n", 1) != 1) _exit(1);
           for (;;) pause();
         }
         char answer = 0;
         EXPECT_EQ(read(ready[0], &answer, 1), 1);
         EXPECT_EQ(answer, 'y');
         kill(holder, SIGKILL);
         waitpid(holder, nullptr, 0);
         close(ready[0]);
         close(ready[1]);
         double seconds = 0;
         Outcome o = ShortWait(QUILLET32FAULT_EXE, s, {"x.ini", "/S:Boot", "/I:Timeout", "/V:45"},
                               5000, &seconds);
         EXPECT_LT(seconds, 4.0);
         return o;
       }),
       [](Scene& s, const std::vector<Outcome>& r) {
         EXPECT_EQ(r[0].exitCode, 0);
         EXPECT_TRUE(Has(ts::Lf(ts::ReadFile(s.W("x.ini"))), "\nTimeout = 45\n"));
       }});
  return table;
}

INSTANTIATE_TEST_SUITE_P(ConcurrentRuns, HostileTable, ::testing::ValuesIn(ConcurrentRows()),
                         [](const auto& info) { return info.param.name; });

}  // namespace

#endif  // _WIN32
