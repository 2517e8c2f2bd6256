// Every engine reader of a file that declares its own count (cell files in their three
// forms with their listed cells and sections, scanner images, probe sensitivity index
// files, probe group files) refuses the generator's file cut between or inside its items,
// in the words every reader uses for a cut file, and writes nothing.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/array/cel_file_data.hpp"
#include "engine/array/chip_data.hpp"
#include "engine/array/dat_reader.hpp"
#include "engine/chip/pgf_reader.hpp"
#include "engine/tests/cut_file_oracle.hpp"
#include "engine/tests/model_test_support.hpp"
#include "tools/synth/array_model.hpp"
#include "tools/synth/array_writers.hpp"

namespace {

bool IsSection(std::string_view line) {
  return !line.empty() && line.front() == '[';
}

bool IsBlankLine(std::string_view line) {
  return line.find_first_not_of(" \t\r") == std::string_view::npos;
}

// A case whose cuts are refused in words of its own, or CutFileText's when none.
using WordedCase = std::pair<CutFileCase, CutWords>;

}  // namespace

class CutFileReadersTest : public ModelTest {
 protected:
  CutFileReadersTest() : mSavedRunning(AnalysisRunning) { AnalysisRunning = 1; }
  ~CutFileReadersTest() override { AnalysisRunning = mSavedRunning; }

  synth::ArrayTruth MakeArray() {
    synth::ArrayOptions options;
    options.seed = 5;
    options.name = "scan01";
    options.maskedCells = 5;
    options.outlierCells = 4;
    std::string error;
    auto array = synth::MakeArray(mChip, options, &error);
    EXPECT_TRUE(array.has_value()) << error;
    return array.value_or(synth::ArrayTruth{});
  }

  std::string WriteCel(const synth::ArrayTruth& array, synth::CelForm form,
                       const std::string& name) {
    const std::string path = mFolder.File(name);
    EXPECT_TRUE(synth::WriteCel(array, form, path));
    return path;
  }

  static bool ReadText(const std::string& path) {
    auto data = std::make_unique<CHIP_DATA>();
    return data->ReadTextCel(path.c_str());
  }
  static bool ReadBinary(const std::string& path) {
    auto data = std::make_unique<CHIP_DATA>();
    return data->ReadBinaryCel(path.c_str());
  }

  // The sectioned text form: the intensity lines, and the cells each later section lists.
  std::vector<CutFileCase> TextCelCases(const synth::ArrayTruth& array) {
    const std::string path = WriteCel(array, synth::CelForm::kText, "text.CEL");
    const std::string text = FileTextOf(path);
    const std::size_t cellsStart = AfterLine(text, "CellHeader=", text.find("[INTENSITY]"));
    const auto cells = static_cast<std::uint64_t>(array.dimension) * array.dimension;
    std::vector<CutFileCase> cases = {
        {"text cells", path, "cells", cells,
         CutsBetweenItems(cellsStart, LineEnds(text, cellsStart, std::not_fn(IsBlankLine),
                                               [](std::string_view line) {
                                                 return IsBlankLine(line) || IsSection(line);
                                               })),
         ReadText}};
    for (const std::string section : {"[MASKS]", "[OUTLIERS]"}) {
      const std::size_t start = AfterLine(text, "CellHeader=", text.find(section));
      const std::vector<std::size_t> ends = LineEnds(
          text, start, [](std::string_view) { return true; }, IsBlankLine);
      cases.push_back({"text " + section, path, "cells in " + section, ends.size(),
                       CutsBetweenItems(start, ends), ReadText});
    }
    return cases;
  }

