/*
 * Writes laid-out pages as one RTF string in two passes over the same blocks. The first pass
 * collects the colours of texts and table cells, because the colour table stands in the header,
 * ahead of the content that refers to it by index. The second writes text, tables and page breaks,
 * looking those indices up. Image blocks add nothing to the output.
 */
#include <algorithm>
#include <array>
#include <string>

#include "export_numbers.hpp"
#include "quirelet/export/block_layout.hpp"
#include "quirelet/export/export_writers.hpp"

namespace quirelet::export_ {
namespace {

using Bytes3 = std::array<std::uint8_t, 3>;
constexpr Bytes3 kBlack{0, 0, 0};

// Holds distinct non-black colours in order of first use. A colour must be added before its index
// is asked for: an unknown one yields an index past the end of the table.
class ColourTable {
 public:
  void add(const Rgb& color) {
    const Bytes3 bytes = rgb8(color);
    if (bytes != kBlack && std::ranges::find(entries_, bytes) == entries_.end()) entries_.push_back(bytes);
  }
  // The index RTF gives the colour: the table's first entry is the automatic colour.
  [[nodiscard]] std::size_t index_of(const Bytes3& bytes) const {
    // With red added first and blue second, red is 1 and blue is 2, while 0 stays with the
    // automatic colour.
    return static_cast<std::size_t>(std::ranges::find(entries_, bytes) - entries_.begin()) + 1;
  }
  [[nodiscard]] std::string text() const {
    if (entries_.empty()) return {};
    // The semicolon right after the control word closes the empty entry 0, which is what shifts
    // the stored colours up by one.
    std::string out = "{\\colortbl;";
    for (const Bytes3& e : entries_) {
      out += "\\red" + std::to_string(e[0]) + "\\green" + std::to_string(e[1]) + "\\blue" + std::to_string(e[2]) + ";";
    }
    return out + "}\n";
  }

 private:
  std::vector<Bytes3> entries_;
};

std::string style_words(const ColourTable& colours, double font_size, bool bold, bool italic, const Rgb& color) {
  // RTF counts font sizes in half points, so 10.5 becomes \fs21.
  std::string out = "\\fs" + std::to_string(round_saturated(2 * font_size));
  if (bold) out += "\\b";
  if (italic) out += "\\i";
  if (const Bytes3 bytes = rgb8(color); bytes != kBlack) out += "\\cf" + std::to_string(colours.index_of(bytes));
  return out;
}

std::string table_rtf(const ExportTable& table, const ColourTable& colours) {
  std::vector<double> edges = table.columns;
  // Columns hold left edges only, so the table's right side is added to close the last one. Column
  // k then runs from edges[k] to edges[k + 1].
  edges.push_back(table.x1);
  const std::size_t n = edges.size() >= 2 ? edges.size() - 1 : 0;
  std::string out;
  for (const auto& row : table.rows) {
    out += "\\trowd\\trgaph108";
    std::size_t total = 0;
    for (const ExportCell& cell : row) {
      total += std::max<std::uint32_t>(cell.colspan, 1);
      if (n > 0) {
        // Each cell needs its right edge, in twentieths of a point. For columns 72, 200, 300 and
        // x1 400, spans of 2 and 1 give totals 2 and 3, hence \cellx6000 and \cellx8000. Spans
        // adding up to more than n stop at the last edge, and since total is at least 1 the
        // subtraction can't wrap.
        const std::size_t j = std::min(total, n) - 1;
        out += "\\cellx" + std::to_string(round_saturated(20 * edges[j + 1]));
      }
    }
    // The contents need a loop of their own, as RTF wants all cell edges of a row defined before
    // its first cell.
    for (const ExportCell& cell : row) {
      out += "{\\intbl" + style_words(colours, cell.font_size, cell.bold, cell.italic, cell.color) + " " +
             escape_rtf(cell.text) + "}\\cell";
    }
    out += "\\row\n";
  }
  return out;
}

}  // namespace

std::string export_rtf(std::span<const ExportPage> pages) {
  const std::vector<ExportBlock> blocks = layout_export_blocks(pages);
  ColourTable colours;
  for (const ExportBlock& block : blocks) {
    if (const auto* text = std::get_if<ExportBlockKind::Text>(&block)) colours.add(text->item->color);
    if (const auto* table = std::get_if<ExportBlockKind::Table>(&block)) {
      for (const auto& row : table->table.rows) {
        for (const ExportCell& cell : row) colours.add(cell.color);
      }
    }
  }
  std::string out = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Helvetica;}}\n" + colours.text();
  for (const ExportBlock& block : blocks) {
    if (const auto* text = std::get_if<ExportBlockKind::Text>(&block)) {
      const ExportTextRun& t = *text->item;
      // The braces keep the style from leaking into the next block, and the space ends the last
      // control word so that text starting with a digit isn't read as its number.
      out += "{\\pard" + style_words(colours, t.font_size, t.bold, t.italic, t.color) + " " + escape_rtf(t.text) +
             "\\par}\n";
    } else if (const auto* table = std::get_if<ExportBlockKind::Table>(&block)) {
      out += table_rtf(table->table, colours);
    } else if (std::holds_alternative<ExportBlockKind::PageBreak>(block)) {
      out += "\\page\n";
    }
  }
  return out + "}";
}

}  // namespace quirelet::export_
