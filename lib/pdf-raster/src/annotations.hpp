#pragma once
// The annotation pass of a page job: appearance streams fitted into their Rect, and the
// QuadPoints fallback of Highlight annotations without an appearance.
#include "quirelet/pdf-interpret/interpreter_context.hpp"
#include "quirelet/pdf-raster/raster_device.hpp"
#include "quirelet/pdf-syntax/page.hpp"

namespace quirelet::pdf_raster {

void draw_annotations(const pdf_syntax::SyntaxPage& page, pdf_interpret::InterpreterContext& context,
                      RasterDevice& device);

}  // namespace quirelet::pdf_raster
