// The score of a text for the Windows version of the run: how strongly the
// names of releases and systems in it point at that version.
#pragma once

#include <cstdint>
#include <string_view>

#include "CString.h"

// The score of text for Windows version windowsVersion (0..3; another
// value counts only the words that name no release).
int GetOsScore(const CString& text, int32_t windowsVersion);
// GetOsScore of a text already upper-cased.
int OsScore(std::string_view upper, int32_t windowsVersion);
