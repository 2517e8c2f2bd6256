// The layout cache's check sums: over the 4-byte little-endian words of a stretch of the
// file, their plain sum and their sum weighted by each word's place in the file (its
// offset / 4 + 1), both modulo 2^64. Any one changed word changes the plain sum and two
// words swapped change the weighted one. Being sums, the pieces of a stretch that several
// threads read add up to the sums of the whole in any order, so the cell table is checked
// while it is read, at no cost in reading.
#pragma once

#include <bit>
#include <cassert>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <span>

#include "platform/byte_reader.hpp"

struct CacheCheckSums {
  std::uint64_t plain = 0;
  std::uint64_t weighted = 0;

  // Adds the words of bytes, which lie at offset in the file; both are whole words.
  void Add(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    assert(offset % 4 == 0 && bytes.size() % 4 == 0 && "check sums cover whole words");
    assert(bytes.size() / 4 <= UINT32_MAX && "a stretch is added a piece at a time");
    // Weighted from the stretch's first word as 32 by 32 bit products, in blocks of a
    // fixed number of words, which the compiler turns into vector instructions; the
    // stretch's own place is added once at the end.
    constexpr std::uint32_t kBlock = 64;
    std::uint64_t sum = 0;
    std::uint64_t local = 0;
    const auto words = static_cast<std::uint32_t>(bytes.size() / 4);
    std::uint32_t i = 0;
    for (; i + kBlock <= words; i += kBlock) {
      for (std::uint32_t j = 0; j < kBlock; ++j) {
        const std::uint64_t word = Word(bytes.data(), i + j);
        sum += word;
        local += std::uint64_t{i + j} * word;
      }
    }
    for (; i < words; ++i) {
      const std::uint64_t word = Word(bytes.data(), i);
      sum += word;
      local += std::uint64_t{i} * word;
    }
    plain += sum;
    weighted += (offset / 4 + 1) * sum + local;
  }

  CacheCheckSums& operator+=(const CacheCheckSums& other) {
    plain += other.plain;
    weighted += other.weighted;
    return *this;
  }
  bool operator==(const CacheCheckSums&) const = default;

 private:
  static std::uint32_t Word(const std::uint8_t* bytes, std::uint32_t index) {
    if constexpr (std::endian::native == std::endian::little) {
      std::uint32_t word = 0;
      std::memcpy(&word, bytes + std::size_t{4} * index, sizeof word);
      return word;
    }
    return platform::LoadU32(bytes + std::size_t{4} * index);
  }
};
