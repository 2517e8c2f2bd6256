// Every library file the installer reads, written whole by the library generator, cut at
// every byte of its last two lines and at a spread of places before them, each cut run
// through the steps that read it as the install driver runs them. A cut is refused, its
// failure naming the file, or it installs what the whole file installs: the rows of the
// laboratory and gene-information tables and the files copied into the library and
// fluidics folders. The only cuts allowed a result of their own are those the format
// cannot tell from a whole file (its catalogue row says which).
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "installer/framework/environment.hpp"
#include "installer/framework/ini_readers.hpp"
#include "installer/framework/install_log.hpp"
#include "installer/framework/message_table.hpp"
#include "installer/quellbrook/driver_steps.hpp"
#include "installer/steps/algorithm_step.hpp"
#include "installer/steps/analysis_parameter_step.hpp"
#include "installer/steps/assay_step.hpp"
#include "installer/steps/cif_validation.hpp"
#include "installer/steps/control_step.hpp"
#include "installer/steps/device_step.hpp"
#include "installer/steps/fluidics_step.hpp"
#include "installer/steps/gene_info_step.hpp"
#include "installer/steps/scan_parameter_step.hpp"
#include "installer/steps/sequence_step.hpp"
#include "installer/steps/template_step.hpp"
#include "installer/steps/tests/gene_info_road.hpp"
#include "platform/path.hpp"
#include "tools/libgen/assay_files.hpp"
#include "tools/libgen/controls_file.hpp"
#include "tools/libgen/gin_file.hpp"
#include "tools/libgen/library_folder.hpp"
#include "tools/libgen/standard_contents.hpp"
#include "tools/libgen/template_files.hpp"

