// The floor of the combine: the system calls a combine of the DrvInfo.ini
// files of a driver tree cannot do without, and nothing else, so that
// goals.py can time the program beside the least any correct combine must
// cost on the same tree.
//
//   floor_combine ROOT OUT [--report]
//
// Lists ROOT once; for every directory in it (a driver, in the order of its
// name without regard to case) opens, reads and closes <driver>/DrvInfo.ini
// relative to the descriptor of ROOT, into one buffer used again for every
// file, and picks the eleven values of its [Driver Information] section
// (the lines "Key = value"). The combined text, in the layout of the
// program's (a [Main] section with the path and the drivers, then one
// section per driver that has a DrvInfo.ini), is built in one string and
// written once: to a new file beside OUT, renamed over OUT.
//
// --report prints the counts (drivers, DrvInfo.ini files read, bytes
// written) on the standard output. Exit code 0, or 1 with a message on the
// standard error after any failed call. Linux only.

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

// One record of getdents64 as the kernel lays it out.
struct LinuxDirent64 {
  unsigned long long d_ino;
  long long d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

[[noreturn]] void Fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "floor_combine: %s %.*s: %s\n", what,
               static_cast<int>(name.size()), name.data(), std::strerror(errno));
  std::exit(1);
}

// The keys of a driver's section in the combined file, in its order.
constexpr std::array<std::string_view, 11> kKeys = {
    "Installation Mode", "Path",           "Parameters",
    "Automatically Reboots", "Reboot Required", "Time Delay After",
    "Order Before",      "Supported Systems", "Unsupported Systems",
    "Supported Locales", "Unsupported Locales"};

std::string_view Trimmed(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
    s.remove_suffix(1);
  return s;
}

// The values of kKeys in the [Driver Information] section of text (empty
// where a key is missing).
std::array<std::string_view, 11> DriverValues(std::string_view text) {
  std::array<std::string_view, 11> values{};
  bool inSection = false;
  while (!text.empty()) {
    std::size_t end = text.find('\n');
    std::string_view line = Trimmed(text.substr(0, end));
    text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    if (line.starts_with('[')) {
      if (inSection) break;
      inSection = line.size() == 20 &&
                  strncasecmp(line.data(), "[Driver Information]", 20) == 0;
      continue;
    }
    if (!inSection) continue;
    std::size_t eq = line.find('=');
    if (eq == std::string_view::npos) continue;
    std::string_view key = Trimmed(line.substr(0, eq));
    for (std::size_t k = 0; k < kKeys.size(); ++k)
      if (key == kKeys[k]) {
        values[k] = Trimmed(line.substr(eq + 1));
        break;
      }
  }
  return values;
}

}  // namespace

int main(int argc, char** argv) {
  bool report = argc == 4 && std::string_view(argv[3]) == "--report";
  if (argc != 3 && !report) {
    std::fprintf(stderr, "usage: floor_combine ROOT OUT [--report]\n");
    return 1;
  }
  const char* root = argv[1];
  const std::string out = argv[2];

  int rootFd = open(root, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (rootFd < 0) Fail("cannot open", root);
  std::vector<std::string> drivers;
  std::vector<char> listBuffer(32 * 1024);
  for (;;) {
    long got = syscall(SYS_getdents64, rootFd, listBuffer.data(), listBuffer.size());
    if (got < 0) Fail("cannot list", root);
    if (got == 0) break;
    for (long at = 0; at < got;) {
      const auto& entry = *reinterpret_cast<const LinuxDirent64*>(listBuffer.data() + at);
      at += entry.d_reclen;
      std::string_view name(entry.d_name);
      if (name == "." || name == "..") continue;
      bool dir = entry.d_type == DT_DIR;
      if (entry.d_type == DT_UNKNOWN) {
        struct stat st;
        if (fstatat(rootFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
          Fail("cannot stat", name);
        dir = S_ISDIR(st.st_mode);
      }
      if (dir) drivers.emplace_back(name);
    }
  }
  std::sort(drivers.begin(), drivers.end(), [](const std::string& a, const std::string& b) {
    return strcasecmp(a.c_str(), b.c_str()) < 0;
  });

  std::string text =
      ";/////////////////////////////////////////////////////////\r\n"
      ";//\r\n"
      ";//  Driver Information File\r\n"
      ";//\r\n"
      ";//  Generated by the combine floor of the benchmarks\r\n"
      ";//\r\n"
      ";//\r\n"
      "\r\n"
      "[Main]\r\n"
      "Path = ";
  for (const char* c = root; *c; ++c) text += *c == '/' ? '\\' : *c;
  text += "\r\nDrivers = ";
  for (std::size_t i = 0; i < drivers.size(); ++i) {
    if (i > 0) text += ',';
    text += drivers[i];
  }
  text += "\r\n";

  std::vector<char> readBuffer(64 * 1024);
  std::string info;  // <driver>/DrvInfo.ini
  long readFiles = 0;
  for (const std::string& driver : drivers) {
    info = driver + "/DrvInfo.ini";
    int fd = openat(rootFd, info.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
      if (errno == ENOENT) continue;
      Fail("cannot open", info);
    }
    // A short read of a regular file is its end.
    std::size_t have = 0;
    for (;;) {
      ssize_t got = read(fd, readBuffer.data() + have, readBuffer.size() - have);
      if (got < 0) Fail("cannot read", info);
      have += static_cast<std::size_t>(got);
      if (have < readBuffer.size()) break;
      readBuffer.resize(readBuffer.size() * 2);
    }
    if (close(fd) != 0) Fail("cannot close", info);
    ++readFiles;
    auto values = DriverValues(std::string_view(readBuffer.data(), have));
    text += "\r\n[";
    text += driver;
    text += "]\r\n";
    for (std::size_t k = 0; k < kKeys.size(); ++k) {
      text += kKeys[k];
      text += values[k].empty() ? " =" : " = ";
      text += values[k];
      text += "\r\n";
    }
  }
  if (close(rootFd) != 0) Fail("cannot close", root);

  const std::string temp = out + ".~floor" + std::to_string(getpid());
  int fd = open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
  if (fd < 0) Fail("cannot create", temp);
  for (std::size_t done = 0; done < text.size();) {
    ssize_t put = write(fd, text.data() + done, text.size() - done);
    if (put < 0) {
      unlink(temp.c_str());
      Fail("cannot write", temp);
    }
    done += static_cast<std::size_t>(put);
  }
  if (close(fd) != 0 || rename(temp.c_str(), out.c_str()) != 0) {
    int error = errno;
    unlink(temp.c_str());
    errno = error;
    Fail("cannot write", out);
  }
  if (report)
    std::printf("drivers %zu, DrvInfo.ini read %ld, bytes written %zu\n",
                drivers.size(), readFiles, text.size());
  return 0;
}
