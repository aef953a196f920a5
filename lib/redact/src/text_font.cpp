/*
 * Turns a PDF font dictionary into the numbers needed to place its glyphs, in text space at size
 * 1. Loading fills a width table keyed by code, fallback widths and, for vertical fonts, a second
 * table of vertical metrics; unusable values leave the defaults in place and no error is reported.
 * Callers then split a string into codes and ask for the metrics of each one. The finished font is
 * handed out as a shared pointer to const, so one instance can serve many strings.
 */
#include "text_font.hpp"

#include <cmath>
#include <string_view>

#include "quirelet/content/geometry.hpp"
#include "quirelet/fonts/standard_fonts.hpp"
#include "quirelet/fonts/standard_widths.hpp"

namespace quirelet::redact::detail {
namespace {

// The returned pointer points into the object that holder keeps alive, so holder must stay in
// scope, and not be reused, as long as the array is read.
const cos::CosArray* array_of(const cos::CosDocument& document, const cos::CosDictionary& dict, std::string_view key,
                              cos::ObjectRef& holder) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return nullptr;
  holder = document.resolve(*value);
  return holder ? holder->as_array() : nullptr;
}

// An infinite or NaN value is treated like a missing one, so it cannot spread into glyph
// positions.
std::optional<double> number_of(const cos::CosDocument& document, const cos::CosDictionary& dict,
                                std::string_view key) {
  const cos::CosObject* value = dict.get(key);
  if (value == nullptr) return std::nullopt;
  const cos::ObjectRef held = document.resolve(*value);
  if (held == nullptr) return std::nullopt;
  const auto number = held->as_number();
  if (number && !std::isfinite(*number)) return std::nullopt;
  return number;
}

// Returns a clone, so the result does not depend on the resolved object staying alive.
std::optional<cos::CosDictionary> dict_at(const cos::CosDocument& document, const cos::CosObject& value) {
  const cos::ObjectRef held = document.resolve(value);
  if (held == nullptr || held->dictionary_of() == nullptr) return std::nullopt;
  return held->dictionary_of()->clone();
}

}  // namespace

// DW2 [vy w1y] and W2, whose entries are either "c [w1y vx vy ...]" or "first last w1y vx vy",
// all in thousandths of text space.
void TextFont::read_vertical_metrics(const cos::CosDocument& document, const cos::CosDictionary& descendant,
                                     TextFont& font) {
  cos::ObjectRef dw2_holder;
  if (const cos::CosArray* dw2 = array_of(document, descendant, "DW2", dw2_holder)) {
    const std::vector<double> n = content::collect_numbers(*dw2);
    // The two values are taken as a pair: unless there are exactly two finite numbers, both
    // defaults stay.
    if (n.size() == 2 && std::isfinite(n[0]) && std::isfinite(n[1])) {
      font.default_vertical_origin_ = n[0] / 1000.0;
      font.default_vertical_advance_ = n[1] / 1000.0;
    }
  }
  cos::ObjectRef w2_holder;
  const cos::CosArray* w2 = array_of(document, descendant, "W2", w2_holder);
  if (w2 == nullptr) return;
  const auto metrics = [](double w1y, double vx, double vy) {
    return VerticalMetrics{w1y / 1000.0, vx / 1000.0, vy / 1000.0};
  };
  // Walks entries of two shapes, told apart by the second item. A malformed entry ends the loop,
  // since the start of the next one can no longer be known; entries read before it are kept.
  for (std::size_t k = 0; k < w2->size();) {
    const auto first = (*w2)[k].as_number();
    if (!first || !std::isfinite(*first) || *first < 0 || k + 1 >= w2->size()) break;
    const cos::ObjectRef next = document.resolve((*w2)[k + 1]);
    if (next && next->as_array() != nullptr) {
      const std::vector<double> list = content::collect_numbers(*next->as_array());
      // For 10 [-900 500 880 -800 450 870], CID 10 gets (-0.9, 0.5, 0.88) and CID 11 gets (-0.8,
      // 0.45, 0.87). An incomplete triple at the end is ignored.
      for (std::size_t i = 0; i + 2 < list.size(); i += 3)
        font.vertical_metrics_[static_cast<std::uint32_t>(*first) + static_cast<std::uint32_t>(i / 3)] =
            metrics(list[i], list[i + 1], list[i + 2]);
      k += 2;
      continue;
    }
    if (k + 4 >= w2->size()) break;
    const auto last = next ? next->as_number() : std::nullopt;
    const auto w1y = (*w2)[k + 2].as_number();
    const auto vx = (*w2)[k + 3].as_number();
    const auto vy = (*w2)[k + 4].as_number();
    // Writing the test as !(last >= first) also rejects NaN, for which every ordering comparison
    // is false. The span limit keeps a short entry from filling the map with a vast range.
    if (!last || !w1y || !vx || !vy || !(*last >= *first) || *last - *first > 65536) break;
    for (auto cid = static_cast<std::int64_t>(*first); cid <= static_cast<std::int64_t>(*last); ++cid)
      font.vertical_metrics_[static_cast<std::uint32_t>(cid)] = metrics(*w1y, *vx, *vy);
    k += 5;
  }
}

