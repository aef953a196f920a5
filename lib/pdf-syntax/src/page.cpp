#include "quirelet/pdf-syntax/page.hpp"

#include <algorithm>
#include <cmath>

namespace quirelet::pdf_syntax {

std::uint8_t quarter_turns(std::int32_t degrees) noexcept {
  std::int32_t reduced = degrees % 360;
  if (reduced < 0) reduced += 360;
  switch (reduced) {
    case 90: return 1;
    case 180: return 2;
    case 270: return 3;
    default: return 0;
  }
}

std::optional<SyntaxPage> SyntaxPage::build(const SyntaxDict& dict, const PageAttributes& inherited,
                                            SyntaxResources inherited_resources, ContentsRequirement contents) {
  if (contents == ContentsRequirement::Required && !dict.contains_key("Contents")) return std::nullopt;
  SyntaxPage page;
  page.media_box_ = dict.get_rect("MediaBox").value_or(inherited.media_box.value_or(kDefaultMediaBox));
  page.crop_box_ = dict.get_rect("CropBox").value_or(inherited.crop_box.value_or(page.media_box_));
  page.rotation_ = quarter_turns(dict.get_i32("Rotate").value_or(inherited.rotate.value_or(0)));
  page.context_ = inherited_resources.context();
  page.resources_->inherited = std::move(inherited_resources);
  page.dict_ = dict;
  return page;
}

std::optional<SyntaxPage> page_from_dict(const SyntaxDict& dict, const PageAttributes& inherited,
                                         SyntaxResources inherited_resources, ContentsRequirement contents) {
  return SyntaxPage::build(dict, inherited, std::move(inherited_resources), contents);
}

const SyntaxResources& SyntaxPage::resources() const {
  ResourceCell& cell = *resources_;
  // The inherited levels are copied, not moved, so that a first call that fails leaves them
  // for the next one.
  std::call_once(cell.once,
                 [&] { cell.resources = SyntaxResources(dict_.get_dict("Resources"), cell.inherited, context_); });
  return cell.resources;
}

std::optional<std::span<const std::uint8_t>> SyntaxPage::content() const {
  ContentCell& cell = *content_;
  std::call_once(cell.once, [&] {
    cell.bytes = page_content_bytes(dict_);
    cell.made.store(true, std::memory_order_release);
  });
  if (!cell.bytes) return std::nullopt;
  return std::span<const std::uint8_t>(*cell.bytes);
}

SyntaxPage::ContentRead SyntaxPage::read_content() const {
  ContentRead read;
  if (content_->made.load(std::memory_order_acquire)) {
    read.bytes = content();
    return read;
  }
  read.own = page_content_bytes(dict_);
  if (read.own) read.bytes = std::span<const std::uint8_t>(*read.own);
  return read;
}

ContentOpIter SyntaxPage::content_ops() const {
  return ContentOpIter(content().value_or(std::span<const std::uint8_t>{}));
}

PageMatrix SyntaxPage::render_transform(bool flip) const noexcept {
  // The visible box: the media box cut to the crop box, never of negative size.
  const double x0 = std::max(media_box_.x0, crop_box_.x0);
  const double y0 = std::max(media_box_.y0, crop_box_.y0);
  const double visible_w = std::max(std::min(media_box_.x1, crop_box_.x1), x0) - x0;
  const double visible_h = std::max(std::min(media_box_.y1, crop_box_.y1), y0) - y0;
  float w = static_cast<float>(visible_w);
  float h = static_cast<float>(visible_h);
  // A degenerate box would give no device area at all; fall back to A4 rather than draw
  // nothing, and keep tiny boxes at one point.
  constexpr float kTiny = 1.0F / 4096.0F;
  if (std::fabs(w) <= kTiny || std::fabs(h) <= kTiny) {
    w = 595.2756F;
    h = 841.8898F;
  } else {
    w = std::max(w, 1.0F);
    h = std::max(h, 1.0F);
  }
  const double W = w;
  const double H = h;
  // Device coordinates as (coefficient of X, coefficient of Y, constant) with X = x - x0 and
  // Y = y - y0, one row per device axis.
  struct Axis {
    double of_x, of_y, constant;
  };
  Axis dx{};
  Axis dy{};
  switch (rotation_) {
    case 0:
      dx = {1, 0, 0};
      dy = flip ? Axis{0, -1, H} : Axis{0, 1, 0};
      break;
    case 1:
      dx = {0, 1, 0};
      dy = flip ? Axis{1, 0, 0} : Axis{-1, 0, W};
      break;
    case 2:
      dx = {-1, 0, W};
      dy = flip ? Axis{0, 1, 0} : Axis{0, -1, H};
      break;
    default:
      dx = {0, -1, H};
      dy = flip ? Axis{-1, 0, W} : Axis{1, 0, 0};
      break;
  }
  return {dx.of_x,
          dy.of_x,
          dx.of_y,
          dy.of_y,
          dx.constant - dx.of_x * x0 - dx.of_y * y0,
          dy.constant - dy.of_x * x0 - dy.of_y * y0};
}

}  // namespace quirelet::pdf_syntax
