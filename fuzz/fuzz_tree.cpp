// Fuzzes the driver scan tool's own file handling: builds a small driver
// tree in memory from the input (names with commas, dots and case twins,
// links, special entries, read-only files, txtsetup.oem and DrvInfo.ini
// contents, an old textmode set holding links that lead out of it), then
// runs on it in-process, as its length and first byte say, either the
// whole flow (a scan, a combine on what the scan wrote and a textmode
// build) or one of the three alone, and checks after each run that nothing
// outside what the run may change has changed:
//   scan     may write only below $OEM$\Drivers;
//   combine  may write only \work\All.ini;
//   build    may write only $OEM$\textmode.
// A crash, a hang (the fuzzer's timeout) or a run that touched anything else
// is a finding.
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "CProwl.h"
#include "FuzzSupport.h"

namespace {

using platform::memory::Node;
using platform::memory::NodeType;
using platform::memory::Tree;

const char* const kDrivers = "/work/$OEM$/Drivers";
const char* const kTextmode = "/work/$OEM$/textmode";

const char* const kNames[] = {
    "Raid", "RAID", "raid", "..,x", ",x", "x,", "a,,b", "Net", "Net.", "...",
    "DrvUtils", "adaptec", "TXTSETUP.OEM", "txtsetup.oem", "DrvInfo.ini",
    "DRVINFO.INI", "OEMSETUP.INF", "a.sys", "A.SYS", "Win2k", "sub", "a b",
    "x.y", "DRIVERS", "textmode", "b.sys", "TxtSetup.$$$", "c,d.sys"};
constexpr unsigned kNameCount = sizeof kNames / sizeof kNames[0];

// The input read byte by byte; zeros once it is used up.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned Next() { return pos_ < size_ ? data_[pos_++] : 0; }
  unsigned Pick(unsigned n) { return Next() % n; }
  bool Done() const { return pos_ >= size_; }
  size_t Used() const { return pos_; }
  size_t Size() const { return size_; }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t pos_ = 0;
};

template <size_t N>
const char* Choose(Input& in, const char* const (&words)[N]) {
  return words[in.Pick(N)];
}

// A name from the list above, or a few raw bytes (no separator, no NUL:
// the tree holds no name with "\\").
std::string Name(Input& in) {
  unsigned c = in.Next();
  if (c < 2 * kNameCount) return kNames[c % kNameCount];
  std::string name;
  for (unsigned n = 1 + in.Pick(6); n > 0; --n) {
    char ch = char(in.Next());
    if (ch == '/' || ch == '\\' || ch == '\0') ch = '_';
    name += ch;
  }
  return name;
}

void Append(std::string& text, std::initializer_list<std::string_view> parts) {
  for (std::string_view part : parts) text += part;
}

// The texts below are appended to in the order the input is read, so that
// the bytes of an input are taken in the order written.
std::string TxtSetup(Input& in) {
  static const char* const kKeys[] = {"raidx", "RAIDX", "hal", "k,1", "key]", "a"};
  static const char* const kFiles[] = {"a.sys", "A.SYS", "b.sys", "sub\\c.sys",
                                       "..\\x.sys", "OEMSETUP.INF", "c,d.sys"};
  static const char* const kDirs[] = {"\\", "\\sub", "\\Win2k", "\\..\\..", "\\..,x"};
  std::string text = "[Disks]\r\nd1 = \"Disk\", \\";
  text.reserve(1024);
  text += Choose(in, kFiles);
  text += ", ";
  text += Choose(in, kDirs);
  text += "\r\n";
  if (in.Next() & 1) {
    text += "d2 = \"Two\", \\b.sys, ";
    text += Choose(in, kDirs);
    text += "\r\n";
  }
  for (unsigned n = 1 + in.Pick(3); n > 0; --n) {
    bool computer = (in.Next() & 3) == 0;
    const std::string_view key = Choose(in, kKeys);
    const std::string_view group = computer ? "computer" : "scsi";
    Append(text, {"\r\n[", group, "]\r\n", key, " = \"Component ", key, "\"\r\n",
                  "\r\n[Files.", group, ".", key, "]\r\n", computer ? "hal" : "driver",
                  " = d"});
    text += char('1' + in.Pick(2));
    text += ", ";
    text += Choose(in, kFiles);
    Append(text, {", ", key, "\r\n"});
    if (in.Next() & 1) text += "inf = d1, OEMSETUP.INF\r\n";
    const unsigned vendor = in.Next() & 3;
    const unsigned device = in.Next() & 3;
    char id[64];
    std::snprintf(id, sizeof id, "id = \"PCI\\VEN_%04X&DEV_%04X\", \"%.*s\"\r\n", vendor,
                  device, int(key.size()), key.data());
    Append(text, {"\r\n[HardwareIds.", group, ".", key, "]\r\n"});
    text += id;
    if (in.Next() & 1)
      Append(text, {"\r\n[Config.", key, "]\r\nvalue = \"\", Tag, REG_DWORD, 1\r\n"});
  }
  return text;
}