TextFont::VerticalMetrics TextFont::vertical_metrics(std::uint32_t code) const {
  if (const auto it = vertical_metrics_.find(code); it != vertical_metrics_.end()) return it->second;
  // Without a W2 entry the origin sits half the glyph's width across: with width 0.5 and no DW2
  // the result is (-1.0, 0.25, 0.88).
  return {default_vertical_advance_, glyph_width(code) / 2.0, default_vertical_origin_};
}

std::shared_ptr<const TextFont> TextFont::default_font() {
  auto font = std::make_shared<TextFont>();
  font->standard_widths_ = true;
  return font;
}

std::shared_ptr<const TextFont> TextFont::load(const cos::CosDocument& document, const cos::CosDictionary& dict) {
  auto font = std::make_shared<TextFont>();
  const auto subtype = dict.get_name("Subtype");
  // Starts as the font itself; for a Type 0 font the descendant replaces it, because the widths
  // and the descriptor are read from there.
  cos::CosDictionary metrics_dict = dict.clone();
  cos::ObjectRef holder;
  if (subtype == "Type0") {
    font->two_byte_ = true;
    // One full em is the width of a CID that W does not list, unless DW says otherwise.
    font->missing_width_ = 1.0;
    const auto encoding = dict.get_name("Encoding");
    // A name such as 90ms-RKSJ-V is not on this list, so its codes are uncertain, yet its ending
    // still makes the font vertical. An absent Encoding is uncertain too.
    const bool two_byte_cmap =
        encoding && (*encoding == "Identity-H" || *encoding == "Identity-V" || encoding->ends_with("UCS2-H") ||
                     encoding->ends_with("UCS2-V") || encoding->ends_with("UTF16-H") || encoding->ends_with("UTF16-V"));
    font->uncertain_codes_ = !two_byte_cmap;
    font->vertical_ = encoding && encoding->ends_with("-V");
    if (const cos::CosArray* descendants = array_of(document, dict, "DescendantFonts", holder);
        descendants != nullptr && !descendants->empty()) {
      if (auto descendant = dict_at(document, descendants->front())) {
        metrics_dict = std::move(*descendant);
        if (const auto dw = number_of(document, metrics_dict, "DW")) font->missing_width_ = *dw / 1000.0;
        cos::ObjectRef w_holder;
        if (const cos::CosArray* w = array_of(document, metrics_dict, "W", w_holder)) {
          // The same two shapes as W2, with one width per CID: 1 [500 600] gives CID 1 the width
          // 0.5 and CID 2 the width 0.6, and 5 7 400 gives CIDs 5 to 7 the width 0.4.
          for (std::size_t k = 0; k < w->size();) {
            const auto first = (*w)[k].as_number();
            if (!first || k + 1 >= w->size()) break;
            const cos::ObjectRef next = document.resolve((*w)[k + 1]);
            if (next && next->as_array() != nullptr) {
              const std::vector<double> list = content::collect_numbers(*next->as_array());
              for (std::size_t i = 0; i < list.size(); ++i)
                font->widths_[static_cast<std::uint32_t>(*first) + static_cast<std::uint32_t>(i)] = list[i] / 1000.0;
              k += 2;
              continue;
            }
            if (k + 2 >= w->size()) break;
            const auto last = next ? next->as_number() : std::nullopt;
            const auto width = (*w)[k + 2].as_number();
            if (!last || !width || *last - *first > 65536) break;
            for (auto cid = static_cast<std::int64_t>(*first); cid <= static_cast<std::int64_t>(*last); ++cid)
              font->widths_[static_cast<std::uint32_t>(cid)] = *width / 1000.0;
            k += 3;
          }
        }
        if (font->vertical_) read_vertical_metrics(document, metrics_dict, *font);
      }
    }
  } else {
    // Simple font widths are in thousandths. Type 3 widths are in glyph space, so the matrix's
    // first number scales them: with 0.01, a width of 50 becomes 0.5.
    double scale = 1.0 / 1000.0;
    if (subtype == "Type3") {
      cos::ObjectRef matrix_holder;
      if (const cos::CosArray* matrix = array_of(document, dict, "FontMatrix", matrix_holder)) {
        const std::vector<double> m = content::collect_numbers(*matrix);
        if (m.size() == 6 && std::isfinite(m[0])) scale = m[0];
      }
    }
    const auto first = number_of(document, dict, "FirstChar").value_or(0);
    if (const cos::CosArray* widths = array_of(document, dict, "Widths", holder)) {
      // Position i belongs to code FirstChar + i: with FirstChar 32, a first entry of 278 gives
      // code 32 the width 0.278. An entry that is not a finite number is skipped, leaving that
      // code to the fallback.
      for (std::size_t i = 0; i < widths->size(); ++i) {
        const cos::ObjectRef width = document.resolve((*widths)[i]);
        const auto value = width ? width->as_number() : std::nullopt;
        if (value && std::isfinite(*value) && first >= 0 && first < 65536)
          font->widths_[static_cast<std::uint32_t>(first) + static_cast<std::uint32_t>(i)] = *value * scale;
      }
    } else {
      font->standard_widths_ = true;
      const auto base = dict.get_name("BaseFont");
      if (base && base->find("Courier") != std::string_view::npos) font->fixed_width_ = 0.6;
      // Readers draw such a font with the core metrics of the standard font it names, so a
      // removed glyph must leave exactly that advance behind.
      if (const auto standard = fonts::standard_code_widths(document, dict)) {
        for (std::uint32_t code = 0; code < standard->size(); ++code) {
          if ((*standard)[code]) font->widths_[code] = *(*standard)[code];
        }
      }
    }
  }
  if (const cos::CosObject* descriptor_value = metrics_dict.get("FontDescriptor")) {
    if (const auto descriptor = dict_at(document, *descriptor_value)) {
      // MissingWidth applies to simple fonts only; a Type 0 font keeps the fallback already set
      // from DW.
      if (const auto missing = number_of(document, *descriptor, "MissingWidth"); missing && !font->two_byte_)
        font->missing_width_ = *missing / 1000.0;
      const auto ascent = number_of(document, *descriptor, "Ascent");
      const auto descent = number_of(document, *descriptor, "Descent");
      // A descriptor that gives no extent keeps the default, so glyphs never shrink to nothing.
      if (ascent && descent && *ascent > *descent) {
        font->ascent_ = *ascent / 1000.0;
        font->descent_ = *descent / 1000.0;
      }
    }
  }
  return font;
}

