#pragma once
// The format-neutral picture of a document's pages that the DOCX, RTF and HTML writers print,
// and the blocks the layout turns it into. It holds no PDF objects: coordinates are page points
// with y growing upward, texts are UTF-8, pictures are complete image files.
#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

#include "quirelet/content/geometry.hpp"

namespace quirelet::export_ {

using Rgb = std::array<double, 3>;

// One run of text as the page analysis found it; never empty or white space only.
struct ExportTextRun {
  std::string text;
  content::Rect rect;
  double font_size = 0;
  Rgb color{0, 0, 0};
  bool bold = false;
  bool italic = false;
};

// One placed picture; `format` is "png" or "jpg" and tells how `data` is encoded.
struct ExportImage {
  std::vector<std::uint8_t> data;
  std::string format;
  content::Rect rect;
};

// A page's width and height in points.
struct ExportSize {
  double width = 0;
  double height = 0;
};

struct ExportPage {
  std::vector<ExportTextRun> runs;
  std::vector<ExportImage> images;
  ExportSize size;
};

struct ExportCell {
  std::string text;
  double font_size = 11.0;
  Rgb color{0, 0, 0};
  std::uint32_t colspan = 1;
  bool bold = false;
  bool italic = false;
  friend bool operator==(const ExportCell&, const ExportCell&) = default;
};

// A table found on a page. `columns` are the x positions where the columns start; the last
// column ends at `x1`.
struct ExportTable {
  std::vector<double> columns;
  std::vector<std::vector<ExportCell>> rows;
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// The kinds of output block. They refer into the model, which must outlive them unchanged.
struct ExportBlockKind {
  struct Text {
    const ExportTextRun* item = nullptr;
    std::uint8_t heading_level = 0;  // 0 body, 1 or 2 a heading
  };
  struct Table {
    ExportTable table;
  };
  struct Image {
    const ExportImage* image = nullptr;
  };
  struct PageBreak {};
};

using ExportBlock =
    std::variant<ExportBlockKind::Text, ExportBlockKind::Table, ExportBlockKind::Image, ExportBlockKind::PageBreak>;

}  // namespace quirelet::export_
