// CIniFile: the model of one INI file and the owner of the INI text format.
//
// Keeps every line, trimmed of " \t\n", in file order, as one list of line
// records. Lookups and updates walk that list from the top; section and item
// names compare ignoring ASCII case and the first occurrence counts. The
// destructor saves a modified model (unless an exception is ending the
// run). A line record that cannot be allocated ends the run with the memory
// report ("IniFile.AddLine()") and exit code 1.
//
// The file is read whole into one buffer and each line record is a view
// into it, so a large file costs little more than its own size in memory. A
// line set or added later gets a text of its own. Bytes that are already in
// the form Write gives their lines (CR LF line ends, nothing to trim) need
// no conversion: each line is its bytes before the CR LF. LookUpFile and
// SetValueInFile answer one lookup or make one update while a file is read,
// without holding it; LookUpFile also answers many lookups at once from a
// file read whole into a buffer the caller keeps, without making a model.
#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "CString.h"

namespace platform {
class Directory;
}

class CIniFile {
 public:
  struct IniLineDef {
    CString text;
  };

 private:
  struct Line {
    const char* data = nullptr;
    size_t size = 0;
    int own = -1;  // index of the line's own text in texts_, or -1
    std::string_view View() const { return {data, size}; }
  };

 public:
  // The lines in order, each read out as an IniLineDef.
  class LineRange {
   public:
    class Iterator {
     public:
      explicit Iterator(const Line* at) : at_(at) {}
      IniLineDef operator*() const { return {CString(at_->View())}; }
      Iterator& operator++() {
        ++at_;
        return *this;
      }
      bool operator!=(const Iterator& o) const { return at_ != o.at_; }
      bool operator==(const Iterator& o) const { return at_ == o.at_; }

     private:
      const Line* at_;
    };
    explicit LineRange(const std::vector<Line>& lines) : lines_(lines) {}
    Iterator begin() const { return Iterator(lines_.data()); }
    Iterator end() const { return Iterator(lines_.data() + lines_.size()); }
    size_t size() const { return lines_.size(); }
    bool empty() const { return lines_.empty(); }

   private:
    const std::vector<Line>& lines_;
  };

  // How the last Load went. A model whose file could not be read to its end
  // does not hold the file and must never be written over it.
  enum class LoadStatus {
    kLoaded,     // every line of the file is in the model
    kMissing,    // no file is at the path: an empty model
    kReadError,  // the file is there but could not be opened or read whole
  };

  // A model of the file at fileName, loaded from it (see Load).
  explicit CIniFile(const CString& fileName);
  // A model of a file the caller knows is not there (a listing of its
  // directory shows no such name): nothing is read, the status is kMissing.
  enum NewFile { kNewFile };
  CIniFile(const CString& fileName, NewFile);
  // A model of a file the caller has just read: bytes are what a byte read
  // of fileName gave; the model holds what a text read of them gives. The
  // status is kLoaded.
  enum ReadBytes { kReadBytes };
  CIniFile(const CString& fileName, ReadBytes, std::string bytes);
  // A model of the file name of the open directory dir, read and saved
  // through dir (see CMyFileIO), which must outlive the model; fileName is
  // the path the model reports as its name. With kNewFile, nothing is read.
  CIniFile(platform::Directory& dir, const CString& name,
           const CString& fileName);
  CIniFile(platform::Directory& dir, const CString& name,
           const CString& fileName, NewFile);
  // Saves a modified model (see Save), unless an exception ends the run.
  ~CIniFile();
  CIniFile(const CIniFile&) = delete;
  CIniFile& operator=(const CIniFile&) = delete;

