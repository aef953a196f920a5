#pragma once
// Patterns as a graphics state holds them once selected. Only what painting with a pattern
// needs is here; the pattern and shading loaders add the rest of their records.
#include <memory>
#include <optional>
#include <variant>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/path.hpp"

namespace quirelet::pdf_interpret {

struct Shading {
  // The shading's BBox as an outline, when it has one; painting maps it to device space.
  std::optional<Path> bbox_outline;
};

struct ShadingPattern {
  TransferFunctions transfer;
  std::shared_ptr<const Shading> shading;
  Matrix matrix = kIdentityMatrix;
  float opacity = 1.0F;  // the fill alpha when the pattern was selected
};

struct TilingPattern {
  Matrix matrix = kIdentityMatrix;
};

struct Pattern {
  std::variant<ShadingPattern, std::shared_ptr<TilingPattern>> kind;
};

}  // namespace quirelet::pdf_interpret
