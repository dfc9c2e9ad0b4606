// The comment header that opens every driver information file and the
// combined information file.
#pragma once

#include <string>

#include "CString.h"

class CIniFile;

// The seven header lines for program version; the fifth names the program
// that generated the file.
void GetInfoFileHeader(const CString& version, CString (&lines)[7],
                       const CString& programName = "Prowl");

// Appends the header lines to text as a file holds them, each ended by CR
// LF: the header of a file laid out as its bytes.
void AppendInfoFileHeader(std::string& text, const CString& version);

// Adds the header to the top area of ini: the repeated ";//" lines are
// added with duplicates allowed, the others without.
void AddInfoFileHeader(CIniFile& ini, const CString& version,
                       const CString& programName = "Prowl");
