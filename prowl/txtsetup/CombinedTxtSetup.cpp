#include "CombinedTxtSetup.h"

#include <utility>

#include "CMyFileIO.h"

bool CombinedTxtSetup::Exists() const {
  return known_ || CMyFileIO::FileExists(path_);
}

CTxtSetup& CombinedTxtSetup::Fresh() {
  if (!known_) {
    model_ = std::make_unique<CTxtSetup>(path_, version_, verbose_);
    // A file that could not be read whole is read again next time.
    known_ = !model_->ReadError && CMyFileIO::FileExists(path_);
    written_.clear();
    return *model_;
  }
  if (!written_.empty()) {
    model_->ReadText(written_);
    written_.clear();
  }
  model_->ReportRead();
  return *model_;
}

bool CombinedTxtSetup::Commit() {
  std::string text = model_->FormatText();
  if (!CTxtSetup::WriteText(path_, text)) {
    known_ = false;  // the old file is still there: read it next time
    return false;
  }
  known_ = true;
  written_ = std::move(text);
  return true;
}
