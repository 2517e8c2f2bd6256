// What a QVF file's size says of it beside the chip layout it is read for. The file
// carries no count of its probe sets, so a size of whole tables for the dimension its
// header gives is taken as written for another layout (as is one longer than a file of
// this layout), and any other size as a file cut short (a copy onto a full disk, a crash).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

enum class QvfSize {
  kFits,         // the size of a file of this layout
  kEmpty,        // no bytes at all
  kCut,          // ends inside its header or inside one of its tables
  kOtherLayout,  // whole tables, of another dimension or another number of probe sets
};

// size: the file's size; dimension: the one its header gives, none when the file ends
// before it.
QvfSize JudgeQvfSize(std::uint64_t size, std::optional<int> dimension, int layoutDimension,
                     int layoutUnits);

// The judgement of the QVF file at path for the loaded layout, from its size and its
// header's dimension; kFits also when nothing regular is there to judge.
QvfSize JudgeQvfFile(const std::string& path);
