// A listing as one line of text for the platform tests: each name followed
// by "/" for a directory, "!" for a special file, "@" for a link, and a
// blank.
#pragma once

#include <string>
#include <vector>

#include "Platform.h"

inline std::string EntryText(const std::vector<platform::Entry>& entries) {
  std::string out;
  for (const platform::Entry& e : entries) {
    out += e.name;
    if (e.type == platform::EntryType::kDirectory) out += "/";
    if (e.type == platform::EntryType::kSpecial) out += "!";
    if (e.link) out += "@";
    out += " ";
  }
  return out;
}
