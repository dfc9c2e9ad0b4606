// What the floor programs share: their one way to fail, and the listing of
// an open directory with getdents64 into one buffer. Linux only.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

namespace floor_support {

// The program's name in its messages.
inline const char* program = "floor";

[[noreturn]] inline void Fail(const char* what, std::string_view name) {
  std::fprintf(stderr, "%s: %s %.*s: %s\n", program, what,
               static_cast<int>(name.size()), name.data(), std::strerror(errno));
  std::exit(1);
}

// One record of getdents64 as the kernel lays it out.
struct LinuxDirent64 {
  unsigned long long d_ino;
  long long d_off;
  unsigned short d_reclen;
  unsigned char d_type;
  char d_name[1];
};

// The entry's type from d_type, or from an fstatat where the file system
// leaves d_type unknown.
inline unsigned char EntryType(int dirFd, const LinuxDirent64& entry) {
  if (entry.d_type != DT_UNKNOWN) return entry.d_type;
  struct stat st;
  if (fstatat(dirFd, entry.d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
    Fail("cannot stat", entry.d_name);
  if (S_ISDIR(st.st_mode)) return DT_DIR;
  if (S_ISREG(st.st_mode)) return DT_REG;
  return DT_UNKNOWN;
}

// Calls each(entry, type) for every entry of the open directory dirFd but
// "." and "..", reading until getdents64 reports the end; every listing
// goes through the one buffer.
template <typename Each>
void List(int dirFd, std::string_view name, Each each) {
  static std::vector<char> buffer(32 * 1024);
  for (;;) {
    long got = syscall(SYS_getdents64, dirFd, buffer.data(), buffer.size());
    if (got < 0) Fail("cannot list", name);
    if (got == 0) return;
    for (long at = 0; at < got;) {
      const auto& entry = *reinterpret_cast<const LinuxDirent64*>(buffer.data() + at);
      at += entry.d_reclen;
      std::string_view entryName(entry.d_name);
      if (entryName == "." || entryName == "..") continue;
      each(entry, EntryType(dirFd, entry));
    }
  }
}

}  // namespace floor_support
