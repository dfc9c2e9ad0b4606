// CombinedTxtSetup: the combined txtsetup file of a textmode set, kept in
// memory between the drivers of a build.
//
// The build reads the combined file afresh for every driver. Once this class
// has written the file itself, the model such a read gives is the written
// text read back, which CTxtSetup::ReadText makes without touching the disk
// (disk directories as the root, records regrouped by component, records of
// no component gone, disks renumbered, the OEMSETUP.INF rule applied). The
// file itself is only read while its content is not known: before the first
// write, and after a write failed and left the old file in place.
#pragma once

#include <memory>
#include <string>

#include "CString.h"
#include "CTxtSetup.h"

class CombinedTxtSetup {
 public:
  CombinedTxtSetup(const CString& path, const CString& version, int verbose)
      : path_(path), version_(version), verbose_(verbose) {}

  // Whether the combined file exists.
  bool Exists() const;

  // The model that reading the file now gives, with the messages of that
  // read.
  CTxtSetup& Fresh();

  // Writes the model (as changed since Fresh) as the combined file by safe
  // replacement. The model stays as it is for the queries that follow; the
  // next Fresh gives the file read back. False if the write failed.
  bool Commit();

 private:
  CString path_;
  CString version_;
  int verbose_;
  std::unique_ptr<CTxtSetup> model_;
  // The file exists and holds model_, or written_ when that is not empty.
  bool known_ = false;
  std::string written_;
};