std::string DrvInfo(Input& in) {
  static const char* const kModes[] = {"Textmode", "textmode", "PnP", "Executable", "Manual", ""};
  static const char* const kPaths[] = {"TXTSETUP.OEM", "txtsetup.oem", "sub\\txtsetup.oem",
                                       "..\\TXTSETUP.OEM", "C:\\x\\txtsetup.oem", ""};
  static const char* const kSupported[] = {"All", "None", "", "1234"};
  static const char* const kUnsupported[] = {"", "", "1234"};
  std::string text = "[Driver Information]\r\nInstallation Mode = ";
  text.reserve(192);
  text += Choose(in, kModes);
  text += "\r\nPath = ";
  text += Choose(in, kPaths);
  text += "\r\nSupported Systems = ";
  text += Choose(in, kSupported);
  text += "\r\nUnsupported Systems = ";
  text += Choose(in, kUnsupported);
  text += "\r\nSupported Locales = All\r\nUnsupported Locales =\r\n";
  return text;
}

std::string RawBytes(Input& in) {
  std::string bytes;
  for (unsigned n = in.Pick(24); n > 0; --n) bytes += char(in.Next());
  return bytes;
}

// The most input bytes Build reads: one for the old set, then per entry at
// most 39 (kind 1, parent 1, raw name 1 + 1 + 6, and the largest content,
// a txtsetup.oem: 5 + 3 components of 8). Bytes past this are never read,
// so fuzz_tree.options sets -max_len to it: longer inputs only add dead
// bytes for the mutations to spend themselves on.
constexpr size_t kEntries = 48;
constexpr size_t kMostInputUsed = 1 + kEntries * 39;

// The most drivers a tree holds: directories and links in the driver root.
// The textmode build rewrites and re-reads the combined TxtSetup.oem after
// every driver, so its cost grows with the drivers of a tree; eight give
// the interactions between drivers (shared keys and services, PCI ids
// defined twice, a driver that stops the build) room enough while the
// target stays fast on its grown corpus. An entry past the bound is left
// out as one past the directory bound is, its bytes read all the same, so
// that the rest of the input builds what it did.
constexpr size_t kMostDrivers = 8;

// The runs made on one tree, chosen by the input's length plus bits 1 and 2
// of its first byte (bit 0 says whether there is an old textmode set): by
// the length so that every fourth input of any corpus makes the whole flow
// whatever its first byte, by the byte so that a mutation of one byte
// switches it too. One run alone costs about a third of the whole flow and
// reaches what that run does on the tree as built; in the whole flow the
// combine and the build also see what the scan wrote.
enum class Runs { kAll, kScan, kCombine, kBuild };

