#include "genes/annotation/annotation_csv.hpp"

#include <algorithm>

#include "platform/path.hpp"

const std::array<std::array<std::string_view, 2>, kAnnotationColumns> kAnnotationColumnNames = {{
    {"Probe Set ID", "Probe Set ID"},
    {"Sequence Derived From", "Representative Public ID"},
    {"Sequence Description", "Target Description"},
    {"Title", "Gene Title"},
    {"Location", "Chromosomal Location"},
    {"Unigene", "UniGene ID"},
    {"LocusLink", "Entrez Gene"},
    {"Biological Process (GO)", "Gene Ontology Biological Process"},
    {"Cellular Component (GO)", "Gene Ontology Cellular Component"},
    {"Molecular Function (GO)", "Gene Ontology Molecular Function"},
    {"Pathways KEGG", "Pathway"},
    {"InterPro", "InterPro"},
    {"Genome Alignment", "Alignments"},
}};

int FindAnnotationColumn(std::string_view item) {
  for (int k = 0; k < kAnnotationColumns; ++k) {
    const auto& names = kAnnotationColumnNames[static_cast<std::size_t>(k)];
    if (platform::EqualsNoCase(item, names[0]) || platform::EqualsNoCase(item, names[1])) return k;
  }
  return -1;
}

std::string_view NextMultiValue(std::string_view& pending) {
  const std::size_t at = pending.find(kMultiValueSeparator);
  std::string_view piece = pending.substr(0, at);
  pending = at == std::string_view::npos ? std::string_view()
                                         : pending.substr(at + kMultiValueSeparator.size());
  return piece;
}

bool CsvFields::Push(std::string_view field) {
  // Empty fields past the bound are the padding some programs give every row.
  if (mCount == kMaxCsvFields) return field.empty();
  mFields[static_cast<std::size_t>(mCount++)] = field;
  return true;
}

CsvFields::Cut CsvFields::Split(std::string_view line) {
  mCount = 0;
  mUnquoted.clear();
  const auto blanksFrom = [line](std::size_t at) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    return at;
  };
  for (std::size_t at = 0;;) {
    const std::size_t open = blanksFrom(at);
    std::string_view field;
    std::size_t end;  // the comma after the field, or the line's end
    if (open == line.size() || line[open] != '"') {
      end = std::min(line.find(',', at), line.size());
      field = line.substr(at, end - at);
      if (field.find('"') != std::string_view::npos) return Cut::kStrayQuote;
    } else {
      // A quote closes the field unless another follows it.
      std::size_t close = open + 1;
      bool doubled = false;
      for (;; close += 2) {
        close = line.find('"', close);
        if (close == std::string_view::npos) return Cut::kUnbalanced;
        if (close + 1 == line.size() || line[close + 1] != '"') break;
        doubled = true;
      }
      end = blanksFrom(close + 1);
      if (end != line.size() && line[end] != ',') return Cut::kStrayQuote;
      field = line.substr(open + 1, close - open - 1);
      if (doubled) {
        if (mUnquoted.capacity() < line.size()) mUnquoted.reserve(line.size());
        const std::size_t start = mUnquoted.size();
        for (std::size_t i = 0; i < field.size(); ++i) {
          mUnquoted.push_back(field[i]);
          if (field[i] == '"') ++i;  // the second quote of the pair
        }
        field = std::string_view(mUnquoted).substr(start);
      }
    }
    if (!Push(field)) return Cut::kTooMany;
    if (end == line.size()) return Cut::kDone;
    at = end + 1;
  }
}

int CsvColumnMap::Known() const {
  std::array<bool, kAnnotationColumns> seen{};
  int known = 0;
  for (int i = 0; i < fields; ++i) {
    const int k = column[static_cast<std::size_t>(i)];
    if (k >= 0 && !seen[static_cast<std::size_t>(k)]) {
      seen[static_cast<std::size_t>(k)] = true;
      ++known;
    }
  }
  return known;
}

void CsvColumnMap::Map(std::span<const std::string_view> header) {
  fields = static_cast<int>(std::min<std::size_t>(header.size(), kMaxCsvFields));
  for (int i = 0; i < fields; ++i)
    column[static_cast<std::size_t>(i)] = FindAnnotationColumn(header[static_cast<std::size_t>(i)]);
}

void AnnotationValues::Take(std::span<const std::string_view> fields, const CsvColumnMap& map) {
  const std::size_t count = std::min(fields.size(), static_cast<std::size_t>(map.fields));
  for (std::size_t i = 0; i < count; ++i) {
    const int k = map.column[i];
    if (k < 0) continue;
    std::string& value = mValues[static_cast<std::size_t>(k)];
    value.assign(fields[i]);
    if (value.find(kNoValue) != std::string::npos) ReplaceAll(value, kNoValue, {});
  }
}

void AnnotationValues::Clear() {
  for (std::string& value : mValues) value.clear();
}

void ReplaceAll(std::string& text, std::string_view from, std::string_view to) {
  if (from.empty()) return;
  std::size_t at = text.find(from);
  if (at == std::string::npos) return;
  if (to.size() <= from.size()) {
    // Shrinking or equal: one pass, writing behind the reading position.
    std::size_t write = at;
    std::size_t read = at;
    while (read < text.size()) {
      if (text.compare(read, from.size(), from) == 0) {
        std::copy(to.begin(), to.end(), text.begin() + static_cast<std::ptrdiff_t>(write));
        write += to.size();
        read += from.size();
      } else {
        text[write++] = text[read++];
      }
    }
    text.resize(write);
    return;
  }
  for (; at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
}