namespace quellbrook {
namespace {

namespace fs = std::filesystem;
using testing::ReadWholeFile;
using testing::Road;

// Places cut before a file's last two lines, spread evenly from its first byte on: every
// run goes through the database tools, so every byte of every file would take minutes.
constexpr std::size_t kSpreadCuts = 8;

// The steps that read a kind of file, as the install driver runs them for type Chip_A (or
// for the whole library, for the files it has one of).
enum class StepRoad {
  kAlgorithms,
  kControls,
  kAssays,
  kTemplate,
  kDevices,
  kTypes,      // the type paths, then the steps that read the types' sections
  kAnalysis,   // the CIF check, then the analysis library files and parameters
  kScan,       // the CIF check, then the scan files and parameters
  kTypeFiles,  // the CIF check, then scan and analysis parameters
  kFluidics,
  kGeneInfo,
  kSequences,
};

// One kind of library file. INI files are typed by hand: a last line may lack its line end,
// and a value cut short is a value as typed. A key the rules give a default for, or a list
// that ends at its first missing key, may be lost at the end of the file without a count to
// tell, and so may the sections a file may lack. Files written by tools end each line; past
// the lines they count, they may end at any line end with fewer records.
struct LibraryFileKind {
  const char* name;
  std::function<std::string(const libgen::LibraryFolder&)> path;
  StepRoad road;
  bool handTyped = true;
  const char* openKeys = "";  // a pattern of the keys that may be lost
  std::vector<std::string> optionalSections = {};
  int countedLines = 0;  // tool-written files: the lines before the uncounted records
  // A line before which the file is whole too, and must install: a file may end there.
  const char* wholeBefore = nullptr;
  // The whole file, when the standard library's would give long last lines to cut.
  std::function<std::string()> seed = nullptr;
};

// The standard GIN file of Chip_A with two short rows last, so that every byte of its last
// two lines is cut in moments.
std::string ShortRowsGin() {
  libgen::GinFile gin = libgen::StandardGin(libgen::kStandardGinRows, 40, 1);
  for (auto row = gin.rows.end() - 2; row != gin.rows.end(); ++row) {
    row->description = "d";
    row->sequenceType = "s";
    row->classifications = {};
    row->classifications[0] = "c";
  }
  return libgen::GinText(gin);
}

// A row per kind of file that a step reads; a new kind joins the loop here.
std::vector<LibraryFileKind> Catalogue() {
  const char* definitionKeys = R"(\w+Param\d+(Type|DefValue)|\w+\d+Alg|Protocol\d+Attr\d+)";
  const auto inSource = [](std::string_view name) {
    return [name](const libgen::LibraryFolder& library) { return library.File(name); };
  };
  const auto ofType = [](const char* name) {
    return [name](const libgen::LibraryFolder& library) {
      return platform::JoinPath(library.TypeFolder("Chip_A"), name);
    };
  };
  const auto inLibFiles = [](const char* name) {
    return [name](const libgen::LibraryFolder& library) {
      return platform::JoinPath(library.LibFiles("Chip_A"), name);
    };
  };
  return {
      {.name = "Algorithm.ini",
       .path = inSource(libgen::kAlgorithmIniName),
       .road = StepRoad::kAlgorithms,
       .openKeys = R"(Alg\d+UsersetFlag)"},
      // A control set whose assay has no section contributes no records of its own.
      {.name = "Controls.INI",
       .path = inSource(libgen::kControlsIniName),
       .road = StepRoad::kControls,
       .openKeys = R"(Control\d+Name\d+)",
       .optionalSections = {"Expr3", "Geno2"},
       .wholeBefore = "[Geno2]"},
      {.name = "Assay_protocol.txt",
       .path = inSource(libgen::kAssayProtocolName),
       .road = StepRoad::kAssays,
       .handTyped = false},
      {.name = "Template.txt",
       .path = inSource(libgen::kTemplateFileName),
       .road = StepRoad::kTemplate,
       .handTyped = false},
      {.name = "Devices.ini",
       .path = inSource(libgen::kDevicesIniName),
       .road = StepRoad::kDevices,
       .openKeys = R"(Device\d+|ArraySet\d+|DeviceDesc|DevicePrefix)",
       .optionalSections = {"Scan3000", "Wash450"}},
      {.name = "TWLib.ini",
       .path = inSource(libgen::kTypeIniName),
       .road = StepRoad::kTypes,
       .openKeys = "Sequences"},
      {.name = "Analysis.ini",
       .path = ofType("Analysis.ini"),
       .road = StepRoad::kAnalysis,
       .openKeys = definitionKeys,
       .optionalSections = {"Protocols"}},
      {.name = "scanner INI",
       .path = ofType("Scan3000.INI"),
       .road = StepRoad::kScan,
       .openKeys = definitionKeys,
       .optionalSections = {"Protocols"}},
      {.name = "CIF", .path = inLibFiles("Chip_A.CIF"), .road = StepRoad::kTypeFiles},
      {.name = "station INI",
       .path = ofType("Wash450.INI"),
       .road = StepRoad::kFluidics,
       .openKeys = R"(Protocol\d+Attr\d+)",
       .optionalSections = {"Protocols"}},
      {.name = "MAC",
       .path = inLibFiles("Hyb_Chip_A.MAC"),
       .road = StepRoad::kFluidics,
       .handTyped = false},
      // Three header lines and the two URL lines they count.
      {.name = "GIN",
       .path = inLibFiles("Chip_A.GIN"),
       .road = StepRoad::kGeneInfo,
       .handTyped = false,
       .countedLines = 5,
       .seed = ShortRowsGin},
      {.name = "SIF",
       .path = inLibFiles("Chip_A.SIF"),
       .road = StepRoad::kSequences,
       .handTyped = false},
  };
}

std::vector<std::string_view> LinesFrom(std::string_view text, std::size_t from) {
  std::vector<std::string_view> lines;
  while (from < text.size()) {
    const std::size_t end = std::min(text.find('\n', from), text.size());
    std::string_view line = text.substr(from, end - from);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.push_back(line);
    from = end + 1;
  }
  return lines;
}

// Where the line that holds byte `length` of the text starts and ends (after its line end).
std::pair<std::size_t, std::size_t> LineAround(std::string_view text, std::size_t length) {
  const std::size_t before = length == 0 ? std::string_view::npos : text.rfind('\n', length - 1);
  return {before == std::string_view::npos ? 0 : before + 1,
          std::min(text.find('\n', length), text.size() - 1) + 1};
}

// Whether an INI file cut after `length` bytes ends after a key of its last line: its value
// is then a value as typed (a key without '=' holds an empty one); a line cut inside its
// key lost it.
bool EndsInTypedValue(std::string_view whole, std::size_t length) {
  const auto [start, end] = LineAround(whole, length);
  const std::string_view partial = whole.substr(start, length - start);
  const std::string_view line = whole.substr(start, end - start);
  return start != length &&
         (partial.find('=') != std::string_view::npos || partial == line.substr(0, line.find('=')));
}

// Whether the kind's format cannot tell the whole file cut after `length` bytes from a whole
// file of its own.
bool FormatCannotTell(const LibraryFileKind& kind, std::string_view whole, std::size_t length) {
  const auto [start, end] = LineAround(whole, length);
  if (!kind.handTyped) {
    return start == length && std::count(whole.begin(), whole.begin() + static_cast<long>(length),
                                         '\n') >= kind.countedLines;
  }
  const std::size_t lostFrom = EndsInTypedValue(whole, length) ? end : start;
  const std::regex open(std::string("(") + kind.openKeys + ")=.*");
  bool inLostSection = false;
  for (const std::string_view lost : LinesFrom(whole, lostFrom)) {
    if (!lost.empty() && lost.front() == '[') {
      const std::string section(lost.substr(1, lost.find(']') - 1));
      const auto& optional = kind.optionalSections;
      inLostSection = std::find(optional.begin(), optional.end(), section) != optional.end();
      if (!inLostSection) return false;
      continue;
    }
    if (inLostSection || lost.empty() || lost.front() == ';') continue;
    if (*kind.openKeys == '\0' || !std::regex_match(lost.begin(), lost.end(), open)) return false;
  }
  return true;
}

// Every byte of the last two lines, and kSpreadCuts places before them.
std::vector<std::size_t> CutLengths(std::string_view text) {
  std::size_t lastTwo = text.size() - 1;
  for (int ends = 0; ends < 2 && lastTwo > 0;)
    if (text[--lastTwo] == '\n') ++ends;
  if (text[lastTwo] == '\n') ++lastTwo;
  std::vector<std::size_t> lengths;
  for (std::size_t k = 0; k < kSpreadCuts; ++k) lengths.push_back(lastTwo * k / kSpreadCuts);
  for (std::size_t length = lastTwo; length < text.size(); ++length) lengths.push_back(length);
  lengths.erase(std::unique(lengths.begin(), lengths.end()), lengths.end());
  return lengths;
}

// One test per kind of file, registered from the catalogue, so that the kinds run side by
// side. The files go the SQL Server road: the steps read them alike on both.
class CutLibraryFileTest : public testing::GeneInfoRoadTest {
 public:
  explicit CutLibraryFileTest(std::size_t kind) : mKind(kind) {}
  void TestBody() override;

