// CCLParams: declared command-line parameters of three kinds.
//
// Kind 1 is a flag matched by equality; kind 2 a switch whose value is the
// rest of the word plus every following word that is not a switch; kind 3 a
// switch whose value is the rest of the word, continued while it holds
// exactly one double quote. A kind 3 declaration with an empty name is the
// positional parameter. Declarations are tried in declaration order and a
// declaration matches once; a repeated switch later is a plain word.
#pragma once

#include <vector>

#include "CString.h"

class CCLParams {
 public:
  // The three kinds of declaration.
  enum Kind {
    kFlag = 1,         // the whole word, matched by equality
    kWordsValue = 2,   // the rest of the word and the following plain words
    kQuotedValue = 3,  // the rest of the word, continued inside a quote
  };

  struct CLParamDef {
    CString name;   // as declared; empty for the positional parameter
    CString value;  // as typed, quotes kept
    bool found = false;
    bool required = false;
    int kind = 0;
  };

  CCLParams() = default;

  // Appends a declaration; true.
  bool AddParam(const CString& name, int kind, bool required);
  // Matches argv[1..argc-1]; 0 on success, 1 on failure (a word that matches
  // nothing, an unknown kind, or a missing required parameter).
  int Parse(int argc, const char* const* argv, bool caseSensitive);
  // Value and found flag of the first declaration named exactly name.
  bool GetValue(const CString& name, CString& value) const;
  bool IsFound(const CString& name) const;

  // The name of a program started as argv0 (null: none), as its messages
  // show it: the base name (a "/" counts as a path separator too, so that
  // a POSIX start path works), lower case, its first capitals letters
  // upper case.
  static CString ShownName(const char* argv0, int capitals);

 private:
  bool IsSwitch(const char* word) const;

  std::vector<CLParamDef> params_;
  bool caseSensitive_ = false;
};
