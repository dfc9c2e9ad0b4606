#!/usr/bin/env python3
"""Runs two builds of Prowl32 on the same generated driver trees and compares
them: stdout, stderr, exit code and every byte of every file of the tree.

  scripts/compare-prowl.py OLD_PROWL32 NEW_PROWL32
  scripts/compare-prowl.py --quillet OLD_QUILLET32 NEW_QUILLET32

With --quillet the two builds of Quillet32 run on a generated INI file: each
item set, added, read into a batch file, a new file made, and the command
lines that are refused.

Both programs run in the same directory, on a tree laid anew before each
run, so that the paths they print are the same. Every run mode is run at
every verbose level 0..9, and a few command lines that are refused. Exits 0
when every run matched, 1 with the first differences otherwise.
"""
import os
import shutil
import subprocess
import sys
import tempfile

CRLF = lambda text: text.replace("\n", "\r\n").encode()


def utf16(text):
    return "".join(c + "\0" for c in text)


def versioned(payload, version):
    return (payload + "\0\0" + utf16("FileVersion") + "\0\0" + utf16(version) +
            "\0\0\0\0end").encode("latin-1")


def info(mode, path, supported="All", unsupported=""):
    return CRLF("[Driver Information]\nInstallation Mode = %s\nPath = %s\n"
                "Parameters =\nSupported Systems = %s\nUnsupported Systems = %s\n"
                "Supported Locales = All\nUnsupported Locales =\n" %
                (mode, path, supported, unsupported))


OEM_AHA = """[Disks]
d1 = "AHA Driver Disk", \\aha.tag, \\

[scsi]
ctrl = "AHA Ultra Wide SCSI"

[Files.scsi.ctrl]
driver = d1, aha2940.sys, aha2940
inf = d1, aha.inf

[HardwareIds.scsi.ctrl]
id = "PCI\\VEN_9005&DEV_00CF&SUBSYS_00CF9005", "aha2940"
"""

OEM_ADAPTEC = """[Disks]
disk1 = "Adaptec Driver Disk", \\adpu160m.sys, \\W2K3

[scsi]
adpu160m = "Adaptec Ultra160"

[Files.scsi.adpu160m]
driver = disk1, ADPU160M.SYS, adpu160m
inf = disk1, oemsetup.inf

[HardwareIds.scsi.adpu160m]
id = "PCI\\VEN_9005&DEV_00C5", "adpu160m"
"""

OEM_LEGACY = """[Disks]
d1 = "Legacy Disk (Windows 2000)", \\leg.tag, \\W2K
d2 = "Legacy Disk (Windows 2003)", \\leg.tag, \\W2K3

[scsi]
leg2k = "Legacy SCSI (Windows 2000)"
leg2k3 = "Legacy SCSI (Windows 2003)"

[Files.scsi.leg2k]
driver = d1, legacy.sys, legacy

[Files.scsi.leg2k3]
driver = d2, legacy.sys, legacy

[HardwareIds.scsi.leg2k]
id = "PCI\\VEN_9005&DEV_0080&SUBSYS_00809005", "legacy"

[HardwareIds.scsi.leg2k3]
id = "PCI\\VEN_9005&DEV_0081", "legacy"
"""

# Same PCI id as AHA: cancelled by the check against the set.
OEM_CLASH = OEM_AHA.replace("AHA", "Clash").replace("aha2940", "clash")

INF_PNP = """[Version]
Signature="$Windows NT$"
Class=Net

[Manufacturer]
%Maker%=Models,NTx86.5.1

[Models.NTx86.5.1]
%Card%=Install, PCI\\VEN_1234&DEV_5678
"""


