#include "engine/array/qvf_size.hpp"

#include "engine/array/chip_data.hpp"
#include "engine/chip/cdf_layout.hpp"
#include "platform/byte_reader.hpp"
#include "platform/readable_file.hpp"

QvfSize JudgeQvfSize(std::uint64_t size, std::optional<int> dimension, int layoutDimension,
                     int layoutUnits) {
  if (dimension == layoutDimension && size == QvfFileSize(layoutDimension, layoutUnits))
    return QvfSize::kFits;
  if (size == 0) return QvfSize::kEmpty;
  if (size < static_cast<std::uint64_t>(kQvfHeaderSize) || !dimension) return QvfSize::kCut;
  // A header of a dimension no chip has is damaged rather than cut.
  if (*dimension <= 0 || *dimension > kMaxDimension) return QvfSize::kOtherLayout;
  const std::uint64_t planesEnd = QvfFileSize(*dimension, 0);
  if (size < planesEnd) return QvfSize::kCut;
  if ((size - planesEnd) % kQvfBytesPerUnit == 0) return QvfSize::kOtherLayout;
  // Longer than a file of this layout: bytes after whole tables, not a cut.
  if (*dimension == layoutDimension && size > QvfFileSize(layoutDimension, layoutUnits))
    return QvfSize::kOtherLayout;
  return QvfSize::kCut;
}

QvfSize JudgeQvfFile(const std::string& path) {
  platform::ReadableFile file;
  if (!file.Open(path)) return QvfSize::kFits;
  constexpr std::size_t kThroughDimension = kQvfDimensionOffset + 4;
  std::uint8_t start[kThroughDimension];
  int error = 0;
  std::optional<int> dimension;
  if (platform::ReadFully(file.Descriptor(), start, kThroughDimension, error) == kThroughDimension)
    dimension = static_cast<std::int32_t>(platform::LoadU32(start + kQvfDimensionOffset));
  return JudgeQvfSize(file.Size(), dimension, Layout.dimension, Layout.unitCount);
}