 protected:
  bool Oracle() const override { return false; }

  void SetUp() override {
    GeneInfoRoadTest::SetUp();
    if (HasFatalFailure()) return;
    // The steps of the laboratory database work in their own work database; only the
    // gene-information steps switch to theirs, as the driver does.
    mGeneDatabase = mSession.workDatabase;
    mSession.workDatabase = kDefaultWorkDatabase;
    std::string error;
    ASSERT_TRUE(libgen::WriteStandardLibrary(mLibrary, error)) << error;
    auto process = Database(kDefaultProcessDatabase);
    ASSERT_TRUE(process);
    ASSERT_TRUE(
        process->Execute("CREATE TABLE korx_assay (assay_name TEXT);"
                         "INSERT INTO korx_assay VALUES ('Expr3'), ('Geno2');",
                         nullptr, &error))
        << error;
    process.reset();
    fs::copy(mSandbox.Folder(), Before(), fs::copy_options::recursive);
  }

  std::string Before() const { return mSandbox.File("databases.before"); }
  std::string Fluidics() const { return mSandbox.File("fluidics"); }

  std::unique_ptr<DbConnection> Database(const char* name) {
    return DbConnection::Open(mSandbox.Folder(), {kSqlServerProvider, mSession.user,
                                                  mSession.password, GetLocalComputerName(), name});
  }

