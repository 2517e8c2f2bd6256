// The frame of a reader of a file that comes in a binary form, known by the int32 magic
// number it opens with, and a text form: where the file lies, which form it is in, the
// read that takes the form's own reader, and the refusal that leaves only its reason. The
// chip description and the cell intensity file are read through it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/base/fuzz_support.hpp"

class TwoFormFile {
 public:
  // Splits a path at its last separator into directory and fileName.
  void SetFileName(std::string_view path);
  // The file opens and its first int32 is the binary magic number.
  bool IsBinary() const;
  // Reads the file (only its header with headerOnly) through the reader of its form;
  // false leaves what was read cleared and the reason in errorText. Running out of
  // memory is taken as a file of the wrong format: only a damaged file asks for more.
  [[nodiscard]] bool Read(bool headerOnly);
  // Drops what was read.
  virtual void Clear() = 0;

  std::string errorText;
  // Beside errorText, when the file ends before the count it declares: the words every
  // reader uses for a cut file (empty otherwise).
  std::string cutText;
  std::string fullPath;
  std::string directory;
  std::string fileName;

 protected:
  // The reasons both forms give.
  static constexpr const char* kCannotOpen = "Unable to open the file.";
  static constexpr const char* kWrongFormat = "The file does not appear to be the correct format.";

  explicit TwoFormFile(std::int32_t binaryMagic) : mBinaryMagic(binaryMagic) {}
  TwoFormFile(const TwoFormFile&) = default;
  TwoFormFile& operator=(const TwoFormFile&) = default;
  ~TwoFormFile() = default;

  // Clears what was read and keeps the reason; false.
  bool Fail(const char* reason);
  // Refuses a file that ends before the count it declares: the wrong-format reason, and
  // the cut file's words (made before the read is cleared) in cutText; false.
  bool FailCut(std::string cut);

 private:
  virtual bool ReadBinary(bool headerOnly) = 0;
  virtual bool ReadText(bool headerOnly) = 0;

  std::int32_t mBinaryMagic;
};

// Runs File::Read on the bytes through a scratch file named scratchName: the fuzz entry
// of a two-form reader.
template <class File>
bool FuzzTwoFormFile(const std::uint8_t* data, std::size_t size, std::string_view scratchName) {
  return WithScratchFile(data, size, scratchName, [](const std::string& path) {
    File file;
    file.SetFileName(path);
    return file.Read(false);
  });
}