  // The sectioned text form cut before a section or line it needs, each cut naming the part
  // it ends before (keyed by the cut's length): the cells' CellHeader line and the count of
  // each later section for the text reader; the [HEADER], [INTENSITY] and [MASKS] sections
  // for the parser a text file meets through the binary reader.
  std::vector<WordedCase> TextCelSectionCases(const synth::ArrayTruth& array) {
    const std::string path = WriteCel(array, synth::CelForm::kText, "sections.CEL");
    const std::string text = FileTextOf(path);
    std::map<std::size_t, std::string> textParts;
    for (const std::size_t at : {AfterLine(text, "[CEL]"), AfterLine(text, "[HEADER]"),
                                 AfterLine(text, "[INTENSITY]"), AfterLine(text, "NumberCells=")})
      textParts[at] = "CellHeader line";
    for (const std::string section : {"[MASKS]", "[OUTLIERS]", "[MODIFIED]"}) {
      const std::size_t title = AfterLine(text, section);
      textParts[title] = "NumberCells line of " + section;
      textParts[AfterLine(text, "NumberCells=", title) - 1] = "NumberCells line of " + section;
    }
    const std::map<std::size_t, std::string> parserParts = {
        {text.find("[HEADER]"), "[HEADER] section"},
        {text.find("[INTENSITY]"), "[INTENSITY] section"},
        {AfterLine(text, "[INTENSITY]"), "CellHeader line"},
        {text.find("[MASKS]"), "[MASKS] section"},
        {AfterLine(text, "[MASKS]"), "NumberCells line of [MASKS]"}};
    const auto sectionCase = [&path](const std::string& reader,
                                     const std::map<std::size_t, std::string>& parts,
                                     const std::function<bool(const std::string&)>& read) {
      WordedCase c{{reader, path, "", 0, {}, read}, [path, parts](const FileCut& cut) {
                     return platform::EndsBeforeText(path, parts.at(cut.length));
                   }};
      for (const auto& part : parts) c.first.cuts.push_back({part.first, 0});
      return c;
    };
    return {sectionCase("text sections", textParts, ReadText),
            sectionCase("text sections through the parser", parserParts, ReadBinary)};
  }

  // The older text form: one line per cell of COLS x ROWS after three header lines.
  CutFileCase OldTextCelCase(const synth::ArrayTruth& array) {
    const std::string path = WriteCel(array, synth::CelForm::kOldText, "old.CEL");
    const std::string text = FileTextOf(path);
    const std::size_t start = AfterLine(text, "X\tY");
    return {"older text cells",
            path,
            "cells",
            static_cast<std::uint64_t>(array.dimension) * array.dimension,
            CutsBetweenItems(start, LineEnds(
                                        text, start, [](std::string_view) { return true; },
                                        [](std::string_view) { return false; })),
            ReadText};
  }

  // The binary form: cell entries, then the masked and the outlier cells' entries.
  std::vector<CutFileCase> BinaryCelCases(const synth::ArrayTruth& array) {
    const std::string path = WriteCel(array, synth::CelForm::kBinary, "binary.CEL");
    const std::vector<std::uint8_t> bytes = FileBytesOf(path);
    CelHeader header;
    const std::optional<std::size_t> offset = CEL_FILE_DATA::ReadBinaryHeader(bytes, header);
    EXPECT_TRUE(offset.has_value());
    const std::size_t cellsStart = offset.value_or(0);
    const auto cells = static_cast<std::size_t>(header.cellCount);
    const std::size_t masksStart = cellsStart + cells * kBinaryCelEntryBytes;
    const auto masked = static_cast<std::size_t>(header.maskedCount);
    const std::size_t outliersStart = masksStart + masked * kBinaryMaskBytes;
    const auto outliers = static_cast<std::size_t>(header.outlierCount);
    EXPECT_EQ(outliersStart + outliers * kBinaryMaskBytes, bytes.size());
    return {{"binary cells", path, "cells", cells,
             CutsBetweenItems(cellsStart, RecordEnds(cellsStart, cells, kBinaryCelEntryBytes)),
             ReadBinary},
            {"binary masks", path, "masked cells", masked,
             CutsBetweenItems(masksStart, RecordEnds(masksStart, masked, kBinaryMaskBytes)),
             ReadBinary},
            {"binary outliers", path, "outlier cells", outliers,
             CutsBetweenItems(outliersStart, RecordEnds(outliersStart, outliers, kBinaryMaskBytes)),
             ReadBinary}};
  }

  // The scanner image: a square of 16-bit pixels after the header, row after row.
  CutFileCase DatCase(const synth::ArrayTruth& array) {
    synth::DatOptions options;
    options.pixelsPerCell = 3;
    std::string error;
    const auto image = synth::MakeDatImage(array, options, &error);
    EXPECT_TRUE(image.has_value()) << error;
    const std::string path = mFolder.File(synth::DatFileName(array));
    EXPECT_TRUE(image && synth::WriteDat(array, *image, path));
    const auto width = static_cast<std::size_t>(image ? image->width : 0);
    return {"scanner image",
            path,
            "image rows",
            width,
            CutsBetweenItems(kDatHeaderSize, RecordEnds(kDatHeaderSize, width, 2 * width)),
            [](const std::string& file) {
              auto reader = std::make_unique<DAT>();
              return reader->ExtractDat(file.c_str());
            }};
  }

