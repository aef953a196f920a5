#pragma once
// The line, colour and transparency part of every graphics state, with the PDF defaults.
#include <cstdint>
#include <memory>
#include <optional>

#include "quirelet/pdf-interpret/colour_space.hpp"
#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/small_vector.hpp"
#include "quirelet/pdf-interpret/typed_values.hpp"

namespace quirelet::pdf_interpret {

struct Pattern;

enum class LineCap : std::uint8_t { Butt, Round, ProjectingSquare };
enum class LineJoin : std::uint8_t { Miter, Round, Bevel };

using DashArray = SmallVector<float, 4>;

struct LineAndColorState {
  float line_width = 1.0F;
  float miter_limit = 10.0F;
  LineCap line_cap = LineCap::Butt;
  LineJoin line_join = LineJoin::Miter;
  DashArray dash_array;  // empty: a solid line
  float dash_phase = 0.0F;
  SharedColorSpace stroke_color_space;
  SharedColorSpace fill_color_space;
  ColorComponents stroke_components;
  ColorComponents fill_components;
  std::shared_ptr<const Pattern> stroke_pattern;  // null: none
  std::shared_ptr<const Pattern> fill_pattern;
  float stroke_alpha = 1.0F;
  float fill_alpha = 1.0F;
  BlendMode blend_mode = BlendMode::Normal;
  std::shared_ptr<const SoftMask> soft_mask;  // null: none
  TransferFunctions transfer;

  // The defaults: a 1-unit solid black line with butt caps and miter joins (limit 10), opaque
  // black fill, both colour spaces DeviceGray (two separate new spaces), no pattern, normal
  // blending, no soft mask, no transfer.
  [[nodiscard]] static LineAndColorState make_default();
};

}  // namespace quirelet::pdf_interpret
