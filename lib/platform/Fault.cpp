// The fault counter shared by every backend: counts the operations of a run
// and makes the armed one fail. Plain integers, no allocation, so that the
// test-only operator new can ask it too.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Platform.h"

namespace platform::fault {

namespace {

constexpr int kKinds = 6;  // kRead .. kAlloc

// Indexed by the value of Kind; kIo has no slot, as its count is the sum of the slots before
// kAlloc.
long counts[kKinds] = {};
Kind armedKind = Kind::kIo;
long armedAt = 0;  // 0: disarmed
bool armedPersistent = false;

long IoCount() {
  long total = 0;
  for (int k = 0; k < int(Kind::kAlloc); ++k) total += counts[k];
  return total;
}

}  // namespace

// An n of zero or less disarms. The counts stay as they are, so n is measured from the last Reset,
// not from this call.
void Arm(Kind kind, long n, bool persistent) {
  armedKind = kind;
  armedAt = n > 0 ? n : 0;
  armedPersistent = persistent;
}

bool Hit(Kind kind) {
  if (kind == Kind::kIo) return false;
  // Counted before the armed check, so a disarmed run still yields totals.
  long count = ++counts[int(kind)];
  if (armedAt == 0) return false;
  if (armedKind == Kind::kIo) {
    if (kind == Kind::kAlloc) return false;
    count = IoCount();
  } else if (armedKind != kind) {
    return false;
  }
  // Armed with 3, only the third matching operation fails; when persistent, the third and every
  // later one do.
  return armedPersistent ? count >= armedAt : count == armedAt;
}

long Count(Kind kind) {
  return kind == Kind::kIo ? IoCount() : counts[int(kind)];
}

void Reset() {
  for (long& c : counts) c = 0;
  armedAt = 0;
  armedPersistent = false;
}

// "write:12+" splits into "write" and "12+"; the plus sets persistent, and 12 is armed for kWrite.
// Text that is refused leaves the earlier arming untouched.
bool ArmFromText(std::string_view text) {
  static const struct {
    const char* name;
    Kind kind;
  } kNames[] = {{"read", Kind::kRead},     {"write", Kind::kWrite},
                {"close", Kind::kClose},   {"rename", Kind::kRename},
                {"create", Kind::kCreate}, {"alloc", Kind::kAlloc},
                {"io", Kind::kIo}};
  size_t colon = text.find(':');
  if (colon == std::string_view::npos) return false;
  std::string_view name = text.substr(0, colon);
  std::string_view number = text.substr(colon + 1);
  bool persistent = !number.empty() && number.back() == '+';
  if (persistent) number.remove_suffix(1);
  // Nine digits at most keep n within 999999999, which fits even a 32-bit long.
  if (number.empty() || number.size() > 9) return false;
  long n = 0;
  for (char c : number) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  // Arm would take zero as disarming.
  if (n == 0) return false;
  for (const auto& k : kNames) {
    if (name == k.name) {
      Arm(k.kind, n, persistent);
      return true;
    }
  }
  return false;
}

std::string CountLine() {
  char line[200];
  // Seven 20-character numbers and the labels need 187 characters, so the line fits.
  std::snprintf(line, sizeof line,
                "read=%ld write=%ld close=%ld rename=%ld create=%ld alloc=%ld "
                "io=%ld\n",
                counts[0], counts[1], counts[2], counts[3], counts[4],
                counts[5], IoCount());
  return line;
}

}  // namespace platform::fault
