// What the chromosome view's window shows, judged against the chromosome data by the
// view's drawing rules written out again here: the curve's points of the current data
// type and the two halves of every cell. The window is grabbed as the user sees it, so a
// picture kept from before a command shows as wrong.
#pragma once

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QWidget>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/colour.hpp"
#include "engine/base/missing_value.hpp"
#include "genome/chromosome/chromosome.hpp"
#include "genome/info/genome_info.hpp"
#include "shell/main_frame.hpp"
#include "shell/resource_ids.hpp"
#include "shell/views/chromosome/chromosome_drawing.hpp"
#include "shell/views/chromosome/chromosome_view.hpp"
#include "tools/synth/genome_snp_group.hpp"

namespace chromosome_window {

inline QRgb Rgb(COLORREF c) {
  return qRgb(RedOf(c), GreenOf(c), BlueOf(c));
}
inline const QRgb kRed = qRgb(255, 0, 0);
inline const QRgb kBlue = qRgb(0, 0, 255);
inline const QRgb kBlank = qRgb(255, 255, 255);

// The chromosome view shown in a frame large enough for its cells and curve panel, painted
// once, so that a picture kept from before a command would show.
inline CChromosomeView* ShowLarge(CMainFrame& frame) {
  frame.resize(1700, 1000);
  frame.ShowView(VIEW_CHROMOSOME);
  auto* view = dynamic_cast<CChromosomeView*>(frame.RightViews(VIEW_CHROMOSOME));
  QCoreApplication::processEvents();
  if (view != nullptr) (void)view->viewport()->grab();
  return view;
}

// Places a generated group's markers on its chromosomes in the genome information.
inline bool PlaceMarkers(const synth::SnpGroupTruth& group) {
  genome_info.Unit.assign(static_cast<std::size_t>(group.MarkerCount()), UNIT_POS{});
  genome_info.chroCount.fill(0);
  genome_info.NumChro = 0;
  for (int u = 0; u < group.MarkerCount(); ++u) {
    UNIT_POS& unit = genome_info.Unit[static_cast<std::size_t>(u)];
    unit.chro = static_cast<std::int16_t>(group.chro[static_cast<std::size_t>(u)]);
    unit.pos = static_cast<float>(group.pos[static_cast<std::size_t>(u)]);
    unit.second = unit.pos * 1e-6f;
    ++genome_info.chroCount[static_cast<std::size_t>(unit.chro)];
    genome_info.NumChro = std::max(genome_info.NumChro, unit.chro + 1);
  }
  return genome_info.GetUnitPos();
}

// The window's picture, painted as a paint event paints it.
inline QImage Window(CChromosomeView& view) {
  return view.viewport()->grab().toImage();
}
// The whole picture as View/Export Image draws it.
inline QImage Exported(CChromosomeView& view) {
  const ChromosomeGeometry& g = view.Geometry();
  QImage image(g.picWidth, g.picHeight, QImage::Format_RGB32);
  image.fill(Qt::white);
  QPainter painter(&image);
  view.Draw(painter);
  return image;
}

struct Tally {
  int checked = 0;
  int wrong = 0;
  std::string first;  // the first wrong place, for the failure message
  void Add(bool right, const std::string& where) {
    ++checked;
    if (right) return;
    if (wrong++ == 0) first = where;
  }
};

// Curve points further apart than a vertex's pixel and its neighbours.
inline int MovedPoints(const std::vector<int>& before, const std::vector<int>& after) {
  int moved = 0;
  for (std::size_t r = 0; r < before.size() && r < after.size(); ++r)
    moved += std::abs(before[r] - after[r]) > 2 ? 1 : 0;
  return moved;
}

// Per row, the x of its curve point ((v - Min) / (Max - Min) x width + left + 0.5, cut to
// a whole pixel, the range's top half pixel on the panel's last one); -1 where the value is
// missing or beyond the range, outside the panel.
inline std::vector<int> CurveXs(const CChromosomeView& view) {
  const ChromosomeGeometry& g = view.Geometry();
  const auto type = static_cast<std::size_t>(chromosome.dataType);
  const double min = chromosome.Min[type];
  const double max = chromosome.Max[type];
  std::vector<int> xs(static_cast<std::size_t>(g.RowCount()), -1);
  for (int r = 0; r < g.RowCount(); ++r) {
    const float v = chromosome.markerStats[static_cast<std::size_t>(g.rows[r].unit)].summary[type];
    if (IsMissing(v) || !(max > min)) continue;
    const int right = g.CurveLeft() + g.CurveWidth() - 1;
    int x = static_cast<int>((v - min) / (max - min) * g.CurveWidth() + g.CurveLeft() + 0.5);
    if (v <= max) x = std::min(x, right);
    if (x >= g.CurveLeft() && x <= right) xs[static_cast<std::size_t>(r)] = x;
  }
  return xs;
}

// The curve points judged: all, or only the peak's, those on the panel's last pixel.
enum class CurveRows { kAll, kPeak };

// Every curve point inside the image is blue, or a pixel beside it on its line is (evenly
// spaced rows: at the row's middle). The
// image shows the picture from offset on: the window's scroll position, or 0 for an export.
inline Tally CurvePoints(const QImage& window, const CChromosomeView& view, QPoint offset,
                         CurveRows rows = CurveRows::kAll) {
  const ChromosomeGeometry& g = view.Geometry();
  const std::vector<int> xs = CurveXs(view);
  const int peak = g.CurveLeft() + g.CurveWidth() - 1;
  Tally tally;
  for (int r = 0; r < g.RowCount(); ++r) {
    const int x = xs[static_cast<std::size_t>(r)];
    if (x < 0 || (rows == CurveRows::kPeak && x != peak)) continue;
    const QPoint at = QPoint(x, static_cast<int>(g.RowY(r) + g.RowHeight() / 2)) - offset;
    if (!window.rect().contains(at)) continue;
    // A vertex pixel may be left to the segment on either side of it.
    bool blue = false;
    for (int dx = -1; dx <= 1; ++dx)
      blue = blue || (window.rect().contains(at + QPoint(dx, 0)) &&
                      window.pixel(at + QPoint(dx, 0)) == kBlue);
    tally.Add(blue, "curve at row " + std::to_string(r) + ", x " + std::to_string(x));
  }
  return tally;
}

// The colours a cell's halves should have, by unit and sample (row of the chromosome
// tables).
using ExpectedHalves = std::function<std::pair<QRgb, QRgb>(int unit, int sample)>;

// Every cell inside the image: a pixel of its left half and one of its right half.
inline Tally Cells(const QImage& window, const CChromosomeView& view, QPoint offset,
                   const ExpectedHalves& expected) {
  const ChromosomeGeometry& g = view.Geometry();
  Tally tally;
  for (int r = 0; r < g.RowCount(); ++r) {
    const int y = static_cast<int>(g.RowY(r)) + g.CellHeight() / 2;
    for (int c = 0; c < g.ColumnCount(); ++c) {
      const int x = g.ColumnX(c);
      const int w = g.CellWidth(c);
      const QPoint left = QPoint(x + 1, y) - offset;
      const QPoint right = QPoint(x + w - 2, y) - offset;
      if (!window.rect().contains(left) || !window.rect().contains(right)) continue;
      const auto [l, rr] = expected(g.rows[r].unit, g.columns.sampleOfColumn[c]);
      tally.Add(window.pixel(left) == l && window.pixel(right) == rr,
                "cell at row " + std::to_string(r) + ", column " + std::to_string(c) + ": " +
                    QColor(window.pixel(left)).name().toStdString() + " " +
                    QColor(window.pixel(right)).name().toStdString() + " instead of " +
                    QColor(l).name().toStdString() + " " + QColor(rr).name().toStdString());
    }
  }
  return tally;
}

// A SNP call's colour: A red, B blue, AB yellow, the two leaning heterozygotes dark red
// and dark blue, no call left white.
inline QRgb CallRgb(int call) {
  switch (call) {
    case 0:
      return kRed;
    case 1:
      return kBlue;
    case 2:
      return qRgb(255, 255, 0);
    case 4:
      return qRgb(180, 0, 0);
    case 5:
      return qRgb(0, 0, 180);
    default:
      return kBlank;
  }
}

// A haplotype record {code, first founder allele, second founder allele, flag}: without
// inferred values each half in its founder allele's colour (twice the allele into the
// term colours); with them by code: A|A red, B|B blue, A|B red and blue, B|A blue and red,
// anything else white. A record no run reached stays white.
inline std::pair<QRgb, QRgb> HaplotypeHalves(const std::array<std::uint8_t, 4>& record,
                                             bool inferred) {
  if (!inferred) {
    if (record[1] == kNoFounderAllele || record[2] == kNoFounderAllele) return {kBlank, kBlank};
    return {Rgb(TermColor(2u * record[1])), Rgb(TermColor(2u * record[2]))};
  }
  switch (record[0]) {
    case 0:
      return {kRed, kRed};
    case 1:
      return {kBlue, kBlue};
    case 4:
      return {kRed, kBlue};
    case 5:
      return {kBlue, kRed};
    default:
      return {kBlank, kBlank};
  }
}

}  // namespace chromosome_window