def lay_tree(root):
    """The generated tree: $OEM$/Drivers with textmode, PnP, executable and
    undecided drivers, a textmode set of an earlier run and an answer file."""
    files = {
        "AHA/txtsetup.oem": CRLF(OEM_AHA),
        "AHA/aha2940.sys": versioned("aha", "4.2.0.1"),
        "AHA/aha.inf": CRLF(INF_PNP),
        "AHA/aha.tag": b"",
        "Adaptec/txtsetup.oem": CRLF(OEM_ADAPTEC),
        "Adaptec/W2K3/ADPU160M.SYS": versioned("adp", "5.1.0.7"),
        "Adaptec/W2K3/oemsetup.inf": CRLF(INF_PNP),
        "Legacy/txtsetup.oem": CRLF(OEM_LEGACY),
        "Legacy/W2K/legacy.sys": versioned("l2k", "1.0.0.1"),
        "Legacy/W2K3/legacy.sys": versioned("l2k3", "1.0.0.2"),
        "Legacy/W2K/leg.tag": b"",
        "Clash/txtsetup.oem": CRLF(OEM_CLASH),
        "Clash/clash.sys": versioned("clash", "2.0"),
        "Clash/aha.inf": CRLF(INF_PNP),
        "NetCard/WinXP/netcard.inf": CRLF(INF_PNP),
        "NetCard/WinXP/netcard.sys": b"sys",
        "NetCard/Win2K/netcard.inf": CRLF(INF_PNP.replace("5.1", "5.0")),
        "Video/Setup.exe": b"MZ setup",
        "Video/readme.txt": CRLF("Windows 2000 and XP\n"),
        "Sound/sub/deeper/snd.inf": CRLF(INF_PNP.replace("Net", "Media")),
        "Empty/.keep": b"",
        "Filtered/DrvInfo.ini": info("Textmode", "txtsetup.oem", "", "Win2000Pro"),
        "Filtered/txtsetup.oem": CRLF(OEM_AHA.replace("AHA", "Filt")
                                      .replace("00CF", "0ABC")),
        "Filtered/aha2940.sys": versioned("f", "1.0"),
        "Filtered/aha.inf": CRLF(INF_PNP),
        "Kept/DrvInfo.ini": info("PnP", "Kept"),
        "Kept/kept.inf": CRLF(INF_PNP),
    }
    # The same drivers a second time below $OEM$\$1, where the answer file
    # can list the PnP drivers.
    for drivers in (os.path.join(root, "$OEM$", "Drivers"),
                    os.path.join(root, "$OEM$", "$1", "Drivers")):
        for rel, data in files.items():
            path = os.path.join(drivers, rel)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "wb") as f:
                f.write(data)
    old = os.path.join(root, "$OEM$", "textmode")
    os.makedirs(old, exist_ok=True)
    with open(os.path.join(old, "stale.sys"), "wb") as f:
        f.write(b"stale")
    with open(os.path.join(root, "unattend.txt"), "wb") as f:
        f.write(CRLF("[Unattended]\nOemPreinstall = No\n\n[Data]\nx = 1\n"))
    # One time stamp for every file, so that the times the copy messages
    # show are the same in every run.
    for base, dirs, names in os.walk(root):
        for name in names + dirs:
            os.utime(os.path.join(base, name), (1700000000, 1700000000))


def snapshot(root):
    files = {}
    for base, dirs, names in os.walk(root):
        dirs.sort()
        rel = os.path.relpath(base, root)
        files[rel + "/"] = None
        for name in sorted(names):
            with open(os.path.join(base, name), "rb") as f:
                files[os.path.join(rel, name)] = f.read()
    return files


INI = ("; settings\n[Main]\nPath = C:\\Drivers\nDrivers = A,B\n\n"
       "[A]\nInstallation Mode = Textmode\nParameters =\n[b]\nx=1\n"
       "[Main]\nlate = 2\n")


def lay_ini(root):
    """The generated INI files: one with LF, one with CR LF line ends."""
    with open(os.path.join(root, "set.ini"), "wb") as f:
        f.write(INI.encode())
    with open(os.path.join(root, "crlf.ini"), "wb") as f:
        f.write(CRLF(INI))


def run(exe, args, root, lay=None):
    if os.path.exists(root):
        shutil.rmtree(root)
    os.makedirs(root)
    (lay or lay_tree)(root)
    p = subprocess.run([exe] + args, cwd=root, capture_output=True,
                       stdin=subprocess.DEVNULL, timeout=60)
    return p.stdout, p.stderr, p.returncode, snapshot(root)