  // True if the model's file is there (known without asking while the
  // model is as its Load left it).
  bool FileExists() const;
  // The value of item in section, found as IniLookup (IniText.h) finds it;
  // "" when no line answers.
  CString GetValue(const CString& section, const CString& item);
  // The same, with defaultValue when no line answers.
  CString GetValue(const CString& section, const CString& item,
                   const CString& defaultValue);
  // values[i] = GetValue(section, items[i]) for each of the count items,
  // found in one walk of the lines.
  void GetValues(const CString& section, const CString* items, size_t count,
                 CString* values);
  // Sets "item = value" in section (replacing the first line naming item,
  // else adding it at the section's end, the section at the file's end if
  // none); with item empty, adds the line value unless allowDuplicate is
  // false and the section holds it already. True if the model changed; then
  // with saveNow it is saved at once.
  bool SetValue(const CString& section, const CString& item,
                const CString& value, bool allowDuplicate, bool saveNow);
  // SetValue with section and item empty: the line text in the top area.
  bool SetValue(const CString& text, bool allowDuplicate, bool saveNow);
  // Writes the file if modified. Returns true while changes are still
  // unsaved (the write failed); false once saved or with nothing to save.
  bool Save();
  // Forgets the unsaved changes, so that the destructor writes nothing: a
  // caller that has reported a failed save must not have the file written
  // behind that report.
  void DiscardChanges() { modified_ = false; }
  // Reads fileName and appends its lines to the model; true if every line
  // was read (GetLoadStatus tells why not).
  bool Load(const CString& fileName);
  // How the last Load went.
  LoadStatus GetLoadStatus() const { return loadStatus_; }
  // Rewrites the file whole by safe replacement; true if every line and the
  // commit succeeded (the old file is unchanged otherwise).
  bool Write(const CString& fileName);
  // What GetValue(section, item) gives on the model of fileName, found
  // while the file is read piece by piece, none of it held: value, and the
  // status a Load of the file gives (value is empty unless kLoaded). The
  // file is read to its end (or to a Ctrl-Z, as a text read stops there)
  // after the answer too, so that a read error anywhere is one, as for Load.
  static LoadStatus LookUpFile(const CString& fileName, const CString& section,
                               const CString& item, CString& value);
  // values[i] = what GetValues(section, items, count, values) gives on the
  // model of fileName, in one walk of the file's bytes, read whole into
  // bytes: a buffer the caller keeps, so that a lookup in many files
  // allocates it once. No model is made. The status as for the other
  // LookUpFile (the values empty unless kLoaded).
  static LoadStatus LookUpFile(const CString& fileName, const CString& section,
                               const CString* items, size_t count,
                               CString* values, std::string& bytes);
  // What SetValue(section, item, value, allowDuplicate, false) and Save
  // do on the model of fileName (as a byte read of it makes the model),
  // done while the file is read piece by piece and the new file written
  // beside it, none of it held. The whole file is read; the new file
  // replaces it only as kChanged. A file that holds a NUL byte or data
  // after a Ctrl-Z that ends its text is refused (the model would not hold
  // it whole).
  enum class SetResult {
    kChanged,     // the file was rewritten with the change
    kUnchanged,   // the file already holds the line: it is left as it is
    kNotOpened,   // the file did not open for reading: nothing was done
    kReadError,   // a read failed: the file is left as it is
    kNotText,     // a NUL byte or data after a Ctrl-Z: left as it is
    kWriteError,  // the new file could not be written: left as it is
  };
  static SetResult SetValueInFile(const CString& fileName,
                                  const CString& section, const CString& item,
                                  const CString& value, bool allowDuplicate);
  // Writes what Write writes for a model whose lines are those of text (cut
  // at each line feed, each trimmed), without making the model: for a
  // caller that lays out a whole new file. Same commit as Write.
  static bool WriteText(const CString& fileName, std::string_view text);
  // Writes bytes that are already what Write writes (each line trimmed and
  // ended by CR LF) as they are. Same commit as Write.
  static bool WriteBytes(const CString& fileName, std::string_view bytes);
  // Appends text, trimmed, as the model's last line; true.
  bool AddLine(const CString& text);
  // True while the model holds changes not saved.
  bool IsModified() const { return modified_; }
  // True when Load met a NUL byte (dropped from its line): the model does
  // not hold the file exactly, so tools should not rewrite it.
  bool HadNulBytes() const { return hadNul_; }
  // The path the model reports as its file's name.
  const CString& GetFileName() const { return fileName_; }
  // The lines of the model, in order (for tests and tools).
  LineRange Lines() const { return LineRange(lines_); }

 private:
  // Load and Write of the file name, in dir or (dir null) at that path.
  bool LoadFrom(platform::Directory* dir, const CString& name);
  bool WriteTo(platform::Directory* dir, const CString& name);
  // Takes text, as a text read of a file gave it, into the model; true.
  bool LoadText(std::unique_ptr<std::string> text);
  // The same for the bytes of a byte read: their lines taken as they are
  // when they are in the written form, else turned into the text first.
  bool LoadBytes(std::unique_ptr<std::string> bytes);
  // Keeps text and appends a record for each of its lines.
  bool Keep(std::unique_ptr<std::string> text, size_t lineFeeds,
            bool writtenForm);
  // Inserts text, trimmed, as a line of its own before line index before.
  bool InsertLine(size_t before, std::string_view text);
  // Makes line index at hold text (already trimmed) in a text of its own.
  void SetLine(size_t at, std::string_view text);
  // The line of the first header of section (named as SetValue compares
  // it), or npos when no header names it.
  size_t FindHeader(std::string_view section);
  // Keeps the header positions right when text is inserted before line
  // before, or line at is given new text.
  void NoteInsert(size_t before, std::string_view text);
  void NoteChange(size_t at, std::string_view text);
  // The lookup of GetValue for count items at once (found all false).
  void LookUp(const CString& section, const CString* items, size_t count,
              CString* values, bool* found) const;

  bool modified_ = false;
  bool hadNul_ = false;
  // Load opened the model's own file and nothing has been changed or
  // written since: the file is known to exist without asking again.
  bool openedOwnFile_ = false;
  LoadStatus loadStatus_ = LoadStatus::kMissing;
  CString fileName_;
  // The directory the file is reached through, and its name there; null
  // for a file reached by its path.
  platform::Directory* dir_ = nullptr;
  CString name_;
  // The lines, in order.
  std::vector<Line> lines_;
  bool lineFeedInLine_ = false;  // a line set or added holds a line feed
  // The first header line of each section name (upper case), kept once
  // SetValue needs it so that finding a section needs no walk from the top.
  std::unordered_map<std::string, size_t> headers_;
  bool headersValid_ = false;
  size_t lastHeader_ = 0;  // no header stands after this line
  // The texts the lines point into: the buffers of loaded files and the own
  // texts of lines set or added since. A text never moves once made.
  std::vector<std::unique_ptr<std::string>> texts_;
};
