#include "engine/base/two_form_file.hpp"

#include <new>
#include <utility>

#include "engine/base/data_file_path.hpp"
#include "engine/base/file_kind.hpp"

void TwoFormFile::SetFileName(std::string_view path) {
  SplitDataFilePath(path, directory, fileName, fullPath);
}

bool TwoFormFile::IsBinary() const {
  return FileStartsWithMagic(fullPath, mBinaryMagic);
}

bool TwoFormFile::Fail(const char* reason) {
  Clear();
  errorText = reason;
  return false;
}

bool TwoFormFile::FailCut(std::string cut) {
  Fail(kWrongFormat);
  cutText = std::move(cut);
  return false;
}

bool TwoFormFile::Read(bool headerOnly) {
  Clear();
  errorText.clear();
  cutText.clear();
  try {
    return IsBinary() ? ReadBinary(headerOnly) : ReadText(headerOnly);
  } catch (const std::bad_alloc&) {
    return Fail(kWrongFormat);
  }
}
