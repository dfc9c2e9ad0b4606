#include "DriverList.h"

#include <algorithm>

#include "AsciiText.h"
#include "DriverScan.h"

bool IsDriverName(const CString& piece) { return IsDriverName(piece.View()); }

bool IsDriverName(std::string_view piece) {
  if (piece.empty() || piece == "." || piece == "..") return false;
  for (const char c : piece)
    if (c == '\\' || c == '/' || c == ':') return false;
  return true;
}

// The field list of the names of the entries of one kind (directories or
// everything else), as CString::AppendField makes it.
void JoinNames(const std::vector<platform::Entry>& entries, bool directories,
               std::string& list) {
  list.clear();
  for (const platform::Entry& e : entries) {
    if ((e.type == platform::EntryType::kDirectory) != directories) continue;
    if (!list.empty()) list += ',';
    list += e.name;
  }
}

// The pieces of the field list of the entries of one kind (directories or
// everything else), in order: what joining their names by commas into list
// and cutting it again with CString::SplitFields gives, the blanks that
// begin and end the whole list dropped. The pieces are views into the
// names or into list (which is left empty when no name needs it).
void ListPieces(const std::vector<platform::Entry>& entries, bool directories,
                std::string& list, std::vector<std::string_view>& pieces) {
  list.clear();
  pieces.clear();
  // Names without a comma are their own pieces, unless a blank begins the
  // first or ends the last, where the list is trimmed (an empty name, which
  // no listing gives, would add no comma).
  bool plain = true;
  for (const platform::Entry& e : entries) {
    if ((e.type == platform::EntryType::kDirectory) != directories) continue;
    if (e.name.empty() || e.name.find(',') != std::string::npos) {
      plain = false;
      break;
    }
    pieces.push_back(e.name);
  }
  if (plain &&
      (pieces.empty() || (!DriverScan::IsBlank(pieces.front().front()) &&
                          !DriverScan::IsBlank(pieces.back().back()))))
    return;
  pieces.clear();
  JoinNames(entries, directories, list);
  const std::string_view text = ascii::TrimView(list, kWhiteSpace);
  if (text.empty()) return;
  for (size_t start = 0;;) {
    const size_t end = text.find(',', start);
    if (end == std::string_view::npos) {
      pieces.push_back(text.substr(start));
      return;
    }
    pieces.push_back(text.substr(start, end - start));
    start = end + 1;
  }
}

// Sorts pieces as CString::SortFields sorts a list of them, where that is
// the plain byte order: every piece neither empty nor begun or ended by a
// blank, no two equal ignoring case. False (pieces in some order) else.
bool SortPlainPieces(std::vector<std::string_view>& pieces) {
  for (std::string_view p : pieces)
    if (p.empty() || DriverScan::IsBlank(p.front()) ||
        DriverScan::IsBlank(p.back()))
      return false;
  // Pieces equal ignoring case are neighbours in the order of their
  // upper-case forms.
  auto noCaseLess = [](std::string_view a, std::string_view b) {
    return ascii::LessNoCase(a, b);
  };
  // A listing's pieces mostly come in that order, and often in byte order
  // too: a sort is made only where they do not.
  if (!std::is_sorted(pieces.begin(), pieces.end(), noCaseLess))
    std::sort(pieces.begin(), pieces.end(), noCaseLess);
  for (size_t i = 1; i < pieces.size(); ++i)
    if (!noCaseLess(pieces[i - 1], pieces[i])) return false;
  if (!std::is_sorted(pieces.begin(), pieces.end()))
    std::sort(pieces.begin(), pieces.end());
  return true;
}

DriverListing ListDrivers(const CString& root) {
  DriverListing listing;
  std::vector<platform::Entry> entries;
  if (!root.IsEmpty() && !platform::ListEntries(root.Str(), entries))
    entries.clear();
  std::string joined;
  std::vector<std::string_view> pieces;
  ListPieces(entries, true, joined, pieces);
  // Pieces in the plain byte order are the sorted list itself; any other
  // list is sorted as SortFields sorts it.
  CString sorted;
  bool all = true;
  if (!pieces.empty() && SortPlainPieces(pieces)) {
    std::string text;
    listing.names.reserve(pieces.size());
    for (std::string_view piece : pieces) {
      if (!text.empty()) text += ',';
      text += piece;
      if (IsDriverName(piece))
        listing.names.emplace_back(piece);
      else
        all = false;
    }
    sorted = CString(std::string_view(text));
  } else {
    JoinNames(entries, true, joined);
    sorted = CString(std::string_view(joined));
    sorted.SortFields(",");
    for (CString& piece : sorted.SplitFields(",")) {
      if (IsDriverName(piece))
        listing.names.push_back(std::move(piece));
      else
        all = false;
    }
  }
  if (all) {
    listing.list = std::move(sorted);
  } else {
    for (const CString& name : listing.names)
      listing.list.AppendField(name, ",");
  }
  return listing;
}
