// CString: the one text type of both programs.
//
// 8-bit text without embedded NUL characters, deep copies, 0-based
// positions, -1 for "not found". Besides the usual operations it carries
// comma-separated field lists, Windows path pieces and a small tokenizer
// whose state lives inside the object.
//
// Case-insensitive operations affect ASCII letters only. The white-space
// set the whole system trims is " \t\n" (carriage return is not in it).
#pragma once

#include <cstdint>
#include <iosfwd>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CString {
 public:
  CString();
  CString(const CString& other);
  CString(CString&& other) noexcept;
  CString(const char* s);  // NOLINT: implicit by design; null gives empty
  CString(char ch, int count);
  CString(short n);
  CString(int n);
  CString(long n);
  // Convenience for code that already holds a std::string; a NUL byte in
  // it ends the text, as it would for a C string.
  explicit CString(std::string_view s);
  ~CString();

  // Assignment and concatenation leave a locked string unchanged.
  CString& operator=(const CString& other);
  CString& operator=(CString&& other) noexcept;
  CString& operator=(const char* s);
  CString& operator=(char ch);
  // The text of s (up to its first NUL, as the constructor takes it), in
  // the room the string already has where it fits: for a string that is
  // set again and again.
  CString& SetText(std::string_view s);
  CString& operator+=(const CString& s);
  CString& operator+=(const char* s);
  CString& operator+=(char ch);

  // Removes the first occurrence of text; false if text is empty, not
  // found, or the string is locked.
  bool Remove(const CString& text);
  bool Remove(const char* text);

  // Access.
  int GetLength() const;
  bool IsEmpty() const;
  char GetAt(int pos) const;     // 0 at or past the end
  char operator[](int pos) const;  // same as GetAt
  bool SetAt(int pos, char ch);  // false past the end or while locked
  operator const char*() const;  // never null
  char* GetBuffer();             // writable text, never null
  // Locks the string with a writable buffer of n + 1 characters holding
  // the first min(n, length) characters; n == 0 empties an unlocked
  // string or only clears the lock of a locked one.
  char* GetBuffer(int n);
  // Cuts the text at its first NUL, drops the tokenizer state, unlocks.
  void ReleaseBuffer();
  void Empty();  // nothing while locked
  bool IsLocked() const { return locked_ != 0; }

  // Comparison helpers; the 18 relational operators are free functions.
  bool IsEqual(const CString& s) const;
  bool IsEqualNoCase(const CString& s) const;

  // Search, case-sensitive.
  int Find(const CString& sub) const;
  int FindNth(const CString& sub, int n) const;  // n == 0: last occurrence
  bool Contains(const CString& sub) const;
  bool StartsWith(const CString& s) const;
  bool EndsWith(const CString& s) const;
  int Count(const CString& sub) const;  // non-overlapping

  // Substrings.
  CString Left(int n) const;
  CString Mid(int start, int count = 0) const;  // count 0: to the end

  // Case. MakeUpper/MakeLower convert in place and return a copy; a locked
  // string is unchanged and the result is empty. MakeUpper(pos) converts one
  // character and returns the whole text, or empty when pos is out of range.
  CString MakeUpper();
  CString MakeLower();
  CString MakeUpper(int pos);
  CString Upper() const;

  // Trimming in place; each returns the string itself.
  const CString& TrimLeft(const CString& set);
  const CString& TrimRight(const CString& set);
  const CString& Trim(const CString& set);

  int ToInt() const;

  // Field lists.
  int CountFields(const CString& sep) const;
  CString GetField(int index, const CString& sep) const;
  int FindField(const CString& word, const CString& sep) const;
  bool HasField(const CString& word, const CString& sep) const;
  void AppendField(const CString& item, const CString& sep);
  void InsertField(const CString& item, const CString& before,
                   const CString& sep);
  void SortFields(const CString& sep);
  // All fields at once: element i equals GetField(i, sep) for every i below
  // CountFields(sep). Lets callers walk a long list in linear time.
  std::vector<CString> SplitFields(const CString& sep) const;

  // Paths (separators "\\" and ":").
  CString GetParentPath() const;
  CString GetFileName() const;
  bool SplitPath(CString& drive, CString& dir, CString& name,
                 CString& ext) const;
  CString GetDrive() const;
  CString GetDirectory() const;
  CString GetBaseName() const;
  CString GetExtension() const;
  void AppendPath(const CString& part);
  CString GetFullPath() const;  // empty when it fails or is 260+ chars
  // True if this path is directory or lies below it. Both are absolute, as
  // GetFullPath gives them; whole components are compared ignoring ASCII
  // case, so "C:\\A\\b" lies in "c:\\a" and in "C:\\A\\", "C:\\AB" does
  // not.
  bool IsPathWithin(const CString& directory) const;

  // Tokenizer.
  CString GetFirstToken(const CString& sep);
  CString GetNextToken();
  CString GetTokenRest() const;

  // The text as a view (up to the first NUL while locked: a NUL written
  // through the locked buffer ends the text).
  std::string_view View() const {
    return locked_ == 0 ? std::string_view(text_)
                        : std::string_view(text_.c_str());
  }
  std::string Str() const { return std::string(View()); }

 private:
  // Part index of SplitPath: 0 drive, 1 directory, 2 name, 3 extension.
  CString PathPart(int index) const;
  struct Tokenizer;
  void Split();
  bool Assign(std::string_view s);

  std::string text_;
  uint32_t locked_ = 0;
  std::unique_ptr<Tokenizer> tokenizer_;
};

CString operator+(const CString& a, const CString& b);
CString operator+(const CString& a, const char* b);
CString operator+(const CString& a, char b);
CString operator+(const char* a, const CString& b);
CString operator+(char a, const CString& b);

bool operator==(const CString& a, const CString& b);
bool operator!=(const CString& a, const CString& b);
bool operator<(const CString& a, const CString& b);
bool operator>(const CString& a, const CString& b);
bool operator<=(const CString& a, const CString& b);
bool operator>=(const CString& a, const CString& b);
bool operator==(const CString& a, const char* b);
bool operator!=(const CString& a, const char* b);
bool operator<(const CString& a, const char* b);
bool operator>(const CString& a, const char* b);
bool operator<=(const CString& a, const char* b);
bool operator>=(const CString& a, const char* b);
bool operator==(const char* a, const CString& b);
bool operator!=(const char* a, const CString& b);
bool operator<(const char* a, const CString& b);
bool operator>(const char* a, const CString& b);
bool operator<=(const char* a, const CString& b);
bool operator>=(const char* a, const CString& b);

std::ostream& operator<<(std::ostream& os, const CString& s);

// The trim set used throughout the system.
inline constexpr const char* kWhiteSpace = " \t\n";
