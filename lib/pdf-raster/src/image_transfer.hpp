#pragma once
// The graphics state's transfer functions applied to an image's colour bytes.
#include <array>
#include <cstdint>
#include <optional>

#include "image_decode.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"

namespace quirelet::pdf_raster {

// What each byte value of red, green and blue becomes: a function is evaluated once per value
// instead of once per sample.
using TransferTables = std::array<std::array<std::uint8_t, 256>, 3>;

// None when no transfer is in force.
[[nodiscard]] std::optional<TransferTables> transfer_tables(const pdf_interpret::TransferFunctions& transfer);

// Grey pixels become RGB when the channels' tables differ.
void apply_transfer(ImagePixels& color, const TransferTables& tables);

}  // namespace quirelet::pdf_raster