  // The probe group file: its probe-set lines, each with its atom and probe lines, cut
  // between them or inside a line (a line without its line end leaves its probe set not
  // whole); and inside the header's count line.
  std::vector<WordedCase> PgfCases() {
    const synth::ChipTruth chip = MakeChip(synth::ChipKind::kPmOnly, 48, 12);
    const std::string path = Write(chip, synth::ChipForm::kPgf);
    const std::string text = FileTextOf(path);
    std::vector<std::size_t> starts;  // of the probe-set lines
    for (std::size_t at = 0; at < text.size(); at = text.find('\n', at) + 1)
      if (std::string_view("#\t\n").find(text[at]) == std::string_view::npos) starts.push_back(at);
    std::vector<std::size_t> ends(starts.begin() + 1, starts.end());
    ends.push_back(text.size());
    std::vector<FileCut> cuts = CutsBetweenItems(starts.front(), ends);
    for (const FileCut& inside : CutsInsideItems(ends)) cuts.push_back(inside);
    const auto read = [](const std::string& file) {
      PmOnly = 1;
      Layout.cachePath = file + ".bin";
      return ReadPgfFile(file);
    };
    const std::size_t countEnd = AfterLine(text, "#%probeset_count=") - 1;
    const std::size_t digits = countEnd - text.rfind('=', countEnd) - 1;
    return {{{"probe group file", path, "probe sets", starts.size(), cuts, read}, nullptr},
            {{"probe group header", path, "", 0,
              std::vector<FileCut>{{countEnd - digits, 0}, {countEnd - 1, 0}, {countEnd, 0}}, read},
             [path](const FileCut&) { return platform::HeaderLacksText(path, "probeset_count"); }}};
  }

  // The probe sensitivity index file: inside its header, counted in the header's bytes,
  // and among its tables after it, cut at each table's end and inside the last, counted in
  // the file's bytes.
  std::vector<CutFileCase> PsiCases() {
    EXPECT_TRUE(Psi.AllocPsiPlanes());
    const std::string path = mFolder.File("group.psi");
    EXPECT_TRUE(Psi.WritePsiFile(path));
    Psi.FreePsiPlanes();
    const std::size_t size = FileBytesOf(path).size();
    const std::size_t cells = static_cast<std::size_t>(Layout.dimension) * Layout.dimension;
    std::vector<FileCut> cuts;
    for (const std::size_t at : {std::size_t{0}, 4 * cells, 8 * cells, 9 * cells,
                                 9 * cells + 4 * static_cast<std::size_t>(Layout.unitCount / 2)})
      cuts.push_back({kPsiHeaderSize + at, kPsiHeaderSize + at});
    const auto read = [](const std::string& file) { return Psi.ReadPsiFile(file); };
    std::vector<FileCut> headerCuts;
    for (const int at : {0, 1, kPsiWidthOffset, kPsiMethodOffset + 4, kPsiHeaderSize - 1})
      headerCuts.push_back({static_cast<std::size_t>(at), static_cast<std::uint64_t>(at)});
    return {
        {"probe sensitivity index header", path, "header bytes", kPsiHeaderSize, headerCuts, read},
        {"probe sensitivity index", path, "bytes", size, cuts, read}};
  }

 private:
  std::uint8_t mSavedRunning;
};

TEST_F(CutFileReadersTest, EveryReaderRefusesItsFileCutBetweenItems) {
  MakeGroup(2, 6, 5, synth::ModelDataOptions{});
  const synth::ArrayTruth array = MakeArray();
  std::vector<CutFileCase> cases = TextCelCases(array);
  cases.push_back(OldTextCelCase(array));
  for (CutFileCase& binary : BinaryCelCases(array)) cases.push_back(std::move(binary));
  cases.push_back(DatCase(array));
  for (CutFileCase& psi : PsiCases()) cases.push_back(std::move(psi));
  for (const CutFileCase& c : cases) ExpectCutsRefused(c, mFolder.Path());
  for (const auto& [c, words] : TextCelSectionCases(array))
    ExpectCutsRefused(c, mFolder.Path(), words);
  // Last, as it replaces the group's layout.
  for (const auto& [c, words] : PgfCases()) ExpectCutsRefused(c, mFolder.Path(), words);
}
