// The fields of one line of the array maker's annotation CSV file and the 13 columns the
// import knows: a line is cut into fields at the commas outside double quotes, a field in
// quotes keeping its commas and reading a doubled quote as one quote character, a field
// without quotes (as spreadsheet programs leave numbers and empty cells) read as it
// stands; the header's fields are mapped to the known columns once, and each data line's
// values are taken through that map into buffers that stay in use from line to line.
#pragma once

#include <array>
#include <cstddef>
#include <span>
#include <string>
#include <string_view>

// The known columns, in the order the import uses them.
inline constexpr int kAnnotationColumns = 13;
enum AnnotationColumn {
  kColumnProbeSet = 0,
  kColumnIdentifier = 1,
  kColumnDescription = 2,
  kColumnName = 3,
  kColumnChromosome = 4,
  kColumnUniGene = 5,
  kColumnLocusLink = 6,
  kColumnProcess = 7,
  kColumnComponent = 8,
  kColumnFunction = 9,
  kColumnPathway = 10,
  kColumnDomain = 11,
  kColumnAlignment = 12,
};
// The older and the newer header name of each known column.
extern const std::array<std::array<std::string_view, 2>, kAnnotationColumns> kAnnotationColumnNames;

// Items a header may hold, its quoted fields and the separators between them together; a
// line of more items holds more than kMaxCsvFields fields, the bound of every line.
inline constexpr int kMaxCsvItems = 100;
inline constexpr int kMaxCsvFields = kMaxCsvItems / 2;
// Lines of the annotation and ortholog files are read whole up to this length.
inline constexpr std::size_t kAnnotationLineLength = 500000;
// What the file writes for no value; read as an empty value, as an empty field is.
inline constexpr std::string_view kNoValue = "---";
// Separates the values of a multi-valued field.
inline constexpr std::string_view kMultiValueSeparator = " /// ";

// The known column a header item names (either name, any case), or -1.
int FindAnnotationColumn(std::string_view item);

// The next value of a multi-valued text: the text before the first " /// ", the rest after
// it staying pending; without a separator the whole text, and nothing stays pending.
std::string_view NextMultiValue(std::string_view& pending);

class CsvFields {
 public:
  enum class Cut { kDone, kTooMany, kUnbalanced, kStrayQuote };
  // Cuts the line into its fields, views valid while the line is and until the next Split.
  // A field that begins with a double quote (blanks before it and between its closing
  // quote and the next comma are passed over) runs to its closing quote, two double quotes
  // in a row inside it being one quote character of its text, as spreadsheet programs
  // write a quote; any other field runs to the next comma, and may be empty. A line that
  // ends inside a quoted field, has a quote inside a field without quotes or text after a
  // quoted field, or has text in a field beyond the first kMaxCsvFields, is not cut.
  Cut Split(std::string_view line);
  std::span<const std::string_view> Fields() const {
    return {mFields.data(), static_cast<std::size_t>(mCount)};
  }

 private:
  bool Push(std::string_view field);

  std::array<std::string_view, kMaxCsvFields> mFields{};
  int mCount = 0;
  // The texts of the fields that hold doubled quotes, each pair made one quote; reserved
  // to the line's length before the first is written, so the views into it stay valid.
  std::string mUnquoted;
};

// For each header field the known column it names, or -1.
struct CsvColumnMap {
  std::array<int, kMaxCsvFields> column{};
  int fields = 0;
  // Distinct known columns among the fields.
  int Known() const;
  void Map(std::span<const std::string_view> header);
};

// The current line's value of each known column, with every "---" in it removed.
class AnnotationValues {
 public:
  // Takes the fields within the header's field count that the map names. Known columns
  // the line does not reach (a spreadsheet program may leave a row's empty cells at its
  // end unwritten) stay empty.
  void Take(std::span<const std::string_view> fields, const CsvColumnMap& map);
  void Clear();
  std::string_view Value(int column) const { return mValues[static_cast<std::size_t>(column)]; }

 private:
  std::array<std::string, kAnnotationColumns> mValues;
};

// Replaces every occurrence of `from` in text by `to`, in place, scanning left to right
// (a replacement is not searched again). Allocates only when text must grow.
void ReplaceAll(std::string& text, std::string_view from, std::string_view to);
