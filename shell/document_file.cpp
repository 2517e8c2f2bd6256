// The document file named on the command line.
#include "shell/document_file.hpp"

#include <cstring>
#include <vector>

#include "engine/base/file_kind.hpp"
#include "engine/services/log_channel.hpp"
#include "platform/readable_file.hpp"
#include "shell/command_line.hpp"

DocumentFileReading ReadDocumentFile(const std::string& path) {
  DocumentFileReading reading;
  platform::ReadFailure failure;
  // One byte past the limit tells a file over it from one that fills it.
  const std::optional<std::vector<std::uint8_t>> bytes =
      ReadFileStart(path, static_cast<std::size_t>(kMaxDocumentFileBytes) + 1, &failure);
  if (!bytes) {
    reading.problem = CannotOpenFileMessage(path, failure);
    return reading;
  }
  const std::string refused = "Cannot open the file " + path;
  if (bytes->size() > kMaxDocumentFileBytes) {
    reading.problem =
        refused + MessageBuffer(" (larger than %llu MB, the most the log pane opens)",
                                static_cast<unsigned long long>(kMaxDocumentFileBytes >> 20));
    return reading;
  }
  const void* nul = std::memchr(bytes->data(), 0, bytes->size());
  if (nul != nullptr) {
    reading.problem =
        refused + MessageBuffer(" (not a text file: a NUL byte at offset %zu)",
                                static_cast<std::size_t>(static_cast<const std::uint8_t*>(nul) -
                                                         bytes->data()));
    return reading;
  }
  reading.text.emplace(reinterpret_cast<const char*>(bytes->data()), bytes->size());
  return reading;
}
