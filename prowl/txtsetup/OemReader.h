// OemReader: the section passes of the txtsetup.oem reader.
//
// A file is read once into its data lines (comment lines and empty lines
// dropped, the rest trimmed of " \t\n"); each pass then walks those lines
// exactly as a pass over the file itself would, so the model can make all
// six passes over one read.
#pragma once

#include <string>
#include <vector>

#include "COemDisks.h"
#include "COemFiles.h"
#include "OemKeyedLists.h"

namespace oem_reader {

// The data lines of fileName in order; none if it cannot be opened.
// readError (when given) is set when the file is there but cannot be opened
// or read to its end; the lines then hold none of it.
std::vector<CString> ReadDataLines(const CString& fileName,
                                   bool* readError = nullptr);
// The data lines of text, taken as reading a file that holds it in text
// mode would give them: a Ctrl-Z ends it, NUL bytes are dropped.
std::vector<CString> DataLines(std::string text);

// Each pass appends the records of its sections to the list.
void PassDisks(const std::vector<CString>& lines, COemDisks& disks);
// Reports an allocation failure of a record and goes on.
void PassScsi(const std::vector<CString>& lines, COemScsi& scsi);
void PassComputer(const std::vector<CString>& lines, COemComputer& computer);
void PassFiles(const std::vector<CString>& lines, COemFiles& files);
void PassHardwareIds(const std::vector<CString>& lines, COemHardwareIds& ids);
void PassConfig(const std::vector<CString>& lines, COemConfig& config);

// One read of fileName and all six passes, in the reader's order: disks,
// scsi, computer, files, config, hardware ids. False when the file is there
// but could not be read to its end (the lists then get nothing of it).
bool ReadAllSections(const CString& fileName, COemDisks& disks, COemScsi& scsi,
                     COemComputer& computer, COemFiles& files,
                     COemConfig& config, COemHardwareIds& ids);
// The six passes over lines already read.
void AllSections(const std::vector<CString>& lines, COemDisks& disks,
                 COemScsi& scsi, COemComputer& computer, COemFiles& files,
                 COemConfig& config, COemHardwareIds& ids);

}  // namespace oem_reader
