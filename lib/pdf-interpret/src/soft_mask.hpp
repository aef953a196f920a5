#pragma once
// Building a soft mask from an ExtGState's SMask dictionary.
#include <memory>

#include "quirelet/pdf-interpret/graphics_state_params.hpp"

namespace quirelet::pdf_interpret {

// The soft mask the dictionary describes in the context's current state; null when any part of
// it is unusable (G not an indirect reference to a form with BBox, S neither Luminosity nor
// Alpha, ...).
[[nodiscard]] std::shared_ptr<const SoftMask> build_soft_mask(const pdf_syntax::SyntaxDict& dict,
                                                              const InterpreterContext& context,
                                                              const pdf_syntax::SyntaxResources& resources);

}  // namespace quirelet::pdf_interpret
