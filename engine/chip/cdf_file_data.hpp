// The chip description file parser: reads a CDF file, binary (magic 67, version 1) or
// sectioned text ("[CDF]", versions TW1.0 to TW3.0), into a tree of units, blocks and
// cells.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/base/two_form_file.hpp"

inline constexpr std::int32_t kBinaryCdfMagic = 67;
inline constexpr std::int32_t kBinaryCdfVersion = 1;
inline constexpr std::size_t kBinaryCdfNameSize = 64;  // fixed texts: unit and block names
// The header up to its reference text: magic, version, columns, rows, the probe set and
// control counts and the reference's length.
inline constexpr std::size_t kBinaryCdfFixedHeaderBytes = 24;

struct CdfCell {
  std::int32_t atom = 0;
  std::int32_t indexPosition = 0;
  std::uint16_t x = 0;
  std::uint16_t y = 0;
  char probeBase = ' ';
  char targetBase = ' ';
};

struct CdfBlock {
  std::int32_t numAtoms = 0;
  std::int32_t numCells = 0;
  std::int32_t firstAtom = 0;
  std::int32_t lastAtom = 0;
  int unitIndex = 0;
  std::string name;
  std::uint8_t cellsPerAtom = 0;
  std::uint8_t direction = 0;
  std::vector<CdfCell> cells;
};

struct CdfUnit {
  std::int32_t numAtoms = 0;
  std::int32_t numBlocks = 0;
  std::int32_t numCells = 0;
  int index = 0;
  std::int32_t unitNumber = 0;
  std::int16_t unitType = 0;
  std::uint8_t direction = 0;
  std::uint8_t cellsPerAtom = 0;
  std::vector<CdfBlock> blocks;
};

struct CdfHeader {
  std::int32_t magic = 0;
  std::int32_t version = 0;
  std::int32_t unitCount = 0;
  std::string reference;
  std::uint16_t cols = 0;
  std::uint16_t rows = 0;
};

class CDF_FILE_DATA final : public TwoFormFile {
 public:
  CDF_FILE_DATA() : TwoFormFile(kBinaryCdfMagic) {}
  // Read gives "Unable to open the file.", "The file does not appear to be the correct
  // format." or "Unknown file format." as its reasons; a file that ends before the probe
  // sets it declares also gives cutText.
  void Clear() override;

  CdfHeader header;
  std::vector<std::string> unitNames;
  std::vector<CdfUnit> units;

 private:
  bool ReadBinary(bool headerOnly) override;
  bool ReadText(bool headerOnly) override;
};

// Runs CDF_FILE_DATA::Read on the bytes (through a scratch file).
bool FuzzCdfFileData(const std::uint8_t* data, std::size_t size);
