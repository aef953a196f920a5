#pragma once
// One print job's options and the sheets its layout makes: which pages, how they sit on the
// sheets (one per sheet, a grid, a booklet or a poster), the paper and the annotations drawn.
#include <array>
#include <cstdint>
#include <expected>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/print/print_error.hpp"

namespace quirelet::print {

enum class SheetOrientation : std::uint8_t { Auto = 0, Portrait = 1, Landscape = 2 };
enum class CommentsForms : std::uint8_t {
  Document = 0,
  DocumentAndMarkups = 1,
  DocumentAndStamps = 2,
  FormFieldsOnly = 3
};
enum class PageOrder : std::uint8_t {
  Horizontal = 0,
  HorizontalReversed = 1,
  Vertical = 2,
  VerticalReversed = 3,
  CutStack = 4
};
enum class BookletSubset : std::uint8_t { Both = 0, Front = 1, Back = 2 };
enum class Binding : std::uint8_t { Left = 0, Right = 1 };

struct PageScaling {
  struct Fit {};
  struct ActualSize {};
  struct Shrink {};
  struct Custom {
    double scale = 100;  // percent
  };
  std::variant<Fit, ActualSize, Shrink, Custom> mode;
};

struct PrintLayout {
  struct Single {
    PageScaling scaling;
  };
  struct Multiple {
    PageOrder order = PageOrder::Horizontal;
    bool border = false;
    bool auto_rotate = true;
    std::uint64_t rows = 1;  // as the grid stands on a landscape sheet
    std::uint64_t columns = 2;
  };
  struct Booklet {
    BookletSubset booklet_subset = BookletSubset::Both;
    Binding binding = Binding::Left;
  };
  struct Poster {
    bool cut_marks = true;
    double scale = 100;   // percent of the page's size
    double overlap = 18;  // points shared by neighbouring tiles
  };
  std::variant<Single, Multiple, Booklet, Poster> kind;

  // The grid for a pages-per-sheet count: 2, 4, 6, 9 and 16 have fixed grids, others the
  // nearest square-ish one. Horizontal order, no border, auto-rotation on.
  [[nodiscard]] static PrintLayout multiple(std::uint64_t per_sheet);
};

struct PrintOptions {
  std::vector<std::uint64_t> pages;
  PrintLayout layout{PrintLayout::Single{}};
  std::pair<double, double> paper{612, 792};
  SheetOrientation orientation = SheetOrientation::Auto;
  CommentsForms comments_forms = CommentsForms::Document;
};

struct PaperSize {
  std::string_view name;
  double width;
  double height;
};

inline constexpr std::array<PaperSize, 6> paper_sizes{{
    {"US Letter", 612, 792},
    {"US Legal", 612, 1008},
    {"Tabloid", 792, 1224},
    {"A3", 841.89, 1190.55},
    {"A4", 595.28, 841.89},
    {"A5", 419.53, 595.28},
}};

struct SheetRect {
  double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  friend bool operator==(const SheetRect&, const SheetRect&) = default;
};

struct PlacedPage {
  SheetRect clip;                // in page space
  std::array<double, 6> matrix;  // page space to sheet space
  std::uint64_t page = 0;
};

struct PrintSheet {
  std::vector<PlacedPage> placements;
  std::vector<SheetRect> frames;
  std::vector<std::array<double, 4>> marks;  // x1 y1 x2 y2
  double width = 0;
  double height = 0;
};

using PageSizes = std::vector<std::pair<double, double>>;

[[nodiscard]] std::expected<std::vector<PrintSheet>, PrintError> compute_print_layout(const PageSizes& page_sizes,
                                                                                      const PrintOptions& options);

}  // namespace quirelet::print
