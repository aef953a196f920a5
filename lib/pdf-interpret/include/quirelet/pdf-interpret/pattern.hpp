#pragma once
// Patterns as a graphics state holds them once selected by scn/SCN: a shading pattern around a
// loaded shading, or a tiling pattern recording everything needed to run its cell later in a
// fresh interpreter context.
#include <memory>
#include <optional>
#include <variant>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"
#include "quirelet/pdf-interpret/interpreter_settings.hpp"
#include "quirelet/pdf-interpret/path.hpp"
#include "quirelet/pdf-interpret/resource_cache.hpp"
#include "quirelet/pdf-interpret/shading.hpp"
#include "quirelet/pdf-syntax/resources.hpp"
#include "quirelet/pdf-syntax/stream.hpp"

namespace quirelet::pdf_syntax {
class SyntaxXref;
}

namespace quirelet::pdf_interpret {

class InterpreterContext;

struct ShadingPattern {
  TransferFunctions transfer;  // none when loaded; the paint adds the state's
  std::shared_ptr<const Shading> shading;
  Matrix matrix = kIdentityMatrix;
  float opacity = 1.0F;  // the fill alpha when the pattern was selected, for fills and strokes
};

// A colour captured from one side of the graphics state for an uncoloured cell.
struct PlainColor {
  SharedColorSpace color_space;
  ColorComponents components;
  float alpha = 1.0F;
};

struct TilingPattern {
  pdf_syntax::SyntaxResources resources;  // the chain the pattern's name was found in
  InterpreterCache cache;
  ShadingKey cache_key = 0;
  Rect clip_rect{0, 0, 1, 1};
  Rect bbox;
  Matrix matrix = kIdentityMatrix;
  InterpreterSettings settings;
  pdf_syntax::SyntaxStream stream;
  PlainColor stroke_color;
  PlainColor fill_color;
  const pdf_syntax::SyntaxXref* document = nullptr;
  float x_step = 0;
  float y_step = 0;
  std::uint32_t depth = 0;  // the loading context's depth plus one
  bool is_colored = false;
};

struct Pattern {
  std::variant<ShadingPattern, std::shared_ptr<TilingPattern>> kind;
};

// The pattern of a Pattern resource object: a dictionary is a shading pattern, a stream a
// tiling pattern. None, silently, for anything unusable.
[[nodiscard]] std::optional<Pattern> load_pattern(const pdf_syntax::SyntaxObject& object,
                                                  const InterpreterContext& context,
                                                  const pdf_syntax::SyntaxResources& resources);

}  // namespace quirelet::pdf_interpret
