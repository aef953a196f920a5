#pragma once
// The page-boxes form: which box, the four margins inside the media box, the pages, and the
// page-box edit they become; plus the margins a page's box reads as and the preview geometry.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "quirelet/engine/edit_operation.hpp"
#include "quirelet/organize/boxes.hpp"

namespace quirelet::gui {

// Which pages an apply changes; a Range's ends are one-based and inclusive.
struct PageBoxPages {
  enum class Kind : std::uint8_t { All, CurrentPage, Range };
  Kind kind = Kind::All;
  std::uint64_t from = 1;
  std::uint64_t to = 1;
  // Zero-based indices of the chosen pages in a document of `count` pages showing `current`.
  [[nodiscard]] std::vector<std::uint64_t> pages(std::uint64_t current, std::uint64_t count) const;
};
enum class PageBoxUnit : std::uint8_t { Pt, In, Mm };

struct PageBoxForm {
  PageBoxPages page_box_pages;
  // The page and box whose margins are loaded; no kind forces a reload.
  std::uint64_t page_box_loaded_page = 0;
  std::optional<organize::PageBoxKind> page_box_loaded_kind;
  // Left, bottom, right, top, in points.
  std::array<double, 4> page_box_margins{};
  // This name and the two loaded fields above are the dialog host's names for the form.
  PageBoxUnit page_box_units = PageBoxUnit::In;
  organize::PageBoxKind page_box_kind = organize::PageBoxKind::CropBox;

  // Reads the margins of `kind` on page `page` when they are not loaded yet.
  void load(std::uint64_t page, const std::vector<organize::PageBoxRects>& boxes);
  [[nodiscard]] engine::EditOperation::SetPageBoxes to_operation(std::uint64_t count, std::uint64_t current) const;
};

// The box as insets from the media box, never negative, rounded to two decimals; zeros for
// the media box itself.
[[nodiscard]] std::array<double, 4> box_margins(const organize::PageBoxRects& page, organize::PageBoxKind kind);
[[nodiscard]] const organize::Rect& box_of(const organize::PageBoxRects& page, organize::PageBoxKind kind);
[[nodiscard]] double points_per_unit(PageBoxUnit unit) noexcept;

// The preview: the page scaled into 180 points at its longer side, and the box inside it (none
// when the margins meet or cross).
struct BoxPreview {
  double page_width = 0;
  double page_height = 0;
  // Insets of the box rectangle from the page rectangle's left, top, right and bottom edges.
  std::optional<std::array<double, 4>> box;
};
[[nodiscard]] BoxPreview box_preview(const organize::PageBoxRects& page, const std::array<double, 4>& margins);

// The box choices in the order the form lists them.
inline constexpr std::array<std::pair<const char*, organize::PageBoxKind>, 5> kBoxChoices = {{
    {"CropBox", organize::PageBoxKind::CropBox},
    {"TrimBox", organize::PageBoxKind::TrimBox},
    {"BleedBox", organize::PageBoxKind::BleedBox},
    {"ArtBox", organize::PageBoxKind::ArtBox},
    {"MediaBox", organize::PageBoxKind::MediaBox},
}};

}  // namespace quirelet::gui
