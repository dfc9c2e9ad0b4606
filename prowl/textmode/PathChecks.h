// Checks that keep the textmode build inside its directories: it reads only
// below a driver's directory and writes only into the textmode directory.
#pragma once

#include "CString.h"

// True if name names a file directly in a directory: it holds no "\\", "/"
// or drive mark ":", and is neither "." nor "..".
bool IsPlainFileName(const CString& name);

// True if one component of a relative path is "..". "\\", "/" and the drive
// mark ":" all end a component, so that neither "..\\x" nor the
// drive-relative "C:..\\x" gets past.
bool HasParentComponent(const CString& path);