// Builds the tree: the fixed frame, then entries made as the input says.
// Returns the runs to make on it.
Runs Build(Tree& tree, Input& in) {
  tree.AddDirectories("/outside/dir");
  tree.AddFile("/outside/sentinel.txt", "keep\r\n");
  tree.AddFile("/outside/dir/keep.sys", "keep");
  tree.AddDirectories(kDrivers);
  tree.AddFile("/work/keep.ini", "[K]\r\nk = 1\r\n");
  std::vector<std::string> drivers{kDrivers};
  std::vector<std::string> textmode;
  const unsigned frame = in.Next();
  if (frame & 1) {
    tree.AddDirectory(kTextmode);
    textmode.push_back(kTextmode);
  }
  std::string lastFile;
  std::string path;  // the entry's, in room kept from entry to entry
  size_t driverCount = 0;
  for (size_t op = 0; op < kEntries && !in.Done(); ++op) {
    unsigned b = in.Next();
    bool old = !textmode.empty() && (b & 0x80) != 0;
    std::vector<std::string>& dirs = old ? textmode : drivers;
    const unsigned parent = in.Pick(unsigned(dirs.size()));
    path.assign(dirs[parent]);
    path += '/';
    path += Name(in);
    // A directory or link made in the driver root is one more driver.
    const bool driver = !old && parent == 0 && (b % 8 <= 1 || b % 8 == 5);
    const bool room = !driver || driverCount < kMostDrivers;
    switch (b % 8) {
      case 0:
      case 1:
        if (room && dirs.size() < 24 && tree.AddDirectory(path)) {
          dirs.push_back(path);
          driverCount += driver;
        }
        break;
      case 2:
        if (tree.AddFile(path, TxtSetup(in))) lastFile = path;
        break;
      case 3:
        if (tree.AddFile(path, DrvInfo(in))) lastFile = path;
        break;
      case 4:
        if (tree.AddFile(path, RawBytes(in))) lastFile = path;
        break;
      case 5: {
        // Inside the driver tree a link leads to one of its directories
        // (loops and second ways in) or nowhere; in the old textmode set it
        // may lead anywhere, since the build must never follow it.
        std::string target;
        unsigned t = in.Next();
        if (old && (t & 1))
          target = (t & 2) ? "/outside" : "/outside/dir";
        else if (t % 5 == 0)
          target = std::string(kDrivers) + "/none";
        else
          target = drivers[(t / 2) % drivers.size()];
        if (room && tree.AddLink(path, target)) driverCount += driver;
        break;
      }
      case 6:
        tree.AddSpecial(path);
        break;
      case 7:
        if (!lastFile.empty()) tree.SetReadOnly(lastFile, true);
        break;
    }
  }
  return Runs(((frame >> 1) + in.Size()) & 3);
}

// What a tree holds outside the subtrees a run may change: every other
// entry below the root, in listing order, with its level, name, type and
// what Tree::Dump shows of it (a file's attribute and bytes, a link's
// target). Same holds when each of these is as it was at Take, and then
// the Dump of the tree with the same subtrees left out is the text it was;
// it is the stricter of the two (texts could only be alike for different
// entries through names holding line breaks). A file's bytes are
// held, not copied: the tree replaces them whole, never in place. The room
// of the records stays from input to input. Bytes are compared by loops of
// their own, as the memory disk's are: the fuzzer's runtime learns from
// every memcmp, and these comparisons are nothing an input should chase.
class Outside {
 public:
  // skip: paths relative to the root ("a/b"), as Dump takes them.
  FUZZ_BENCH void Take(const Tree& tree, const std::vector<std::string>& skip) {
    count_ = 0;
    Start(tree);
    size_t level;
    const std::string* name;
    const Node* node;
    while (Next(skip, level, name, node)) {
      if (count_ == entries_.size()) entries_.emplace_back();
      Entry& e = entries_[count_++];
      e.level = level;
      e.name.assign(*name);
      e.type = node->type;
      e.readOnly = node->readOnly;
      e.bytes = node->type == NodeType::kFile ? node->bytes : nullptr;
      e.target.clear();
      if (node->type == NodeType::kLink) e.target.assign(node->target);
    }
  }

  // True if tree holds, outside the subtrees of skip, what it held at Take.
  FUZZ_BENCH bool Same(const Tree& tree, const std::vector<std::string>& skip) {
    Start(tree);
    size_t at = 0, level;
    const std::string* name;
    const Node* node;
    while (Next(skip, level, name, node)) {
      if (at == count_) return false;
      const Entry& e = entries_[at++];
      if (e.level != level || !SameBytes(e.name, *name) || e.type != node->type)
        return false;
      if (node->type == NodeType::kFile &&
          (e.readOnly != node->readOnly ||
           (e.bytes != node->bytes && !SameBytes(*e.bytes, *node->bytes))))
        return false;
      if (node->type == NodeType::kLink && !SameBytes(e.target, node->target))
        return false;
    }
    return at == count_;
  }

  // Lets go of the file contents held, before the input's tree goes.
  FUZZ_BENCH void Release() {
    for (size_t i = 0; i < count_; ++i) entries_[i].bytes.reset();
    count_ = 0;
  }

 private:
  struct Entry {
    size_t level = 0;
    std::string name;
    NodeType type = NodeType::kFile;
    bool readOnly = false;
    std::shared_ptr<const std::string> bytes;
    std::string target;
  };
  struct Level {
    const Node* dir;
    decltype(Node::children)::const_iterator next;
    size_t at;  // the length of rel_ for the entries of dir
  };

