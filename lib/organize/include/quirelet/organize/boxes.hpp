#pragma once
// The five page boxes: reading every page's effective boxes and setting, cropping by margins or
// removing one kind of box on chosen pages.
#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

#include "quirelet/content/geometry.hpp"
#include "quirelet/cos/document.hpp"
#include "quirelet/organize/organize_error.hpp"

namespace quirelet::organize {

using content::Rect;

enum class PageBoxKind : std::uint8_t { MediaBox, CropBox, BleedBox, TrimBox, ArtBox };

// A box word as people type it: ASCII letter case and surrounding white space ignored, then
// "media", "crop", "bleed", "trim" or "art"; none for any other text.
[[nodiscard]] std::optional<PageBoxKind> parse_page_box_name(std::string_view text);

// One change to a kind of box: taken off, set to a rectangle, or set inward from the media box.
struct BoxChange {
  struct Remove {};
  // Two opposite corners in default user space, in any order.
  struct Rectangle {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
  };
  // Distances inward from the media box's edges, whatever the page's rotation.
  struct Margins {
    double left = 0, bottom = 0, right = 0, top = 0;
  };
  using Kind = std::variant<Remove, Rectangle, Margins>;

  BoxChange() = default;
  template <class Alternative>
    requires std::is_constructible_v<Kind, Alternative>
  BoxChange(Alternative kind) : kind(std::move(kind)) {}  // NOLINT(google-explicit-constructor)

  Kind kind;

  template <class Alternative>
  [[nodiscard]] const Alternative* get_if() const noexcept {
    return std::get_if<Alternative>(&kind);
  }
};

struct PageBoxRects {
  Rect media, crop, bleed, trim, art;
};

// A rectangle array (references followed, non-numbers skipped, exactly four finite numbers)
// normalised; none otherwise.
[[nodiscard]] std::optional<Rect> read_box_rect(const cos::CosDocument& doc, const cos::CosObject* value);

[[nodiscard]] std::expected<std::vector<PageBoxRects>, OrganizeError> read_page_boxes(const cos::CosDocument& doc);

// Validates the whole request first; nothing is written unless every page passes.
[[nodiscard]] std::expected<void, OrganizeError> set_page_boxes(cos::CosDocument& doc,
                                                                const std::vector<std::uint64_t>& pages,
                                                                PageBoxKind kind, const BoxChange& change);

}  // namespace quirelet::organize