def command_lines(root):
    d = os.path.join(root, "$OEM$", "Drivers")
    d1 = os.path.join(root, "$OEM$", "$1", "Drivers")
    modes = [
        [d],
        [d, "/S"],
        [os.path.join(d, "NetCard"), "/SS"],
        [os.path.join(d, "AHA"), "/SS"],
        [d, "/T"],
        [d, "/T:" + os.path.join(root, "set")],
        [d, "/O:combined.ini"],
        [d, "/A:" + os.path.join(root, "unattend.txt")],
        [d, "/T", "/A:" + os.path.join(root, "new-answer.txt")],
        [d, "/M:Win2000Pro"],
        [d, "/T", "/M:WinXP"],
    ] + [[d, "/W:%d" % w] for w in range(4)] + [
        [d, "/W:WinXP", "/T"],
        [d1, "/A:" + os.path.join(root, "unattend.txt")],
        [d1, "/T", "/W:1", "/A:" + os.path.join(root, "unattend.txt")],
        [os.path.join(d1, "Sound"), "/SS"],
        [os.path.join(root, "plain")],          # no $OEM$: scan only
        [os.path.join(root, "missing"), "/T"],  # path not found
    ]
    lines = []
    for mode in modes:
        for level in range(10):
            lines.append(mode + ["/V:%d" % level])
        lines.append(mode)
    lines += [
        [d, "/V:debug3"], [d, "/V:Debug", "/T"], [d, "/S", "/T"],
        [d, "/O:x.ini", "/T"], [d, "/S", "/A:a.txt"], [d, "/W:9"], [d, "/?"],
        [], [d, "/Q"], [d, "/O:" + os.path.join(d, "AHA", "DrvInfo.ini")],
        [d, "/A:" + os.path.join(root, "$OEM$", "textmode", "x.txt")],
    ]
    return lines


def quillet_lines(root):
    lines = []
    for name in ("set.ini", "crlf.ini", "missing.ini"):
        f = os.path.join(root, name)
        lines += [
            [f, "/S:Main", "/I:Path", "/V:D:\\New"],
            [f, "/S:Main", "/I:path", "/V:"],
            [f, "/S:Main", "/I:New Item", "/V:a value with words"],
            [f, "/S:New", "/I:k", "/V:v"],
            [f, "/S:A", "/I:Installation Mode", "/V:PnP", "/N"],
            [f, "/S:b"],
            [f, "/S:Main", "/I:Drivers", "/E:LIST"],
            [f, "/S:Main", "/I:Path", "/E:P", "/B:" + os.path.join(root, "p.bat")],
            [f, "/S:Main", "/I:none", "/E:P", "/B:p2.bat"],
            [f, "/S:main", "/I:LATE", "/E:L"],
            [f, "/I:x", "/V:y"], [f, "/S:Main", "/V:y", "/E:z"], [f, "/?"],
        ]
    return lines + [[]]


def main():
    quillet = len(sys.argv) == 4 and sys.argv[1] == "--quillet"
    if len(sys.argv) != 3 and not quillet:
        sys.exit(__doc__)
    old, new = (os.path.abspath(p) for p in sys.argv[-2:])
    work = tempfile.mkdtemp(prefix="prowl-compare-")
    root = os.path.join(work, "tree")
    os.makedirs(os.path.join(work, "plain"), exist_ok=True)
    failures = 0
    lines = quillet_lines(root) if quillet else command_lines(root)
    lay = lay_ini if quillet else None
    for args in lines:
        # A copy over a file that an earlier copy of the same run wrote shows
        # that file's time, which is the clock's: a run pair that straddles a
        # second differs there, so a differing pair is run again, and only a
        # difference that stays counts.
        for attempt in range(3):
            a = run(old, args, root, lay)
            b = run(new, args, root, lay)
            if a == b:
                break
        for what, x, y in zip(("stdout", "stderr", "exit code", "files"), a, b):
            if x != y:
                failures += 1
                print("DIFFERENT %s: %s" % (what, " ".join(args)))
                if what != "files":
                    print("  old: %r\n  new: %r" % (x[-600:], y[-600:]))
                else:
                    for k in sorted(set(x) | set(y)):
                        if x.get(k) != y.get(k):
                            print("  file " + k)
    shutil.rmtree(work)
    print("%d command lines, %d differences" % (len(lines), failures))
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
