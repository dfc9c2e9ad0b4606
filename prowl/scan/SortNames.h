// Sorting of directory name lists for the walk and the combined file.
#pragma once

#include "CString.h"

// Sorts the comma list of names exactly as CString::SortFields(",") does.
// When no name is empty or padded with blanks and no two names are equal
// ignoring case, that insertion sort is a stable sort in byte order, which
// is done here in n log n time; any other list goes through SortFields.
void SortNames(CString& list);