  // The databases as before any step ran; empty library folders, log and report.
  void StartAfresh() {
    fs::remove_all(mSandbox.Folder());
    fs::copy(Before(), mSandbox.Folder(), fs::copy_options::recursive);
    for (const std::string& folder : {mSession.libraryFolder, Fluidics()}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
    }
    fs::remove(mSession.installLog);
    fs::remove(mSession.reportFile);
  }

  // What the steps left: each table's rows but the work tables', and each file copied into
  // the library or fluidics folder with its bytes and whether it may be written.
  std::string Installed() {
    std::string digest;
    for (const char* name : {kDefaultProcessDatabase, kDefaultGeneInfoDatabase}) {
      auto db = Database(name);
      if (!db) return "no database " + std::string(name);
      std::vector<std::string> tables;
      std::string error;
      EXPECT_TRUE(db->Execute(
          "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite%' "
          "AND upper(name) NOT LIKE 'LOAD%' AND upper(name) <> 'KORX_LIB_LOG' ORDER BY name",
          [&](const DbRow& row) { tables.push_back(row[0].value_or("")); }, &error))
          << error;
      for (const std::string& table : tables) {
        std::vector<std::string> rows;
        EXPECT_TRUE(db->Execute(
            "SELECT * FROM " + table,
            [&](const DbRow& row) {
              std::string text;
              for (const DbCell& cell : row) text += cell.value_or("NULL") + "|";
              rows.push_back(text);
            },
            &error))
            << error;
        std::sort(rows.begin(), rows.end());
        digest += table + ":\n";
        for (const std::string& row : rows) digest += "  " + row + "\n";
      }
    }
    for (const std::string& folder : {mSession.libraryFolder, Fluidics()}) {
      std::vector<std::string> files;
      for (const auto& entry : fs::directory_iterator(folder)) {
        // The database tools' own output is no library content.
        if (entry.path() == mSession.scriptOutputFile) continue;
        const bool writable =
            (entry.status().permissions() & fs::perms::owner_write) != fs::perms::none;
        files.push_back(entry.path().filename().string() + (writable ? " rw " : " r ") +
                        ReadWholeFile(entry.path().string()));
      }
      std::sort(files.begin(), files.end());
      for (const std::string& file : files) digest += file + "\n";
    }
    return digest;
  }

  template <class Step>
  Step& Configured(Step& step) {
    Configure(step);
    return step;
  }

  // The types the driver's check passed (of Chip_A with its scanner): 0, or the check's
  // failure.
  int CheckTypes(std::vector<std::string>& types, std::vector<std::string>& folders) {
    InstallStep checking;
    return ValidateTypeCifs(Configured(checking), {"Scan3000"}, types, folders) ? 0
                                                                                : kValidationFailed;
  }

  int RunScan(const std::vector<std::string>& types, const std::vector<std::string>& folders) {
    ScanParamStep scan;
    Configured(scan).arrayTypes = types;
    scan.typeFolders = folders;
    scan.scanners = {"Scan3000"};
    if (const int copied = scan.CopyScanFiles(); copied != 0) return copied;
    return scan.RunScanParamStep();
  }

  int RunAnalysis(const std::vector<std::string>& types, const std::vector<std::string>& folders) {
    AnalysisParamStep analysis;
    Configured(analysis).arrayTypes = types;
    analysis.typeFolders = folders;
    if (const int copied = analysis.CopyAnalysisLibraryFiles(); copied != 0) return copied;
    return analysis.InstallAnalysisParams();
  }

