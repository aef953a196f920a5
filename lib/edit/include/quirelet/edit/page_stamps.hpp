#pragma once
// Watermarks, backgrounds, and headers and footers: each drawn on the chosen pages as a marked
// content stream of its own, so it can later be found, replaced and removed as one unit.
#include <array>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quirelet/cos/document.hpp"
#include "quirelet/edit/edit_error.hpp"
#include "quirelet/edit/stamp_tokens.hpp"

namespace quirelet::edit {

using Rgb = std::array<double, 3>;

// A picture already stored in the document: an image XObject drawn into the unit square, or a
// form XObject spanning (0, 0) to (width, height).
struct StampPicture {
  cos::ObjectId object;
  double width = 0;
  double height = 0;
  bool is_image = true;
};

struct WatermarkOptions {
  std::string text;
  std::optional<StampPicture> picture;
  double scale = 0.5;
  double font_size = 0;  // 0 fits the text to the page
  Rgb color{0.6, 0.6, 0.6};
  double opacity = 0.5;
  double rotation = 45;  // degrees, counter-clockwise
  double offset_x = 0, offset_y = 0;
  bool behind = false;
};

struct BackgroundOptions {
  Rgb color{1, 1, 0.85};
  double opacity = 1;
  double scale = 1;
  std::optional<StampPicture> picture;
};

struct HeaderFooterOptions {
  std::string header_left, header_center, header_right;
  std::string footer_left, footer_center, footer_right;
  double font_size = 8;
  Rgb color{0, 0, 0};
  double margin_top = 36, margin_bottom = 36, margin_left = 72, margin_right = 72;
  std::uint32_t start_number = 1;
  bool underline = false;
};

// The six texts in slot order (0 to 5): header left, centre, right, footer left, centre, right.
[[nodiscard]] std::array<std::string_view, 6> header_footer_texts(const HeaderFooterOptions& options);

[[nodiscard]] std::expected<void, EditError> apply_watermark(cos::CosDocument& document,
                                                             const std::vector<std::uint64_t>& pages,
                                                             const WatermarkOptions& options, bool replace);

[[nodiscard]] std::expected<void, EditError> apply_background(cos::CosDocument& document,
                                                              const std::vector<std::uint64_t>& pages,
                                                              const BackgroundOptions& options, bool replace);

[[nodiscard]] std::expected<void, EditError> apply_header_footer(cos::CosDocument& document,
                                                                 const std::vector<std::uint64_t>& pages,
                                                                 const HeaderFooterOptions& options, bool replace,
                                                                 StampDate date);

// One line of text at (x, y): "1 0 0 1 x y Tm (text) Tj" and a line feed.
[[nodiscard]] std::string stamp_text_line(double x, double y, std::string_view text);

// The picture fitted into a page of the displayed size, scaled, turned about its centre and
// moved by the offsets; ends with "/QZPic<n> Do".
[[nodiscard]] std::string place_stamp_picture(const StampPicture& picture, double page_width, double page_height,
                                              double scale, double rotation, double offset_x, double offset_y);

}  // namespace quirelet::edit
