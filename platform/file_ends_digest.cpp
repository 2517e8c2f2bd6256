#include "platform/file_ends_digest.hpp"

#include <algorithm>
#include <vector>

#include "platform/chunk_reader.hpp"

namespace platform {

namespace {

constexpr std::uint32_t kFnvPrime = 16777619u;

}  // namespace

std::uint32_t AddDigestByte(std::uint32_t digest, std::uint8_t byte) {
  return (digest ^ byte) * kFnvPrime;
}

bool AddFileEndsDigest(const std::string& path, std::uint32_t& digest) {
  ChunkReader file;
  if (!file.Open(path) || !file.RegularFileSize()) return false;
  const std::uint64_t size = *file.RegularFileSize();
  std::uint32_t folded = digest;
  for (int shift = 0; shift < 64; shift += 8)
    folded = AddDigestByte(folded, static_cast<std::uint8_t>(size >> shift));
  const auto piece = static_cast<std::size_t>(std::min<std::uint64_t>(size, kEndsDigestBytes));
  std::vector<std::uint8_t> bytes(piece);
  for (const std::uint64_t offset : {std::uint64_t{0}, size - piece}) {
    if (file.ReadAt(offset, bytes.data(), piece) != piece) return false;
    for (const std::uint8_t byte : bytes) folded = AddDigestByte(folded, byte);
  }
  digest = folded;
  return true;
}

std::optional<std::uint32_t> FileEndsDigest(const std::string& path) {
  std::uint32_t digest = kEndsDigestStart;
  if (!AddFileEndsDigest(path, digest)) return std::nullopt;
  return digest;
}

}  // namespace platform
