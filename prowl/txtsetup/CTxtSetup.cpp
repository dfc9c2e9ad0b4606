// Placeholder bodies; replaced by the real model.
#include "CTxtSetup.h"

CTxtSetup::CTxtSetup(const CString& fileName, const CString& version, int verboseLevel)
    : FileName(fileName), Version(version), VerboseLevel(verboseLevel) {}
void CTxtSetup::Read(const CString&) {}
int CTxtSetup::ReadDisks(const CString&, COemDisks& l) { return static_cast<int>(l.GetCount()); }
int CTxtSetup::ReadScsi(const CString&, COemScsi& l) { return static_cast<int>(l.GetCount()); }
int CTxtSetup::ReadComputer(const CString&, COemComputer& l) { return static_cast<int>(l.GetCount()); }
int CTxtSetup::ReadFiles(const CString&, COemFiles& l) { return static_cast<int>(l.GetCount()); }
int CTxtSetup::ReadHardwareIds(const CString&, COemHardwareIds& l) { return static_cast<int>(l.GetCount()); }
int CTxtSetup::ReadConfig(const CString&, COemConfig& l) { return static_cast<int>(l.GetCount()); }
void CTxtSetup::RenumberDisks(COemDisks&, COemFiles&, int) {}
void CTxtSetup::RenameOemSetupInf(COemFiles&, COemDisks&) {}
void CTxtSetup::Message(const CString&, int) const {}
void CTxtSetup::Merge(const CString&) {}
void CTxtSetup::Dump() const {}
void CTxtSetup::RenameScsiCollisions(COemScsi&, COemScsi&, COemFiles&, COemConfig&, COemHardwareIds&) {}
void CTxtSetup::RenameComputerCollisions(COemComputer&, COemComputer&, COemFiles&, COemConfig&, COemHardwareIds&) {}
void CTxtSetup::AppendDisks(COemDisks&, const COemDisks&) {}
void CTxtSetup::AppendScsi(COemScsi&, const COemScsi&) {}
void CTxtSetup::AppendComputer(COemComputer&, const COemComputer&) {}
void CTxtSetup::AppendFiles(COemFiles&, const COemFiles&) {}
void CTxtSetup::AppendConfig(COemConfig&, const COemConfig&) {}
void CTxtSetup::AppendHardwareIds(COemHardwareIds&, const COemHardwareIds&) {}
bool CTxtSetup::Write() { return Write(FileName); }
bool CTxtSetup::Write(const CString&) { return false; }
int CTxtSetup::GetFileCount() const { return static_cast<int>(Files.GetCount()); }
bool CTxtSetup::GetFileName(int i, CString& n) const { return Files.GetFileName(i, n); }
bool CTxtSetup::GetSourceFileName(int i, CString& n) const { return Files.GetSourceFileName(i, n); }
void CTxtSetup::GetFileDirectory(int, CString& d) const { d.Empty(); }
bool CTxtSetup::RemoveDriver(int) { return false; }
void CTxtSetup::GetComponentKeys(CString& k) const { k.Empty(); }
void CTxtSetup::GetComponentKeys(const CString&, CString& k) const { k.Empty(); }
void CTxtSetup::GetDescriptions(CString& d) const { d.Empty(); }
void CTxtSetup::FindFile(const CString&, CString& k, CString& v) const { k.Empty(); v.Empty(); }
void CTxtSetup::AddHardwareId(const CString& k, const CString& l) { HardwareIds.Add(k, l); }
void CTxtSetup::GetHardwareIds(CString& l) const { l.Empty(); }
bool CTxtSetup::ParsePciId(const CString&, CString&, CString&, CString&, CString&) { return false; }
bool CTxtSetup::IsPciIdDefined(const CString&) const { return false; }
bool CTxtSetup::HasComputerKey(const CString&) const { return false; }
void CTxtSetup::WriteConfig(const CString&, CMyFileIO&, bool, bool& w) { w = false; }
void CTxtSetup::WriteHardwareIds(const CString&, CMyFileIO&) {}