  // The gene-information steps work in the gene-information database.
  template <class Step>
  int RunOnGeneInfo(Step& step, const std::function<int()>& run) {
    Configured(step).arrayTypes = {"Chip_A"};
    step.typeFolders = {"ChipA_Files"};
    step.session = mGene;
    mSession.workDatabase = mGeneDatabase;
    const int result = run();
    mSession.workDatabase = kDefaultWorkDatabase;
    return result;
  }

  // The steps of the road, in the driver's order; the first result that is not a success.
  int RunRoad(StepRoad road) {
    std::vector<std::string> types = {"Chip_A"};
    std::vector<std::string> folders = {"ChipA_Files"};
    switch (road) {
      case StepRoad::kAlgorithms: {
        AlgorithmStep step;
        return Configured(step).RunAlgorithmStep();
      }
      case StepRoad::kControls: {
        ControlStep step;
        return Configured(step).RunControlStep();
      }
      case StepRoad::kAssays: {
        AssayStep step;
        Configured(step).sourceFileName = libgen::kAssayProtocolName;
        return step.RunAssayStep();
      }
      case StepRoad::kTemplate: {
        TemplateStep step;
        Configured(step).sourceFileName = libgen::kTemplateFileName;
        return step.RunTemplateStep();
      }
      case StepRoad::kDevices: {
        SourceDevices devices;
        devices.file = mLibrary.File(libgen::kDevicesIniName);
        if (const int read = ReadDeviceRecords(devices.file, mSession.installLog, devices.records);
            read != 0)
          return read;
        std::vector<std::string> scanners, stations;
        if (const int sorted = SortDevicesByType(devices, mSession.installLog, scanners, stations);
            sorted != 0)
          return sorted;
        DeviceStep step;
        Configured(step).deviceFile = devices.file;
        step.devices = &devices.records;
        return step.RunDeviceStep();
      }
      case StepRoad::kTypes: {
        const std::string typeIni = mLibrary.File(libgen::kTypeIniName);
        types = {"Chip_A", "Chip_B"};
        folders.clear();
        for (const std::string& type : types) {
          folders.push_back(GetArrayTypePath(typeIni, type));
          if (folders.back().empty()) {
            WriteLogLine(mSession.installLog,
                         FormatMessageText(kFilePathMissing, type.c_str(), typeIni.c_str()),
                         kLogError);
            return kFilePathMissing;
          }
        }
        if (const int analysed = RunAnalysis(types, folders); analysed != 0) return analysed;
        SequenceStep sequences;
        return RunOnGeneInfo(sequences, [&] { return sequences.RunSequenceStep(); });
      }
      case StepRoad::kAnalysis:
        if (const int checked = CheckTypes(types, folders); checked != 0) return checked;
        return RunAnalysis(types, folders);
      case StepRoad::kScan:
        if (const int checked = CheckTypes(types, folders); checked != 0) return checked;
        return RunScan(types, folders);
      case StepRoad::kTypeFiles:
        if (const int checked = CheckTypes(types, folders); checked != 0) return checked;
        if (const int scanned = RunScan(types, folders); scanned != 0) return scanned;
        return RunAnalysis(types, folders);
      case StepRoad::kFluidics: {
        FluidicsStep step;
        Configured(step).destFolder = Fluidics();
        step.types = types;
        step.typeFolders = folders;
        step.stations = {"Wash450"};
        if (const int copied = step.CopyFluidicsFiles(); copied != 0) return copied;
        return step.RunFluidicsStep();
      }
      case StepRoad::kGeneInfo: {
        GeneInfoStep step;
        return RunOnGeneInfo(step, [&] { return step.RunGeneInfoStep(); });
      }
      case StepRoad::kSequences: {
        SequenceStep step;
        return RunOnGeneInfo(step, [&] { return step.RunSequenceStep(); });
      }
    }
    return -1;
  }

  struct Outcome {
    int result = -1;
    std::string installed;
    std::vector<std::string> errors;
  };
  Outcome Install(StepRoad road) {
    StartAfresh();
    Outcome outcome;
    outcome.result = RunRoad(road);
    outcome.installed = Installed();
    outcome.errors = LoggedErrors();
    return outcome;
  }

