/*
 * Samples a transfer setting once per byte value into three 256-entry tables, then maps whole
 * images through them by lookup instead of evaluating functions per pixel.
 */
#include "image_transfer.hpp"

#include <algorithm>
#include <cmath>
#include <variant>

#include "quirelet/pdf-interpret/colour_convert.hpp"

namespace quirelet::pdf_raster {

namespace {

// A function that fails or gives no value leaves its channel as it was.
std::uint8_t to_byte(float v) noexcept {
  // Clamping passes NaN through, and converting NaN to an integer is undefined.
  if (std::isnan(v)) return 0;
  return static_cast<std::uint8_t>(std::floor(std::clamp(v * 255.0F + 0.5F, 0.0F, 255.0F)));
}

}  // namespace

std::optional<TransferTables> transfer_tables(const pdf_interpret::TransferFunctions& transfer) {
  if (std::holds_alternative<std::monostate>(transfer)) return std::nullopt;
  TransferTables tables{};
  for (std::uint32_t v = 0; v < 256; ++v) {
    const float x = static_cast<float>(v) / 255.0F;
    // The probe is grey, so the tables hold only effects that treat each channel separately.
    const pdf_interpret::RgbaColor out = pdf_interpret::apply_transfer_functions({x, x, x, 1.0F}, transfer);
    for (std::size_t c = 0; c < 3; ++c) tables[c][v] = to_byte(out[c]);
  }
  return tables;
}

void apply_transfer(ImagePixels& color, const TransferTables& tables) {
  // Grey stays single-channel only while all three tables agree; otherwise sample 10 becomes 10,
  // 10, 10 so each copy can map differently.
  if (color.channels == 1 && (tables[0] != tables[1] || tables[0] != tables[2])) {
    std::vector<std::uint8_t> rgb(color.samples.size() * 3);
    for (std::size_t i = 0; i < color.samples.size(); ++i)
      std::fill_n(rgb.begin() + static_cast<std::ptrdiff_t>(3 * i), 3, color.samples[i]);
    color.samples = std::move(rgb);
    color.channels = 3;
  }
  if (color.channels == 1) {
    for (std::uint8_t& v : color.samples) v = tables[0][v];
    return;
  }
  // Relies on tightly interleaved triples without row padding.
  for (std::size_t i = 0; i < color.samples.size(); ++i) color.samples[i] = tables[i % 3][color.samples[i]];
}

}  // namespace quirelet::pdf_raster
