// Placeholder bodies of the textmode build until it lands; delete this file
// when prowl/textmode implements these operations.
#include "CProwl.h"
#include "CTxtSetup.h"

int CProwl::BuildTextmodeDrivers() { return 0; }
bool CProwl::IsSystemSupported(const CString&, const CString&, const CString&) const { return true; }
void CProwl::CopyDriverFile(const CString&, const CString&, bool) {}
bool CProwl::PrepareDriverFiles(CTxtSetup&, const CString&, const CString&) { return false; }
void CProwl::AddAdaptecHardwareIds(CTxtSetup&) {}
bool CProwl::RemoveDirectoryTree(const CString&) { return false; }