  std::size_t mKind;
  libgen::LibraryFolder mLibrary{mSandbox.File("source"), libgen::StandardLibrary()};
  std::string mGeneDatabase;
};

// A result the driver goes on after as a success.
bool Succeeded(int result) {
  return result == kResultSuccess || result == kThereAreWarnings;
}

void CutLibraryFileTest::TestBody() {
  const LibraryFileKind kind = Catalogue()[mKind];
  const std::string path = kind.path(mLibrary);
  if (kind.seed) {
    ASSERT_TRUE(libgen::WriteTextFile(path, kind.seed()));
  }
  const std::string whole = ReadWholeFile(path);
  ASSERT_FALSE(whole.empty()) << path;
  const Outcome installed = Install(kind.road);
  ASSERT_EQ(installed.result, 0) << ReadWholeFile(mSession.installLog);
  ASSERT_TRUE(installed.errors.empty()) << installed.errors.front();
  int refused = 0;
  std::vector<std::size_t> lengths = CutLengths(whole);
  if (kind.wholeBefore != nullptr) {
    const std::size_t at = whole.find(std::string("\n") + kind.wholeBefore);
    ASSERT_NE(at, std::string::npos) << kind.wholeBefore;
    lengths.push_back(at + 1);
  }
  for (const std::size_t length : lengths) {
    const std::string kept = whole.substr(0, length);
    const std::string where =
        std::string(kind.name) + " cut after " + std::to_string(length) + " bytes, ending \"" +
        kept.substr(kept.size() - std::min<std::size_t>(kept.size(), 24)) + "\"";
    ASSERT_TRUE(libgen::WriteTextFile(path, kept));
    const Outcome cut = Install(kind.road);
    if (kind.wholeBefore != nullptr &&
        whole.compare(length, std::strlen(kind.wholeBefore), kind.wholeBefore) == 0) {
      EXPECT_TRUE(Succeeded(cut.result)) << where << ": a whole file of its own was refused:\n"
                                         << ReadWholeFile(mSession.installLog);
    }
    if (Succeeded(cut.result) && cut.installed == installed.installed) continue;
    // A file of its own, as the format reads it, may install as such a file does.
    if (FormatCannotTell(kind, whole, length)) continue;
    // Anything else is refused, its failure naming the file.
    const bool named = std::any_of(cut.errors.begin(), cut.errors.end(), [&](const auto& line) {
      return line.find(path) != std::string::npos;
    });
    EXPECT_FALSE(Succeeded(cut.result))
        << where << ": installed a part of the file, result " << cut.result << ":\n"
        << cut.installed << "where the whole file installs:\n"
        << installed.installed;
    // A value cut short as typed may lead elsewhere (a folder, a file) and fail there.
    EXPECT_TRUE(Succeeded(cut.result) || named ||
                (kind.handTyped && EndsInTypedValue(whole, length)))
        << where << ": failed with " << cut.result << " without naming the file:\n"
        << ReadWholeFile(mSession.installLog);
    ++refused;
  }
  ASSERT_TRUE(libgen::WriteTextFile(path, whole));
  // Some cuts lose what the file declares: those were refused.
  EXPECT_GT(refused, 0);
}

const bool gKindsRegistered = [] {
  const std::vector<LibraryFileKind> kinds = Catalogue();
  for (std::size_t i = 0; i < kinds.size(); ++i) {
    std::string name = kinds[i].name;
    for (char& c : name)
      if (std::isalnum(static_cast<unsigned char>(c)) == 0) c = '_';
    ::testing::RegisterTest(
        "CutLibraryFileTest", ("EachCutOf_" + name).c_str(), nullptr, nullptr, __FILE__, __LINE__,
        [i]() -> testing::GeneInfoRoadTest* { return new CutLibraryFileTest(i); });
  }
  return true;
}();

}  // namespace
}  // namespace quellbrook
