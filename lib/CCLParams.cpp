#include "CCLParams.h"

namespace {
const CString kQuote('"', 1);
}

bool CCLParams::AddParam(const CString& name, int kind, bool required) {
  CLParamDef def;
  def.name = name;
  def.kind = kind;
  def.required = required;
  params_.push_back(def);
  return true;
}

// A word is a switch when it matches a declaration not matched yet: kind 1
// by equality, kinds 2 and 3 by prefix. The positional one (kind 3 without
// a name) never counts, and neither does a declaration of another kind,
// which no word can match.
bool CCLParams::IsSwitch(const char* word) const {
  CString w(word);
  if (!caseSensitive_) w.MakeUpper();
  for (const CLParamDef& p : params_) {
    if (p.found) continue;
    if (p.kind == 3 && p.name.IsEmpty()) continue;
    CString name = p.name;
    if (!caseSensitive_) name.MakeUpper();
    if (p.kind == 1 && w == name) return true;
    if ((p.kind == 2 || p.kind == 3) && w.StartsWith(name)) return true;
  }
  return false;
}

int CCLParams::Parse(int argc, const char* const* argv, bool caseSensitive) {
  caseSensitive_ = caseSensitive;
  int i = 1;
  while (i < argc) {
    CString w(argv[i]);
    if (!caseSensitive_) w.MakeUpper();
    bool matched = false;
    for (CLParamDef& p : params_) {
      if (p.found) continue;
      CString name = p.name;
      if (!caseSensitive_) name.MakeUpper();
      if (p.kind == 1) {
        if (w != name) continue;
        p.found = true;
        ++i;
      } else if (p.kind == 2) {
        if (!w.StartsWith(name)) continue;
        p.found = true;
        p.value = CString(argv[i]).Mid(name.GetLength());
        for (++i; i < argc && !IsSwitch(argv[i]); ++i) {
          p.value += " ";
          p.value += argv[i];
        }
      } else if (p.kind == 3) {
        if (name.IsEmpty() ? IsSwitch(argv[i]) : !w.StartsWith(name)) continue;
        p.found = true;
        p.value = CString(argv[i]).Mid(name.GetLength());
        ++i;
        // The quotes are counted word by word, so a long continuation stays
        // linear.
        int quotes = p.value.Count(kQuote);
        if (i < argc && quotes == 1) {
          for (;;) {
            if (IsSwitch(argv[i])) break;
            p.value += " ";
            p.value += argv[i];
            quotes += CString(argv[i]).Count(kQuote);
            ++i;
            if (i == argc) break;
            if (quotes >= 2) break;
          }
        }
      } else {
        return 1;
      }
      matched = true;
      break;
    }
    if (!matched) return 1;
  }
  int result = 0;
  for (const CLParamDef& p : params_)
    if (p.required && !p.found) result = 1;
  return result;
}

bool CCLParams::GetValue(const CString& name, CString& value) const {
  value.Empty();
  for (const CLParamDef& p : params_) {
    if (p.name == name) {
      value = p.value;
      return p.found;
    }
  }
  return false;
}

bool CCLParams::IsFound(const CString& name) const {
  for (const CLParamDef& p : params_)
    if (p.name == name) return p.found;
  return false;
}

CString CCLParams::ShownName(const char* argv0, int capitals) {
  CString path(argv0);
  for (int i = 0; i < path.GetLength(); ++i)
    if (path[i] == '/') path.SetAt(i, '\\');
  CString name = path.GetBaseName();
  name.MakeLower();
  for (int i = 0; i < capitals; ++i) name.MakeUpper(i);  // past the end: none
  return name;
}