// The byte lengths add up to the input size, so a caller can map codes back to bytes. In a
// two-byte font, 01 02 03 gives (0x0102, 2) and then (0x03, 1): an odd last byte is kept as a code
// of its own.
std::vector<std::pair<std::uint32_t, std::size_t>> TextFont::split_char_codes(
    std::span<const std::uint8_t> bytes) const {
  std::vector<std::pair<std::uint32_t, std::size_t>> codes;
  if (!two_byte_) {
    codes.reserve(bytes.size());
    for (const std::uint8_t b : bytes) codes.emplace_back(b, 1);
    return codes;
  }
  for (std::size_t i = 0; i < bytes.size(); i += 2) {
    if (i + 1 < bytes.size()) {
      codes.emplace_back((std::uint32_t{bytes[i]} << 8) | bytes[i + 1], 2);
    } else {
      codes.emplace_back(bytes[i], 1);
    }
  }
  return codes;
}

// Looks in the width table first. A font without a Widths array then uses the fixed width if set,
// the standard font's metrics for ASCII, and a flat 0.556 above that; other fonts use the missing
// width.
double TextFont::glyph_width(std::uint32_t code) const {
  if (const auto it = widths_.find(code); it != widths_.end()) return it->second;
  if (standard_widths_) {
    if (fixed_width_ > 0) return fixed_width_;
    if (code < 0x80) {
      const char c = static_cast<char>(code);
      return fonts::standard_font_text_width(std::string_view(&c, 1), 1.0);
    }
    return 0.556;
  }
  return missing_width_;
}

}  // namespace quirelet::redact::detail
