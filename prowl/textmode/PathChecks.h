// Checks that keep the textmode build inside its directories: it reads only
// below a driver's directory and writes only into the textmode directory;
// and the one join of a directory and a name the build uses.
#pragma once

#include "CString.h"

// True if name names a file directly in a directory: it holds no "\\", "/"
// or drive mark ":", and is neither "." nor "..".
bool IsPlainFileName(const CString& name);

// True if one component of a relative path is "..". "\\", "/" and the drive
// mark ":" all end a component, so that neither "..\\x" nor the
// drive-relative "C:..\\x" gets past.
bool HasParentComponent(const CString& path);

// directory with name appended as CString::AppendPath appends it.
CString Joined(const CString& directory, const CString& name);