  FUZZ_BENCH static bool SameBytes(const std::string& a, const std::string& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
      if (a[i] != b[i]) return false;
    return true;
  }

  // The walk Dump makes, through a list of its own: depth first, each
  // directory's entries in order, a subdirectory's right after its own;
  // links are not followed.
  FUZZ_BENCH void Start(const Tree& tree) {
    const Node* root = tree.Find("/", false);
    levels_.clear();
    rel_.clear();
    levels_.push_back({root, root->children.begin(), 0});
  }

  // The next entry whose path relative to the root (rel_) is not in skip
  // nor below one that is, with its level (0 for the root's entries);
  // false at the end.
  FUZZ_BENCH bool Next(const std::vector<std::string>& skip, size_t& level,
                       const std::string*& name, const Node*& node) {
    while (!levels_.empty()) {
      Level& top = levels_.back();
      if (top.next == top.dir->children.end()) {
        levels_.pop_back();
        continue;
      }
      const auto& entry = *top.next++;
      rel_.resize(top.at);
      rel_ += entry.first;
      bool skipped = false;
      for (const std::string& s : skip) skipped = skipped || SameBytes(s, rel_);
      if (skipped) continue;
      level = levels_.size() - 1;
      name = &entry.first;
      node = entry.second.get();
      if (node->type == NodeType::kDirectory) {
        rel_ += '/';
        levels_.push_back({node, node->children.begin(), rel_.size()});
      }
      return true;
    }
    return false;
  }

  std::vector<Entry> entries_;
  size_t count_ = 0;
  std::vector<Level> levels_;
  std::string rel_;
};

// Built with -DFUZZ_TREE_CROSSCHECK, each check is made by Dump texts too,
// and the two ways must agree.
#ifdef FUZZ_TREE_CROSSCHECK
constexpr bool kCrossCheck = true;
#else
constexpr bool kCrossCheck = false;
#endif

int RunProwl(std::vector<std::string> args) {
  args.insert(args.begin(), "Prowl32");
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  CProwl prowl;
  return prowl.Run(int(argv.size()), argv.data());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Tree& tree = fuzz_support::FreshDisk();
  Input in(data, size);
  const Runs runs = Build(tree, in);
  // The bound -max_len relies on.
  FUZZ_CHECK(in.Used() <= kMostInputUsed);

  static const std::string drivers = "\\work\\$OEM$\\Drivers";
  static const struct Step {
    std::vector<std::string> args;
    std::vector<std::string> mayChange;  // Dump paths, no leading "/"
  } steps[] = {  // in the order of Runs::kScan, kCombine, kBuild
      {{drivers, "/S", "/V:0"}, {"work/$OEM$/Drivers"}},
      {{drivers, "/O:\\work\\All.ini", "/V:0"}, {"work/All.ini"}},
      {{drivers, "/T", "/V:0"}, {"work/$OEM$/textmode"}},
  };
  // FUZZ_DUMP=1 shows the tree before and after when replaying an input.
  static const bool dump = std::getenv("FUZZ_DUMP") != nullptr;
  static Outside outside;
  for (size_t s = 0; s < 3; ++s) {
    if (runs != Runs::kAll && size_t(runs) != s + 1) continue;
    const Step& step = steps[s];
    outside.Take(tree, step.mayChange);
    const std::string before = dump || kCrossCheck ? tree.Dump("/", step.mayChange)
                                                   : std::string();
    int result = RunProwl(step.args);
    FUZZ_CHECK(result == 0 || result == 2 || result == 3 || result == 5);
    if (dump)
      std::fprintf(stderr, "==== %s %s -> %d\n---- before\n%s---- after\n%s---- may change\n%s",
                   step.args[1].c_str(), step.args[2].c_str(), result, before.c_str(),
                   tree.Dump("/", step.mayChange).c_str(),
                   tree.Dump("/" + step.mayChange[0]).c_str());
    const bool same = outside.Same(tree, step.mayChange);
    if (kCrossCheck) FUZZ_CHECK(same == (tree.Dump("/", step.mayChange) == before));
    FUZZ_CHECK(same);
  }
  outside.Release();
  fuzz_support::DropDisk();
  return 0;
}
