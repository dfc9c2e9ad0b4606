#!/usr/bin/env python3
"""Speed figures of both programs, each beside a baseline on the same input.

Generates every input in a scratch directory, then times, in pairs, each
program run and the baseline that does comparable work on the same files:

  full scan of 5,000 drivers / 100,000 files   vs  find -type f | wc -l
    (and the system calls per driver of each, where strace is installed)
  re-scan (every DrvInfo.ini present)          vs  find -type f | wc -l
  combine of 5,000 DrvInfo.ini files (/O:)     vs  a configparser script
                                                   (run by /usr/bin/python3)
  combine of 5,000 drivers without DrvInfo.ini vs  the combine with them
  textmode build, 150 to 1,200 drivers         vs  cp -r of the copied files
    x 2 variants, over its old set and without  (and rm -rf + cp -r)
  textmode build, a driver listing its key     vs  the 30 drivers alone
    twice and 30 drivers after it
  Quillet32 set and get on a 50 MB INI file    vs  cp of the file
  and on a 500 MB one

The scan and combine rows also time, in the same pairs, the floors built
beside the benchmarks (bench/floor_scan.cpp, bench/floor_combine.cpp): the
least system calls any correct scan, re-scan or combine makes, with the
floor beside the baseline and the program beside the floor. A floor that
is not built leaves its rows without it.

and the doubling ratios: the full scan of 5,000 -> 10,000 -> 20,000
drivers, the textmode build at each doubling from 150 to 1,200 drivers,
Quillet32 on 500 MB against 50 MB per byte (and, with --big, on a 1 GB file
against 50 MB). Every figure is the median of --runs pairs; the ratios are
medians of the per-pair ratios, so a busy moment of a shared machine spoils
one pair rather than one side. The scan, combine and textmode rows also
give the system calls per driver that strace -c counts, where strace is.

Usage: bench/goals.py BUILD_DIR [--runs N] [--big] [--scratch DIR]
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

COMBINE_SCRIPT = r'''
import configparser, os, sys
root, out = sys.argv[1], sys.argv[2]
keys = ["Installation Mode", "Path", "Parameters", "Automatically Reboots",
        "Reboot Required", "Time Delay After", "Order Before",
        "Supported Systems", "Unsupported Systems", "Supported Locales",
        "Unsupported Locales"]
names = sorted(e.name for e in os.scandir(root) if e.is_dir())
combined = configparser.ConfigParser(interpolation=None)
combined.optionxform = str
combined["Main"] = {"Path": root, "Drivers": ",".join(names)}
for name in names:
    path = os.path.join(root, name, "DrvInfo.ini")
    if not os.path.isfile(path):
        continue
    ini = configparser.ConfigParser(interpolation=None, strict=False)
    ini.read(path)
    info = ini["Driver Information"] if ini.has_section("Driver Information") else {}
    combined[name] = {k: info.get(k, "") for k in keys}
with open(out, "w") as f:
    combined.write(f)
'''


def write(path, data=b""):
    with open(path, "wb") as f:
        f.write(data)


# --- inputs ---------------------------------------------------------------

SCAN_TXTSETUP = (b"[Disks]\nd1 = \"Disk\",\\d.tag,\\\n[scsi]\nX = \"X\"\n"
                 b"[Files.scsi.X]\ndriver = d1,x.sys,x\n")


def make_scan_tree(root, drivers, files_per_driver=20):
    """drivers directories of files_per_driver files over three levels;
    every tenth driver carries a small txtsetup.oem."""
    os.makedirs(root)
    for d in range(drivers):
        top = os.path.join(root, "Drv%d" % d)
        sub = os.path.join(top, "Win2k")
        deep = os.path.join(top, "WinXP", "Disk1")
        os.makedirs(sub)
        os.makedirs(deep)
        files = [(top, "setup.exe", b""), (sub, "oemsetup.inf", b"")]
        if d % 10 == 0:
            files.append((deep, "txtsetup.oem", SCAN_TXTSETUP))
        i = 0
        while len(files) < files_per_driver:
            where = (top, sub, deep)[i % 3]
            files.append((where, "file%d.sys" % i, b""))
            i += 1
        for where, name, data in files[:files_per_driver]:
            write(os.path.join(where, name), data)


def set_drvinfo_aside(root, hold):
    """Moves every DrvInfo.ini below root into the directory hold, for a
    full scan to write them all again. They are moved, not deleted: on an
    ext4 file system without a journal, inodes freed in the last minutes
    are passed over one by one when new ones are allocated, so deleting
    100,000 files before each timed run would make the program's file
    creation pay for the benchmark's own deletions (find creates nothing).
    Returns the number of files moved.
    """
    moved = 0
    for name in os.listdir(root):
        p = os.path.join(root, name, "DrvInfo.ini")
        if os.path.exists(p):
            set_drvinfo_aside.count += 1
            moved += 1
            os.rename(p, os.path.join(hold, "%d.ini" % set_drvinfo_aside.count))
    return moved


set_drvinfo_aside.count = 0


VARIANT_FILES = [("driver", "%s.sys", True), ("port", "%sp.sys", False),
                 ("dll", "%s.dll", False), ("inf", "%s.inf", False),
                 ("catalog", "%s.cat", False)]


def make_textmode_tree(drivers_dir, count, payload=4096):
    """count textmode drivers, each with disks \\W2K and \\W2K3 and one scsi
    component of five files on each; returns the list of copied files."""
    copied = []
    data = b"x" * payload
    for i in range(count):
        n = str(i)
        top = os.path.join(drivers_dir, "Drv" + n)
        lines = ["[Disks]",
                 "d1 = \"Disk %s 2000\", \\t, \\W2K" % n,
                 "d2 = \"Disk %s 2003\", \\t, \\W2K3" % n,
                 "[scsi]",
                 "A%s = \"Adapter %s 2000\"" % (n, n),
                 "B%s = \"Adapter %s 2003\"" % (n, n)]
        for key, disk, sub in (("A", "d1", "W2K"), ("B", "d2", "W2K3")):
            os.makedirs(os.path.join(top, sub))
            lines.append("[Files.scsi.%s%s]" % (key, n))
            for kind, pattern, named in VARIANT_FILES:
                fname = pattern % (key.lower() + n)
                tail = ", %s" % (key.lower() + n) if named else ""
                lines.append("%s = %s, %s%s" % (kind, disk, fname, tail))
                write(os.path.join(top, sub, fname), data)
                copied.append(os.path.join(top, sub, fname))
        for key in ("A", "B"):
            lines.append("[HardwareIds.scsi.%s%s]" % (key, n))
            lines.append("id = \"PCI\\VEN_1234&DEV_%04X\", \"%s%s\"" %
                         (i, key.lower(), n))
        write(os.path.join(top, "txtsetup.oem"),
              ("\r\n".join(lines) + "\r\n").encode())
        write(os.path.join(top, "DrvInfo.ini"),
              b"[Driver Information]\r\nInstallation Mode = Textmode\r\n"
              b"Path = txtsetup.oem\r\nSupported Systems = All\r\n"
              b"Unsupported Systems =\r\nSupported Locales = All\r\n")
    return copied


def make_ini(path, size):
    """An INI file of about size bytes: sections of 100 items of about 23
    bytes a line."""
    with open(path, "wb") as f:
        written = 0
        section = 0
        while written < size:
            chunk = ["[Section%d]" % section]
            for item in range(100):
                chunk.append("Item%03d = value %07d" % (item, section))
            chunk.append("")
            data = ("\r\n".join(chunk) + "\r\n").encode()
            f.write(data)
            written += len(data)
            section += 1
    return section


# --- timing ---------------------------------------------------------------

def run(argv, cwd=None):
    """Runs argv with its output thrown away; returns (seconds, peak KB).
    The CPU time (user + system, the child's own and its children's) is
    kept in run.cpu: on a busy machine it shows what the wall time hides."""
    start = time.perf_counter()
    p = subprocess.Popen(argv, cwd=cwd, stdout=subprocess.DEVNULL,
                         stderr=subprocess.DEVNULL)
    _, status, usage = os.wait4(p.pid, 0)
    seconds = time.perf_counter() - start
    run.cpu = usage.ru_utime + usage.ru_stime
    p.returncode = os.waitstatus_to_exitcode(status)
    if p.returncode not in (0,):
        print("    (%s exited with %d)" % (os.path.basename(argv[0]),
                                           p.returncode))
    return seconds, usage.ru_maxrss


run.cpu = 0.0


def shell(command):
    return run(["sh", "-c", command])


def pairs(runs, program, baseline, before=None, floor=None,
          before_floor=None):
    """Times runs pairs of (baseline, program); before() prepares each
    program run untimed. Returns median program s, median baseline s,
    median ratio and the largest peak memory of the program in KB.
    With a floor, each pair becomes (baseline, program, floor), the floor
    prepared by before_floor() untimed, and FLOOR holds its figures."""
    ps, bs, ratios, cpu_ratios, p_cpus, peak = [], [], [], [], [], 0
    floors = []
    for _ in range(runs):
        b, _ = baseline()
        b_cpu = run.cpu
        if before:
            before()
        p, kb = program()
        p_cpu = run.cpu
        ps.append(p)
        bs.append(b)
        ratios.append(p / b)
        cpu_ratios.append(p_cpu / max(b_cpu, 1e-6))
        p_cpus.append(p_cpu)
        peak = max(peak, kb)
        if floor:
            if before_floor:
                before_floor()
            f, _ = floor()
            floors.append(floor_figures(b, b_cpu, p, p_cpu, f, run.cpu))
    CPU_RATIO[0] = statistics.median(cpu_ratios)
    CPU_RATIO[1] = statistics.median(p_cpus)
    FLOOR.clear()
    if floors:
        FLOOR.update(median_figures(floors))
    return (statistics.median(ps), statistics.median(bs),
            statistics.median(ratios), peak)


# The CPU-time ratio and the program's median CPU time of the last pairs().
CPU_RATIO = [0.0, 0.0]

# The floor's figures of the last pairs() (see floor_figures), medians of
# the per-pair ones; empty when it ran without a floor.
FLOOR = {}


def floor_figures(b, b_cpu, p, p_cpu, f, f_cpu):
    """The figures of one floor run beside the baseline and the program of
    its pair: its wall and CPU seconds, the floor against the baseline and
    the program against the floor (wall and CPU)."""
    return {"s": f, "cpu": f_cpu, "base": f / b,
            "base_cpu": f_cpu / max(b_cpu, 1e-6), "program": p / f,
            "program_cpu": p_cpu / max(f_cpu, 1e-6)}


def median_figures(figures):
    """The median of each figure of a list of floor_figures()."""
    return {k: statistics.median(x[k] for x in figures) for k in figures[0]}


def find_floor(build, name):
    """The floor program name in the build directory (where CMake puts the
    benchmarks, bench/, or beside Prowl32); None when it is not built."""
    for path in (os.path.join(build, "bench", name), os.path.join(build, name)):
        if os.path.isfile(path) and os.access(path, os.X_OK):
            return path
    print("  (%s not built: its rows are shown without the floor)" % name,
          flush=True)
    return None


ROWS = []


def row(work, seconds, base, baseline, ratio, goal, note=""):
    cpu = "%.2f" % CPU_RATIO[0]
    ROWS.append((work + note, "%.3f s" % seconds, "%s %.3f s" % (baseline, base),
                 ratio, cpu, goal))
    print("  %-34s %9.3f s   %-14s %.3f s   %s (CPU %s)  (goal %s)%s" %
          (work, seconds, baseline, base, ratio, cpu, goal, note), flush=True)


def floor_row(work, figures, base, baseline, program="Prowl32", calls=None,
              faster=False):
    """The line after a row that gives its floor: the floor's time, the
    floor against the baseline (as "faster" for a baseline slower than any
    program, like the combine's script) and the program against the floor,
    wall and CPU; a row of the table at the end as well."""
    if not figures:
        return
    if faster:
        against = "%.1fx faster" % (1 / figures["base"])
        against_cpu = "%.1f" % (1 / max(figures["base_cpu"], 1e-6))
    else:
        against = ("%.3fx %s" if figures["base"] < 0.1 else "%.2fx %s") % (
            figures["base"], baseline)
        against_cpu = "%.2f" % figures["base_cpu"]
    text = "%s (CPU %s); %s %.2fx the floor (CPU %.2f)" % (
        against, against_cpu, program, figures["program"],
        figures["program_cpu"])
    if calls is not None:
        text += "; calls/driver %s" % calls_figure(calls)
    print("  %-34s %9.3f s   %-14s %.3f s   %s" % ("  floor", figures["s"],
          baseline, base, text), flush=True)
    ROWS.append((work + ", floor", "%.3f s" % figures["s"],
                 "%s %.3f s" % (baseline, base),
                 "%s; %s %.2fx floor" % (against, program, figures["program"]),
                 "%s; %.2f" % (against_cpu, figures["program_cpu"]), ""))


# --- the rows -------------------------------------------------------------

def calls_figure(calls):
    """A figure of syscalls (calls per driver) as the rows show it."""
    return "n/a" if calls is None else "%.1f" % calls


SCAN_SIZES = (5000, 10000, 20000)


def bench_scan(build, scratch, runs):
    prowl = os.path.join(build, "Prowl32")
    hold = os.path.join(scratch, "held")
    os.makedirs(hold)
    sizes = SCAN_SIZES
    roots = {}
    for drivers in sizes:
        roots[drivers] = os.path.join(scratch, "scan%d" % drivers, "Drivers")
        t = time.perf_counter()
        make_scan_tree(roots[drivers], drivers)
        print("scan tree: %d drivers, %d files (%.1f s to make)" %
              (drivers, drivers * 20, time.perf_counter() - t), flush=True)
    # The timed runs start with the trees on disk, so that neither side
    # pays for the writing back of what made them (or of what the untimed
    # preparation moved).
    os.sync()

    def find(root):
        return lambda: shell("find '%s' -type f | wc -l >/dev/null" % root)

    def scan(root):
        return lambda: run([prowl, root, "/S", "/V:0"])

    floor = find_floor(build, "floor_scan")

    def floor_scan(root, *flags):
        return (lambda: run([floor, root] + list(flags))) if floor else None

    # The system calls of each side, counted on untimed runs: find alone
    # (not the shell and wc around it), the full scan on a tree without
    # DrvInfo.ini files, the re-scan on one with all of them; the floors
    # likewise.
    small = roots[sizes[0]]
    find_calls = syscalls(["find", small, "-type", "f"], sizes[0])
    set_drvinfo_aside(small, hold)
    full_calls = syscalls([prowl, small, "/S", "/V:0"], sizes[0])
    rescan_calls = syscalls([prowl, small, "/S", "/V:0"], sizes[0])
    print("  system calls per driver, %d drivers: find %s, full scan %s, "
          "re-scan %s" % (sizes[0], calls_figure(find_calls),
                          calls_figure(full_calls),
                          calls_figure(rescan_calls)), flush=True)
    floor_full_calls = floor_rescan_calls = None
    if floor:
        floor_rescan_calls = syscalls([floor, small, "--rescan"], sizes[0])
        set_drvinfo_aside(small, hold)
        floor_full_calls = syscalls([floor, small], sizes[0])
        print("  system calls per driver of the floor: full scan %s, re-scan "
              "%s" % (calls_figure(floor_full_calls),
                      calls_figure(floor_rescan_calls)), flush=True)

    # Every size in every round, so that the scaling compares runs made
    # side by side rather than stretches of a changing machine. Per size:
    # program s, find s, ratio, CPU ratio and program CPU s per round.
    # With the floor, each round of a size is (find, Prowl32, floor), each
    # of the last two on a tree without DrvInfo.ini files; the files the
    # two wrote are counted as they are set aside.
    rounds = {d: [] for d in sizes}
    floor_rounds = {d: [] for d in sizes}
    written = {d: [] for d in sizes}  # (by Prowl32, by the floor) per round

    def aside(d):
        def prepare():
            written[d][-1].append(set_drvinfo_aside(roots[d], hold))
            os.sync()
        return prepare

    for _ in range(runs):
        for d in sizes:
            set_drvinfo_aside(roots[d], hold)
            os.sync()
            written[d].append([])
            p, b, r, _ = pairs(1, scan(roots[d]), find(roots[d]),
                               floor=floor_scan(roots[d]),
                               before_floor=aside(d))
            rounds[d].append((p, b, r, CPU_RATIO[0], CPU_RATIO[1]))
            if FLOOR:
                floor_rounds[d].append(dict(FLOOR))
                written[d][-1].append(set_drvinfo_aside(roots[d], hold))
    if floor:
        print("  DrvInfo.ini files written per run (Prowl32 / floor): %s" %
              ", ".join("%d drivers %s" % (d, " ".join(
                  "%d/%d" % tuple(w) for w in written[d])) for d in sizes))
        wrong = [d for d in sizes if any(w != [d, d] for w in written[d])]
        if wrong:
            print("  (a run wrote another number of DrvInfo.ini files than "
                  "there are drivers, at %s drivers)" %
                  ", ".join(map(str, wrong)))
    med = statistics.median
    for d in sizes:
        CPU_RATIO[0] = med(x[3] for x in rounds[d])
        calls = ""
        if d == sizes[0]:
            calls = "; calls/driver %s vs find %s" % (
                calls_figure(full_calls), calls_figure(find_calls))
        work = "full scan %d drivers" % d
        base = med(x[1] for x in rounds[d])
        row(work, med(x[0] for x in rounds[d]), base, "find",
            "%.2fx find%s" % (med(x[2] for x in rounds[d]), calls),
            "<= 0.9x find" if d == sizes[0] else "")
        if floor_rounds[d]:
            floor_row(work, median_figures(floor_rounds[d]), base, "find",
                      calls=floor_full_calls if d == sizes[0] else None)
    # The scaling: each size against the one before it, wall and CPU; the
    # floor's as well.
    scaling = []
    for small_size, big_size in zip(sizes, sizes[1:]):
        wall = med(big[0] / little[0] for big, little in
                   zip(rounds[big_size], rounds[small_size]))
        cpu = med(big[4] / little[4] for big, little in
                  zip(rounds[big_size], rounds[small_size]))
        scaling.append(("full scan %d / %d drivers" % (big_size, small_size),
                        (wall, cpu), "<= 2.1"))
        if floor_rounds[big_size]:
            pairs_of = list(zip(floor_rounds[big_size],
                                floor_rounds[small_size]))
            scaling.append((
                "full scan floor %d / %d drivers" % (big_size, small_size),
                (med(big["s"] / little["s"] for big, little in pairs_of),
                 med(big["cpu"] / max(little["cpu"], 1e-6)
                     for big, little in pairs_of)), ""))

    root = roots[5000]
    if floor:
        # The floor wrote the last round's files: the re-scan and the
        # combine run on the program's own.
        set_drvinfo_aside(root, hold)
        run([prowl, root, "/S", "/V:0"])
        os.sync()
    p, b, r, _ = pairs(runs, scan(root), find(root),
                       floor=floor_scan(root, "--rescan"))
    work = "re-scan 5000 drivers"
    row(work, p, b, "find", "%.3fx find; calls/driver %s"
        % (r, calls_figure(rescan_calls)), "<= 0.04x find")
    floor_row(work, dict(FLOOR), b, "find", calls=floor_rescan_calls)
    bench_combine(build, scratch, runs, root)
    for d in sizes:
        shutil.rmtree(os.path.dirname(roots[d]))
    shutil.rmtree(hold)
    return scaling


def syscall_count(argv, before=None):
    """The system calls of one run of argv (and its children), counted by
    strace -c -f; None where strace is missing or fails."""
    strace = shutil.which("strace")
    if strace is None:
        return None
    if before:
        before()
    fd, out = tempfile.mkstemp(suffix=".strace")
    os.close(fd)
    try:
        code = subprocess.call([strace, "-c", "-f", "-o", out] + argv,
                               stdout=subprocess.DEVNULL,
                               stderr=subprocess.DEVNULL)
        if code != 0:
            return None
        with open(out) as f:
            for line in f:
                fields = line.split()
                # The closing line: "100.00 seconds usecs/call calls
                # [errors] total".
                if fields and fields[-1] == "total":
                    return int(fields[3])
    except (OSError, ValueError, IndexError):
        return None
    finally:
        os.unlink(out)
    return None


TEXTMODE_SIZES = (150, 300, 600, 1200)


# The system's own Python runs the script: a version manager's shim in
# front of it would add its own start to every run of the baseline.
SYSTEM_PYTHON = ("/usr/bin/python3" if os.path.exists("/usr/bin/python3")
                 else sys.executable)


def syscalls(argv, drivers):
    """The system calls argv makes per driver (see syscall_count); None
    where there is no strace or it fails."""
    calls = syscall_count(argv)
    return None if calls is None else calls / drivers


def calls_text(program, baseline):
    if program is None:
        return " (no strace: system calls not counted)"
    return " (%.1f system calls per driver, %s %.1f)" % (program, baseline[0],
                                                          baseline[1])


def bench_combine(build, scratch, runs, root, drivers=5000):
    """The combine of root, whose drivers all have a DrvInfo.ini, against
    the configparser script on the same tree; then the combine of a tree
    of the same drivers without any DrvInfo.ini against the combine of
    root, in pairs as well."""
    prowl = os.path.join(build, "Prowl32")
    script = os.path.join(scratch, "combine.py")
    write(script, COMBINE_SCRIPT.encode())
    out = os.path.join(scratch, "All.ini")
    py_out = os.path.join(scratch, "All-py.ini")
    bare = os.path.join(scratch, "bare%d" % drivers, "Drivers")
    make_scan_tree(bare, drivers)
    os.sync()
    combine = lambda: run([prowl, root, "/O:" + out, "/V:0"])
    python = lambda: run([SYSTEM_PYTHON, script, root, py_out])
    combine_bare = lambda: run([prowl, bare, "/O:" + out, "/V:0"])
    floor = find_floor(build, "floor_combine")
    floor_out = os.path.join(scratch, "All-floor.ini")
    floor_run = (lambda: run([floor, root, floor_out])) if floor else None
    p, b, r, _ = pairs(runs, combine, python, floor=floor_run)
    floor_result = dict(FLOOR)
    CPU_RATIO[0] = 1 / max(CPU_RATIO[0], 1e-6)  # shown as "faster" too
    calls = syscalls([prowl, root, "/O:" + out, "/V:0"], drivers)
    py_calls = syscalls([SYSTEM_PYTHON, script, root, py_out], drivers)
    work = "combine %d DrvInfo.ini" % drivers
    row(work, p, b, "configparser", "%.1fx faster" % (1 / r), ">= 25x faster",
        calls_text(calls, ("script", py_calls or 0)))
    if floor:
        floor_row(work, floor_result, b, "configparser", faster=True,
                  calls=syscalls([floor, root, floor_out], drivers))
        # The floor read every file: as many driver sections as the
        # program's output, and a text of the same size.
        sections = {}
        for name, path in (("Prowl32", out), ("floor", floor_out)):
            with open(path, "rb") as f:
                data = f.read()
            sections[name] = (data.count(b"\r\n[") - 1, len(data))
        print("  combined files (driver sections, bytes): Prowl32 %d, %d; "
              "floor %d, %d" % (sections["Prowl32"] + sections["floor"]),
              flush=True)
    p, b, r, _ = pairs(runs, combine_bare, combine)
    bare_calls = syscalls([prowl, bare, "/O:" + out, "/V:0"], drivers)
    row("combine %d, no DrvInfo.ini" % drivers, p, b, "with them",
        "%.2fx with them" % r, "<= 1.5x with them",
        calls_text(bare_calls, ("with them", calls or 0)))
    shutil.rmtree(os.path.dirname(bare))


def bench_textmode(build, scratch, runs):
    """The build over its old set (removed by the build, as a user's second
    run does) beside cp -r of the files it copies, in both cases without
    and with the removal of the copy made before: per size, the medians of
    paired runs (wall and CPU ratios) and the system calls per driver."""
    prowl = os.path.join(build, "Prowl32")
    med = statistics.median
    times = {}
    for count in TEXTMODE_SIZES:
        oem = os.path.join(scratch, "tm%d" % count, "$OEM$")
        drivers = os.path.join(oem, "Drivers")
        copied = make_textmode_tree(drivers, count)
        # The baseline copies the driver files of both variants (the build
        # copies the one variant it chooses), from a tree of their own.
        plain = os.path.join(scratch, "tm%d" % count, "plain")
        for f in copied:
            rel = os.path.relpath(f, drivers)
            os.makedirs(os.path.join(plain, os.path.dirname(rel)),
                        exist_ok=True)
            shutil.copyfile(f, os.path.join(plain, rel))
        target = os.path.join(scratch, "tm%d" % count, "copy")
        argv = [prowl, drivers, "/T", "/W:0", "/V:0"]
        textmode = os.path.join(oem, "textmode")
        old_set = lambda: shutil.rmtree(textmode, ignore_errors=True)

        def cp():
            shutil.rmtree(target, ignore_errors=True)
            return shell("cp -r '%s' '%s'" % (plain, target))

        # rm -rf of the copy before, as the build removes its old set.
        rm_cp = lambda: shell("rm -rf '%s' && cp -r '%s' '%s'" %
                              (target, plain, target))
        build_run = lambda: run(argv)
        # The first build, untimed, leaves the old set the timed ones
        # remove.
        run(argv)
        os.sync()
        fresh, fresh_cpu, over, over_cpu, cps, cp_cpus, rms, rm_cpus = (
            [], [], [], [], [], [], [], [])
        for _ in range(runs):
            b, _ = cp()
            cps.append(b)
            cp_cpus.append(run.cpu)
            p, _ = build_run()
            over.append(p)
            over_cpu.append(run.cpu)
            b, _ = rm_cp()
            rms.append(b)
            rm_cpus.append(run.cpu)
            old_set()
            p, _ = build_run()
            fresh.append(p)
            fresh_cpu.append(run.cpu)
        got = len(os.listdir(textmode)) - 2
        print("  textmode %d drivers: %d files copied by the build, %d by cp"
              % (count, got, len(copied)))
        calls = syscall_count(argv)
        per_driver = "" if calls is None else "%.0f calls/driver" % (
            calls / count)
        if calls is None:
            print("  (strace missing or failed: no system-call count)")
        else:
            print("  textmode %d drivers over the old set: %d system calls, "
                  "%.1f per driver (strace -c -f)" % (count, calls,
                                                      calls / count))
        ratio = lambda a, b: med(x / max(y, 1e-6) for x, y in zip(a, b))
        times[count] = (med(over), med(over_cpu))
        CPU_RATIO[0] = ratio(fresh_cpu, cp_cpus)
        row("textmode %d drivers, no old set" % count, med(fresh), med(cps),
            "cp -r", "%.2fx cp -r" % ratio(fresh, cps), "")
        CPU_RATIO[0] = ratio(over_cpu, cp_cpus)
        row("textmode %d over old set" % count, med(over), med(cps), "cp -r",
            "%.2fx cp -r" % ratio(over, cps),
            "<= 1.8x cp -r" if count == 300 else "")
        CPU_RATIO[0] = ratio(over_cpu, rm_cpus)
        row("textmode %d over old set" % count, med(over), med(rms),
            "rm+cp -r", "%.2fx rm+cp" % ratio(over, rms), "")
        if calls is not None:
            ROWS.append(("textmode %d system calls" % count, "", "", per_driver,
                         "", "<= 120 per driver" if count == 300 else ""))
        shutil.rmtree(os.path.join(scratch, "tm%d" % count))
    scaling = []
    for small, big in zip(TEXTMODE_SIZES, TEXTMODE_SIZES[1:]):
        scaling.append(("textmode %d / %d drivers" % (big, small),
                        (times[big][0] / times[small][0],
                         times[big][1] / times[small][1]), "<= 2.5"))
    return scaling


def own_peak(kb, argv):
    """The peak memory of argv in KB measured by GNU time, or kb when there
    is no GNU time."""
    if not os.path.exists("/usr/bin/time"):
        return kb
    with tempfile.NamedTemporaryFile(mode="r") as out:
        p = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", out.name] +
                           argv, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
        text = out.read().strip().splitlines()
    if p.returncode != 0 or not text or not text[-1].isdigit():
        return kb
    return int(text[-1])


# A driver whose [scsi] section lists its one key twice.
REPEATED_KEY_OEM = (
    b"[Disks]\r\nd1 = \"Repeated key disk\", \\rk.sys, \\\r\n"
    b"[scsi]\r\nrk = \"Repeated key, first\"\r\n"
    b"rk = \"Repeated key, second\"\r\n"
    b"[Files.scsi.rk]\r\ndriver = d1, rk.sys, rk\r\ninf = d1, rk.inf\r\n"
    b"[HardwareIds.scsi.rk]\r\nid = \"PCI\\VEN_2222&DEV_0001\", \"rk\"\r\n")


def limited(argv, seconds, file_bytes, memory_bytes):
    """Runs argv with its output thrown away, each file it writes kept below
    file_bytes, its memory below memory_bytes and its time below seconds.
    Returns (seconds, peak KB or None, how it ended: "" for exit code 0,
    else the exit code or the time bound); peak memory is measured by GNU
    time where there is one (see own_peak)."""
    import resource
    import signal

    def limits():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (file_bytes, file_bytes))
        resource.setrlimit(resource.RLIMIT_AS, (memory_bytes, memory_bytes))

    with tempfile.NamedTemporaryFile(mode="r") as out:
        timed = os.path.exists("/usr/bin/time")
        if timed:
            argv = ["/usr/bin/time", "-f", "%M", "-o", out.name] + argv
        start = time.perf_counter()
        p = subprocess.Popen(argv, stdout=subprocess.DEVNULL,
                             stderr=subprocess.DEVNULL, preexec_fn=limits,
                             start_new_session=True)
        ended = ""
        while True:
            pid, status, usage = os.wait4(p.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.perf_counter() - start > seconds:
                os.killpg(p.pid, signal.SIGKILL)
                _, status, usage = os.wait4(p.pid, 0)
                ended = "killed after %d s" % seconds
                break
            time.sleep(0.005)
        elapsed = time.perf_counter() - start
        text = out.read().strip().splitlines()
    code = os.waitstatus_to_exitcode(status)
    if not ended and code != 0:
        ended = "exit code %d" % code
    peak = None
    if not ended:
        peak = int(text[-1]) if timed and text and text[-1].isdigit() \
            else usage.ru_maxrss
    return elapsed, peak, ended


def bench_repeated_key(build, scratch, runs, drivers=30):
    """The textmode build of one driver that lists its scsi key twice and
    drivers ordinary drivers sorted after it, beside the build of the
    ordinary drivers alone: its set, time and memory grow with the size of
    the drivers, not with their number."""
    prowl = os.path.join(build, "Prowl32")
    sets = {}
    for repeated in (False, True):
        oem = os.path.join(scratch, "rk%d" % repeated, "$OEM$")
        tree = os.path.join(oem, "Drivers")
        make_textmode_tree(tree, drivers)
        if repeated:
            top = os.path.join(tree, "A-repeated")  # sorted first
            os.makedirs(top)
            write(os.path.join(top, "txtsetup.oem"), REPEATED_KEY_OEM)
            write(os.path.join(top, "rk.sys"), b"r" * 4096)
            write(os.path.join(top, "rk.inf"), b"i" * 512)
            write(os.path.join(top, "DrvInfo.ini"),
                  b"[Driver Information]\r\nInstallation Mode = Textmode\r\n"
                  b"Path = txtsetup.oem\r\nSupported Systems = All\r\n")
        sets[repeated] = (oem, tree)

    # The two builds in turns, so that each ratio compares runs made side
    # by side (a build of 30 drivers takes some 20 ms: a stretch of a busy
    # machine would otherwise show as a difference between the two).
    times = {False: [], True: []}
    peaks = {False: 0, True: 0}
    endings = {False: "", True: ""}
    for _ in range(runs):
        for repeated, (oem, tree) in sets.items():
            if endings[repeated]:
                continue
            shutil.rmtree(os.path.join(oem, "textmode"), ignore_errors=True)
            # 60 s, files of 1 GB and 4 GB of memory are far beyond what
            # the set needs; a build that blows up is stopped there.
            t, kb, ended = limited([prowl, tree, "/T", "/W:0", "/V:0"], 60,
                                   1 << 30, 4 << 30)
            times[repeated].append(t)
            endings[repeated] = ended
            if not ended:
                peaks[repeated] = max(peaks[repeated], kb)
    ratios = [b / a for a, b in zip(times[False], times[True])]
    figures = {}
    for repeated, (oem, tree) in sets.items():
        peak, ended = peaks[repeated], endings[repeated]
        target = os.path.join(oem, "textmode")
        oem_bytes = os.path.getsize(os.path.join(target, "TxtSetup.oem")) \
            if os.path.exists(os.path.join(target, "TxtSetup.oem")) else 0
        set_bytes = sum(os.path.getsize(os.path.join(target, f))
                        for f in os.listdir(target)) \
            if os.path.isdir(target) else 0
        figures[repeated] = (statistics.median(times[repeated]), peak, ended,
                             oem_bytes, set_bytes)
        shutil.rmtree(os.path.dirname(oem))
    t0, peak0, _, oem0, set0 = figures[False]
    t1, peak1, ended, oem1, set1 = figures[True]
    label = "textmode key twice + %d drivers" % drivers
    if ended:
        print("  %-34s stopped after %.1f s, %s (TxtSetup.oem %d bytes)" %
              (label, t1, ended, oem1), flush=True)
        ROWS.append((label, "stopped at %.1f s, %s" % (t1, ended),
                     "%d drivers alone %.3f s" % (drivers, t0),
                     "TxtSetup.oem %d KB" % (oem1 >> 10), "",
                     "<= 1.5x, set <= 1.1x"))
        return
    print("  %-34s %9.3f s   %d alone %.3f s   %.2fx; TxtSetup.oem %d / %d "
          "bytes, set %d / %d bytes, peak %d / %d KB" %
          (label, t1, drivers, t0, statistics.median(ratios), oem1, oem0,
           set1, set0, peak1, peak0), flush=True)
    ROWS.append((label, "%.3f s" % t1, "%d drivers alone %.3f s" % (drivers, t0),
                 "%.2fx; set %.2fx (TxtSetup.oem %d / %d bytes); peak %d / "
                 "%d KB" % (statistics.median(ratios), set1 / set0, oem1, oem0,
                            peak1, peak0),
                 "", "<= 1.5x, set <= 1.1x"))


def bench_quillet(build, scratch, runs, megabytes):
    quillet = os.path.join(build, "Quillet32")
    ini = os.path.join(scratch, "big.ini")
    sections = make_ini(ini, megabytes << 20)
    size = os.path.getsize(ini)
    last = "Section%d" % (sections - 1)
    copy = os.path.join(scratch, "copy.ini")
    bat = os.path.join(scratch, "Out.bat")
    cp = lambda: shell("cp '%s' '%s'" % (ini, copy))
    # Each set writes a new value into the last section, so every run
    # rewrites the file with the same content length.
    counter = [0]

    def set_item():
        counter[0] += 1
        return run([quillet, ini, "/S:" + last, "/I:Item050",
                    "/V:value %07d" % (counter[0] % 10000000)])

    get = lambda: run([quillet, ini, "/S:" + last, "/I:Item099", "/E:V",
                       "/B:" + bat])
    ps, pb, pr, speak = pairs(runs, set_item, cp)
    s_cpu = tuple(CPU_RATIO)
    gs, gb, gr, gpeak = pairs(runs, get, cp)
    g_cpu = tuple(CPU_RATIO)
    # A child's peak memory as wait4 gives it starts from that of this
    # Python process, which forked it, so a program smaller than Python shows
    # Python's size. GNU time, where there is one, forks it from a small
    # process: one untimed run of each then gives the program's own peak.
    counter[0] += 1
    speak = own_peak(speak, [quillet, ini, "/S:" + last, "/I:Item050",
                             "/V:value %07d" % (counter[0] % 10000000)])
    gpeak = own_peak(gpeak, [quillet, ini, "/S:" + last, "/I:Item099",
                             "/E:V", "/B:" + bat])
    os.unlink(ini)
    os.unlink(copy)
    return size, (ps, pb, pr, speak, s_cpu), (gs, gb, gr, gpeak, g_cpu)


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("build", help="build directory holding Prowl32 and "
                    "Quillet32")
    ap.add_argument("--runs", type=int, default=5)
    ap.add_argument("--big", action="store_true",
                    help="also Quillet32 on a 1 GB file (needs 3 GB of disk; the 500 MB rows need 1.5 GB)")
    ap.add_argument("--scratch", default=None)
    ap.add_argument("--only", choices=["scan", "combine", "textmode", "repeated",
                                       "quillet"])
    args = ap.parse_args()
    build = os.path.abspath(args.build)
    scratch = tempfile.mkdtemp(prefix="prowl-goals-", dir=args.scratch)
    print("cores: %d   runs per figure: %d   scratch: %s" %
          (os.cpu_count(), args.runs, scratch), flush=True)
    doubling = []
    try:
        if args.only in (None, "scan"):
            doubling.extend(bench_scan(build, scratch, args.runs))
        if args.only == "combine":
            # The tree of the scan rows, scanned once so that every driver
            # has its DrvInfo.ini.
            root = os.path.join(scratch, "scan5000", "Drivers")
            make_scan_tree(root, 5000)
            run([os.path.join(build, "Prowl32"), root, "/S", "/V:0"])
            bench_combine(build, scratch, args.runs, root)
        if args.only in (None, "textmode"):
            doubling.extend(bench_textmode(build, scratch, args.runs))
        if args.only in (None, "textmode", "repeated"):
            bench_repeated_key(build, scratch, args.runs)
        if args.only in (None, "quillet"):
            size, s, g = bench_quillet(build, scratch, args.runs, 50)
            mem = max(s[3], g[3]) * 1024 / size
            CPU_RATIO[0] = s[4][0]
            row("Quillet32 set, 50 MB", s[0], s[1], "cp", "%.2fx cp" % s[2],
                "<= 1.8x cp")
            CPU_RATIO[0] = g[4][0]
            row("Quillet32 get, 50 MB", g[0], g[1], "cp", "%.2fx cp" % g[2],
                "<= 0.8x cp")
            print("  Quillet32 peak memory %.2fx the file (set %.2fx, get "
                  "%.2fx; goal <= 2.5x)" % (mem, s[3] * 1024 / size,
                                            g[3] * 1024 / size))
            ROWS.append(("Quillet32 peak memory", "", "", "%.2fx the file" %
                         mem, "", "<= 2.5x"))
            # Both stream the file: the time per byte stays as the file
            # grows tenfold (wall, and the program's CPU time).
            msize, ms, mg = bench_quillet(build, scratch, 3, 500)
            CPU_RATIO[0] = ms[4][0]
            row("Quillet32 set, 500 MB", ms[0], ms[1], "cp",
                "%.2fx cp" % ms[2], "<= 1.8x cp")
            CPU_RATIO[0] = mg[4][0]
            row("Quillet32 get, 500 MB", mg[0], mg[1], "cp",
                "%.2fx cp" % mg[2], "<= 0.8x cp")
            for name, big, small in (("set", ms, s), ("get", mg, g)):
                doubling.append((
                    "Quillet32 %s, 500 MB / 50 MB per byte" % name,
                    ((big[0] / msize) / (small[0] / size),
                     (big[4][1] / msize) / max(small[4][1] / size, 1e-12)),
                    "~1"))
            if args.big:
                bsize, bs, bg = bench_quillet(build, scratch, 3, 1024)
                doubling.append(("Quillet32 set, 1 GB / 50 MB per byte",
                                 (bs[0] / bsize) / (s[0] / size), "~1"))
                doubling.append(("Quillet32 get, 1 GB / 50 MB per byte",
                                 (bg[0] / bsize) / (g[0] / size), "~1"))
                doubling.append(("Quillet32 peak memory, 1 GB",
                                 max(bs[3], bg[3]) * 1024 / bsize, "<= 2.5"))
    finally:
        shutil.rmtree(scratch, ignore_errors=True)

    print("\n| work | time | baseline | ratio (wall) | ratio (CPU) | goal |")
    print("|---|---|---|---|---|---|")
    for work, t, base, ratio, cpu, goal in ROWS:
        print("| %s | %s | %s | %s | %s | %s |" % (work, t, base, ratio, cpu,
                                                  goal))
    for work, ratio, goal in doubling:
        if isinstance(ratio, tuple):
            print("| %s | | | %.2f | %.2f | %s |" % (work, ratio[0], ratio[1],
                                                    goal))
        else:
            print("| %s | | | %.2f | | %s |" % (work, ratio, goal))
    print("\ncores: %d" % os.cpu_count())


if __name__ == "__main__":
    main()
